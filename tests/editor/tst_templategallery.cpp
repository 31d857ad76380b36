// The template gallery on the real controller: what it lists with and without a language
// model, when it adds, what cancels, and how its example line fits a narrow list.
#include "editor/TemplateGallery.h"
#include "editor/TemplateGalleryPresenter.h"
#include "editor/TemplateRowDelegate.h"
#include "model/RenamerStorage.h"
#include "session/RenamePreviewViewModel.h"
#include "support/FakeAIServices.h"
#include "support/SessionTestEnvironment.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <QTreeView>

#include <cmath>
#include <memory>

namespace {

// Drives the gallery with synthetic mouse and key events and reads the result from its list model,
// buttons and signals. The free helpers turn a template id into a row, and the row into a viewport
// point to click. Some tests construct a TemplateGallery from a plain template list and spy on
// what it emits; others open it through showTemplateGallery on a Session, where an accepted or
// cancelled choice also reaches the controller and the dialog goes away. Those tests hold the
// gallery in a QPointer and, where it closes, wait for the pointer to become null. In the
// presenter tests, availability is switched on the fake service, and the list must follow.
QTreeView *listOf(const TemplateGallery &gallery)
{
    return gallery.findChild<QTreeView *>(QStringLiteral("templateList"));
}

// Compares the whole text and gives the first match, or null. The tests use the result without a
// null check, so a renamed button has to be renamed here too.
QPushButton *buttonOf(const TemplateGallery &gallery, const QString &text)
{
    for (QPushButton *button : gallery.findChildren<QPushButton *>()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

// Header rows as "# Title", template rows as their id.
QStringList rowTexts(const TemplateGallery &gallery)
{
    const QAbstractItemModel *model = listOf(gallery)->model();
    QStringList texts;
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        const QVariant id = index.data(TemplateRowDelegate::TemplateIDRole);
        // A row without a template id is a header; this is the only thing that tells the two kinds
        // of row apart here.
        texts.append(id.isValid() ? id.toString() : QStringLiteral("# ") + index.data().toString());
    }
    return texts;
}

// Accepts the same notation that rowTexts writes: "# Music" loses its first two characters and is
// compared with the display text "Music". An id that is not listed gives an invalid index. The id
// must not be empty, because a header's missing id also reads as an empty string.
QModelIndex rowOf(const TemplateGallery &gallery, const QString &id)
{
    const QAbstractItemModel *model = listOf(gallery)->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        if (index.data(TemplateRowDelegate::TemplateIDRole).toString() == id
            || (id.startsWith(u'#') && index.data().toString() == id.mid(2)))
            return index;
    }
    return {};
}

QPoint centreOf(const TemplateGallery &gallery, const QModelIndex &index)
{
    // visualRect is in viewport coordinates, so a row out of view would give a point that no click
    // can reach. The scrolling is a side effect: a test that compares positions has to measure
    // them after this call.
    listOf(gallery)->scrollTo(index);
    return listOf(gallery)->visualRect(index).center();
}

void click(const TemplateGallery &gallery, const QString &id)
{
    // The event goes to the viewport, since that is the widget in which an item view receives its
    // mouse input.
    QTest::mouseClick(listOf(gallery)->viewport(), Qt::LeftButton, {}, centreOf(gallery, rowOf(gallery, id)));
}

// The point is worked out once, so both presses land on the same spot even if the first one
// changes the list.
void doubleClick(const TemplateGallery &gallery, const QString &id)
{
    // A real double-click: press, release, then the second press arrives as a double-click.
    const QPoint at = centreOf(gallery, rowOf(gallery, id));
    QWidget *viewport = listOf(gallery)->viewport();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, at);
}

// Lists the ids in the order of emission, so comparing with a list checks which templates were
// added, how often and in what order.
QStringList chosenIDs(const QSignalSpy &spy)
{
    QStringList ids;
    for (const QList<QVariant> &call : spy)
        ids.append(call.at(0).value<RenamerTemplate>().id);
    return ids;
}

// Walks the catalogue and keeps its order. The order of the groups plays no part: {documents,
// music} and {music, documents} give the same list.
QList<RenamerTemplate> inGroups(std::initializer_list<RenamerTemplate::Group> groups)
{
    QList<RenamerTemplate> list;
    for (const RenamerTemplate &t : RenamerTemplate::catalogue()) {
        if (std::find(groups.begin(), groups.end(), t.group) != groups.end())
            list.append(t);
    }
    return list;
}

// The controller of a session on an in-memory store, with a model that answers or not, and
// a main window for the gallery to sit on.
struct Session
{
    // Members are destroyed in reverse order: the window first, then the controller, and this
    // environment last, so the store outlives the controller built on it.
    SessionTestEnvironment t;
    // Shared with the controller's environment, so a test can switch availability after the
    // controller has been built.
    std::shared_ptr<FakeAIServices> ai = std::make_shared<FakeAIServices>();
    std::unique_ptr<RenamePreviewViewModel> model;
    QWidget window;

    explicit Session(bool modelAnswers)
    {
        // Set before the controller is constructed, so it never sees the other state first.
        ai->available = modelAnswers;
        SessionEnvironment env = t.env();
        env.ai = ai;
        // Starts with one renamer held in memory. Later counts build on it: 2 after an addition, 1
        // after a cancel.
        model = std::make_unique<RenamePreviewViewModel>(QList<RenameSequence>{{"Mine", "mine", {}}}, t.store, env);
        window.resize(1020, 560);
        window.show();
    }
};

// Does nothing unless QV_SHOTS_DIR names a folder, which must already exist because saving does
// not create it. A failed save is recorded as a test failure, but QVERIFY returns only from this
// helper, so the calling test runs on.
void saveShot(QWidget &widget, const QString &name)
{
    const QString folder = qEnvironmentVariable("QV_SHOTS_DIR");
    if (!folder.isEmpty())
        QVERIFY(widget.grab().save(folder + u'/' + name));
}

} // namespace

// Holds no fields: each test builds its own gallery or session, so the tests do not depend on
// their order.
class TestTemplateGallery : public QObject
{
    Q_OBJECT

private slots:
    // Read each time the gallery opens: the model may have come or gone in between.
    void offersTheModelTemplateOnlyWhileAModelAnswers()
    {
        Session s(false);
        const QStringList withoutModel{"# Photos",       "photos-by-date-taken", "client-delivery", "raw-jpeg-pairs",
                                       "camera-and-lens", "# Music",             "track-and-title", "artist-title",
                                       "# Documents",    "date-first",           "# Clean Up",      "tidy-downloads",
                                       "web-safe-names", "screenshots-by-date"};
        QPointer<TemplateGallery> gallery = showTemplateGallery(&s.window, *s.model);
        QCOMPARE(rowTexts(*gallery), withoutModel);
        QCOMPARE(gallery->windowModality(), Qt::WindowModal);
        QCOMPARE(gallery->size(), QSize(600, 560));
        QCOMPARE(gallery->windowTitle(), QStringLiteral("New Renamer from Template"));
        gallery->reject();
        // The pointer becomes null only once the dialog is destroyed, which can need a turn of the
        // event loop, so this polls instead of checking once.
        QTRY_VERIFY(!gallery);

        // Changed without a notification while no gallery is open, so the new row can only come
        // from a fresh reading at the next opening.
        s.ai->available = true;
        gallery = showTemplateGallery(&s.window, *s.model);
        QStringList withModel = withoutModel;
        // "date-first" is at index 9, so the model's template is expected at 10, just before "#
        // Clean Up".
        withModel.insert(withModel.indexOf("date-first") + 1, QStringLiteral("describe-with-ai"));
        QCOMPARE(rowTexts(*gallery), withModel);
        // Masks out the other flags: a header may be enabled, but must not be selectable.
        QCOMPARE(listOf(*gallery)->model()->flags(rowOf(*gallery, "# Documents")) & Qt::ItemIsSelectable,
                 Qt::ItemFlags());
        saveShot(*gallery, QStringLiteral("gallery-model-on-top.png"));
        listOf(*gallery)->scrollToBottom();
        saveShot(*gallery, QStringLiteral("gallery-model-on-bottom.png"));
    }

    // An open gallery gains and loses the model template as the server comes and goes: the
    // chosen row stays chosen and the rows in view stay where they are drawn.
    void followsTheModelWhileOpen()
    {
        Session s(false);
        QPointer<TemplateGallery> gallery = showTemplateGallery(&s.window, *s.model);
        QVERIFY(QTest::qWaitForWindowExposed(gallery));
        QTreeView *list = listOf(*gallery);
        QWidget *viewport = list->viewport();
        QVERIFY(!rowTexts(*gallery).contains("describe-with-ai"));

        // Down at the end: the new row comes in below the top of the view, which stays as
        // it is drawn, with the chosen row moved down by the new row.
        list->scrollToBottom();
        click(*gallery, "screenshots-by-date");
        // Makes sure the list really overflows; without scrolling, the checks on a steady view
        // would prove little.
        QVERIFY(list->verticalScrollBar()->value() > 0);
        const QModelIndex top = list->indexAt(QPoint(0, 0));
        // The new row goes in directly after "date-first". Were the top of the view below that
        // row, the insertion would happen above the view and this would be a different case.
        QVERIFY(top.row() <= rowOf(*gallery, "date-first").row());
        // Text and pixel position are kept instead of the index, because a model index is not
        // meant to outlive a change of the rows.
        const QString topText = top.data().toString();
        const int topAt = list->visualRect(top).top();
        // QRect::bottom() is the last row of pixels inside the rectangle, so a height measured
        // from 0 needs one more: a bottom of 149 means 150 pixels.
        const QRect above(0, 0, viewport->width(), list->visualRect(rowOf(*gallery, "date-first")).bottom() + 1);
        const QImage shownAbove = viewport->grab(above).toImage();
        const QRect chosenBefore = list->visualRect(rowOf(*gallery, "screenshots-by-date"));

        s.ai->available = true;
        // The flag has to be set first, as listeners look at it when notified. The next check does
        // not wait, so the list must have changed by the time this call returns.
        s.ai->notifyAvailabilityChanged();
        QVERIFY(rowTexts(*gallery).contains("describe-with-ai"));
        QCOMPARE(list->indexAt(QPoint(0, 0)).data().toString(), topText);
        QCOMPARE(list->visualRect(list->indexAt(QPoint(0, 0))).top(), topAt);
        // Compares pixels as well as geometry, so a row redrawn differently in the same place
        // would also fail.
        QCOMPARE(viewport->grab(above).toImage(), shownAbove);
        const QRect added = list->visualRect(rowOf(*gallery, "describe-with-ai"));
        QCOMPARE(list->visualRect(rowOf(*gallery, "screenshots-by-date")).top(), chosenBefore.top() + added.height());
        QCOMPARE(gallery->selectedTemplate()->id, QStringLiteral("screenshots-by-date"));
        QVERIFY(buttonOf(*gallery, "Add Renamer")->isEnabled());
        saveShot(*gallery, QStringLiteral("gallery-model-came-bottom.png"));

        // The new row is drawn where the list shows it, and can be chosen.
        const QPoint aiAt = centreOf(*gallery, rowOf(*gallery, "describe-with-ai"));
        QCOMPARE(list->indexAt(aiAt).data(TemplateRowDelegate::TemplateIDRole).toString(),
                 QStringLiteral("describe-with-ai"));
        // Clicks the point that was just hit-tested; the click helper would scroll and measure
        // again.
        QTest::mouseClick(viewport, Qt::LeftButton, {}, aiAt);
        QCOMPARE(gallery->selectedTemplate()->id, QStringLiteral("describe-with-ai"));
        saveShot(*gallery, QStringLiteral("gallery-model-came-chosen.png"));

        // The server goes: its template with it, and with it the choice.
        s.ai->available = false;
        s.ai->notifyAvailabilityChanged();
        QVERIFY(!rowTexts(*gallery).contains("describe-with-ai"));
        // The same viewport point now shows another row or none. An invalid index reads as an
        // empty string and passes too.
        QVERIFY(list->indexAt(aiAt).data(TemplateRowDelegate::TemplateIDRole).toString() != "describe-with-ai");
        QVERIFY(!gallery->selectedTemplate());
        QVERIFY(!buttonOf(*gallery, "Add Renamer")->isEnabled());

        // At the top, a row chosen above the new one stays where it is drawn.
        list->scrollToTop();
        click(*gallery, "camera-and-lens");
        const QPoint cameraAt = list->visualRect(rowOf(*gallery, "camera-and-lens")).center();
        s.ai->available = true;
        s.ai->notifyAvailabilityChanged();
        QVERIFY(rowTexts(*gallery).contains("describe-with-ai"));
        QCOMPARE(list->verticalScrollBar()->value(), 0);
        // The point was measured before the insertion, so finding the same row there shows that it
        // did not move.
        QCOMPARE(list->indexAt(cameraAt), rowOf(*gallery, "camera-and-lens"));
        QCOMPARE(gallery->selectedTemplate()->id, QStringLiteral("camera-and-lens"));
    }

    // The second case names documents before music, yet expects the Music section first. It also
    // expects the model's template, since inGroups filters the full catalogue whatever the
    // availability.
    void sectionsOnlyForGroupsWithTemplates_data()
    {
        using G = RenamerTemplate::Group;
        QTest::addColumn<QList<RenamerTemplate>>("templates");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("clean up only") << inGroups({G::cleanUp})
                                       << QStringList{"# Clean Up", "tidy-downloads", "web-safe-names",
                                                      "screenshots-by-date"};
        QTest::newRow("music and documents")
            << inGroups({G::documents, G::music})
            << QStringList{"# Music", "track-and-title", "artist-title", "# Documents", "date-first",
                           "describe-with-ai"};
        QTest::newRow("none") << QList<RenamerTemplate>() << QStringList();
    }

    void sectionsOnlyForGroupsWithTemplates()
    {
        QFETCH(QList<RenamerTemplate>, templates);
        QFETCH(QStringList, rows);
        TemplateGallery gallery(templates);
        gallery.show();
        QCOMPARE(rowTexts(gallery), rows);
        // Header and buttons stay whatever the list holds.
        QStringList labels;
        for (const QLabel *label : gallery.findChildren<QLabel *>())
            labels.append(label->text());
        // An exact comparison: another QLabel anywhere in the gallery, even one for an empty list,
        // would fail every case.
        QCOMPARE(labels, (QStringList{"New Renamer from Template",
                                      "Choose a ready-made renamer. You can change its steps afterwards."}));
        QVERIFY(buttonOf(gallery, "Cancel")->isEnabled());
        QVERIFY(!buttonOf(gallery, "Add Renamer")->isEnabled());
        // The button is the default one even while it is disabled.
        QVERIFY(buttonOf(gallery, "Add Renamer")->isDefault());
    }

    void addsOnlyWithASelection()
    {
        TemplateGallery gallery(RenamerTemplate::templates(false));
        QSignalSpy added(&gallery, &TemplateGallery::addRequested);
        gallery.show();
        QVERIFY(QTest::qWaitForWindowExposed(&gallery));
        QTreeView *list = listOf(gallery);
        QPushButton *add = buttonOf(gallery, "Add Renamer");

        QVERIFY(!add->isEnabled());
        QVERIFY(!gallery.selectedTemplate());
        QTest::keyClick(list, Qt::Key_Return);
        // Calls the slot directly as well, so the guard cannot rest on the disabled button alone.
        gallery.addSelected();
        click(gallery, "# Music"); // a header cannot be chosen
        QVERIFY(!add->isEnabled());
        QTest::keyClick(list, Qt::Key_Return);
        // One count covers all three attempts so far: Return with nothing chosen, the direct call,
        // and Return after the click on a header.
        QCOMPARE(added.count(), 0);

        click(gallery, "artist-title");
        QVERIFY(add->isEnabled());
        QCOMPARE(gallery.selectedTemplate()->id, QStringLiteral("artist-title"));
        // Return on the focused list adds once, though the list also reports activation.
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(chosenIDs(added), QStringList{"artist-title"});
        // The arrow keys pass over the next section's header.
        QTest::keyClick(list, Qt::Key_Down);
        // From "artist-title" at row 7, one press skips "# Documents" at row 8 and lands on row 9.
        QCOMPARE(gallery.selectedTemplate()->id, QStringLiteral("date-first"));
        QTest::mouseClick(add, Qt::LeftButton);
        QCOMPARE(chosenIDs(added), (QStringList{"artist-title", "date-first"}));
        QVERIFY(gallery.isVisible()); // the presenter closes it, not the gallery
    }

    void doubleClickAddsThatRowAtOnce()
    {
        TemplateGallery gallery(RenamerTemplate::templates(true));
        QSignalSpy added(&gallery, &TemplateGallery::addRequested);
        gallery.show();
        QVERIFY(QTest::qWaitForWindowExposed(&gallery));

        // Another row is chosen first, so the double-click has to add the row under the pointer
        // and not the earlier choice.
        click(gallery, "client-delivery");
        doubleClick(gallery, "web-safe-names");
        QCOMPARE(chosenIDs(added), QStringList{"web-safe-names"});
        doubleClick(gallery, "# Clean Up");
        // Still 1: a double-click on a header adds nothing, although a template had been chosen
        // just before.
        QCOMPARE(added.count(), 1);
    }

    void cancelOnlyReports()
    {
        TemplateGallery gallery(RenamerTemplate::templates(false));
        QSignalSpy cancelled(&gallery, &TemplateGallery::cancelRequested);
        // Watches for the dialog ending by itself; Escape, the close button and Cancel may each
        // report, but none may finish it.
        QSignalSpy finished(&gallery, &QDialog::finished);
        gallery.show();
        QVERIFY(QTest::qWaitForWindowExposed(&gallery));

        QTest::keyClick(listOf(gallery), Qt::Key_Escape);
        QCOMPARE(cancelled.count(), 1);
        QVERIFY(gallery.isVisible());
        gallery.close(); // the window's close button
        QCOMPARE(cancelled.count(), 2);
        QVERIFY(gallery.isVisible());
        QTest::mouseClick(buttonOf(gallery, "Cancel"), Qt::LeftButton);
        QCOMPARE(cancelled.count(), 3);
        QVERIFY(gallery.isVisible());
        QCOMPARE(finished.count(), 0);
    }

    void presenterAddsSelectsSavesAndCloses()
    {
        Session s(false);
        QPointer<TemplateGallery> gallery = showTemplateGallery(&s.window, *s.model);
        QVERIFY(QTest::qWaitForWindowExposed(gallery));
        click(*gallery, "screenshots-by-date");
        saveShot(*gallery, QStringLiteral("gallery-screenshots-selected.png"));
        QTest::mouseClick(buttonOf(*gallery, "Add Renamer"), Qt::LeftButton);

        // Right after the click the dialog may be hidden or already destroyed; both count as
        // closed. Its destruction is awaited separately below.
        QVERIFY(!gallery || !gallery->isVisible());
        QTRY_VERIFY(!gallery);
        QCOMPARE(s.model->renamers().size(), 2);
        const RenameSequence added = s.model->renamers().last();
        QCOMPARE(added.name, QStringLiteral("Screenshots by Date"));
        QCOMPARE(s.model->selectedRenamerIDText(), added.uuid);
        // Reads the store and not the controller, with no explicit save in between, so adding must
        // have written the list by itself.
        const QList<RenameSequence> stored = LegacyStore::loadRenamers(*s.t.store);
        QCOMPARE(stored.size(), 2);
        QCOMPARE(stored.last().uuid, added.uuid);
        QCOMPARE(stored.last().actions.size(), 2);
    }

    void presenterClosesOnCancel()
    {
        Session s(true);
        QPointer<TemplateGallery> gallery = showTemplateGallery(&s.window, *s.model);
        QVERIFY(QTest::qWaitForWindowExposed(gallery));
        // A template is chosen before Escape, so cancelling has to discard a valid choice and not
        // merely an empty one.
        click(*gallery, "date-first");
        QTest::keyClick(listOf(*gallery), Qt::Key_Escape);
        QTRY_VERIFY(!gallery);
        QCOMPARE(s.model->renamers().size(), 1);
        // The key is absent altogether: cancelling writes nothing, not even the renamer the
        // session started with.
        QVERIFY(!s.t.store->contains(QStringLiteral("RenameActionsSeq")));
    }

    // A narrow list wraps the summary (the row grows) and shortens the example in the middle
    // on its one line.
    void narrowListShortensTheExample()
    {
        TemplateGallery gallery(RenamerTemplate::templates(false));
        gallery.show();
        QVERIFY(QTest::qWaitForWindowExposed(&gallery));
        QTreeView *list = listOf(gallery);
        auto *delegate = qobject_cast<TemplateRowDelegate *>(list->itemDelegate());
        QVERIFY(delegate);
        // This index stays usable throughout the test because only the width changes, never the
        // rows.
        const QModelIndex screenshots = rowOf(gallery, "screenshots-by-date");
        list->scrollTo(screenshots);
        const QRect wide = list->visualRect(screenshots);
        const TemplateRowDelegate::RowLayout full = delegate->rowLayout(screenshots, wide);
        QCOMPARE(full.beforeText, QStringLiteral("Screenshot 2026-11-19 at 14.32.05.png"));
        QCOMPARE(full.afterText, QStringLiteral("2026-11-19 14.32.05.png"));

        list->setFixedWidth(260);
        // The new width reaches the rows only after a relayout, so both the width and the grown
        // height are polled before measuring.
        QTRY_VERIFY(list->visualRect(screenshots).width() <= 260);
        list->scrollTo(screenshots);
        QTRY_VERIFY(list->visualRect(screenshots).height() > wide.height());
        const QRect narrow = list->visualRect(screenshots);
        const TemplateRowDelegate::RowLayout shortened = delegate->rowLayout(screenshots, narrow);
        QVERIFY2(shortened.beforeText.contains(u'…'), qPrintable(shortened.beforeText));
        // Checks only the two ends, because how many characters fit depends on the font. Keeping
        // ".png" shows that the cut is in the middle and not at the end.
        QVERIFY(shortened.beforeText.startsWith(u'S') && shortened.beforeText.endsWith(QStringLiteral(".png")));
        QVERIFY(shortened.afterText.endsWith(QStringLiteral(".png")));
        // One line: the three parts side by side, inside the row.
        const int lineHeight = int(std::ceil(QFontMetricsF(delegate->exampleFont()).height()));
        QCOMPARE(shortened.before.height(), lineHeight);
        QCOMPARE(shortened.after.top(), shortened.before.top());
        // QRect::right() is the last column inside, so a strict comparison means that the parts
        // share no pixel.
        QVERIFY(shortened.before.right() < shortened.arrow.left());
        QVERIFY(shortened.arrow.right() < shortened.after.left());
        QVERIFY(narrow.contains(shortened.after.topRight()) && narrow.contains(shortened.before.bottomLeft()));
        // The height from the layout must equal the height the list gave the row; otherwise the
        // text would be clipped or leave a gap.
        QCOMPARE(narrow.height(), shortened.height);
    }

    void everyPartIsNamedForAssistiveTechnology()
    {
        TemplateGallery gallery(RenamerTemplate::templates(false));
        QCOMPARE(listOf(gallery)->accessibleName(), QStringLiteral("Templates"));
        // The spoken text joins title, summary and example, with the word "becomes" between the
        // two file names.
        QCOMPARE(rowOf(gallery, "web-safe-names").data(Qt::AccessibleTextRole).toString(),
                 QStringLiteral("Web-Safe Names. Lowercase letters, numbers and hyphens only, for websites and "
                                "servers. Summer Photo #2.JPG becomes summer-photo-2.jpg"));
    }
};

// Supplies main() with the application object that widgets need. The moc file is included after it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestTemplateGallery)
#include "tst_templategallery.moc"
