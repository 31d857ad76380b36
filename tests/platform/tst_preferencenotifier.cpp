/*
 * Follows the preview pane setting between PreferenceNotifier and PreferencesStore. A change made
 * through the notifier goes to the store and is signalled, and a change that the store takes in
 * from its file reaches the notifier's listeners too. Stores made without a path stay in memory,
 * which suits the tests that need no second window; the one about another window gives two stores
 * the same temporary file.
 */
#include "platform/PreferenceNotifier.h"
#include "platform/PreferencesStore.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

class TestPreferenceNotifier : public QObject
{
    Q_OBJECT

private slots:
    // The window and the menu bar each ask for the notifier of the same store and must
    // see each other's changes.
    void oneNotifierPerStore()
    {
        auto store = std::make_shared<PreferencesStore>();
        const std::shared_ptr<PreferenceNotifier> window = PreferenceNotifier::of(store);
        const std::shared_ptr<PreferenceNotifier> menu = PreferenceNotifier::of(store);
        QCOMPARE(window.get(), menu.get());
        // The first notifier is still alive during this comparison, so a different address really
        // means a different object and not reused memory.
        QVERIFY(PreferenceNotifier::of(std::make_shared<PreferencesStore>()).get() != window.get());
    }

    void changesAreAnnouncedOnce()
    {
        auto store = std::make_shared<PreferencesStore>();
        const std::shared_ptr<PreferenceNotifier> notifier = PreferenceNotifier::of(store);
        QSignalSpy shown(notifier.get(), &PreferenceNotifier::showPreviewPaneChanged);
        QVERIFY(!notifier->showPreviewPane());

        // Nothing is stored yet and the pane reads as hidden, so setting false changes nothing and
        // must stay silent.
        notifier->setShowPreviewPane(false);
        QCOMPARE(shown.size(), 0);
        notifier->setShowPreviewPane(true);
        notifier->setShowPreviewPane(true);
        // The second call with true adds no signal: the count goes 0, 1, and then 2 only when the
        // value flips back.
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().first().toBool(), true);
        // The store has to hold a real boolean under this key, for it is what other readers of the
        // store will find.
        QCOMPARE(store->value(QStringLiteral("ShowPreviewPane")), QVariant(true));
        notifier->setShowPreviewPane(false);
        QCOMPARE(shown.size(), 2);
    }

    // A window of another instance turns the pane on in the shared file: this window's
    // store takes the value in, and its notifier announces it once.
    void changesFromAnotherWindowAreAnnounced()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("preferences.plist"));
        auto store = std::make_shared<PreferencesStore>(path);
        const std::shared_ptr<PreferenceNotifier> notifier = PreferenceNotifier::of(store);
        QSignalSpy shown(notifier.get(), &PreferenceNotifier::showPreviewPaneChanged);
        {
            // The inner scope ends the other store at once, and a store writes what is still
            // pending when it goes, so the file holds the value before the wait begins.
            PreferencesStore other(path);
            other.setValue(QStringLiteral("ShowPreviewPane"), true);
        }
        // The notice comes some time after the write, so this polls while events are handled; 20
        // seconds is the longest wait, not the usual one.
        QTRY_COMPARE_WITH_TIMEOUT(shown.size(), 1, 20000);
        QCOMPARE(shown.first().first().toBool(), true);
        QVERIFY(notifier->showPreviewPane());
    }

    void storedValuesAreReadLeniently_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("shown");
        QTest::newRow("absent") << QVariant() << false;
        QTest::newRow("true") << QVariant(true) << true;
        QTest::newRow("number") << QVariant(1) << true;
        QTest::newRow("text") << QVariant(QStringLiteral("true")) << true;
        // Text counts by its meaning: a test for non-empty text would show the pane here.
        QTest::newRow("zero text") << QVariant(QStringLiteral("0")) << false;
    }

    void storedValuesAreReadLeniently()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, shown);
        auto store = std::make_shared<PreferencesStore>();
        // An invalid value stands for a key that was never set, so it is not stored at all.
        if (stored.isValid())
            store->setValue(QStringLiteral("ShowPreviewPane"), stored);
        QCOMPARE(PreferenceNotifier::of(store)->showPreviewPane(), shown);
    }
};

// Runs with a core application but no GUI; the wait for another window's change handles events
// through it.
QTEST_GUILESS_MAIN(TestPreferenceNotifier)
#include "tst_preferencenotifier.moc"
