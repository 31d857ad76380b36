/*
 * Exercises the help and feedback windows against small pages written to a temporary folder.
 * PagesFixture creates that folder and points QUORVANTILE_DATA_DIR at it, so it is built before a
 * launcher looks for its page. The tests drive a FeedbackWebView directly, or reach one through a
 * launcher and the PageWindow it gives out. Links that leave the pages end in m_sink, which init()
 * registers as the desktop's URL handler and empties, so a test can tell a link opened in place
 * from one handed out.
 */
#include "app/ShellTestSupport.h"
#include "app/UrlSink.h"

#include "app/pages/FeedbackLauncher.h"
#include "app/pages/FeedbackWebView.h"
#include "app/pages/HelpLauncher.h"
#include "app/pages/PageWindow.h"
#include "platform/PreferencesStore.h"

#include <QDesktopServices>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Creates or overwrites the file; its folder must exist already. A failed QVERIFY leaves only this
// helper: the failure is recorded, but the caller runs on. The QFile destructor flushes and
// closes, so the bytes are on disk on return.
void write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The 80 numbered paragraphs make the page far taller than the 400×300 views of the tests, so a
// jump to the "end" anchor at the bottom has to move the scroll bar.
QByteArray longPage(const QByteArray &title, const QByteArray &extra = {})
{
    QByteArray body = "<h1>" + title + "</h1>" + extra;
    for (int i = 0; i < 80; ++i)
        body += "<p>Line " + QByteArray::number(i) + "</p>";
    body += "<h2 id=\"end\">End</h2><p>Last.</p>";
    return "<html><body>" + body + "</body></html>";
}

// A data folder like the installed one, with pages and things outside the manual's folder.
struct PagesFixture
{
    QTemporaryDir root;
    // Path of the folder that counts as inside; what lies directly in root counts as outside.
    QString manual;

    PagesFixture()
    {
        manual = root.filePath("Manual");
        QDir().mkpath(manual);
        QDir().mkpath(root.filePath("MoreApps"));
        QImage image(8, 8, QImage::Format_ARGB32);
        image.fill(Qt::red);
        image.save(manual + "/inside.png");
        image.save(root.filePath("outside.png"));
        write(manual + "/index.html",
              longPage("Index", "<p><a href=\"page2.html\">Second page</a> <a href=\"#end\">To the end</a></p>"
                                "<img src=\"inside.png\"/><img src=\"../outside.png\"/>"));
        write(manual + "/page2.html", longPage("Second"));
        write(root.filePath("outside.html"), longPage("Outside"));
        // Both links lie inside the manual's folder by name while their targets lie outside it.
        // They tell a check on canonical paths from one that only compares the text of the path.
        QFile::link(root.filePath("outside.html"), manual + "/link-out.html");
        QFile::link(root.filePath("outside.png"), manual + "/link-out.png");
        write(root.filePath("MoreApps/Feedback.html"), longPage("Feedback", "<a href=\"mailto:someone@example.org\">Mail</a>"));
        // Set for the whole process, so the destructor has to take it back: shippedPages() relies
        // on the variable being absent.
        qputenv("QUORVANTILE_DATA_DIR", root.path().toUtf8());
    }
    ~PagesFixture() { qunsetenv("QUORVANTILE_DATA_DIR"); }
};

// The title the desktop shows: Qt's platform windows add " — " and the application's
// display name to every title that does not already end with it.
QString shownTitle(const QWidget *window)
{
    // An empty display name leaves the title as it is, since every string ends with the empty
    // string.
    const QString title = window->windowTitle();
    const QString name = QGuiApplication::applicationDisplayName();
    return title.endsWith(name) ? title : title + QStringLiteral(" \u2014 ") + name;
}

// Centred up to the window frame, which the window system adds only once it is shown.
bool isCentred(QWidget *window)
{
    const QPoint screenCentre = window->screen()->availableGeometry().center();
    // The tolerance is the sum of both offsets: 3 pixels across and 5 down gives 8 and passes, 5
    // and 4 gives 9 and fails.
    return (window->frameGeometry().center() - screenCentre).manhattanLength() <= 8;
}

} // namespace

// QtTest runs each private slot as a test, with init() and cleanup() around it. A slot ending in
// _data fills the table for the slot it is named after, which then runs once for each row, again
// with init() and cleanup() around each.
class TestPageWindows : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // With "file" and the web schemes all routed to the sink, QDesktopServices::openUrl()
        // starts no browser, mail program or file viewer during the tests. The slot is found by
        // its name, "open".
        for (const char *scheme : {"https", "http", "mailto", "file"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &m_sink, "open");
        // The sink lives as long as the test object, so addresses from the test or row before
        // would otherwise be counted again.
        m_sink.urls.clear();
    }

    void cleanup()
    {
        // The same schemes as in init(); a scheme added there has to be added here too, or its
        // handler stays registered.
        for (const char *scheme : {"https", "http", "mailto", "file"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }

    // ROOT stands for the fixture's temporary folder, whose path is known only once navigation()
    // has built it.
    void navigation_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("shownAfter"); // the page shown afterwards, relative to the root
        QTest::addColumn<QString>("handedOut");  // what the desktop received, "" for nothing

        QTest::newRow("sibling page") << "page2.html" << "Manual/page2.html" << "";
        QTest::newRow("sibling page with an anchor") << "page2.html#end" << "Manual/page2.html" << "";
        QTest::newRow("through .. and back in") << "../Manual/page2.html" << "Manual/page2.html" << "";
        QTest::newRow("anchor") << "#end" << "Manual/index.html" << "";
        QTest::newRow("web page") << "https://quorvantile.example/help" << "Manual/index.html"
                                  << "https://quorvantile.example/help";
        QTest::newRow("mail") << "mailto:someone@example.org" << "Manual/index.html" << "mailto:someone@example.org";
        QTest::newRow("page outside the folder") << "../outside.html" << "Manual/index.html" << "file:ROOT/outside.html";
        // The desktop receives the address of the link itself, not that of its target, although
        // the target is what places the page outside.
        QTest::newRow("symbolic link out") << "link-out.html" << "Manual/index.html" << "file:ROOT/Manual/link-out.html";
        QTest::newRow("local file that is no page") << "inside.png" << "Manual/index.html" << "file:ROOT/Manual/inside.png";
        QTest::newRow("missing page") << "nothing.html" << "Manual/index.html" << "file:ROOT/Manual/nothing.html";
    }

    // Links: a fragment scrolls, a page of the folder opens in place, everything else,
    // local files outside the folder included, goes to the desktop.
    void navigation()
    {
        QFETCH(QString, link);
        QFETCH(QString, shownAfter);
        QFETCH(QString, handedOut);
        PagesFixture pages;
        const QString root = QFileInfo(pages.root.path()).canonicalFilePath();
        FeedbackWebView view(pages.manual + "/index.html");
        view.resize(400, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Starting at the top is what lets a value above 0 at the end prove that the fragment
        // scrolled the view.
        QCOMPARE(view.verticalScrollBar()->value(), 0);

        // The link is passed on as written in the page, still relative, so resolving it against
        // the current page is part of what is tested.
        emit view.anchorClicked(QUrl(link));
        // The fragment is dropped because only the page counts here: "page2.html#end" has to end
        // on Manual/page2.html just as "page2.html" does.
        QCOMPARE(view.source().adjusted(QUrl::RemoveFragment).toLocalFile(),
                 QFileInfo(pages.root.filePath(shownAfter)).absoluteFilePath());
        if (handedOut.isEmpty()) {
            QVERIFY(m_sink.urls.isEmpty());
        } else {
            QCOMPARE(m_sink.urls.size(), 1);
            QString expected = handedOut;
            if (expected.startsWith("file:"))
                expected = QUrl::fromLocalFile(expected.mid(5).replace("ROOT", pages.root.path())).toString();
            QCOMPARE(m_sink.urls.first().toString(), expected);
        }
        // True for "#end" and "page2.html#end": the anchor has to be reached both in the page
        // already shown and in one just opened.
        if (link.contains('#'))
            QVERIFY(view.verticalScrollBar()->value() > 0);
    }

    // A real click on a link of the page opens the sibling page in place.
    void clickingALink()
    {
        PagesFixture pages;
        FeedbackWebView view(pages.manual + "/index.html");
        view.resize(400, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // The link's place depends on fonts and layout, so it is looked up by its text. A null
        // cursor means that the text was not found.
        QTextCursor cursor = view.document()->find(QStringLiteral("Second page"));
        QVERIFY(!cursor.isNull());
        // Two characters into the text, the point lies within the link and not on its edge.
        // Setting the position also drops the selection that find() made.
        cursor.setPosition(cursor.selectionStart() + 2);
        const QPoint point = view.cursorRect(cursor).center();
        // cursorRect() gives viewport coordinates, so the click goes to the viewport and not to
        // the view around it.
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, point);
        QCOMPARE(QFileInfo(view.source().toLocalFile()).fileName(), QStringLiteral("page2.html"));
        QVERIFY(m_sink.urls.isEmpty());
    }

    // Resources load only from inside the page's folder, decided on canonical paths.
    void resourcesStayInside()
    {
        PagesFixture pages;
        FeedbackWebView view(pages.manual + "/index.html");
        const int image = QTextDocument::ImageResource;
        // The one resource that has to load; without it the refusals below would also pass if
        // nothing loaded at all.
        QVERIFY(view.loadResource(image, QUrl("inside.png")).isValid());
        QVERIFY(!view.loadResource(image, QUrl("../outside.png")).isValid());
        QVERIFY(!view.loadResource(image, QUrl("link-out.png")).isValid());
        // An absolute address to the same outside picture, so the refusal does not hang on the
        // ".." of the relative one.
        QVERIFY(!view.loadResource(image, QUrl::fromLocalFile(pages.root.filePath("outside.png"))).isValid());
        QVERIFY(!view.loadResource(image, QUrl("https://quorvantile.example/logo.png")).isValid());
        // The rule holds for pages as well as for pictures.
        QVERIFY(!view.loadResource(QTextDocument::HtmlResource, QUrl("link-out.html")).isValid());
    }

    // The help window: built once, hidden on close and shown again as left; opens centred
    // at 980×760 the first time, and where it was left on the next launch, not centred.
    void helpWindowFrame()
    {
        PagesFixture pages;
        // Shared by both launchers and outliving the first, the store plays the part of the
        // preferences kept between two launches.
        auto store = std::make_shared<PreferencesStore>();
        QRect left;
        {
            // The block ends the first launcher's life, so the second one can know the frame only
            // from the store.
            HelpLauncher launcher(store);
            launcher.show();
            PageWindow *window = launcher.window();
            QVERIFY(window && window->isVisible());
            QVERIFY(QTest::qWaitForWindowExposed(window));
            QCOMPARE(window->windowTitle(), QStringLiteral("Help"));
            QCOMPARE(window->size(), QSize(980, 760));
            QCOMPARE(window->minimumSize(), QSize(420, 400));
            QVERIFY(isCentred(window));

            // A size below the minimum is raised to it: 100×100 becomes 420×400.
            window->resize(100, 100);
            QCOMPARE(window->size(), QSize(420, 400));

            // Leaves the index, so that the later show() can prove that the page was kept and not
            // loaded afresh.
            emit window->view()->anchorClicked(QUrl("page2.html"));
            window->resize(700, 520);
            window->move(31, 47);
            // Read before closing, as the frame that the next launch has to bring back.
            left = window->geometry();
            window->close();
            QVERIFY(!window->isVisible());
            QVERIFY(store->contains(HelpLauncher::frameKey));

            launcher.show();
            // The same pointer shows that closing only hid the window and did not delete it.
            QCOMPARE(launcher.window(), window);
            QVERIFY(window->isVisible());
            QCOMPARE(QFileInfo(window->view()->source().toLocalFile()).fileName(), QStringLiteral("page2.html"));
            window->close();
        }

        HelpLauncher nextLaunch(store);
        nextLaunch.show();
        QVERIFY(QTest::qWaitForWindowExposed(nextLaunch.window()));
        QCOMPARE(nextLaunch.window()->geometry(), left);
    }

    // Moving the window stores its frame once it rests, without closing it.
    void helpFrameSavedAfterAMove()
    {
        PagesFixture pages;
        auto store = std::make_shared<PreferencesStore>();
        HelpLauncher launcher(store);
        launcher.show();
        QVERIFY(QTest::qWaitForWindowExposed(launcher.window()));
        // Clears whatever showing the window may have stored, so that the key can come back only
        // through the move.
        store->remove(HelpLauncher::frameKey);
        launcher.window()->move(12, 34);
        // Saving waits until the window rests, so the check is repeated while the event loop runs.
        QTRY_VERIFY(store->contains(HelpLauncher::frameKey));
        // The stored value is Qt's opaque geometry format, so a second window decodes it. Its own
        // size, 300×300, differs from the help window's, so equal frames can come only from the
        // stored bytes.
        PageWindow probe(pages.manual + "/index.html", "probe", QSize(300, 300), QSize(100, 100));
        QVERIFY(probe.restoreGeometry(store->value(HelpLauncher::frameKey).toByteArray()));
        QCOMPARE(probe.geometry(), launcher.window()->geometry());
    }

    // The feedback window: 480×640, at least 380×420, centred.
    void feedbackWindow()
    {
        PagesFixture pages;
        FeedbackLauncher launcher;
        launcher.show();
        PageWindow *window = launcher.window();
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCOMPARE(window->windowTitle(), QStringLiteral("Feedback"));
        QCOMPARE(window->size(), QSize(480, 640));
        QCOMPARE(window->minimumSize(), QSize(380, 420));
        QVERIFY(isCentred(window));
        // A second show() while the window is open has to reuse it, not build another.
        launcher.show();
        QCOMPARE(launcher.window(), window);

        emit window->view()->anchorClicked(QUrl("mailto:someone@example.org"));
        // Comparing the whole list also proves that the address was handed out once only.
        QCOMPARE(m_sink.urls, QList<QUrl>{QUrl("mailto:someone@example.org")});
        QCOMPARE(QFileInfo(window->view()->source().toLocalFile()).fileName(), QStringLiteral("Feedback.html"));
    }

    // Both windows close with Escape and with Ctrl+W, pressed anywhere in them, and show
    // a title that names the application once.
    void closedByTheirKeys_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("title");
        // Two windows times two keys gives four rows, named like "help, Escape". The key and
        // modifiers travel as int and are cast back in the test.
        for (const QString &window : {QStringLiteral("help"), QStringLiteral("feedback")}) {
            const QString title = window == u"help" ? QStringLiteral("Help \u2014 Quorvantile")
                                                    : QStringLiteral("Feedback \u2014 Quorvantile");
            QTest::addRow("%s, Escape", qPrintable(window)) << window << int(Qt::Key_Escape) << int(Qt::NoModifier) << title;
            QTest::addRow("%s, Ctrl+W", qPrintable(window)) << window << int(Qt::Key_W) << int(Qt::ControlModifier) << title;
        }
    }

    void closedByTheirKeys()
    {
        QFETCH(QString, window);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, title);
        PagesFixture pages;
        // Gives shownTitle() a name to append: "Help" becomes "Help — Quorvantile". A window title
        // that already ended with the name would stay as it is, which is how the name appears only
        // once.
        QGuiApplication::setApplicationDisplayName(QStringLiteral("Quorvantile"));
        HelpLauncher help(std::make_shared<PreferencesStore>());
        FeedbackLauncher feedback;
        PageWindow *shown = nullptr;
        if (window == u"help") {
            help.show();
            shown = help.window();
        } else {
            feedback.show();
            shown = feedback.window();
        }
        QVERIFY(shown);
        // Keyboard focus and window shortcuts depend on the window being active, so being exposed
        // is not enough before a key is sent.
        QVERIFY(QTest::qWaitForWindowActive(shown));
        QCOMPARE(shownTitle(shown), title);
        // The key goes to the page view, where a reader's focus would be, and still has to close
        // the window around it.
        shown->view()->setFocus();
        QTest::keyClick(shown->view(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QVERIFY(!shown->isVisible());
        // Closed as by its close button: the same window comes back.
        if (window == u"help")
            help.show();
        else
            feedback.show();
        QVERIFY(shown->isVisible());
    }

    // Without its page a launcher opens nothing and says nothing; it looks again next time.
    void missingPage()
    {
        // PagesFixture would write the pages, so this test sets the variable itself, to a folder
        // without any.
        QTemporaryDir empty;
        qputenv("QUORVANTILE_DATA_DIR", empty.path().toUtf8());
        HelpLauncher help(std::make_shared<PreferencesStore>());
        FeedbackLauncher feedback;
        help.show();
        feedback.show();
        QVERIFY(!help.window());
        QVERIFY(!feedback.window());

        QDir().mkpath(empty.filePath("Manual"));
        write(empty.filePath("Manual/index.html"), "<html><body>Help</body></html>");
        // The same launcher object is asked again, which shows that it does not remember the
        // earlier failure.
        help.show();
        QVERIFY(help.window() && help.window()->isVisible());
        qunsetenv("QUORVANTILE_DATA_DIR");
    }

    // The pages the build ships are found without any setting, and the manual shows one
    // action's page.
    void shippedPages()
    {
        // No PagesFixture here: the variable has to be unset, or the launchers would look in a
        // test folder instead of the shipped pages.
        HelpLauncher help(std::make_shared<PreferencesStore>());
        help.show();
        QVERIFY(help.window());
        QVERIFY(QTest::qWaitForWindowExposed(help.window()));
        QVERIFY(!help.window()->view()->document()->isEmpty());
        saveShot(help.window(), QStringLiteral("help-index"));
        emit help.window()->view()->anchorClicked(QUrl("find-and-replace.html"));
        QCOMPARE(QFileInfo(help.window()->view()->source().toLocalFile()).fileName(),
                 QStringLiteral("find-and-replace.html"));
        saveShot(help.window(), QStringLiteral("help-action-page"));
        help.window()->close();

        FeedbackLauncher feedback;
        feedback.show();
        QVERIFY(feedback.window());
        saveShot(feedback.window(), QStringLiteral("feedback"));
    }

private:
    // Has to outlive the handlers that init() registers, since they call into it.
    UrlSink m_sink;
};

// QTEST_MAIN supplies a main() with a QApplication, which widgets need. The moc file is included
// after it because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestPageWindows)
#include "tst_pagewindows.moc"
