#include "HeavyInputCases.h"
#include "PreviewStage.h"

#include <QTemporaryDir>

#include <cstdio>

namespace {

void write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

// `count` lines of `letters` letters each (a to z in turn), each ended by `end`.
QByteArray lines(int count, int letters, const QByteArray &end)
{
    QByteArray made;
    made.reserve(qsizetype(count) * (letters + end.size()));
    for (int line = 0; line < count; ++line) {
        made += QByteArray(letters, char('a' + line % 26));
        made += end;
    }
    return made;
}

} // namespace

// The longest stall of the window's thread while texts of many short lines that fill the 256 KB
// a preview shows (empty lines, one-letter lines) are previewed in the pane and the window
// is then resized and the file left, and while the preview window that Space opens shows
// them, is resized and closed; with the process's peak memory.
int HeavyInput::shortLines()
{
    QTemporaryDir dir;
    const QList<QPair<const char *, QString>> files{
        {"262,144 empty lines", QStringLiteral("empty-lines.txt")},
        {"131,072 one-letter lines", QStringLiteral("letters.txt")},
        {"131,072 empty lines, CRLF", QStringLiteral("empty-crlf.txt")},
        {"1 MB of empty lines", QStringLiteral("empty-1m.txt")},
        {"13,108 lines of 19 letters", QStringLiteral("words.txt")},
        {"for comparison: notes, 5,000 lines", QStringLiteral("notes.txt")}};
    write(dir.filePath(files[0].second), lines(262'144, 0, "\n"));
    write(dir.filePath(files[1].second), lines(131'072, 1, "\n"));
    write(dir.filePath(files[2].second), lines(131'072, 0, "\r\n"));
    write(dir.filePath(files[3].second), lines(1024 * 1024, 0, "\n"));
    write(dir.filePath(files[4].second), lines(13'108, 19, "\n"));
    write(dir.filePath(files[5].second), QByteArray("Line of ordinary notes, nothing odd in it at all.\n").repeated(5000));

    std::printf("shortLines: texts of many short lines\n");
    PreviewStage stage(dir.path());
    int failed = 0;
    const double worst = previewEachFile(stage, dir.path(), files, failed);
    std::printf("shortLines: longest stall %.1f ms (goal: at most 100 ms), peak memory %.0f MB\n", worst,
                PreviewStage::memoryMB("VmHWM:"));
    std::fflush(stdout);
    return failed;
}
