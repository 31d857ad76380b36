#include "WhatsNewLauncher.h"

#include "app/ApplicationVersion.h"
#include "WhatsNewHighlight.h"
#include "WhatsNewView.h"
#include "model/RenamerStorage.h"
#include "platform/PreferencesStore.h"

#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

#include <optional>

namespace {

// The stored text, read as a preferences text: a string, or a number in its decimal form.
std::optional<QString> storedText(const PreferencesStore &store, const QString &key)
{
    const QVariant value = store.value(key);
    switch (value.metaType().id()) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
        return value.toString();
    default:
        return std::nullopt;
    }
}

void centreOnScreen(QWidget *window)
{
    QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}

} // namespace

WhatsNewLauncher &WhatsNewLauncher::shared()
{
    static WhatsNewLauncher *launcher = new WhatsNewLauncher;
    return *launcher;
}

WhatsNewLauncher::WhatsNewLauncher(QObject *parent) : QObject(parent) {}

WhatsNewLauncher::~WhatsNewLauncher()
{
    delete m_window.data();
}

bool WhatsNewLauncher::showIfNeeded(PreferencesStore &store)
{
    const QString current = currentVersion();
    const std::optional<QString> stored = storedText(store, lastVersionKey);
    if (stored && *stored == current)
        return false;
    // Recorded before deciding, so the window is offered at most once per version.
    store.setValue(lastVersionKey, current);
    if (!stored && LegacyStore::didSeedDefaults())
        return false;
    if (whatsNewHighlights().isEmpty())
        return false;
    show();
    return true;
}

void WhatsNewLauncher::show()
{
    if (m_window) {
        m_window->show();
        m_window->raise();
        m_window->activateWindow();
        return;
    }

    // A dialog (not modal) so that Continue is the default button and Return presses it;
    // a title and a close button, but no minimise or maximise button and no resizing.
    auto *window = new QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                            Qt::WindowCloseButtonHint);
    window->setWindowTitle(QStringLiteral("What's New"));
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *view = new WhatsNewView(currentVersion(), whatsNewHighlights(), window);
    layout->addWidget(view);
    QPointer<QDialog> weak(window);
    connect(view, &WhatsNewView::continueClicked, window, [weak] {
        if (weak)
            weak->close();
    });

    // The width is fixed; the height is whatever the content needs at that width.
    // Wrapped lines make the height depend on the width, which adjustSize() alone does
    // not see for a window: ask the layout for the height at the fixed width.
    window->setFixedWidth(WhatsNewView::contentWidth);
    window->adjustSize();
    int height = window->height();
    if (layout->hasHeightForWidth())
        height = std::max(height, layout->totalHeightForWidth(WhatsNewView::contentWidth));
    window->setFixedSize(WhatsNewView::contentWidth, height);
    centreOnScreen(window);

    m_window = window;
    window->show();
    window->raise();
    window->activateWindow();
}
