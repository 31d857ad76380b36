#include "window/preview/FilePreviewWidget.h"

#include "platform/LegacyTextDecoding.h"
#include "platform/NativePath.h"
#include "window/common/FileIcon.h"
#include "window/preview/PdfDrawing.h"
#include "window/preview/PdfPagesView.h"
#include "window/preview/PreviewLoading.h"
#include "window/preview/TextPreviewLines.h"
#include "window/preview/TextPreviewView.h"
#include "window/style/Colors.h"
#include "window/style/DataSizeText.h"
#include "window/style/TextStyles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFutureWatcher>
#include <QImageReader>
#include <QLabel>
#include <QLocale>
#include <QMimeDatabase>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <QtEndian>

#include <fcntl.h>
#include <sys/stat.h>

struct FilePreviewWidget::Content
{
    Shown shown = Shown::icon;
    QImage image;
    QSize imageFullSize; // the image's own size, turned as shown
    QString text;        // as read
    QString shownText;   // its long lines broken, its short ones gathered when there are many
    TextPreviewOrigins shownOrigins; // where the shown text's positions lie in the text as read
    // The PDF: its file, kept open while it is shown, the size of each page, and the
    // first pages drawn pdfWidth pixels wide.
    std::shared_ptr<const PdfPagesView::OpenFile> pdfFile;
    QList<QSizeF> pageSizes;
    QList<QPair<int, QImage>> pages;
    int pdfWidth = 0;
    QString name;
    QString kind;
    QString size;
    // Why the icon stands in for what the file holds; empty when it is no such case.
    QString reason;
    bool isDirectory = false;
};

namespace {

// Why a PDF is not shown, when the helper at `helper` did not draw it: the document's fault
// (damaged, locked, too costly) and the helper's own (missing, crashed, failed) in words
// of their own, so that a fault of the program is never blamed on the file.
QString whyNotDrawn(const PdfDrawing::Drawing &drawing, const QString &helper)
{
    using End = PdfDrawing::Drawing::End;
    switch (drawing.end) {
    case End::drawn:
        return drawing.pageCount > 0 ? QString() : QStringLiteral("This PDF has no pages.");
    case End::unreadable:
        return QStringLiteral("This PDF is damaged and can't be read.");
    case End::locked:
        return QStringLiteral("This PDF is locked with a password.");
    case End::overLimit:
        return QStringLiteral("This PDF takes too long or too much memory to draw.");
    case End::noHelper:
        return (QFileInfo::exists(helper)
                    ? QStringLiteral("PDFs can't be drawn because their reading helper can't be run: ")
                    : QStringLiteral("PDFs can't be drawn because their reading helper is missing: "))
               + QDir::toNativeSeparators(helper);
    case End::crashed:
        return QStringLiteral("This PDF can't be drawn because its reading helper crashed.");
    case End::helperFailed:
        return QStringLiteral("This PDF can't be drawn because its reading helper failed (status %1).")
            .arg(drawing.helperStatus);
    case End::cancelled:
        break;
    }
    return QString();
}

// Where a PDF's header is in the first kilobyte of a file, as PDF readers look for it: at
// the very start, or after leading junk (a mail header, a byte-order mark) when a version
// number follows it, as in "%PDF-1.7"; -1 when there is none.
qsizetype pdfHeaderAt(const QByteArray &head)
{
    if (head.startsWith("%PDF-"))
        return 0;
    for (qsizetype at = head.indexOf("%PDF-"); at >= 0; at = head.indexOf("%PDF-", at + 1)) {
        if (at + 5 < head.size() && head.at(at + 5) >= '0' && head.at(at + 5) <= '9')
            return at;
    }
    return -1;
}
const QString tooLargePicture = QStringLiteral("This picture has too many pixels to show.");

std::function<void(const QUrl &)> &loadHook()
{
    static std::function<void(const QUrl &)> hook;
    return hook;
}

// The text of UTF-16 bytes after their byte-order mark, or none when a unit is NUL or a
// surrogate is unpaired (a binary file that happens to start like the mark). A character
// that the limit cut is dropped.
std::optional<QString> utf16TextOf(QByteArrayView bytes, bool bigEndian, bool truncated)
{
    if (bytes.size() % 2 != 0) {
        if (!truncated)
            return std::nullopt;
        bytes.chop(1);
    }
    QString text(bytes.size() / 2, Qt::Uninitialized);
    QChar *out = text.data();
    for (qsizetype at = 0; at < bytes.size(); at += 2) {
        const auto *unit = reinterpret_cast<const uchar *>(bytes.data() + at);
        *out++ = QChar(bigEndian ? qFromBigEndian<char16_t>(unit) : qFromLittleEndian<char16_t>(unit));
    }
    if (truncated && !text.isEmpty() && text.back().isHighSurrogate())
        text.chop(1);
    for (qsizetype at = 0; at < text.size(); ++at) {
        const QChar c = text.at(at);
        if (c.isNull() || c.isLowSurrogate())
            return std::nullopt;
        if (c.isHighSurrogate()) {
            if (at + 1 == text.size() || !text.at(at + 1).isLowSurrogate())
                return std::nullopt;
            ++at;
        }
    }
    return text;
}

// The bytes of a complete text without NUL, or none: UTF-16 when a byte-order mark leads it
// (as Windows tools write it), else UTF-8 (a leading mark dropped), else the older encoding
// that the bytes can be told to be in, when one can. A character that the limit cut is
// dropped.
std::optional<QString> textOf(const QByteArray &read, bool truncated)
{
    if (read.startsWith("\xFF\xFE") || read.startsWith("\xFE\xFF"))
        return utf16TextOf(QByteArrayView(read).sliced(2), read.at(0) == '\xFE', truncated);
    if (read.contains('\0'))
        return std::nullopt;
    QByteArray bytes = read;
    if (truncated) {
        // Step back over at most three continuation bytes to the start of the last character.
        qsizetype start = bytes.size() - 1;
        while (start > 0 && bytes.size() - start < 4 && (uchar(bytes.at(start)) & 0xC0) == 0x80)
            --start;
        if (start >= 0 && start < bytes.size()) {
            const uchar lead = uchar(bytes.at(start));
            const qsizetype length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
            if (bytes.size() - start < length)
                bytes.truncate(start);
        }
    }
    if (NativePath::isValidUtf8(bytes))
        return QString::fromUtf8(bytes);
    return LegacyTextDecoding::text(read, truncated);
}

// The type a file's name gives it. By name only: the content of a FIFO or a device must
// never be read.
QMimeType typeByName(const QString &name)
{
    static thread_local QMimeDatabase types;
    return types.mimeTypeForFile(name, QMimeDatabase::MatchExtension);
}

QString kindOf(const QString &name, bool isDirectory)
{
    if (isDirectory)
        return QStringLiteral("Folder");
    const QMimeType type = typeByName(name);
    if (!type.isValid() || type.isDefault())
        return QStringLiteral("Document");
    QString comment = type.comment();
    if (!comment.isEmpty())
        comment[0] = comment.at(0).toUpper();
    return comment;
}

// Reads the file; a PDF is laid out by the helper `pdfHelper`, its first page drawn
// `pdfWidth` pixels wide.
FilePreviewWidget::Content loadContent(const QUrl &url, QSize target, const QString &pdfHelper, int pdfWidth,
                                       const CancelToken &cancel)
{
    FilePreviewWidget::Content content;
    const QByteArray path = NativePath::fromUrl(url);
    content.name = NativePath::displayText(path.mid(path.lastIndexOf('/') + 1));

    // O_NONBLOCK: opening a FIFO without a writer must not wait for one.
    // Closed when the load ends, unless a PDF shown keeps it.
    const auto file =
        std::make_shared<const PdfPagesView::OpenFile>(::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat status;
    if (file->fd() < 0) {
        // A folder that cannot be opened, or a file that went away.
        if (::stat(path.constData(), &status) == 0 && S_ISDIR(status.st_mode))
            content.isDirectory = true;
        content.kind = kindOf(content.name, content.isDirectory);
        return content;
    }
    if (::fstat(file->fd(), &status) != 0) {
        content.kind = kindOf(content.name, false);
        return content;
    }
    if (S_ISDIR(status.st_mode)) {
        content.isDirectory = true;
        content.kind = kindOf(content.name, true);
        return content;
    }
    if (!S_ISREG(status.st_mode)) {
        content.kind = S_ISFIFO(status.st_mode)   ? QStringLiteral("Named pipe")
                       : S_ISSOCK(status.st_mode) ? QStringLiteral("Socket")
                                                  : QStringLiteral("Device");
        return content;
    }
    content.kind = kindOf(content.name, false);
    content.size = dataSizeText(qint64(status.st_size));
    if (status.st_size == 0)
        return content;
    // Reads may block from here on: it is a regular file.
    ::fcntl(file->fd(), F_SETFL, ::fcntl(file->fd(), F_GETFL) & ~O_NONBLOCK);

    QFile device;
    if (!device.open(file->fd(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        return content;
    const QByteArray head = device.peek(1024);
    // The start of the file as text, read when first needed; none when it is no text.
    std::optional<std::optional<QString>> text;
    const auto textOfFile = [&]() -> const std::optional<QString> & {
        if (!text) {
            device.seek(0);
            const QByteArray bytes = device.read(FilePreviewWidget::maxTextBytes);
            text = textOf(bytes, status.st_size > bytes.size());
        }
        return *text;
    };
    const auto showText = [&content](QString shown) {
        content.text = std::move(shown);
        content.shownText =
            TextPreviewLines::withShortLinesGathered(TextPreviewLines::withLongLinesBroken(content.text));
        content.shownOrigins = TextPreviewLines::originsOf(content.text, content.shownText);
        content.shown = FilePreviewWidget::Shown::text;
    };

    // A text that mentions a PDF's header (a note on the format, a script that writes PDFs)
    // is no PDF. A file named as text shows its text when the header is not at its very
    // start; any other file with a header goes to the helper, and one not named as a PDF
    // that the helper does not draw shows its text when it is one.
    if (const qsizetype header = pdfHeaderAt(head); header >= 0) {
        const QMimeType type = typeByName(content.name);
        const bool namedPdf = type.inherits(QStringLiteral("application/pdf"));
        const bool namedText = type.inherits(QStringLiteral("text/plain"));
        if (header > 0 && namedText && textOfFile()) {
            showText(*textOfFile());
            return content;
        }
        // The helper reads the file through this descriptor, so the exact file opened here
        // is shown whatever its name; it stays open while the pages are shown.
        const PdfDrawing::Drawing drawing = PdfDrawing::draw(pdfHelper, file->fd(), true, pdfWidth, 0, 1, cancel);
        if (drawing.end == PdfDrawing::Drawing::End::cancelled)
            return content;
        if (drawing.end == PdfDrawing::Drawing::End::drawn && drawing.pageCount > 0) {
            content.pdfFile = file;
            content.pageSizes = drawing.pageSizes;
            content.pages = drawing.pages;
            content.pdfWidth = pdfWidth;
            content.shown = FilePreviewWidget::Shown::pdf;
            return content;
        }
        if (!namedPdf && textOfFile()) {
            showText(*textOfFile());
            return content;
        }
        // A header after junk in a file that is neither named as a PDF nor read as one
        // was no header: the file is looked at like any other.
        if (namedPdf || header == 0 || drawing.end != PdfDrawing::Drawing::End::unreadable) {
            content.reason = whyNotDrawn(drawing, pdfHelper);
            return content;
        }
    }

    {
        device.seek(0);
        QImageReader reader(&device);
        reader.setAutoTransform(true);
        if (reader.canRead()) {
            const QSize size = reader.size();
            if (!size.isValid())
                return content;
            if (qint64(size.width()) * size.height() > FilePreviewWidget::maxImagePixels) {
                content.reason = tooLargePicture;
                return content;
            }
            // The size the picture takes on screen, turned like the picture will be.
            QSize shown = size;
            if (reader.transformation() & QImageIOHandler::TransformationRotate90)
                shown.transpose();
            content.imageFullSize = shown;
            if (shown.width() > target.width() || shown.height() > target.height()) {
                shown.scale(target, Qt::KeepAspectRatio);
                if (reader.transformation() & QImageIOHandler::TransformationRotate90)
                    shown.transpose();
                reader.setScaledSize(shown.expandedTo(QSize(1, 1)));
            }
            QImage image = reader.read();
            if (!image.isNull()) {
                content.image = std::move(image);
                content.shown = FilePreviewWidget::Shown::image;
            }
            return content;
        }
    }

    if (textOfFile())
        showText(*textOfFile());
    return content;
}

// An image drawn as large as fits, never enlarged, centred.
class ImageView final : public QWidget
{
public:
    using QWidget::QWidget;
    void setImage(const QImage &image)
    {
        m_image = image;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (m_image.isNull())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const qreal ratio = devicePixelRatioF();
        // A little room around the picture, so that it never touches the window's edges.
        const QRectF area = QRectF(rect()).adjusted(8, 8, -8, -8);
        QSizeF size = QSizeF(m_image.size()) / ratio;
        if (size.width() > area.width() || size.height() > area.height())
            size.scale(area.size(), Qt::KeepAspectRatio);
        const QRectF target(area.center() - QPointF(size.width() / 2, size.height() / 2), size);
        painter.drawImage(target, m_image);
    }

private:
    QImage m_image;
};

} // namespace

FilePreviewWidget::FilePreviewWidget(QWidget *parent) : QWidget(parent)
{
    // A window being resized by its corner is read again once, when it comes to rest.
    m_sharpenTimer = new QTimer(this);
    m_sharpenTimer->setSingleShot(true);
    m_sharpenTimer->setInterval(150);
    connect(m_sharpenTimer, &QTimer::timeout, this, &FilePreviewWidget::sharpenIfEnlarged);

    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);

    m_empty = new QWidget(this);
    m_stack->addWidget(m_empty);

    m_imageView = new ImageView(this);
    m_stack->addWidget(m_imageView);

    m_pdfView = new PdfPagesView(this);
    m_stack->addWidget(m_pdfView);
    // A page further on may be the costly one, or the one the helper crashes on.
    connect(m_pdfView, &PdfPagesView::drawingFailed, this, [this](PdfDrawing::Drawing::End end, int helperStatus) {
        m_pdfView->clear();
        m_shown = Shown::icon;
        PdfDrawing::Drawing drawing;
        drawing.end = end;
        drawing.helperStatus = helperStatus;
        showIcon(false, whyNotDrawn(drawing, PdfDrawing::helperPath()));
    });

    m_textView = new TextPreviewView(this);
    m_textView->setReadOnly(true);
    m_textView->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_textView->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_textView->setAccessibleName(QStringLiteral("Text"));
    m_textView->document()->setDocumentMargin(10);
    m_stack->addWidget(m_textView);

    m_iconView = new QWidget(this);
    auto *iconLayout = new QVBoxLayout(m_iconView);
    iconLayout->addStretch(1);
    m_iconImage = new QLabel(m_iconView);
    m_iconImage->setAlignment(Qt::AlignCenter);
    iconLayout->addWidget(m_iconImage);
    m_iconName = new QLabel(m_iconView);
    m_iconName->setAlignment(Qt::AlignCenter);
    m_iconName->setWordWrap(true);
    m_iconName->setTextFormat(Qt::PlainText);
    m_iconName->setTextInteractionFlags(Qt::TextSelectableByMouse);
    TextStyles::apply(m_iconName, TextStyle::headline);
    iconLayout->addWidget(m_iconName);
    m_iconDetail = new QLabel(m_iconView);
    m_iconDetail->setAlignment(Qt::AlignCenter);
    // Wraps like the name and the reason: unwrapped, its line would hold the pane wider
    // than the list leaves it, and be cut at both ends.
    m_iconDetail->setWordWrap(true);
    m_iconDetail->setTextFormat(Qt::PlainText);
    Colors::useSecondaryText(m_iconDetail);
    TextStyles::apply(m_iconDetail, TextStyle::callout);
    iconLayout->addWidget(m_iconDetail);
    m_iconReason = new QLabel(m_iconView);
    m_iconReason->setAlignment(Qt::AlignCenter);
    m_iconReason->setWordWrap(true);
    m_iconReason->setTextFormat(Qt::PlainText);
    Colors::useSecondaryText(m_iconReason);
    TextStyles::apply(m_iconReason, TextStyle::callout);
    m_iconReason->hide();
    iconLayout->addWidget(m_iconReason);
    iconLayout->addStretch(1);
    m_stack->addWidget(m_iconView);

    m_stack->setCurrentWidget(m_empty);
}

FilePreviewWidget::~FilePreviewWidget()
{
    stopLoading();
}

void FilePreviewWidget::stopLoading()
{
    m_loading.cancel();
    m_loading = CancelToken();
}

void FilePreviewWidget::setLoadHook(std::function<void(const QUrl &)> hook)
{
    loadHook() = std::move(hook);
}

void FilePreviewWidget::setUrl(const std::optional<QUrl> &url)
{
    if (url == m_url)
        return;
    m_url = url;
    ++m_generation;
    stopLoading();
    m_sharpenTimer->stop();
    m_image = QImage();
    m_imageFullSize = QSize();
    static_cast<ImageView *>(m_imageView)->setImage(QImage());
    m_pdfView->clear();
    m_text.clear();
    m_textView->clearText();
    m_stack->setCurrentWidget(m_empty);
    if (!url) {
        m_shown = Shown::nothing;
        return;
    }
    m_shown = Shown::loading;
    startLoad(false);
}

QSize FilePreviewWidget::targetSize() const
{
    const QSize target = size() * devicePixelRatioF();
    return target.width() < 64 || target.height() < 64 ? QSize(1024, 1024) : target;
}

void FilePreviewWidget::startLoad(bool sharpening)
{
    const quint64 generation = m_generation;
    const quint64 read = sharpening ? ++m_sharpening : m_sharpening;
    auto *watcher = new QFutureWatcher<std::shared_ptr<Content>>(this);
    connect(watcher, &QFutureWatcher<std::shared_ptr<Content>>::finished, this,
            [this, watcher, generation, sharpening, read] {
                watcher->deleteLater();
                const std::shared_ptr<Content> content = watcher->result();
                // A newer file was asked for meanwhile; its result is the one to show.
                if (generation != m_generation || !content)
                    return;
                if (!sharpening) {
                    applyContent(*content);
                    return;
                }
                // A sharper picture of the image shown, unless a later read is coming.
                if (read != m_sharpening || m_shown != Shown::image || content->shown != Shown::image
                    || content->image.width() <= m_image.width())
                    return;
                m_image = content->image;
                static_cast<ImageView *>(m_imageView)->setImage(m_image);
                emit sharpened();
            });
    // The pages as wide as the view will show them: as wide as this widget, within the
    // view's frame.
    const int pdfWidth = PdfPagesView::pageWidthFor(width() < 64 ? 720 : width() - 2, devicePixelRatioF());
    watcher->setFuture(PreviewLoading::run<std::shared_ptr<Content>>(
        m_loading, [file = *m_url, target = targetSize(), helper = PdfDrawing::helperPath(), pdfWidth,
                    hook = loadHook()](const CancelToken &cancel) {
            if (hook)
                hook(file);
            return std::make_shared<Content>(loadContent(file, target, helper, pdfWidth, cancel));
        }));
}

void FilePreviewWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_shown == Shown::image)
        m_sharpenTimer->start();
}

void FilePreviewWidget::sharpenIfEnlarged()
{
    if (m_shown != Shown::image || m_image.isNull() || !m_url)
        return;
    // The size the picture would be drawn at now, never above its own.
    QSize wanted = m_imageFullSize;
    const QSize room = targetSize();
    if (wanted.width() > room.width() || wanted.height() > room.height())
        wanted.scale(room, Qt::KeepAspectRatio);
    if (wanted.width() > m_image.width() + 1 || wanted.height() > m_image.height() + 1)
        startLoad(true);
}

void FilePreviewWidget::applyContent(Content &content)
{
    m_shown = content.shown;
    m_iconName->setText(content.name);
    m_iconDetail->setText(content.size.isEmpty() ? content.kind : content.kind + QStringLiteral(" \u2014 ") + content.size);
    switch (content.shown) {
    case Shown::image:
        m_image = content.image;
        m_imageFullSize = content.imageFullSize;
        static_cast<ImageView *>(m_imageView)->setImage(m_image);
        m_stack->setCurrentWidget(m_imageView);
        break;
    case Shown::pdf:
        // Shown before the pages are laid out, so that they take the view's width.
        m_stack->setCurrentWidget(m_pdfView);
        m_pdfView->setDocument(content.pdfFile, content.pageSizes, content.pages, content.pdfWidth);
        break;
    case Shown::text:
        m_text = content.text;
        m_textView->showText(content.text, content.shownText, content.shownOrigins);
        m_stack->setCurrentWidget(m_textView);
        break;
    default:
        m_shown = Shown::icon;
        showIcon(content.isDirectory, content.reason);
        break;
    }
    emit loaded();
}

void FilePreviewWidget::showIcon(bool isDirectory, const QString &reason)
{
    const QIcon icon = FileIcon::icon(*m_url, isDirectory);
    m_iconImage->setPixmap(icon.pixmap(QSize(128, 128), devicePixelRatioF()));
    m_iconReason->setText(reason);
    m_iconReason->setVisible(!reason.isEmpty());
    m_stack->setCurrentWidget(m_iconView);
}

int FilePreviewWidget::pageCount() const
{
    return m_shown == Shown::pdf ? m_pdfView->pageCount() : 0;
}

QPlainTextEdit *FilePreviewWidget::textView() const
{
    return m_textView;
}

QString FilePreviewWidget::reason() const
{
    return m_shown == Shown::icon ? m_iconReason->text() : QString();
}
