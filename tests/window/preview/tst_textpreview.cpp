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
