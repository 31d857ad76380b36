#include "platform/PreferenceNotifier.h"

#include "platform/PreferencesStore.h"
#include "platform/StoredBool.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

namespace {

// One notifier per store; a store outlives its notifier, which holds it.
QMutex registryMutex;
QHash<const PreferencesStore *, std::weak_ptr<PreferenceNotifier>> &registry()
{
    static QHash<const PreferencesStore *, std::weak_ptr<PreferenceNotifier>> notifiers;
    return notifiers;
}

} // namespace

std::shared_ptr<PreferenceNotifier> PreferenceNotifier::of(const std::shared_ptr<PreferencesStore> &store)
{
    Q_ASSERT(store);
    QMutexLocker lock(&registryMutex);
    std::weak_ptr<PreferenceNotifier> &entry = registry()[store.get()];
    if (std::shared_ptr<PreferenceNotifier> existing = entry.lock())
        return existing;
    std::shared_ptr<PreferenceNotifier> notifier(new PreferenceNotifier(store));
    entry = notifier;
    return notifier;
}

PreferenceNotifier::PreferenceNotifier(std::shared_ptr<PreferencesStore> store) : m_store(std::move(store))
{
    m_showPreviewPane = showPreviewPane();
    // Removed (under the store's write lock) before this object goes, so the pointer it
    // holds is alive whenever it runs; the queued call is dropped when the object is gone
    // by the time it would run.
    m_changeObserver = m_store->addChangeObserver([this](const QStringList &keys) {
        QMetaObject::invokeMethod(this, [this, keys] { takenIn(keys); }, Qt::QueuedConnection);
    });
}

void PreferenceNotifier::takenIn(const QStringList &keys)
{
    for (const QString &key : keys)
        emit valueChanged(key);
    if (keys.contains(showPreviewPaneKey) && showPreviewPane() != m_showPreviewPane) {
        m_showPreviewPane = !m_showPreviewPane;
        emit showPreviewPaneChanged(m_showPreviewPane);
    }
}

PreferenceNotifier::~PreferenceNotifier()
{
    m_store->removeChangeObserver(m_changeObserver);
    QMutexLocker lock(&registryMutex);
    const auto it = registry().constFind(m_store.get());
    // A newer notifier of the same store may have taken the entry already.
    if (it != registry().cend() && it->expired())
        registry().erase(it);
}

QVariant PreferenceNotifier::value(const QString &key) const
{
    return m_store->value(key);
}

void PreferenceNotifier::setValue(const QString &key, const QVariant &value)
{
    const QVariant old = m_store->value(key);
    if (old.isValid() == value.isValid() && old == value)
        return;
    const bool wasShown = showPreviewPane();
    m_store->setValue(key, value);
    emit valueChanged(key);
    m_showPreviewPane = showPreviewPane();
    if (key == showPreviewPaneKey && m_showPreviewPane != wasShown)
        emit showPreviewPaneChanged(m_showPreviewPane);
}

bool PreferenceNotifier::showPreviewPane() const
{
    // Read leniently, by the one rule for stored flags (a stored "no" is no).
    return storedBool(*m_store, showPreviewPaneKey).value_or(false);
}

void PreferenceNotifier::setShowPreviewPane(bool shown)
{
    if (showPreviewPane() == shown)
        return;
    setValue(showPreviewPaneKey, shown);
}
