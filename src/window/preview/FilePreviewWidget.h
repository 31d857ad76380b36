#pragma once

#include <QImage>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPdfView;
class QPlainTextEdit;
class QStackedLayout;

// A picture of one file, for the preview window and the preview pane: an image, the pages
// of a PDF, the start of a text, or else the file's icon with its name, kind and size.
//
// Files are read off the window's thread, in a pool of two threads of its own; a newer
// file drops the result of an older one. Only regular files are read: a FIFO, a socket or
// a device shows its icon. An image is read at the size the view needs, and read again,
// also off the window's thread, when the view grows past what was read; one of more than
// 100 million pixels is not decoded at all and shows its icon.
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
    // What is shown, for tests: the decoded image, the PDF's page count, the text.
    const QImage &image() const { return m_image; }
    int pageCount() const;
    QString text() const;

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
    QSize targetSize() const;
    void applyContent(Content &content);
    void showIcon(const Content &content);
    // Reads the image again when the view now has room for more of its pixels.
    void sharpenIfEnlarged();

    std::optional<QUrl> m_url;
    quint64 m_generation = 0;
    quint64 m_sharpening = 0;
    Shown m_shown = Shown::nothing;
    QImage m_image;
    QSize m_imageFullSize; // the picture's own size, turned as it is shown
    class QTimer *m_sharpenTimer = nullptr;

    QStackedLayout *m_stack = nullptr;
    QWidget *m_empty = nullptr;
    QWidget *m_imageView = nullptr;
    QPdfView *m_pdfView = nullptr;
    QPlainTextEdit *m_textView = nullptr;
    QWidget *m_iconView = nullptr;
    QLabel *m_iconImage = nullptr;
    QLabel *m_iconName = nullptr;
    QLabel *m_iconDetail = nullptr;
};
