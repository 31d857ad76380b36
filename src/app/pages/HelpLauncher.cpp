/*
 * Keeps one help window per launcher and ties its frame to the preferences. show() builds the
 * window when none exists, restores the stored frame or centres it, then installs the saver
 * through which PageWindow writes later moves and resizes back.
 */
#include "HelpLauncher.h"

#include "PageWindow.h"
#include "app/ShellPaths.h"
#include "platform/PreferencesStore.h"

HelpLauncher &HelpLauncher::shared()
{
    // Never deleted, so this launcher's destructor, and with it the deletion of the window, does
    // not run during static teardown after main().
    static HelpLauncher *launcher = new HelpLauncher(PreferencesStore::standard());
    return *launcher;
}

HelpLauncher::HelpLauncher(std::shared_ptr<PreferencesStore> store, QObject *parent)
    : QObject(parent), m_store(std::move(store))
{
}

HelpLauncher::~HelpLauncher()
{
    delete m_window.data();
}

void HelpLauncher::show()
{
    if (!m_window) {
        const QString manual = ShellPaths::manualIndexPath();
        if (manual.isEmpty())
            return;
        auto *window = new PageWindow(manual, title(), defaultSize, minimumSize);
        const QVariant stored = m_store->value(frameKey);
        // Centred only when no stored frame could be restored. (A Wayland compositor places
        // windows itself: there only the size comes back.)
        if (stored.metaType().id() != QMetaType::QByteArray || !window->restoreGeometry(stored.toByteArray()))
            window->centreOnScreen();
        // The callback holds the store weakly, so the window does not prolong its life; a frame
        // saved after the store has gone is dropped.
        std::weak_ptr<PreferencesStore> store = m_store;
        window->setFrameSaver([store](const QByteArray &frame) {
            if (auto strong = store.lock())
                strong->setValue(frameKey, frame);
        });
        m_window = window;
    }
    m_window->setWindowState(m_window->windowState() & ~Qt::WindowMinimized);
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}
