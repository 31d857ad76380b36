#include "app/ShellTestSupport.h"

#include "app/instance/HandOffNotice.h"
#include "support/PrivateSessionBus.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QWidget>

// What a launch says when the running Quorvantile did not take its files: a desktop
// notification where the desktop has a notification service, else a message over the
// launch's own window. The test runs on a session bus of its own, where it plays the
// notification service itself.
class TestHandOffNotice : public QObject
{
    Q_OBJECT

private slots:
    void texts_data()
    {
        QTest::addColumn<int>("files");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("body");
        const QString reason = QStringLiteral("the running instance does not answer");
        QTest::newRow("no files") << 0 << "New Quorvantile window"
                                  << "The Quorvantile that is already running did not come forward: the running "
                                     "instance does not answer. A new window opened instead.";
        QTest::newRow("one file") << 1 << "Files opened in a new window"
                                  << "The Quorvantile that is already running did not take the file: the running "
                                     "instance does not answer. It is in a new Quorvantile window instead.";
        QTest::newRow("three files") << 3 << "Files opened in a new window"
                                     << "The Quorvantile that is already running did not take the 3 files: the "
                                        "running instance does not answer. They are in a new Quorvantile window instead.";
    }

    void texts()
    {
        QFETCH(int, files);
        QFETCH(QString, summary);
        QFETCH(QString, body);
        const HandOffNotice::Text text = HandOffNotice::text(files, QStringLiteral("the running instance does not answer"));
        QCOMPARE(text.summary, summary);
        QCOMPARE(text.body, body);
    }

    // With a notification service the notice goes there, and the window shows nothing.
    // Without one, the window says it itself; the notice is never lost.
    void shownWhereTheUserSeesIt_data()
    {
        QTest::addColumn<bool>("service");
        QTest::newRow("notification service") << true;
        QTest::newRow("no notification service") << false;
    }

    void shownWhereTheUserSeesIt()
    {
        QFETCH(bool, service);
        FakeNotifications notifications;
        if (service)
            QVERIFY(notifications.start(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS")));
        QWidget window;
        window.resize(500, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        const HandOffNotice::Text text{QStringLiteral("Files opened in a new window"),
                                       QStringLiteral("They <b>are</b> here & there.")};
        HandOffNotice::show(text, &window);
        QMessageBox *box = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(!notifications.notices().isEmpty() || (box = window.findChild<QMessageBox *>()),
                                 10000);
        if (service) {
            QTest::qWait(100);
            QVERIFY(!window.findChild<QMessageBox *>());
            QCOMPARE(notifications.notices().size(), 1);
            const FakeNotifications::Notice notice = notifications.notices().first();
            QCOMPARE(notice.appName, QStringLiteral("Quorvantile"));
            QCOMPARE(notice.icon, QStringLiteral("quorvantile"));
            QCOMPARE(notice.summary, text.summary);
            // Read as markup by most services: the text's own marks are kept as text.
            QCOMPARE(notice.body, QStringLiteral("They &lt;b&gt;are&lt;/b&gt; here &amp; there."));
        } else {
            QVERIFY(box);
            QVERIFY(box->isVisible());
            QCOMPARE(box->text(), text.summary);
            QCOMPARE(box->informativeText(), text.body);
            auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel"));
            QVERIFY(label);
            QCOMPARE(label->textFormat(), Qt::PlainText);
            saveShot(box, QStringLiteral("hand-off-message"));
            QCOMPARE(box->parentWidget(), &window);
            box->close();
        }
    }
};

int main(int argc, char **argv)
{
    runOnPrivateSessionBus(argc, argv);
    QApplication app(argc, argv);
    TestHandOffNotice test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_handoffnotice.moc"
