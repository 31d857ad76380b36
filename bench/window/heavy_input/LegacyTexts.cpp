#include "HeavyInputCases.h"
#include "PreviewStage.h"

#include "platform/LegacyTextDecoding.h"
#include "support/LegacyTexts.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

// Texts in older encodings, longer than the 256 KB that the preview reads, and data without
// NUL that no encoding reads: for each, how long telling its encoding takes on its own (the
// median of 20 rounds on the 256 KB read; the program does it off the window's thread), and
// the window's longest stall while the pane shows it.
int HeavyInput::legacyTexts()
{
    QTemporaryDir dir;
    const auto longer = [](const QByteArray &piece) {
        QByteArray bytes;
        while (bytes.size() < 300 * 1024)
            bytes += piece;
        return bytes;
    };
    using LegacyTexts::encoded;
    const QList<QPair<QString, QByteArray>> files{
        {QStringLiteral("russian-1251.txt"), longer(encoded("windows-1251", LegacyTexts::russian))},
        {QStringLiteral("chinese-gbk.txt"), longer(encoded("GBK", LegacyTexts::simplifiedChinese))},
        {QStringLiteral("french-latin1.txt"), longer(encoded("ISO-8859-1", LegacyTexts::french))},
        {QStringLiteral("data.bin"), LegacyTexts::dataWithoutNul(300 * 1024, 5)},
    };
    for (const auto &[name, bytes] : files) {
        QFile file(dir.filePath(name));
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
    }

    std::printf("legacyTexts: texts in older encodings and data without NUL, 300 KB each\n");
    PreviewStage stage(dir.path());
    int failed = 0;
    double worst = 0;
    for (const auto &[name, bytes] : files) {
        const QByteArray read = bytes.left(FilePreviewWidget::maxTextBytes);
        std::vector<double> rounds;
        bool told = false;
        for (int round = 0; round < 20; ++round) {
            QElapsedTimer clock;
            clock.start();
            told = LegacyTextDecoding::text(read, true).has_value();
            rounds.push_back(clock.nsecsElapsed() / 1e6);
        }
        std::nth_element(rounds.begin(), rounds.begin() + 10, rounds.end());
        std::printf("  %-36s read as text: %s, telling takes %.1f ms\n", qPrintable(name), told ? "yes" : "no",
                    rounds[10]);
        double stall = 0;
        const QByteArray what = QByteArray("pane, ") + name.toUtf8();
        if (!measurePreview(what.constData(), [&stage, name] { stage.select(name); }, [&stage] { return stage.pane(); },
                            &stall))
            ++failed;
        worst = std::max(worst, stall);
        stage.window().view()->setSelectedRows({});
        waitFor(300);
    }
    std::printf("legacyTexts: longest stall %.1f ms (goal: at most 100 ms)\n", worst);
    std::fflush(stdout);
    return failed;
}
