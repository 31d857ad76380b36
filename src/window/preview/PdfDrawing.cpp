#include "window/preview/PdfDrawing.h"

#include <QMutex>

#include <cmath>
#include <optional>

namespace {

using namespace std::chrono_literals;

// The helper draws a page with fewer pixels than this, four bytes each.
constexpr qint64 maxPagePixels = 4'000'000;
// Far more pages than one run is asked for.
constexpr int maxPagesPerRun = 8;
// More pages than any document the helper is asked about holds.
constexpr qint64 maxPageCount = 100'000'000;

ReaderLimits standardLimits()
{
    ReaderLimits limits;
    limits.time = 10s;
    limits.memoryBytes = qint64(1) << 30;
    // The layout of a document of a million pages, and the pages of one run.
    limits.outputBytes = (qsizetype(32) << 20) + maxPagesPerRun * maxPagePixels * 4;
    return limits;
}

QMutex &limitsMutex()
{
    static QMutex mutex;
    return mutex;
}

std::optional<ReaderLimits> &chosenLimits()
{
    static std::optional<ReaderLimits> chosen;
    return chosen;
}

// The words of the line that starts at `at` and ends in a line feed, `at` moved past it;
// none when the line is cut off.
std::optional<QList<QByteArray>> wordsAt(const QByteArray &output, qsizetype &at)
{
    const qsizetype end = output.indexOf('\n', at);
    if (end < 0)
        return std::nullopt;
    const QList<QByteArray> words = output.sliced(at, end - at).split(' ');
    at = end + 1;
    return words;
}

std::optional<qint64> wholeNumber(const QByteArray &text, qint64 low, qint64 high)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok && value >= low && value <= high ? std::optional(value) : std::nullopt;
}

} // namespace

ReaderLimits PdfDrawing::limits()
{
    QMutexLocker lock(&limitsMutex());
    return chosenLimits().value_or(standardLimits());
}

void PdfDrawing::setLimits(const std::optional<ReaderLimits> &limits)
{
    QMutexLocker lock(&limitsMutex());
    chosenLimits() = limits;
}

namespace {

std::optional<QString> &chosenHelper()
{
    static std::optional<QString> chosen;
    return chosen;
}

} // namespace

QString PdfDrawing::helperPath()
{
    static const QString path = ReaderHelper::defaultPath();
    return chosenHelper().value_or(path);
}

void PdfDrawing::setHelperPath(const std::optional<QString> &path)
{
    chosenHelper() = path;
}

PdfDrawing::Drawing PdfDrawing::draw(const QString &helperPath, int file, bool layout, int width, int first, int count,
                                     const CancelToken &cancel)
{
    count = std::clamp(count, 0, maxPagesPerRun);
    // The time limit holds for each page: a run of a few pages that each draw in time is
    // never cut short.
    ReaderLimits runLimits = limits();
    runLimits.time *= std::max(1, count);
    const ReaderHelper helper(helperPath, runLimits);
    const ReaderHelper::Result result = helper.runOnFile(
        {layout ? QStringLiteral("pdf-layout") : QStringLiteral("pdf-pages"), QString::number(std::clamp(width, 1, 8192)),
         QString::number(std::max(first, 0)), QString::number(count)},
        file, cancel);
    Drawing drawing;
    switch (result.end) {
    case ReaderHelper::End::finished:
    case ReaderHelper::End::enough:
        return parse(result.output, layout);
    case ReaderHelper::End::cancelled:
        drawing.end = Drawing::End::cancelled;
        return drawing;
    case ReaderHelper::End::overLimit:
        drawing.end = Drawing::End::overLimit;
        return drawing;
    case ReaderHelper::End::notStarted:
        drawing.end = Drawing::End::noHelper;
        return drawing;
    case ReaderHelper::End::crashed:
        drawing.end = Drawing::End::crashed;
        drawing.helperStatus = result.signal;
        return drawing;
    case ReaderHelper::End::failed:
        // Status 1: not a PDF it can read; 4: memory ran out under the limit; 5: the PDF
        // asks for a password. Any other is the helper's own failure (3: it did not
        // understand what it was asked).
        switch (result.exitCode) {
        case 1:
            drawing.end = Drawing::End::unreadable;
            break;
        case 4:
            drawing.end = Drawing::End::overLimit;
            break;
        case 5:
            drawing.end = Drawing::End::locked;
            break;
        default:
            drawing.end = Drawing::End::helperFailed;
            drawing.helperStatus = result.exitCode;
            break;
        }
        return drawing;
    }
    return drawing;
}

PdfDrawing::Drawing PdfDrawing::parse(const QByteArray &output, bool layout)
{
    Drawing drawing;
    qsizetype at = 0;
    const std::optional<QList<QByteArray>> header = wordsAt(output, at);
    if (!header || header->size() != 2 || header->at(0) != "pages")
        return drawing;
    const std::optional<qint64> pageCount = wholeNumber(header->at(1), 0, maxPageCount);
    if (!pageCount)
        return drawing;
    drawing.pageCount = int(*pageCount);
    if (layout) {
        drawing.pageSizes.reserve(std::min<qint64>(*pageCount, output.size() / 8));
        for (int index = 0; index < drawing.pageCount; ++index) {
            const std::optional<QList<QByteArray>> size = wordsAt(output, at);
            if (!size || size->size() != 3 || size->at(0) != "size")
                return {};
            bool okWidth = false, okHeight = false;
            const double width = size->at(1).toDouble(&okWidth);
            const double height = size->at(2).toDouble(&okHeight);
            if (!okWidth || !okHeight || !std::isfinite(width) || !std::isfinite(height) || width < 0 || height < 0)
                return {};
            drawing.pageSizes.append(QSizeF(width, height));
        }
    }
    while (at < output.size()) {
        const std::optional<QList<QByteArray>> page = wordsAt(output, at);
        if (!page)
            break; // cut off
        if (page->size() != 4 || page->at(0) != "page")
            return {};
        const std::optional<qint64> index = wholeNumber(page->at(1), 0, drawing.pageCount - 1);
        const std::optional<qint64> width = wholeNumber(page->at(2), 0, maxPagePixels);
        const std::optional<qint64> height = wholeNumber(page->at(3), 0, maxPagePixels);
        if (!index || !width || !height || *width * *height > maxPagePixels)
            return {};
        const qint64 bytes = *width * *height * 4;
        if (output.size() - at < bytes)
            break; // cut off
        QImage image;
        if (bytes > 0) {
            image = QImage(int(*width), int(*height), QImage::Format_ARGB32);
            if (image.isNull())
                break;
            const qsizetype row = qsizetype(*width) * 4;
            for (int y = 0; y < image.height(); ++y)
                std::memcpy(image.scanLine(y), output.constData() + at + y * row, size_t(row));
        }
        at += bytes;
        drawing.pages.append({int(*index), std::move(image)});
    }
    drawing.end = Drawing::End::drawn;
    return drawing;
}
