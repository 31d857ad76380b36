/*
 * Writes two files of unbroken hex digits, lists their folder in a PreviewStage and measures each
 * file in the pane, then in the Space window. The worst stall of the four runs is printed, and the
 * runs that showed no preview are counted in the return value.
 */
#include "HeavyInputCases.h"
#include "PreviewStage.h"

#include <QTemporaryDir>

#include <cstdio>

namespace {

// A hex dump without a single line break, `bytes` long.
void writeOneLine(const QString &path, qsizetype bytes)
{
    QByteArray line;
    line.reserve(bytes);
    quint32 value = 0x9e3779b9u;
    while (line.size() < bytes) {
        // Unsigned wrap-around and the fixed seed give the same digits each run, so the smaller
        // file is a prefix of the larger.
        value = value * 1664525u + 1013904223u;
        // Padding makes each pass add exactly 8 bytes: 256 KB takes 32,768 passes.
        line += QByteArray::number(value, 16).rightJustified(8, '0');
    }
    line.truncate(bytes);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(line);
}

} // namespace

// The longest stall of the window's thread while a one-line text file of 256 KB and of
// 1 MB is previewed, in the preview pane and in the preview window that Space opens.
int HeavyInput::oneLineText()
{
    QTemporaryDir dir;
    const QList<QPair<const char *, QString>> files{{"256 KB", QStringLiteral("dump-256k.txt")},
                                                    {"1 MB", QStringLiteral("dump-1m.txt")}};
    writeOneLine(dir.filePath(files[0].second), 256 * 1024);
    writeOneLine(dir.filePath(files[1].second), 1024 * 1024);

    std::printf("oneLineText: one-line text files (a hex dump without line breaks)\n");
    // The constructor loads the folder, so both files must be written before it.
    PreviewStage stage(dir.path());
    int failed = 0;
    double worst = 0;
    for (const auto &[size, name] : files) {
        double stall = 0;
        const QByteArray what = QByteArray("pane, ") + size;
        if (!measurePreview(
                what.constData(), [&stage, name] { stage.select(name); }, [&stage] { return stage.pane(); }, &stall))
            ++failed;
        worst = std::max(worst, stall);
        // measurePreview accepts whichever file is shown, so a preview left in place could end the
        // next wait at once.
        stage.window().view()->setSelectedRows({});
        waitFor(300);
    }
    for (const auto &[size, name] : files) {
        double stall = 0;
        const QByteArray what = QByteArray("Space window, ") + size;
        const QUrl url = QUrl::fromLocalFile(dir.filePath(name));
        if (!measurePreview(
                what.constData(), [url] { QuickLookController::shared().show({url}); }, spaceWindowPreview, &stall))
            ++failed;
        worst = std::max(worst, stall);
        // A closed window is not visible, so spaceWindowPreview gives null until the next show.
        if (PreviewWindow *window = QuickLookController::shared().window())
            window->close();
        waitFor(300);
    }
    std::printf("oneLineText: longest stall %.1f ms (goal: at most 100 ms)\n", worst);
    std::fflush(stdout);
    return failed;
}
