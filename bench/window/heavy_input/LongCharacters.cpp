#include "HeavyInputCases.h"
#include "PreviewStage.h"
#include "support/LongCharacters.h"

#include <QTemporaryDir>

#include <cstdio>

namespace {

void write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

} // namespace

// The longest stall of the window's thread while a one-line text of one letter under a
// long run of combining marks (a single character as the user sees it, far longer than a
// line) is previewed in the pane and the window is then resized and the file left, and
// while the preview window that Space opens shows it, is resized and closed.
int HeavyInput::longCharacters()
{
    QTemporaryDir dir;
    const QList<QPair<const char *, QString>> files{
        {"Hebrew, 131,072 points", QStringLiteral("hebrew-131072.txt")},
        {"Hebrew, 32,000 points", QStringLiteral("hebrew-32000.txt")},
        {"Latin, 131,072 accents", QStringLiteral("latin-131072.txt")},
        {"Arabic, 131,072 harakat", QStringLiteral("arabic-131072.txt")},
        {"Devanagari, 131,072 signs", QStringLiteral("devanagari-131072.txt")},
        {"emoji, 40,000 joined", QStringLiteral("emoji-40000.txt")},
        {"for comparison: notes, 5,000 lines", QStringLiteral("notes.txt")}};
    write(dir.filePath(files[0].second), letterUnderMarks(0x05D0, 0x05B0, 13, 131'072).toUtf8());
    write(dir.filePath(files[1].second), letterUnderMarks(0x05D0, 0x05B0, 13, 32'000).toUtf8());
    write(dir.filePath(files[2].second), letterUnderMarks(0x0061, 0x0300, 0x70, 131'072).toUtf8());
    write(dir.filePath(files[3].second), letterUnderMarks(0x0628, 0x064B, 8, 131'072).toUtf8());
    write(dir.filePath(files[4].second), letterUnderMarks(0x0915, 0x0941, 4, 131'072).toUtf8());
    write(dir.filePath(files[5].second),
          QStringLiteral("\U0001F468").toUtf8() + QStringLiteral("\u200D\U0001F469").toUtf8().repeated(40'000));
    write(dir.filePath(files[6].second), QByteArray("Line of ordinary notes, nothing odd in it at all.\n").repeated(5000));

    std::printf("longCharacters: one letter under a long run of marks, on one line\n");
    PreviewStage stage(dir.path());
    int failed = 0;
    const double worst = previewEachFile(stage, dir.path(), files, failed);
    std::printf("longCharacters: longest stall %.1f ms (goal: at most 100 ms)\n", worst);
    std::fflush(stdout);
    return failed;
}
