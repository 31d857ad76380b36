#pragma once

#include <QMutex>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <memory>

// The user-defaults store: property-list values under string keys.
//
// Values are held in memory; a store with a file writes every change at once as an XML
// property list, atomically (a crash or a full disk never leaves a truncated file). An
// unreadable file is kept aside under a new name, never overwritten, and the store starts
// empty. Every caller receives the store it works on as a parameter, so tests use an
// in-memory or temporary store and never the user's preferences.
class PreferencesStore
{
public:
    // A store in memory only.
    PreferencesStore();
    // A store backed by a property-list file (created on the first write).
    explicit PreferencesStore(const QString &filePath);

    // The application's own store, in the XDG configuration folder of the application
    // ("Quorvantile/preferences.plist"). The same object for the whole process.
    static std::shared_ptr<PreferencesStore> standard();
    // Where the standard store lives.
    static QString standardFilePath();

    // Whether this is "the standard store": true for standard(); tests may set it on a
    // temporary store to exercise what only the standard store does.
    bool isStandardStore() const;
    void setIsStandardStore(bool value);

    QVariant value(const QString &key) const;
    bool contains(const QString &key) const;
    QStringList keys() const;
    void setValue(const QString &key, const QVariant &value);
    void remove(const QString &key);
    QVariantMap allValues() const;

    // The path of the file, or empty for a store in memory.
    QString filePath() const;
    // Whether the last write to the file succeeded.
    bool lastSaveSucceeded() const;
    // Path under which an unreadable file was kept aside when the store was opened.
    QString keptAsidePath() const;

private:
    void load();
    void save();

    mutable QMutex m_mutex;
    QVariantMap m_values;
    QString m_filePath;
    QString m_keptAsidePath;
    bool m_isStandard = false;
    bool m_lastSaveSucceeded = true;
};
