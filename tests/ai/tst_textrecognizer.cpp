/*
 * Runs TextRecognizer against its real helper program and against shell scripts that misbehave.
 * Pictures are drawn in memory, passed to recognize() and the returned text compared; failures,
 * time limits and cancels must all give empty text. The scripts live in a temporary folder shared
 * by the tests of the class.
 */
#include "ai/TextRecognizer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <thread>

using namespace std::chrono_literals;

namespace {

// Draws black text centred on one band of 900 by 160 pixels. The format has an alpha channel, so a
// transparent background stays transparent.
QImage words(const QString &text, const QColor &background = Qt::white)
{
    QImage image(900, 160, QImage::Format_ARGB32);
    image.fill(background);
    QPainter painter(&image);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(56);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(image.rect(), Qt::AlignCenter, text);
    return image;
}

} // namespace

class TestTextRecognizer : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // A stand-in for the helper: a shell script.
    QString script(const QString &name, const QByteArray &body)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write("#!/bin/sh\n" + body + '\n') < 0)
            return {};
        // Linux refuses to run a file that is still open for writing, so it has to be closed
        // before a test starts it.
        file.close();
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
        return path;
    }

private slots:
    // The real helper: lines in order; a picture without text gives "" (tesseract's one
    // empty line is dropped), and so does text on a transparent background lose nothing.
    void recognisesLines()
    {
        // A limit for a test machine under any load.
        const TextRecognizer recognizer(TextRecognizer::defaultHelperPath(), 300s);
        // Room for two bands of 160 pixels, the second drawn at y = 160 so that the lines cannot
        // overlap.
        QImage twoLines(900, 320, QImage::Format_RGB32);
        twoLines.fill(Qt::white);
        QPainter painter(&twoLines);
        painter.drawImage(0, 0, words(QStringLiteral("INVOICE 4471")));
        painter.drawImage(0, 160, words(QStringLiteral("Acme Tools")));
        // Painting has to be finished before the image is handed on to be read.
        painter.end();
        QCOMPARE(recognizer.recognize(twoLines, CancelToken()), QStringLiteral("INVOICE 4471\nAcme Tools"));

        QImage blank(600, 400, QImage::Format_RGB32);
        blank.fill(Qt::white);
        QCOMPARE(recognizer.recognize(blank, CancelToken()), QString());

        // Qt::transparent is black with zero alpha. If the alpha were simply dropped, black text
        // would stand on black and nothing could be read.
        QCOMPARE(recognizer.recognize(words(QStringLiteral("RECEIPT"), Qt::transparent), CancelToken()),
                 QStringLiteral("RECEIPT"));
        QCOMPARE(recognizer.recognize(QImage(), CancelToken()), QString());
    }

    // Whatever goes wrong in the helper costs the snippet and nothing else.
    void failingHelpers_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("aborts") << QByteArray("cat >/dev/null; kill -ABRT $$");
        // Ends with its standard input unread, so whoever writes the picture may meet a closed
        // pipe.
        QTest::newRow("crashes before reading") << QByteArray("kill -SEGV $$");
        // Output that was already written must not count when the exit status is not zero.
        QTest::newRow("fails after writing") << QByteArray("cat >/dev/null; echo 'half'; exit 3");
        // exec puts sleep in place of the shell, so killing the started process leaves no child
        // behind.
        QTest::newRow("runs too long") << QByteArray("exec sleep 30");
        QTest::newRow("writes endlessly") << QByteArray("exec yes 'text'");
    }

    void failingHelpers()
    {
        QFETCH(QByteArray, body);
        const TextRecognizer recognizer(script(QTest::currentDataTag(), body), 1500ms);
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(recognizer.recognize(words(QStringLiteral("TEXT")), CancelToken()), QString());
        // Ten times the limit of 1.5 seconds, which leaves room for a slow machine but still
        // catches a wait for the full 30 second sleep.
        QVERIFY(clock.elapsed() < 15000);
    }

    void missingHelper()
    {
        const TextRecognizer recognizer(m_dir.filePath(QStringLiteral("no-such-helper")));
        QCOMPARE(recognizer.recognize(words(QStringLiteral("TEXT")), CancelToken()), QString());
    }

    // A cancel kills the helper at once, however long its limit.
    void cancelKillsTheHelper()
    {
        const QString pidFile = m_dir.filePath(QStringLiteral("helper.pid"));
        // The shell writes its own process number, and exec keeps that number, so the file names
        // the process that sleeps.
        const TextRecognizer recognizer(script(QStringLiteral("slow"), "echo $$ >'" + pidFile.toUtf8() + "'; exec sleep 100"),
                                        200s);
        CancelToken cancel;
        // Once the helper runs.
        std::thread canceller([cancel, pidFile] {
            // size() is 0 for a missing file as well as an empty one. The wait ends after about 20
            // seconds at most, and the cancel follows either way.
            for (int i = 0; i < 2000 && QFileInfo(pidFile).size() == 0; ++i)
                std::this_thread::sleep_for(10ms);
            cancel.cancel();
        });
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(recognizer.recognize(words(QStringLiteral("TEXT")), cancel), QString());
        canceller.join();
        // Allows for the 20 second wait above, yet stays well below the script's 100 seconds and
        // the limit of 200.
        QVERIFY(clock.elapsed() < 30000);
        QFile pid(pidFile);
        QVERIFY(pid.open(QIODevice::ReadOnly));
        // A killed process keeps its entry in /proc until its parent has collected it, so this
        // checks that the helper was both ended and waited for.
        QVERIFY(!QFile::exists(QStringLiteral("/proc/") + QString::fromLatin1(pid.readAll().trimmed())));
    }
};

QTEST_MAIN(TestTextRecognizer)
#include "tst_textrecognizer.moc"
