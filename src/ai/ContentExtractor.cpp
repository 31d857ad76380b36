#include "ai/ContentExtractor.h"

#include "platform/FileStatus.h"
#include "platform/FolderReader.h"
#include "platform/NativePath.h"
#include "platform/PathText.h"
#include "platform/Text.h"
#include "platform/UniformType.h"

#include <QFile>
#include <QImageReader>
#include <QStringList>

#include <algorithm>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// An image's labels handed on.
constexpr qsizetype maxImageTags = 8;

// The text of a PDF's pages as the reading helper writes them, each page followed by a
// form feed, gathered page by page until there is enough.
class PdfPages
{
public:
    explicit PdfPages(int maxCharacters) : m_maxCharacters(maxCharacters) {}

    // Takes the complete pages of `output` not taken yet; true once there is enough text.
    bool take(const QByteArray &output)
    {
        for (qsizetype end; !isEnough() && (end = output.indexOf('\f', m_taken)) >= 0; m_taken = end + 1) {
            // Without the line breaks that end a page.
            const QString text = Text::trimmed(QString::fromUtf8(output.constData() + m_taken, end - m_taken));
            if (!text.isEmpty())
                m_collected += text + u'\n';
        }
        return isEnough();
    }
    QString text() const { return Text::graphemePrefix(m_collected, m_maxCharacters); }

private:
    bool isEnough() const { return Text::graphemeCount(m_collected) >= m_maxCharacters; }

    const int m_maxCharacters;
    qsizetype m_taken = 0;
    QString m_collected;
};

QString countedText(qsizetype count, const QString &singular)
{
    return QString::number(count) + u' ' + singular + (count == 1 ? QString() : QStringLiteral("s"));
}

// The length of `bytes` without an incomplete multibyte character at its end.
qsizetype withoutCutCharacter(const QByteArray &bytes)
{
    const qsizetype n = bytes.size();
    for (qsizetype back = 1; back <= std::min<qsizetype>(4, n); ++back) {
        const auto c = static_cast<unsigned char>(bytes[n - back]);
        if ((c & 0xC0) == 0x80)
            continue; // a continuation byte: the lead is further back
        const int length = (c >= 0xC2 && c <= 0xDF) ? 2 : (c >= 0xE0 && c <= 0xEF) ? 3 : (c >= 0xF0 && c <= 0xF4) ? 4 : 1;
        return length > back ? n - back : n;
    }
    return n;
}

int openForReading(const QByteArray &path)
{
    return ::open(path.constData(), O_RDONLY | O_CLOEXEC);
}

} // namespace

ContentExtractor::ContentExtractor(ContentLimits limits, TextRecognizer recognizer, ReaderHelper pdfReader)
    : m_limits(limits), m_recognizer(std::move(recognizer)), m_pdfReader(std::move(pdfReader))
{
}

ReaderHelper::Limits ContentExtractor::pdfLimits()
{
    return {15s, qint64(1) << 30};
}

ContentSignals ContentExtractor::extract(const QUrl &url, const CancelToken &cancel, const ImageLabeler &labeler) const
{
    const QByteArray path = NativePath::fromUrl(url);
    ContentSignals content;
    content.fileName = PathText::lastPathComponent(NativePath::displayText(path));
    content.ext = Text::lower(PathText::pathExtension(content.fileName));

    const std::optional<FileStatus> status = FileStatus::read(path);
    if (status && status->isDirectory) {
        content.isDirectory = true;
        content.textSnippet = folderSummary(path);
        return content;
    }
    // A pipe or a device named like a document would block the reader for good.
    if (status && !status->isRegularFile)
        return content;

    const UniformType::Conformance type = UniformType::forExtension(content.ext);
    if (!type.known)
        return content;
    if (type.pdf) {
        content.textSnippet = pdfText(path, cancel);
    } else if (type.image) {
        const QImage image = thumbnail(path);
        if (!image.isNull() && !cancel.isCancelled()) {
            content.textSnippet =
                Text::graphemePrefix(m_recognizer.recognize(image, cancel), m_limits.maxTextCharacters);
            if (labeler && !cancel.isCancelled())
                content.imageTags = labeler(image, cancel).mid(0, maxImageTags);
        }
    } else if (type.textOrSource)
        content.textSnippet = readTextSnippet(path);
    return content;
}

QString ContentExtractor::folderSummary(const QByteArray &folder) const
{
    const FolderReader reader = FolderReader::open(folder);
    if (!reader.isValid())
        return {};
    QList<FolderReader::Entry> entries = reader.entries(true);
    const qsizetype total = entries.size();
    // By name: the listing's own order says nothing, and the same folder should read the
    // same every time.
    const qsizetype examined = std::clamp<qsizetype>(m_limits.folderEntryLimit, 0, total);
    std::partial_sort(entries.begin(), entries.begin() + examined, entries.end(),
                      [](const FolderReader::Entry &a, const FolderReader::Entry &b) { return a.name < b.name; });

    qsizetype subfolders = 0;
    QHash<QString, qsizetype> perExtension;
    QStringList names;
    for (qsizetype i = 0; i < examined; ++i) {
        const FolderReader::Entry &entry = entries[i];
        const QString name = NativePath::displayText(entry.name);
        if (entry.status && entry.status->isDirectory) {
            ++subfolders;
            names.append(name + u'/');
        } else {
            const QString ext = Text::lower(PathText::pathExtension(name));
            ++perExtension[ext.isEmpty() ? QStringLiteral("no extension") : ext];
            names.append(name);
        }
    }

    QStringList sentences{QStringLiteral("Folder containing ") + countedText(total, QStringLiteral("item")) + u'.'};
    if (subfolders > 0)
        sentences.append(countedText(subfolders, QStringLiteral("subfolder")) + u'.');
    QList<QPair<QString, qsizetype>> counts;
    for (auto it = perExtension.cbegin(); it != perExtension.cend(); ++it)
        counts.append({it.key(), it.value()});
    // The most frequent first; equal counts by name.
    std::sort(counts.begin(), counts.end(), [](const auto &a, const auto &b) {
        return a.second != b.second ? a.second > b.second : a.first < b.first;
    });
    QStringList types;
    for (const auto &[ext, count] : std::as_const(counts))
        types.append(QString::number(count) + u' ' + ext);
    if (!types.isEmpty())
        sentences.append(QStringLiteral("File types: ") + types.join(u", ") + u'.');
    if (!names.isEmpty())
        sentences.append(QStringLiteral("Names: ") + names.mid(0, std::max(0, m_limits.folderNameSampleLimit)).join(u", "));
    return sentences.join(u' ');
}

QString ContentExtractor::readTextSnippet(const QByteArray &path) const
{
    const int fd = openForReading(path);
    if (fd < 0)
        return {};
    QByteArray bytes(std::max(0, m_limits.textFileByteLimit), Qt::Uninitialized);
    qsizetype got = 0;
    bool failed = false;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            failed = true;
        if (n <= 0)
            break;
        got += n;
    }
    ::close(fd);
    if (failed || got == 0)
        return {};
    // The limit may end inside a character: that character is left out. Anywhere else a
    // byte that is not UTF-8 means the file is in another encoding.
    bytes.truncate(got == bytes.size() ? withoutCutCharacter(bytes) : got);
    if (!NativePath::isValidUtf8(bytes))
        return {};
    return Text::graphemePrefix(QString::fromUtf8(bytes), m_limits.maxTextCharacters);
}

QString ContentExtractor::pdfText(const QByteArray &path, const CancelToken &cancel) const
{
    const int file = openForReading(path);
    if (file < 0)
        return {};
    PdfPages pages(m_limits.maxTextCharacters);
    const ReaderHelper::Result result = m_pdfReader.runOnFile(
        {QStringLiteral("pdf-text"), QString::number(std::max(0, m_limits.pdfPageLimit))}, file, cancel,
        [&pages](const QByteArray &output) { return pages.take(output); });
    ::close(file);
    if (result.end == ReaderHelper::End::cancelled)
        return {};
    pages.take(result.output);
    return pages.text();
}

QString ContentExtractor::imageText(const QByteArray &path, const CancelToken &cancel) const
{
    const QImage image = thumbnail(path);
    if (image.isNull() || cancel.isCancelled())
        return {};
    return Text::graphemePrefix(m_recognizer.recognize(image, cancel), m_limits.maxTextCharacters);
}

QImage ContentExtractor::thumbnail(const QByteArray &path) const
{
    const int fd = openForReading(path);
    if (fd < 0)
        return {};
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return {};
    }
    const int maxPixel = std::max(1, m_limits.imageMaxPixel);
    QImageReader reader(&file, Text::lower(PathText::pathExtension(NativePath::displayText(path))).toLatin1());
    // Always the full image, never a preview stored in the file, turned as it is shown.
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (size.isValid() && std::max(size.width(), size.height()) > maxPixel) {
        // Decoders such as JPEG's scale while they decode, at a fraction of the memory.
        reader.setScaledSize(size.scaled(maxPixel, maxPixel, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    }
    QImage image = reader.read();
    if (image.isNull())
        return {};
    if (std::max(image.width(), image.height()) > maxPixel)
        image = image.scaled(maxPixel, maxPixel, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}
