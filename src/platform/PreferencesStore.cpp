#include "platform/PreferencesStore.h"

#include "platform/Plist.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

PreferencesStore::PreferencesStore() = default;

PreferencesStore::PreferencesStore(const QString &filePath)
    : m_filePath(filePath)
{
    load();
}

std::shared_ptr<PreferencesStore> PreferencesStore::standard()
{
    static const std::shared_ptr<PreferencesStore> store = [] {
        auto s = std::make_shared<PreferencesStore>(standardFilePath());
        s->setIsStandardStore(true);
        return s;
    }();
    return store;
}

QString PreferencesStore::standardFilePath()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (folder.isEmpty())
        folder = QDir::homePath() + QStringLiteral("/.config");
    return folder + QStringLiteral("/Quorvantile/preferences.plist");
}

bool PreferencesStore::isStandardStore() const
{
    QMutexLocker lock(&m_mutex);
    return m_isStandard;
}

void PreferencesStore::setIsStandardStore(bool value)
{
    QMutexLocker lock(&m_mutex);
    m_isStandard = value;
}

QVariant PreferencesStore::value(const QString &key) const
{
    QMutexLocker lock(&m_mutex);
    return m_values.value(key);
}

bool PreferencesStore::contains(const QString &key) const
{
    QMutexLocker lock(&m_mutex);
    return m_values.contains(key);
}

QStringList PreferencesStore::keys() const
{
    QMutexLocker lock(&m_mutex);
    return m_values.keys();
}

void PreferencesStore::setValue(const QString &key, const QVariant &value)
{
    QMutexLocker lock(&m_mutex);
    if (!value.isValid())
        m_values.remove(key);
    else
        m_values.insert(key, value);
    save();
}

void PreferencesStore::remove(const QString &key)
{
    QMutexLocker lock(&m_mutex);
    if (m_values.remove(key) > 0)
        save();
}

QVariantMap PreferencesStore::allValues() const
{
    QMutexLocker lock(&m_mutex);
    return m_values;
}

QString PreferencesStore::filePath() const
{
    return m_filePath;
}

bool PreferencesStore::lastSaveSucceeded() const
{
    QMutexLocker lock(&m_mutex);
    return m_lastSaveSucceeded;
}

QString PreferencesStore::keptAsidePath() const
{
    QMutexLocker lock(&m_mutex);
    return m_keptAsidePath;
}

void PreferencesStore::load()
{
    QFile file(m_filePath);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        // Unreadable for now (permissions, a passing error): start empty but never write
        // over a file we could not read.
        m_keptAsidePath = m_filePath;
        m_filePath.clear();
        return;
    }
    const QByteArray bytes = file.read(Plist::maxInputSize + 1);
    file.close();
    const std::optional<QVariant> root = Plist::read(bytes);
    if (root && root->typeId() == QMetaType::QVariantMap) {
        m_values = root->toMap();
        return;
    }
    // Keep the unreadable file under a new name so the next save cannot destroy it.
    QString aside = m_filePath + QStringLiteral(".unreadable");
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = m_filePath + QStringLiteral(".unreadable %1").arg(n);
    if (QFile::rename(m_filePath, aside)) {
        m_keptAsidePath = aside;
    } else {
        m_keptAsidePath = m_filePath;
        m_filePath.clear();
    }
}

void PreferencesStore::save()
{
    if (m_filePath.isEmpty())
        return;
    QDir().mkpath(QFileInfo(m_filePath).absolutePath());
    QSaveFile file(m_filePath);
    bool ok = file.open(QIODevice::WriteOnly);
    if (ok) {
        const QByteArray bytes = Plist::writeXml(m_values);
        ok = !bytes.isEmpty() && file.write(bytes) == bytes.size();
    }
    ok = ok && file.commit();
    if (!ok)
        file.cancelWriting();
    m_lastSaveSucceeded = ok;
}
