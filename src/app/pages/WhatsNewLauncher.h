#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class PreferencesStore;
#include <QDialog>

// Shows, once per version, the window that lists what is new, and opens it on request (the
// menu item). The window is built on first use and kept: closing it hides it, and the
// next show() brings the same window back.
class WhatsNewLauncher : public QObject
{
    Q_OBJECT

public:
    // The version whose What's New was last decided on (text).
    static inline const QString lastVersionKey = QStringLiteral("LastWhatsNewVersionShown");

    // The process's launcher. Tests make their own.
    static WhatsNewLauncher &shared();

    explicit WhatsNewLauncher(QObject *parent = nullptr);
    ~WhatsNewLauncher() override;

    // The launch-time check: when the stored version differs from the current one, stores
    // the current one and shows the window, except on a fresh install (nothing stored and
    // the default renamers seeded by this launch). Whether it showed the window.
    bool showIfNeeded(PreferencesStore &store);

    // Opens the window, or brings it forward.
    void show();

    // The window once built, else null.
    QDialog *window() const { return m_window; }

private:
    QPointer<QDialog> m_window;
};
