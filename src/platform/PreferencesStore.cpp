#include "platform/PreferencesStore.h"

// Placeholder until the store lands: memory only.
PreferencesStore::PreferencesStore() = default;
PreferencesStore::PreferencesStore(const QString &filePath) : m_filePath(filePath) {}
std::shared_ptr<PreferencesStore> PreferencesStore::standard()
{
    static auto store = std::make_shared<PreferencesStore>();
    store->m_isStandard = true;
    return store;
}
QString PreferencesStore::standardFilePath() { return {}; }
bool PreferencesStore::isStandardStore() const { return m_isStandard; }
void PreferencesStore::setIsStandardStore(bool value) { m_isStandard = value; }
QVariant PreferencesStore::value(const QString &key) const { QMutexLocker l(&m_mutex); return m_values.value(key); }
bool PreferencesStore::contains(const QString &key) const { QMutexLocker l(&m_mutex); return m_values.contains(key); }
QStringList PreferencesStore::keys() const { QMutexLocker l(&m_mutex); return m_values.keys(); }
void PreferencesStore::setValue(const QString &key, const QVariant &value) { QMutexLocker l(&m_mutex); m_values.insert(key, value); }
void PreferencesStore::remove(const QString &key) { QMutexLocker l(&m_mutex); m_values.remove(key); }
QVariantMap PreferencesStore::allValues() const { QMutexLocker l(&m_mutex); return m_values; }
QString PreferencesStore::filePath() const { return m_filePath; }
bool PreferencesStore::lastSaveSucceeded() const { return m_lastSaveSucceeded; }
QString PreferencesStore::keptAsidePath() const { return m_keptAsidePath; }
void PreferencesStore::load() {}
void PreferencesStore::save() {}
