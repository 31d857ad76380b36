#pragma once

#include "platform/CancelToken.h"
#include "window/preview/PdfDrawing.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QTimer>

#include <memory>
#include <optional>

// The pages of a PDF, one below the other, each as wide as the view: what the preview
// shows of a PDF. The pages are drawn by the reading helper (PdfDrawing), off the window's
// thread, only those on screen and the next, at the width they are shown at; a page not
// drawn yet is a blank sheet of its size. Pages far from the screen are let go, so the
// view holds a few pages whatever the document's length. A new document, clear() and the
// view's end stop a drawing at once (its helper is killed).
class PdfPagesView final : public QAbstractScrollArea
{
    Q_OBJECT

public:
    // The open file of the document, closed when the view and its drawings let it go.
    class OpenFile
    {
    public:
        explicit OpenFile(int fd) : m_fd(fd) {}
        ~OpenFile();
        OpenFile(const OpenFile &) = delete;
        OpenFile &operator=(const OpenFile &) = delete;
        int fd() const { return m_fd; }

    private:
        int m_fd;
    };

    // Room around and between the pages.
    static constexpr int margin = 8;

    explicit PdfPagesView(QWidget *parent = nullptr);
    ~PdfPagesView() override;

    // The width in pixels a page is drawn with when the view (or, before it is laid out,
    // the preview holding it) is `viewWidth` wide.
    static int pageWidthFor(int viewWidth, qreal pixelRatio);

    // Shows the document: its open file, the size of every page in points, and pages
    // already drawn `drawnWidth` pixels wide.
    void setDocument(std::shared_ptr<const OpenFile> file, QList<QSizeF> pageSizes,
                     const QList<QPair<int, QImage>> &drawn, int drawnWidth);
    // Shows nothing, and stops a drawing.
    void clear();

    int pageCount() const { return int(m_sizes.size()); }
    // For tests: the page as drawn now (null when it is not).
    QImage drawnPage(int index) const;
    bool isDrawing() const { return m_drawing.has_value(); }
    // For tests: where a page is, in the viewport, as scrolled now (null when there is no
    // such page); and how many times the pages were laid out.
    QRectF pageRect(int index) const;
    int layoutPasses() const { return m_layoutPasses; }

signals:
    // A drawing of further pages failed for a reason that holds for the whole document:
    // the helper ran past its time or memory, crashed, failed or is gone.
    void drawingFailed(PdfDrawing::Drawing::End end, int helperStatus);
    // More pages are drawn.
    void pagesDrawn();

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    struct Drawn
    {
        QImage image;
        int width = 0; // the width it was asked for
    };

    // How wide the pages are laid out at the view's size, and whether they need the
    // scroll bar then.
    struct Fit
    {
        int pageWidth = 0;
        bool scrolls = false;
    };
    Fit fit() const;
    // Shows the scroll bar, or hides it, as the pages need at the view's size.
    void fitScrollBar();
    void layOutPages();
    // The height of all pages, with their margins, laid out `pageWidth` wide.
    double heightAt(int pageWidth) const;
    double pageLeft() const;
    // The pages on screen, [first, last]; none when there are none.
    std::optional<std::pair<int, int>> visiblePages() const;
    // Asks for the pages on screen (and the next) that are not drawn at today's width.
    void drawMissing();
    void stopDrawing();

    std::shared_ptr<const OpenFile> m_file;
    QList<QSizeF> m_sizes;
    // The top of each page and the bottom of the last, in the view's coordinates, at
    // today's width.
    QList<double> m_tops;
    int m_pageWidth = 0;
    QHash<int, Drawn> m_drawn;
    std::optional<CancelToken> m_drawing;
    std::pair<int, int> m_drawingPages; // the first and last page being drawn
    quint64 m_generation = 0;
    QTimer m_check;
    int m_layoutPasses = 0;
    // The size of the view's contents and of its viewport at the last layout.
    std::pair<QSize, QSize> m_laidOutFor;
};
