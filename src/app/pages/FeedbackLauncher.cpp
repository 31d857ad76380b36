/*
 * Keeps one feedback window per launcher: show() builds it when none exists and a page is found,
 * and otherwise restores and raises the one it has.
 */
#include "FeedbackLauncher.h"

#include "PageWindow.h"
#include "app/ShellPaths.h"

FeedbackLauncher &FeedbackLauncher::shared()
{
    static FeedbackLauncher *launcher = new FeedbackLauncher;
    return *launcher;
}

FeedbackLauncher::FeedbackLauncher(QObject *parent) : QObject(parent) {}

FeedbackLauncher::~FeedbackLauncher()
{
    delete m_window.data();
}

void FeedbackLauncher::show()
{
    if (!m_window) {
        const QString page = ShellPaths::feedbackPagePath();
        if (page.isEmpty())
            return;
        auto *window = new PageWindow(page, QStringLiteral("Feedback"), defaultSize, minimumSize);
        window->centreOnScreen();
        m_window = window;
    }
    // Clears just the minimised bit, so a window that was maximised comes back maximised.
    m_window->setWindowState(m_window->windowState() & ~Qt::WindowMinimized);
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}
