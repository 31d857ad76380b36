#pragma once

#include <QObject>
#include <QPointer>
#include <QSize>

#include "PageWindow.h"

// Opens the feedback window ("Feedback") on the feedback page, or brings it forward. Built
// on first use and kept; it opens centred at its default size in every launch. Without
// the page there is no window and no message; the page is looked for again next time.
class FeedbackLauncher : public QObject
{
    Q_OBJECT

public:
    static constexpr QSize defaultSize{480, 640};
    static constexpr QSize minimumSize{380, 420};

    static FeedbackLauncher &shared();

    explicit FeedbackLauncher(QObject *parent = nullptr);
    ~FeedbackLauncher() override;

    void show();
    PageWindow *window() const { return m_window; }

private:
    QPointer<PageWindow> m_window;
};
