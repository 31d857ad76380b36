/*
 * Drives the AI sheet at two levels: alone, with a generate function that stores each callback
 * until the test answers it, and inside the main window on a real controller. In the window, the
 * request goes from the editor through Generate to a fake service or to the local model services
 * on a scripted HTTP server, and the outcome comes back to the sheet and the sidebar. The model
 * must be found available before the sheet is opened, because the window opens none without it.
 * Most waiting is done by running the event loop until a condition holds, so that probes, answers
 * and deferred deletions can take place.
 */
#include "support/AccessibilityAudit.h"
#include "support/FakeAIServices.h"
#include "support/ScriptedModelServer.h"
#include "support/SessionTestEnvironment.h"

#include "ai/LocalModelServices.h"
#include "ai/sheet/AIAssistPresenter.h"
#include "ai/sheet/AIAssistSheet.h"
#include "ai/sheet/ExampleButton.h"
#include "session/RenamePreviewViewModel.h"
#include "window/FileIntake.h"
#include "window/MenuBridge.h"
#include "window/sidebar/SidebarTree.h"
#include "window/RenamerView.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLayout>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

using Server = ScriptedModelServer;

// Test data is stored through Qt's meta-type system, which has to know AIFailure for the column
// and the QFETCH in failureLineTellsWhy.
Q_DECLARE_METATYPE(AIFailure)

namespace {

// A sheet whose generate function keeps each request's answer for the test to give.
struct ScriptedSheet
{
    // Keeps every request made so far, while `pending` shrinks as answers are given; after the
    // first answer the two lists no longer match by index.
    QStringList requests;
    QList<AIAssistSheet::Done> pending;
    // Declared last so that it is destroyed first: its generate function writes to the two lists
    // above.
    std::unique_ptr<AIAssistSheet> sheet;

    ScriptedSheet()
    {
        // The function captures `this`, so a ScriptedSheet must stay where it was built. Storing
        // `done` without calling it is what holds the sheet in its working state.
        sheet = std::make_unique<AIAssistSheet>([this](const QString &text, AIAssistSheet::Done done) {
            requests.append(text);
            pending.append(std::move(done));
        });
        sheet->show();
        if (!QTest::qWaitForWindowExposed(sheet.get()))
            qWarning("the sheet was not shown");
    }

    void type(const QString &text) { sheet->editor()->setPlainText(text); }
    // Answers the oldest open request. A request must be pending, as takeFirst() may not be called
    // on an empty list.
    void answer(bool added) { pending.takeFirst()(added ? AIFailure::none : AIFailure::unusableAnswer); }
    void fail(AIFailure failure) { pending.takeFirst()(failure); }
};

// Pixels of the editor that differ from its background: the placeholder's or the text's.
int inkInEditor(AIAssistSheet &sheet)
{
    // Without the caret.
    sheet.editor()->clearFocus();
    // Lets the loss of focus be painted before the picture is taken; a caret left in it would
    // count as ink in an empty editor.
    QApplication::processEvents();
    // Grabs the viewport alone, so the editor's frame is not counted.
    const QImage image = sheet.editor()->viewport()->grab().toImage();
    // Takes the background from a pixel near the bottom right corner, which works as long as the
    // text is too short to reach it.
    const QColor background = image.pixelColor(image.width() - 2, image.height() - 2);
    int ink = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            ink += image.pixelColor(x, y) != background ? 1 : 0;
    }
    return ink;
}

// Saves a picture only when QV_SCREENSHOT_DIR names a folder, so an ordinary run writes nothing.
// Pending events are handled first, so that the picture shows the latest state.
void saveShot(QWidget *widget, const QString &name)
{
    const QString folder = qEnvironmentVariable("QV_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    QApplication::processEvents();
    widget->grab().save(folder + u'/' + name + QStringLiteral(".png"));
}

// The main window's view on a real controller with the given language model, its AI
// sheet built by the presenter the application uses.
struct ViewFixture
{
    // The members are destroyed in reverse order: the view goes first, then the bridge and the
    // intake it was given pointers to, then the model it refers to, and the environment last.
    SessionTestEnvironment t;
    std::unique_ptr<RenamePreviewViewModel> model;
    FileIntake intake;
    MenuBridge bridge;
    std::unique_ptr<RenamerView> view;

    explicit ViewFixture(std::shared_ptr<AIServices> ai)
    {
        SessionEnvironment env = t.env();
        // Replaces the environment's AI services before the controller is built from it, so the
        // controller and the test share the same object.
        env.ai = std::move(ai);
        // One renamer exists from the start, which is why the sidebar is expected to list "Tidy"
        // before anything that was generated.
        model = std::make_unique<RenamePreviewViewModel>(QList<RenameSequence>{{"Tidy", "tidy", {}}}, env);
        RenamerViewParts parts = RenamerViewParts::standard();
        parts.fileIntake = &intake;
        parts.menuBridge = &bridge;
        parts.aiAssist = AIAssistPresenter::makeSheet;
        view = std::make_unique<RenamerView>(*model, std::move(parts));
        view->resize(1000, 480);
        view->show();
        if (!QTest::qWaitForWindowExposed(view.get()))
            qWarning("the view was not shown");
    }

    // Gives null when the window opened no sheet, or one of another class, so callers check the
    // result before using it.
    AIAssistSheet *openSheet()
    {
        view->setShowAIAssist(true);
        return qobject_cast<AIAssistSheet *>(view->aiAssistSheet());
    }

    // Lists the names in the order shown, each top-level row followed by its direct children;
    // deeper levels are not visited. Without a sidebar tree the list is empty, which makes a
    // comparison fail instead of crashing.
    QStringList sidebarNames() const
    {
        QStringList names;
        const auto *tree = view->findChild<SidebarTree *>();
        const QAbstractItemModel *rows = tree ? tree->model() : nullptr;
        for (int i = 0; rows && i < rows->rowCount(); ++i) {
            const QModelIndex entry = rows->index(i, 0);
            names.append(entry.data().toString());
            for (int j = 0; j < rows->rowCount(entry); ++j)
                names.append(rows->index(j, 0, entry).data().toString());
        }
        return names;
    }
};

// The application's services on the scripted server, once they find it available.
std::shared_ptr<LocalModelServices> servicesOn(const Server &server, const std::function<void(ModelSettings &)> &adjust = {})
{
    ModelSettings settings = ModelSettings::forEndpoint(server.endpoint());
    settings.model = QStringLiteral("test-model");
    // Runs after the defaults are set and before the client is built, so a test can override any
    // setting, the model's name included.
    if (adjust)
        adjust(settings);
    auto services = std::make_shared<LocalModelServices>(std::make_shared<LocalModelClient>(settings));
    QElapsedTimer waited;
    waited.start();
    // qWait() runs the event loop, without which the answer to the probe could not arrive. After
    // 10 seconds the services are returned even if still unavailable, so callers verify
    // isAvailable() themselves.
    while (!services->isAvailable() && waited.elapsed() < 10'000)
        QTest::qWait(20);
    return services;
}

// An answer that builds a renamer; its name is the "Invoices" that the tests then look for in the
// sidebar.
QByteArray validAnswer()
{
    return R"({"name":"Invoices","addPrefix":{"text":"INV-"}})";
}

} // namespace

// Each test builds its own sheet or window, and its own server where it needs one, so no state
// passes from one test to the next.
class TestAIAssistSheet : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QApplication::setEffectEnabled(Qt::UI_AnimateCombo, false); }

    // Generate, the placeholder, the progress and the failure line in each state.
    void showsItsState_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("canGenerate");
        QTest::addColumn<bool>("placeholder");
        QTest::addColumn<bool>("progress");
        QTest::addColumn<bool>("failureLine");

        QTest::newRow("empty") << "" << "idle" << false << true << false << false;
        // Blank text is the odd case: the editor is not empty, so the placeholder is gone, yet
        // there is nothing to ask, so Generate stays disabled.
        QTest::newRow("spaces and newlines") << "  \n \n\t" << "idle" << false << false << false << false;
        QTest::newRow("a request") << "make it lowercase" << "idle" << true << false << false << false;
        QTest::newRow("working") << "make it lowercase" << "working" << false << false << true << false;
        QTest::newRow("failed") << "make it lowercase" << "failed" << true << false << false << true;
    }

    void showsItsState()
    {
        QFETCH(QString, text);
        QFETCH(QString, state);
        QFETCH(bool, canGenerate);
        QFETCH(bool, placeholder);
        QFETCH(bool, progress);
        QFETCH(bool, failureLine);

        ScriptedSheet s;
        s.type(text);
        if (state != QStringLiteral("idle")) {
            // The states are reached as a user would reach them: a click alone leaves the request
            // open ("working"), and answering it without a renamer gives "failed".
            s.sheet->generateButton()->click();
            QCOMPARE(s.requests, QStringList{text});
            if (state == QStringLiteral("failed"))
                s.answer(false);
        }
        AIAssistSheet &sheet = *s.sheet;
        QCOMPARE(sheet.generateButton()->isEnabled(), canGenerate);
        // Ink is expected from the placeholder or from visible text. For "  \n \n\t" both parts
        // are false, so the editor must look blank, which proves that the placeholder is really
        // not drawn.
        QCOMPARE(inkInEditor(sheet) > 0, placeholder || !text.trimmed().isEmpty());
        QCOMPARE(sheet.progressRow()->isVisible(), progress);
        QCOMPARE(sheet.failureLine()->isVisible(), failureLine);
        QVERIFY(sheet.isVisible());
        QCOMPARE(sheet.text(), text);
        // The height follows what is shown.
        QCOMPARE(sheet.width(), AIAssistSheet::sheetWidth);
        // The progress row and the failure line take room only while shown; a sheet that did not
        // grow with them would squeeze its contents below their minimum.
        QVERIFY2(sheet.height() >= sheet.layout()->totalMinimumSize().height(), qPrintable(QString::number(sheet.height())));
        QVERIFY(unnamedControls(&sheet).isEmpty());

        if (text.isEmpty())
            saveShot(&sheet, QStringLiteral("ai-assist-idle"));
        else if (state != QStringLiteral("idle"))
            saveShot(&sheet, QStringLiteral("ai-assist-") + state);
    }

    // An example replaces the text and changes nothing else: the failure line stays.
    void exampleKeepsTheFailureLine()
    {
        ScriptedSheet s;
        s.type(QStringLiteral("something odd"));
        s.sheet->generateButton()->click();
        s.answer(false);
        QVERIFY(s.sheet->failureLine()->isVisible());

        // Which example is used does not matter, but the button and the text compared below must
        // have the same index.
        ExampleButton *example = s.sheet->exampleButtons().at(2);
        example->click();
        QCOMPARE(s.sheet->text(), AIAssistSheet::examples().at(2));
        QVERIFY(s.sheet->failureLine()->isVisible());
        QVERIFY(s.sheet->hasFailed());
        QVERIFY(s.sheet->generateButton()->isEnabled());
        // Still only the first request: choosing an example fills the editor without generating.
        QCOMPARE(s.requests.size(), 1);

        // The next Generate hides it.
        s.sheet->generateButton()->click();
        QVERIFY(!s.sheet->failureLine()->isVisible());
    }

    // Return generates when Generate is offered; Shift+Return breaks the line; while
    // working Return does nothing at all.
    void returnKeyGenerates()
    {
        ScriptedSheet s;
        QPlainTextEdit *editor = s.sheet->editor();
        editor->setFocus();
        // With an empty editor Generate is not offered, so Return must neither send a request nor
        // leave a newline behind, as the unchanged text shows.
        QTest::keyClick(editor, Qt::Key_Return);
        QVERIFY(s.requests.isEmpty());
        QCOMPARE(s.sheet->text(), QString());

        QTest::keyClicks(editor, QStringLiteral("lowercase"));
        QTest::keyClick(editor, Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClicks(editor, QStringLiteral("please"));
        QCOMPARE(s.sheet->text(), QStringLiteral("lowercase\nplease"));
        QVERIFY(s.requests.isEmpty());

        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(s.requests, QStringList{QStringLiteral("lowercase\nplease")});
        QVERIFY(s.sheet->isWorking());
        // Key_Enter is the keypad's key, distinct from Key_Return, so both are tried. Neither may
        // send a second request or add a line to the text.
        QTest::keyClick(editor, Qt::Key_Return);
        QTest::keyClick(editor, Qt::Key_Enter);
        QCOMPARE(s.requests.size(), 1);
        QCOMPARE(s.sheet->text(), QStringLiteral("lowercase\nplease"));

        // Focus elsewhere: Return reaches the dialog's default button, which is Generate.
        s.answer(false);
        s.sheet->cancelButton()->setFocus();
        QTest::keyClick(s.sheet->cancelButton(), Qt::Key_Return);
        // The failed answer made Generate available again, so this Return sends a second request.
        // Had it pressed Cancel, which has the focus, the sheet would have closed.
        QCOMPARE(s.requests.size(), 2);
        QVERIFY(s.sheet->isVisible());
    }

    // The four examples stand on two rows of the 440 px sheet, each shown whole (wrapped
    // within its half of the row where it is longer), each on top where it stands, none
    // past the sheet's edge; the text is the button's, not only its tooltip's.
    void examplesAreShownWholeOnTwoRows()
    {
        ScriptedSheet s;
        const QList<ExampleButton *> buttons = s.sheet->exampleButtons();
        QCOMPARE(buttons.size(), 4);
        const QMargins margins = s.sheet->layout()->contentsMargins();
        QSet<int> rows;
        // Collects the distinct top edges of the buttons: four buttons on two rows leave two
        // values, provided that the buttons of a row are aligned at the top.
        for (qsizetype i = 0; i < buttons.size(); ++i) {
            ExampleButton *button = buttons[i];
            QCOMPARE(button->text(), AIAssistSheet::examples().at(i));
            const QRect box(button->mapTo(s.sheet.get(), QPoint(0, 0)), button->size());
            // QRect::right() is the last column inside the box, hence the strict comparison: with
            // a right margin of 20, a 440 px sheet allows columns up to 419.
            QVERIFY2(box.left() >= margins.left() && box.right() < s.sheet->width() - margins.right(),
                     qPrintable(button->text()));
            rows.insert(box.top());
            const QStringList lines = button->shownLines();
            // Joining the lines must give back the full text, so a word dropped or shortened with
            // an ellipsis fails here; the width of each line is checked separately below.
            QCOMPARE(lines.join(u' '), button->text());
            QVERIFY(lines.size() <= 2);
            for (const QString &line : lines)
                QVERIFY2(button->fontMetrics().horizontalAdvance(line) <= button->width(), qPrintable(line));
            QVERIFY(button->height() >= button->heightForWidth(button->width()));
            // childAt() returns the topmost child at that point. It may be the button or something
            // inside it; anything else would be covering the button.
            QWidget *onTop = s.sheet->childAt(box.center());
            QVERIFY2(onTop == button || button->isAncestorOf(onTop), qPrintable(button->text()));
        }
        QCOMPARE(rows.size(), 2);
        saveShot(s.sheet.get(), QStringLiteral("ai-assist-examples"));
    }

    // How a generation failed decides the failure line: a server that does not answer, or
    // fails, is told as such, not as a request to rephrase.
    void failureLineTellsWhy_data()
    {
        // The messages are written out here instead of being taken from failureText(), so that a
        // change of wording, or two failures with their texts swapped, is noticed.
        QTest::addColumn<AIFailure>("failure");
        QTest::addColumn<QString>("text");
        QTest::newRow("no renamer in the answer") << AIFailure::unusableAnswer
                                                  << QStringLiteral("Couldn\u2019t build a renamer from that. Try rephrasing.");
        QTest::newRow("not answering")
            << AIFailure::notAnswering
            << QStringLiteral("The AI model server isn\u2019t answering. Check that it is running, then try again.");
        QTest::newRow("stopped responding") << AIFailure::gaveUp
                                            << QStringLiteral("The AI model server stopped responding. Try again in a moment.");
        QTest::newRow("error") << AIFailure::serverError
                               << QStringLiteral("The AI model server answered with an error. Try again in a moment.");
    }
    void failureLineTellsWhy()
    {
        QFETCH(AIFailure, failure);
        QFETCH(QString, text);
        ScriptedSheet s;
        s.type(QStringLiteral("make it lowercase"));
        s.sheet->generateButton()->click();
        s.fail(failure);
        QCOMPARE(s.sheet->shownFailure(), text);
        // Whole, within the sheet.
        QVERIFY(s.sheet->failureLine()->geometry().bottom() < s.sheet->height());
        // The width is fixed and a long message wraps, so the height needed depends on the width;
        // the plain minimum height would not account for the extra lines.
        QVERIFY(s.sheet->height() >= s.sheet->layout()->totalHeightForWidth(AIAssistSheet::sheetWidth));
        if (failure == AIFailure::notAnswering)
            saveShot(s.sheet.get(), QStringLiteral("ai-assist-not-answering"));
    }

    // Through the window and the controller: success adds and selects the renamer and
    // closes the sheet; failure keeps the sheet and the request.
    void generatesThroughTheController()
    {
        auto ai = std::make_shared<FakeAIServices>();
        ViewFixture f(ai);
        AIAssistSheet *sheet = f.openSheet();
        QVERIFY(sheet);
        QCOMPARE(sheet->windowModality(), Qt::WindowModal);
        QCOMPARE(sheet->parentWidget(), f.view.get());
        // The spaces and the newline around the request show that the service receives it trimmed,
        // while the sheet keeps the text exactly as typed, even after the failure.
        sheet->editor()->setPlainText(QStringLiteral("  odd request\n"));
        sheet->generateButton()->click();
        QCOMPARE(ai->renamerRequests, QStringList{QStringLiteral("odd request")});
        // An answer without a renamer counts as unusable, not as a fault of the server.
        ai->pendingRenamerRequests.takeFirst()(std::nullopt);
        QCOMPARE(sheet->shownFailure(), AIAssistSheet::failureText(AIFailure::unusableAnswer));
        QCOMPARE(sheet->text(), QStringLiteral("  odd request\n"));
        QCOMPARE(f.view->aiAssistSheet(), sheet);

        sheet->editor()->setPlainText(QStringLiteral("put INV- in front"));
        sheet->generateButton()->click();
        const RenameSequence made{QStringLiteral("Invoices"), QStringLiteral("made"), {RenameAction::makeAction(RenameActionType::addPrefix)}};
        // Becomes null when the sheet is deleted. Deletion may come only after a return to the
        // event loop, so the check below waits for it, and `sheet` must not be used from there on.
        QPointer<AIAssistSheet> watched(sheet);
        ai->pendingRenamerRequests.takeFirst()(made);
        QTRY_VERIFY(!watched);
        QVERIFY(!f.view->showAIAssist());
        // "made" is the ID of the sequence above and "Invoices" its name: the selection is
        // compared by ID, the sidebar by name.
        QCOMPARE(f.model->selectedRenamerID(), std::optional<QString>(QStringLiteral("made")));
        QCOMPARE(f.sidebarNames(), QStringList({QStringLiteral("Tidy"), QStringLiteral("Invoices")}));
    }

    // The controller may answer at once, inside the call (the model went away after the
    // sheet opened): the sheet says the server is not answering, and no sheet opens while
    // no model answers.
    void refusalsAndNoModel()
    {
        auto ai = std::make_shared<FakeAIServices>();
        ViewFixture f(ai);
        AIAssistSheet *sheet = f.openSheet();
        QVERIFY(sheet);
        // Changed only now, because the sheet would not have opened without a model.
        ai->available = false;
        sheet->editor()->setPlainText(QStringLiteral("make it lowercase"));
        sheet->generateButton()->click();
        // Checked straight after the click, with no wait between: the answer came inside the call,
        // and the sheet must not fall back to working afterwards.
        QVERIFY(!sheet->isWorking());
        QCOMPARE(sheet->shownFailure(), AIAssistSheet::failureText(AIFailure::notAnswering));
        // The request did reach the service, so the refusal is the service's answer and not a
        // check made before asking.
        QCOMPARE(ai->renamerRequests, QStringList{QStringLiteral("make it lowercase")});
        sheet->cancelButton()->click();
        QTRY_VERIFY(!f.view->showAIAssist());

        f.view->setShowAIAssist(true);
        // No sheet is created, and the flag that was set to show it goes back to false by itself;
        // it may do so a little later, hence the wait.
        QVERIFY(!f.view->aiAssistSheet());
        QTRY_VERIFY(!f.view->showAIAssist());
    }

    // The server went away while the sheet was open and came back: its old finding does
    // not refuse the next Generate, which builds the renamer.
    void aServerThatCameBackIsAskedAtOnce()
    {
        // Held by pointer so that the test can shut the server down halfway through.
        auto server = std::make_unique<Server>();
        // The settings keep the endpoint of the first server, so the second one has to listen on
        // the same port to be found.
        const quint16 port = server->port();
        server->on("/health", Server::status(200));
        ModelSettings settings = ModelSettings::forEndpoint(server->endpoint());
        settings.model = QStringLiteral("test-model");
        settings.pollInterval = std::chrono::milliseconds(0);
        auto services = std::make_shared<LocalModelServices>(std::make_shared<LocalModelClient>(settings));
        QTRY_VERIFY_WITH_TIMEOUT(services->isAvailable(), 10'000);
        ViewFixture f(services);
        QPointer<AIAssistSheet> sheet = f.openSheet();
        QVERIFY(sheet);

        server.reset();
        // The test asks for this probe itself, so that the services have noted the server as gone
        // before a new one starts.
        services->client()->probe();
        QTRY_VERIFY_WITH_TIMEOUT(!services->isAvailable(), 10'000);
        Server back(port);
        QVERIFY(back.isListening());
        back.on("/health", Server::status(200));
        back.on(Server::chatPath, Server::chatAnswer(validAnswer()));
        // Confirms the starting point: the server is back, but the services still hold their old
        // finding when Generate is clicked.
        QVERIFY(!services->isAvailable());

        sheet->editor()->setPlainText(QStringLiteral("put INV- in front"));
        sheet->generateButton()->click();
        // The sheet closes by itself only on success, so its disappearance shows that the request
        // was sent and answered despite that finding.
        QTRY_VERIFY_WITH_TIMEOUT(!sheet, 10'000);
        QCOMPARE(f.sidebarNames(), QStringList({QStringLiteral("Tidy"), QStringLiteral("Invoices")}));
    }

    // A server that freezes (hung, or stopped with SIGSTOP: connections are accepted and
    // nothing answers) while it builds the renamer is told within seconds, not after the
    // renamer's limit of silence (180 s); the request is not sent twice.
    void aServerThatFreezesWhileBuildingIsToldWithinSeconds()
    {
        Server server;
        server.on("/health", Server::status(200));
        // The server "reads" for a minute with a sign of life every 100 ms, so the request is
        // certain to be still open when the server freezes.
        server.on(Server::chatPath, Server::streamedChat(validAnswer(), 60'000, 100, 2, 600));
        auto services = servicesOn(server, [](ModelSettings &settings) {
            settings.pollInterval = std::chrono::milliseconds(0);
            settings.aliveCheckAfter = std::chrono::milliseconds(300);
            settings.aliveCheckTimeout = std::chrono::milliseconds(5000);
        });
        QVERIFY(services->isAvailable());
        ViewFixture f(services);
        QPointer<AIAssistSheet> sheet = f.openSheet();
        QVERIFY(sheet);
        sheet->editor()->setPlainText(QStringLiteral("put INV- in front"));
        sheet->generateButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(server.chats().size(), 1, 10'000);
        // Waits longer than the 300 ms of aliveCheckAfter while the server is slow but alive; the
        // sheet must go on working and not report a failure yet.
        QTest::qWait(500);
        QVERIFY(sheet->isWorking());

        server.setFrozen(true);
        // The 30 seconds leave room for a slow machine and are still far below the 180 seconds of
        // silence, so waiting out that limit would fail the test.
        QTRY_COMPARE_WITH_TIMEOUT(sheet->shownFailure(),
                                  QStringLiteral("The AI model server stopped responding. Try again in a moment."), 30'000);
        QVERIFY(!sheet->isWorking());
        QCOMPARE(server.chats().size(), 1);
        server.setFrozen(false);
    }

    // A server started while the program is idle is noticed without anyone doing
    // anything, and the button that creates a renamer with AI appears.
    void theAIButtonAppearsWhenAServerStarts()
    {
        // Nothing listens on this port yet; the server started further down takes it, so the
        // endpoint in the settings stays right.
        const quint16 port = Server::unusedPort();
        ModelSettings settings = ModelSettings::forEndpoint(Server::endpointOf(port));
        settings.pollInterval = std::chrono::milliseconds(300);
        auto services = std::make_shared<LocalModelServices>(std::make_shared<LocalModelClient>(settings));
        QSignalSpy probed(services->client().get(), &LocalModelClient::probed);
        // Waits for the first probe to finish, so that the button is missing below because no
        // server was found, not because nobody had looked yet.
        QVERIFY(probed.wait(10'000));
        ViewFixture f(services);
        // Searches anew on each call, since the button may be created only once a server is found.
        // It must also be the topmost widget at its centre: one that is visible but covered does
        // not count.
        const auto aiButton = [&f]() -> QWidget * {
            for (QWidget *widget : f.view->findChildren<QWidget *>()) {
                if (widget->accessibleName() == QStringLiteral("Create a renamer with AI") && widget->isVisible()) {
                    const QPoint centre = widget->mapTo(f.view.get(), widget->rect().center());
                    QWidget *onTop = f.view->childAt(centre);
                    if (onTop == widget || widget->isAncestorOf(onTop))
                        return widget;
                }
            }
            return nullptr;
        };
        QVERIFY(!aiButton());

        Server server(port);
        QVERIFY(server.isListening());
        server.on("/health", Server::status(200));
        // Nothing here triggers a probe; the services have to notice the server through their own
        // polling, set to 300 ms above.
        QTRY_VERIFY_WITH_TIMEOUT(aiButton(), 10'000);
    }

    // Closing the sheet while the model works, then the model answering: nothing touches
    // the closed sheet, and the renamer is still added to the sidebar.
    void closingWhileWorkingStillAddsTheRenamer()
    {
        Server server;
        server.on("/health", Server::status(200));
        Server::Response held = Server::chatAnswer(validAnswer());
        // Holds the answer back long enough for the sheet to be closed before it arrives.
        held.delayMs = 1500;
        server.on("/v1/chat/completions", held);
        auto services = servicesOn(server);
        QVERIFY(services->isAvailable());

        ViewFixture f(services);
        QPointer<AIAssistSheet> sheet = f.openSheet();
        QVERIFY(sheet);
        sheet->editor()->setPlainText(QStringLiteral("put INV- in front"));
        sheet->generateButton()->click();
        QVERIFY(sheet->isWorking());
        // Makes sure that the request has reached the server before the sheet is closed; otherwise
        // the test could pass through a close that came before anything was sent.
        QTRY_COMPARE_WITH_TIMEOUT(server.paths().count("/v1/chat/completions"), 1, 10'000);
        sheet->cancelButton()->click();
        QTRY_VERIFY(!sheet);
        QVERIFY(!f.view->showAIAssist());

        // The renamer arrives although its sheet is already deleted, so the result must be
        // delivered by the controller and not depend on the sheet.
        QTRY_COMPARE_WITH_TIMEOUT(f.sidebarNames(), QStringList({QStringLiteral("Tidy"), QStringLiteral("Invoices")}),
                                  10'000);
        QCOMPARE(f.model->renamerName(f.model->selectedRenamerIDText()), std::optional<QString>(QStringLiteral("Invoices")));
    }
};

// Creates the QApplication that the widgets need and runs the private slots. The class is declared
// in a .cpp file, so its moc output has to be included after it.
QTEST_MAIN(TestAIAssistSheet)
#include "tst_aiassistsheet.moc"
