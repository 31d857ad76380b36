#include "platform/NativePath.h"
#include "window/preview/FilePreviewWidget.h"
#include "window/preview/PreviewLoaded.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>

#include <algorithm>
#include <tuple>

namespace {

QByteArray utf16(const QString &text, bool bigEndian)
{
    QByteArray bytes;
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        const char high = char(unit >> 8), low = char(unit & 0xFF);
        bytes += bigEndian ? QByteArray{&high, 1} + QByteArray{&low, 1} : QByteArray{&low, 1} + QByteArray{&high, 1};
    }
    return bytes;
}

} // namespace

class TestTextPreview : public QObject
{
    Q_OBJECT

private slots:
    // Texts as Windows tools write them show as text, whatever their byte order; a file
    // that is no text still shows its icon.
    void encodings_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<FilePreviewWidget::Shown>("shown");
        QTest::addColumn<QString>("text"); // what is shown
        const QString text = QStringLiteral("Packing list\r\n- caf\u00e9 filter\r\n- \U0001F468\u200D\U0001F469\u200D\U0001F467 \u0915\u094D\u0937\r\n");
        const auto asText = FilePreviewWidget::Shown::text;
        QTest::newRow("UTF-16 little-endian with its mark") << "\xFF\xFE" + utf16(text, false) << asText << text;
        QTest::newRow("UTF-16 big-endian with its mark") << "\xFE\xFF" + utf16(text, true) << asText << text;
        QTest::newRow("UTF-8 with its mark") << "\xEF\xBB\xBF" + text.toUtf8() << asText << text;
        QTest::newRow("UTF-8") << text.toUtf8() << asText << text;
        const auto icon = FilePreviewWidget::Shown::icon;
        QTest::newRow("binary") << QByteArray("\x01\x02\x00\x03\xff\xfe", 6) << icon << QString();
        QTest::newRow("binary led by the mark, with NUL") << QByteArray("\xFF\xFE\x41\x00\x00\x00\x42\x00", 8) << icon
                                                           << QString();
        QTest::newRow("binary led by the mark, a lone surrogate")
            << QByteArray("\xFF\xFE\x41\x00\x00\xD8\x42\x00", 8) << icon << QString();
        QTest::newRow("binary led by the mark, an odd length") << QByteArray("\xFE\xFF\x00\x41\x00", 5) << icon
                                                                << QString();
    }

    void encodings()
    {
        QFETCH(QByteArray, bytes);
        const QString path = written(QStringLiteral("notes.txt"), bytes);
        QVERIFY(!path.isEmpty());
        FilePreviewWidget widget;
        widget.resize(400, 300);
        widget.show();
        QTEST(previewOf(widget, path), "shown");
        QTEST(widget.text(), "text");
        if (widget.shown() == FilePreviewWidget::Shown::text) {
            QString shown = widget.textView()->document()->toPlainText();
            QFETCH(QString, text);
            QCOMPARE(shown, QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        }
    }

    // Read to its limit, a UTF-16 text drops the pair of units the limit cut in two.
    void utf16EndsBeforeACutPair()
    {
        const qsizetype units = FilePreviewWidget::maxTextBytes / 2;
        // The mark takes one unit: the last unit read is the pair's first.
        const QString text = QString(units - 2, u'a') + QStringLiteral("\U0001F600tail");
        const QString path = written(QStringLiteral("long-utf16.txt"), "\xFF\xFE" + utf16(text, false));
        QVERIFY(!path.isEmpty());
        FilePreviewWidget widget;
        QCOMPARE(previewOf(widget, path), FilePreviewWidget::Shown::text);
        QCOMPARE(widget.text(), QString(units - 2, u'a'));
    }

    // Home and End, with or without Ctrl, take the text to its start and its end.
    void keysScrollToStartAndEnd_data()
    {
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::newRow("Home and End") << Qt::KeyboardModifiers();
        QTest::newRow("Ctrl+Home and Ctrl+End") << Qt::KeyboardModifiers(Qt::ControlModifier);
    }

    void keysScrollToStartAndEnd()
    {
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QString text;
        for (int line = 1; line <= 400; ++line)
            text += QStringLiteral("Line %1 of the notes\n").arg(line);
        const QString path = written(QStringLiteral("lines.txt"), text.toUtf8());
        QVERIFY(!path.isEmpty());
        FilePreviewWidget widget;
        widget.resize(400, 300);
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        QCOMPARE(previewOf(widget, path), FilePreviewWidget::Shown::text);
        QPlainTextEdit *view = widget.textView();
        // The user clicks into the text, then uses the keys.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(30, 30));
        QTRY_COMPARE(QApplication::focusWidget(), view);
        // The line at the top and at the bottom of the view.
        const auto topLine = [view] { return view->cursorForPosition(QPoint(30, 12)).block().text(); };
        const auto bottomLine = [view] {
            return view->cursorForPosition(QPoint(30, view->viewport()->height() - 12)).block().text();
        };

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_End, modifiers);
        QTRY_COMPARE(view->verticalScrollBar()->value(), view->verticalScrollBar()->maximum());
        QCOMPARE(bottomLine(), QString()); // the empty line after the last line feed
        QVERIFY2(topLine() != QStringLiteral("Line 1 of the notes"), qPrintable(topLine()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home, modifiers);
        QTRY_COMPARE(view->verticalScrollBar()->value(), 0);
        QCOMPARE(topLine(), QStringLiteral("Line 1 of the notes"));
    }

    // The short lines of a long text, gathered for the view, are still copied as lines: a
    // selection made with the mouse over several of them gives them with line feeds.
    void manyShortLinesCopyAsLines()
    {
        QString text;
        for (int line = 1; line <= 20'000; ++line)
            text += QStringLiteral("L%1\n").arg(line);
        const QString path = written(QStringLiteral("short-lines.txt"), text.toUtf8());
        QVERIFY(!path.isEmpty());
        FilePreviewWidget widget;
        widget.resize(400, 300);
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        QCOMPARE(previewOf(widget, path), FilePreviewWidget::Shown::text);
        QPlainTextEdit *view = widget.textView();
        QVERIFY2(view->document()->blockCount() < 20'000, qPrintable(QString::number(view->document()->blockCount())));
        // From the start of the first line to the end of the fourth, Shift held at the end.
        const int rowHeight = view->fontMetrics().lineSpacing();
        const QPoint start = view->cursorRect(QTextCursor(view->document())).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, start);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ShiftModifier, start + QPoint(200, 3 * rowHeight));
        QTRY_COMPARE(QApplication::focusWidget(), view);
        QApplication::clipboard()->clear();
        QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("L1\nL2\nL3\nL4"));
    }

    // What the preview copies is the file's own text that the selection covers: none of the
    // line feeds put in to break its long lines for the screen, and its own line ends, as it
    // has them, where its lines are gathered for the view. Everything, with Ctrl+A, or from
    // three characters before the end of a block of the view to three after it: at a break
    // put in (`atBlockEnd` empty) or at a line end of the file.
    void copiesTheFilesText_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("block"); // -1: all
        QTest::addColumn<QString>("atBlockEnd");

        QString word;
        for (int i = 0; i < 2500; ++i)
            word += QChar(u'a' + i * 7 % 26);
        const QString words = QStringLiteral("Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod. ")
                                  .repeated(41)
                                  .left(3000);
        QString shortLines, shortCrlfLines;
        for (int line = 1; line <= 20'000; ++line) {
            shortLines += QStringLiteral("L%1\n").arg(line);
            shortCrlfLines += QStringLiteral("L%1\r\n").arg(line);
        }
        const QString cjk = QStringLiteral("\u65E5\u672C\u8A9E\u306E\u6587\u7AE0\u3002").repeated(400);
        const QString accents = QStringLiteral("e\u0301a\u0308o\u0302 ").repeated(500);
        // Past the limit: what is read ends inside the third of its lines.
        const QString cut = (words + QStringLiteral("\r\n")).repeated(100);

        const QList<std::tuple<const char *, QString, int, QString>> files{
            {"a 2,500-letter word", word + '\n', 0, {}},
            {"a 3,000-character line of words", words, 0, {}},
            {"a long line between short lines", "Short one\nShort two\n" + words + "\nShort three\n", 2, {}},
            {"CRLF lines", "First line\r\n" + words + "\r\nLast line\r\n", 0, QStringLiteral("\r\n")},
            {"lone CR lines", "First line\r" + words + "\rLast line\r", 0, QStringLiteral("\r")},
            {"Unicode separators", QStringLiteral("First\u2028line\u2029Second\u2028line\u2029"), 0,
             QStringLiteral("\u2029")},
            {"many short lines", shortLines, 0, QStringLiteral("\n")},
            {"many short CRLF lines", shortCrlfLines, -1, {}},
            {"a long line of CJK", cjk, 0, {}},
            {"a long line of combining marks", accents, 0, {}},
            {"a text cut at the limit", cut, 0, {}},
        };
        for (const auto &[name, file, block, atBlockEnd] : files) {
            QTest::addRow("%s, all", name) << file << -1 << QString();
            if (block >= 0)
                QTest::addRow("%s, across a block end", name) << file << block << atBlockEnd;
        }
    }

    void copiesTheFilesText()
    {
        QFETCH(QString, file);
        QFETCH(int, block);
        QFETCH(QString, atBlockEnd);
        const QByteArray bytes = file.toUtf8();
        const QString path = written(QStringLiteral("copied.txt"), bytes);
        QVERIFY(!path.isEmpty());
        const QString asRead = QString::fromUtf8(bytes.left(FilePreviewWidget::maxTextBytes));
        FilePreviewWidget widget;
        widget.resize(400, 300);
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        QCOMPARE(previewOf(widget, path), FilePreviewWidget::Shown::text);
        QCOMPARE(widget.text(), asRead);
        QPlainTextEdit *view = widget.textView();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(30, 30));
        QTRY_COMPARE(QApplication::focusWidget(), view);

        QString expected;
        if (block < 0) {
            QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
            expected = asRead;
        } else {
            // Up to this block's end, the view's positions are the text's offsets.
            const QTextBlock shown = view->document()->findBlockByNumber(block);
            const int end = shown.position() + shown.length() - 1;
            QTextCursor cursor(view->document());
            cursor.setPosition(end - 3);
            cursor.setPosition(end + 4, QTextCursor::KeepAnchor);
            view->setTextCursor(cursor);
            expected = asRead.mid(end - 3, 3) + atBlockEnd + asRead.mid(end + atBlockEnd.size(), 3);
        }
        QApplication::clipboard()->clear();
        QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
        const QString copied = QApplication::clipboard()->text();
        const qsizetype differs =
            std::mismatch(copied.cbegin(), copied.cend(), expected.cbegin(), expected.cend()).first - copied.cbegin();
        QVERIFY2(copied == expected, qPrintable(QStringLiteral("%1 characters copied, %2 expected; first difference at %3")
                                                    .arg(copied.size())
                                                    .arg(expected.size())
                                                    .arg(differs)));
    }

    void initTestCase() { QVERIFY(m_dir.isValid()); }

private:
    // The file `name` in the test's folder, holding `bytes`; its path, or empty when it
    // could not be written.
    QString written(const QString &name, const QByteArray &bytes) const
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            return {};
        return path;
    }

    QTemporaryDir m_dir;
};

QTEST_MAIN(TestTextPreview)
#include "tst_textpreview.moc"
