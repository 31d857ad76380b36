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

PreferenceNotifier::PreferenceNotifier(std::shared_ptr<PreferencesStore> store) : m_store(std::move(store)) {}

PreferenceNotifier::~PreferenceNotifier()
{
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
    if (key == showPreviewPaneKey && showPreviewPane() != wasShown)
        emit showPreviewPaneChanged(!wasShown);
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
