// The window on heavy and odd input: how long the window's thread is away (the longest gap
// of the event loop) while it previews a one-line text file of 256 KB and of 1 MB, while it
// previews texts in older encodings (and data without NUL) whose encoding it must tell
// (with the time the telling takes), while it previews, and is resized around, a text of
// one letter under 131,072 combining marks (and others of its kind), while it previews, and
// is resized around, texts of many short lines (262,144 empty lines, 131,072 one-letter
// lines), in the pane and in the preview window that Space opens, while it previews a
// one-page PDF of 3 million text operations (with the process's peak memory), and while the
// user edits with a renamer of 20,000 actions in the library. Goal: no stall over 100 ms,
// and no growth of the process by hundreds of megabytes.
// Run (a Release build): QT_QPA_PLATFORM=offscreen build/release/bench/bench_heavy_input [case...]
// where a case is one of: text, legacy, marks, lines, pdf, renamer (all of them when none is
// named).

#include "heavy_input/HeavyInputCases.h"

#include <QApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QStringList chosen;
    for (int i = 1; i < argc; ++i)
        chosen.append(QString::fromLocal8Bit(argv[i]));
    const auto wanted = [&](const char *name) { return chosen.isEmpty() || chosen.contains(QLatin1String(name)); };
    int failed = 0;
    if (wanted("text"))
        failed += HeavyInput::oneLineText();
    if (wanted("legacy"))
        failed += HeavyInput::legacyTexts();
    if (wanted("marks"))
        failed += HeavyInput::longCharacters();
    if (wanted("lines"))
        failed += HeavyInput::shortLines();
    if (wanted("pdf"))
        failed += HeavyInput::costlyPdf();
    if (wanted("renamer"))
        failed += HeavyInput::hugeRenamerEdit();
    return failed == 0 ? 0 : 1;
}
