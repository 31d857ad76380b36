// Reading content for naming by content: 15 photos with a block of text (1600 x 1200 JPEG,
// text recognised by the helper process, its start included) and 15 three-page PDFs, all
// read by 3 threads at once, as a naming run does; and one image and one PDF on their own.
// The goal: under 1 s per image on 2 processors, the helper's start included.
// Run: bench/run-extract-bench (a Release build, pinned to two processors).

#include "ai/ContentExtractor.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QFont>
#include <QGuiApplication>
#include <QMutex>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThreadPool>

namespace {

constexpr int imageCount = 15;
constexpr int pdfCount = 15;
constexpr int threads = 3;

const QString paragraph = QStringLiteral(
    "Acme Tools Ltd, 14 Harbour Road. Invoice 4471, issued on 3 March 2024 for the delivery of forty "
    "steel brackets, twelve hinges and one workbench. Total due within thirty days: 1,284.50 EUR.");

void writePhoto(const QString &path, int seed)
{
    QImage image(1600, 1200, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    QPainter painter(&image);
    // A noisy background, as a photo has, and a sheet of paper with text on it.
    for (int y = 0; y < image.height(); y += 40) {
        for (int x = 0; x < image.width(); x += 40)
            painter.fillRect(x, y, 40, 40, QColor::fromRgb(random.bounded(256), random.bounded(256), random.bounded(256)));
    }
    const QRect sheet(250, 150, 1100, 900);
    painter.fillRect(sheet, QColor(245, 245, 240));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(30);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(sheet.adjusted(40, 40, -40, -40), Qt::TextWordWrap, paragraph + u' ' + paragraph);
    painter.end();
    if (!image.save(path, "JPEG", 90))
        qFatal("cannot write the benchmark images");
}

void writePdf(const QString &path)
{
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    QPainter painter(&writer);
    for (int page = 0; page < 3; ++page) {
        if (page > 0)
            writer.newPage();
        QString text;
        for (int i = 0; i < 8; ++i)
            text += paragraph + u' ';
        painter.drawText(painter.viewport().adjusted(100, 100, -100, -100), Qt::TextWordWrap, text);
    }
}

struct Files
{
    QTemporaryDir dir;
    QStringList images;
    QStringList pdfs;

    Files()
    {
        for (int i = 0; i < imageCount; ++i) {
            images.append(dir.filePath(QStringLiteral("photo%1.jpg").arg(i)));
            writePhoto(images.last(), i);
        }
        for (int i = 0; i < pdfCount; ++i) {
            pdfs.append(dir.filePath(QStringLiteral("invoice%1.pdf").arg(i)));
            writePdf(pdfs.last());
        }
    }
};

const Files &files()
{
    static const Files f;
    return f;
}

void check(const ContentSignals &content, benchmark::State &state)
{
    if (!content.textSnippet.contains(QStringLiteral("Invoice")))
        state.SkipWithError(qPrintable(QStringLiteral("no text read from ") + content.fileName));
}

void BM_ThirtyFilesOnThreeThreads(benchmark::State &state)
{
    const ContentExtractor extractor;
    QStringList all = files().images + files().pdfs;
    for (auto _ : state) {
        QElapsedTimer wall;
        wall.start();
        QMutex mutex;
        double imageSeconds = 0;
        double slowestImage = 0;
        QStringList failed;
        QThreadPool pool;
        pool.setMaxThreadCount(threads);
        for (const QString &path : all) {
            pool.start([&, path] {
                QElapsedTimer clock;
                clock.start();
                const ContentSignals content = extractor.extract(QUrl::fromLocalFile(path));
                const double seconds = clock.nsecsElapsed() / 1e9;
                QMutexLocker lock(&mutex);
                if (!content.textSnippet.contains(QStringLiteral("Invoice")))
                    failed.append(content.fileName);
                if (content.ext == QLatin1String("jpg")) {
                    imageSeconds += seconds;
                    slowestImage = std::max(slowestImage, seconds);
                }
            });
        }
        pool.waitForDone();
        if (!failed.isEmpty())
            state.SkipWithError(qPrintable(QStringLiteral("no text read from ") + failed.join(u", ")));
        // Each image's own time from start to snippet, and the whole batch's time per image
        // (the PDFs take milliseconds).
        state.counters["image_s_mean"] = imageSeconds / imageCount;
        state.counters["image_s_max"] = slowestImage;
        state.counters["batch_s_per_image"] = wall.nsecsElapsed() / 1e9 / imageCount;
    }
}
BENCHMARK(BM_ThirtyFilesOnThreeThreads)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_OneImage(benchmark::State &state)
{
    const ContentExtractor extractor;
    for (auto _ : state)
        check(extractor.extract(QUrl::fromLocalFile(files().images.first())), state);
}
BENCHMARK(BM_OneImage)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_OnePdf(benchmark::State &state)
{
    const ContentExtractor extractor;
    for (auto _ : state)
        check(extractor.extract(QUrl::fromLocalFile(files().pdfs.first())), state);
}
BENCHMARK(BM_OnePdf)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    // Fonts for the generated files; no display needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    files();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
