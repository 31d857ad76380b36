#pragma once

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>

#include <memory>

#include "PageWindow.h"
class PreferencesStore;

// Opens the help window on the manual, or brings it forward. The
// window is built on first use and kept; it reopens where the user left it, in this launch
// and the next ones (its frame is kept in the preferences under frameKey). Without the
// manual there is no window and no message; the manual is looked for again next time.
class HelpLauncher : public QObject
{
    Q_OBJECT

public:
    static inline const QString frameKey = QStringLiteral("QuorvantileHelp");
    static constexpr QSize defaultSize{980, 760};
    static constexpr QSize minimumSize{420, 400};
    // "Help": the desktop shows it as "Help — Quorvantile", since every window title of
    // the application ends in its name. A title that named the application itself
    // would show it twice ("Quorvantile Help — Quorvantile").
    static QString title() { return QStringLiteral("Help"); }

    // The process's launcher, on the standard preferences store.
    static HelpLauncher &shared();

    explicit HelpLauncher(std::shared_ptr<PreferencesStore> store, QObject *parent = nullptr);
    ~HelpLauncher() override;

    void show();
    PageWindow *window() const { return m_window; }

private:
    std::shared_ptr<PreferencesStore> m_store;
    QPointer<PageWindow> m_window;
};
