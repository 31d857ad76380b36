#pragma once

#include "platform/CancelToken.h"

#include <QImage>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

class PdfPagesView;
class QLabel;
class QPlainTextEdit;
class QStackedLayout;
class TextPreviewView;

// A picture of one file, for the preview window and the preview pane: an image, the pages
// of a PDF, the start of a text, or else the file's icon with its name, kind and size.
//
// Files are read off the window's thread (PreviewLoading); a newer file drops the result
// of an older one and stops its reading. Only regular files are read: a FIFO, a socket or
// a device shows its icon. An image is read at the size the view needs, and read again,
// also off the window's thread, when the view grows past what was read; one of more than
// 100 million pixels is not decoded at all and shows its icon, saying why. A PDF is parsed
// and drawn by the reading helper in a process of its own (PdfPagesView): past the
// helper's time or memory, locked with a password, damaged, or without a helper that
// runs, crashed or failed, it shows its icon, saying which. A file is taken for a PDF by
// its header ("%PDF-" at its start, or after some junk in its first kilobyte, where PDF
// readers find it), but a text that only mentions the header shows as text: a file named
// as text whose header is not at its start, and any file not named as a PDF that the
// helper does not draw. A text (UTF-8, UTF-16 led by its byte-order mark, else
// Windows-1252 or Latin-1 when its bytes read as a text) shows its first 256 KB, as plain
// text, its long lines broken and its short ones gathered when there are many
// (TextPreviewLines), so that it shows at once whatever its lines and characters.
class FilePreviewWidget final : public QWidget
{
    Q_OBJECT

public:
    enum class Shown { nothing, loading, image, pdf, text, icon };

    // Larger images are refused before they are decoded.
    static constexpr qint64 maxImagePixels = 100'000'000;
    // The most of a text that is shown.
    static constexpr qint64 maxTextBytes = 256 * 1024;

    explicit FilePreviewWidget(QWidget *parent = nullptr);
    ~FilePreviewWidget() override;

    // Shows the file; none empties the view. The same url again does nothing.
    void setUrl(const std::optional<QUrl> &url);
    const std::optional<QUrl> &url() const { return m_url; }

    Shown shown() const { return m_shown; }
    // What is shown, for tests: the decoded image, the PDF's pages, the text as read,
    // and why the icon stands in for the content (empty when it is no such case).
    const QImage &image() const { return m_image; }
    int pageCount() const;
    PdfPagesView *pdfView() const { return m_pdfView; }
    QString text() const { return m_text; }
    QPlainTextEdit *textView() const;
    QString reason() const;

    // What a load found, made off the window's thread.
    struct Content;

    // For tests: runs on the loading thread before each file is read, so that a test can
    // hold a read back; none removes it.
    static void setLoadHook(std::function<void(const QUrl &)> hook);

signals:
    // The file's picture is in place (not emitted for a dropped, stale result).
    void loaded();
    // The image was read again at a larger size after the view grew.
    void sharpened();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // Reads the file at the size the view has now, off the window's thread. The result
    // is dropped when a newer file was asked for meanwhile; a second read of the same
    // image (sharpening) also when a later one was started.
    void startLoad(bool sharpening);
    // Stops the readings of the file shown.
    void stopLoading();
    QSize targetSize() const;
    void applyContent(Content &content);
    // The icon, with the name and information of the file the last load found, and why
    // it stands in for the content.
    void showIcon(bool isDirectory, const QString &reason);
    // Reads the image again when the view now has room for more of its pixels.
    void sharpenIfEnlarged();

    std::optional<QUrl> m_url;
    CancelToken m_loading;
    quint64 m_generation = 0;
    quint64 m_sharpening = 0;
    Shown m_shown = Shown::nothing;
    QImage m_image;
    QSize m_imageFullSize; // the picture's own size, turned as it is shown
    QString m_text;
    class QTimer *m_sharpenTimer = nullptr;

    QStackedLayout *m_stack = nullptr;
    QWidget *m_empty = nullptr;
    QWidget *m_imageView = nullptr;
    PdfPagesView *m_pdfView = nullptr;
    TextPreviewView *m_textView = nullptr;
    QWidget *m_iconView = nullptr;
    QLabel *m_iconImage = nullptr;
    QLabel *m_iconName = nullptr;
    QLabel *m_iconDetail = nullptr;
    QLabel *m_iconReason = nullptr;
};
