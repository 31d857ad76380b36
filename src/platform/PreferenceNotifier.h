#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

#include <memory>

class PreferencesStore;

// Change notices for settings that several parts of the window show at once. The store
// itself tells nobody about a write, so every reader and writer of such a setting goes
// through the one notifier of that store: a write that changes the value is stored and
// then announced, a write of the same value does nothing. A value the store takes in from
// its file (changed there by another window or by hand) is announced the same way.
//
// Settings owned here:
// - "ShowPreviewPane" (Boolean, default false): whether the main window shows its preview
//   pane; the main window and the menu bar read and flip it.
//
// Lives on the main thread.
class PreferenceNotifier final : public QObject
{
    Q_OBJECT

public:
    static inline const QString showPreviewPaneKey = QStringLiteral("ShowPreviewPane");

    // The notifier of `store`, the same object for every caller while anyone holds it.
    static std::shared_ptr<PreferenceNotifier> of(const std::shared_ptr<PreferencesStore> &store);

    ~PreferenceNotifier() override;

    const std::shared_ptr<PreferencesStore> &store() const { return m_store; }

    QVariant value(const QString &key) const;
    // Stores the value and emits valueChanged, unless the stored value is already equal.
    void setValue(const QString &key, const QVariant &value);

    bool showPreviewPane() const;
    void setShowPreviewPane(bool shown);

signals:
    void valueChanged(const QString &key);
    void showPreviewPaneChanged(bool shown);

private:
    explicit PreferenceNotifier(std::shared_ptr<PreferencesStore> store);
    // Keys whose values the store took in from its file.
    void takenIn(const QStringList &keys);

    std::shared_ptr<PreferencesStore> m_store;
    int m_changeObserver = 0;
    // The preview pane's setting as last announced.
    bool m_showPreviewPane = false;
};
