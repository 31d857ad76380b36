#include "ai/TextRecognizer.h"

#include "platform/Text.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImageWriter>
#include <QPainter>
#include <QProcess>

namespace {

using namespace std::chrono_literals;

constexpr auto pollInterval = 50ms;
// Far more than the few thousand characters that are used.
constexpr qsizetype maxOutputBytes = 1 << 20;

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

TextRecognizer::TextRecognizer(QString helperPath, std::chrono::milliseconds timeLimit)
    : m_helperPath(std::move(helperPath)), m_timeLimit(timeLimit)
{
}

QString TextRecognizer::defaultHelperPath()
{
    const QString name = QStringLiteral("quorvantile-ocr");
    if (QCoreApplication::instance()) {
        const QString beside = QCoreApplication::applicationDirPath() + u'/' + name;
        if (QFileInfo(beside).isExecutable())
            return beside;
    }
    return QStringLiteral(QV_OCR_HELPER_BUILD_PATH);
}

QString TextRecognizer::recognize(const QImage &image, const CancelToken &cancel) const
{
    if (image.isNull() || m_helperPath.isEmpty() || cancel.isCancelled())
        return {};
    const QByteArray png = pngForRecognition(image);
    if (png.isEmpty())
        return {};

    QProcess helper;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // One thread: more only spin against each other when several run at once.
    environment.insert(QStringLiteral("OMP_THREAD_LIMIT"), QStringLiteral("1"));
    helper.setProcessEnvironment(environment);
    helper.setStandardErrorFile(QProcess::nullDevice());
    helper.start(m_helperPath, {});
    const auto stop = [&helper] {
        helper.kill();
        helper.waitForFinished(-1);
        return QString();
    };
    if (!helper.waitForStarted())
        return stop();
    helper.write(png);
    helper.closeWriteChannel();

    QElapsedTimer clock;
    clock.start();
    QByteArray output;
    // Waits in short slices, so that a cancel is seen soon.
    while (!helper.waitForFinished(int(pollInterval.count()))) {
        if (helper.state() == QProcess::NotRunning)
            return {};
        output += helper.readAllStandardOutput();
        if (cancel.isCancelled() || clock.elapsed() > m_timeLimit.count() || output.size() > maxOutputBytes)
            return stop();
    }
    output += helper.readAllStandardOutput();
    if (helper.exitStatus() != QProcess::NormalExit || helper.exitCode() != 0 || cancel.isCancelled())
        return {};
    return nonBlankLines(output.left(maxOutputBytes));
}
