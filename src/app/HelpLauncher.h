#pragma once

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>

#include <memory>

#include "PageWindow.h"
class PreferencesStore;

// Opens the help window ("Quorvantile Help") on the manual, or brings it forward. The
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
