/*
 * Turns an image into text by way of a helper process: recognize() flattens the image to a
 * greyscale PNG, runs the helper on it and tidies the output. An empty string stands for each
 * failure along the way, so a caller cannot tell a failed run from an image without text.
 */
#include "ai/TextRecognizer.h"

#include "platform/Text.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>

namespace {

// Text on a transparent background stays readable once the image has no alpha channel.
QByteArray pngForRecognition(const QImage &image)
{
    QImage opaque = image;
    if (image.hasAlphaChannel()) {
        opaque = QImage(image.size(), QImage::Format_RGB32);
        opaque.fill(Qt::white);
        QPainter painter(&opaque);
        painter.drawImage(0, 0, image);
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    // Little compression: the bytes only go through a pipe.
    writer.setQuality(90);
    if (!writer.write(opaque.convertToFormat(QImage::Format_Grayscale8)))
        return {};
    return png;
}

QString nonBlankLines(const QByteArray &utf8)
{
    // Lines that trim to nothing are dropped, and joining adds no line feed at the end: "A\n\nB\n"
    // becomes "A\nB".
    QStringList lines;
    for (const QString &line : QString::fromUtf8(utf8).split(u'\n')) {
        const QString trimmed = Text::trimmed(line);
        if (!trimmed.isEmpty())
            lines.append(trimmed);
    }
    return lines.join(u'\n');
}

} // namespace

TextRecognizer::TextRecognizer() : TextRecognizer(defaultHelperPath()) {}

// Only the time limit is the caller's; the memory limit is copied from a default
// ReaderHelper::Limits.
TextRecognizer::TextRecognizer(QString helperPath, std::chrono::milliseconds timeLimit)
    : m_helper(std::move(helperPath), ReaderHelper::Limits{timeLimit, ReaderHelper::Limits().memoryBytes})
{
}

QString TextRecognizer::recognize(const QImage &image, const CancelToken &cancel) const
{
    if (image.isNull() || cancel.isCancelled())
        return {};
    const QByteArray png = pngForRecognition(image);
    if (png.isEmpty())
        return {};
    const ReaderHelper::Result result = m_helper.run({QStringLiteral("image-text")}, png, cancel);
    // Output of a run that ended in another way is discarded, never returned as partial text.
    if (result.end != ReaderHelper::End::finished)
        return {};
    return nonBlankLines(result.output);
}
