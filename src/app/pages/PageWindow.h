#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>

class FeedbackWebView;

// A window that shows one of the application's pages (the manual, the feedback page).
// Closing it (also with Escape or Ctrl+W) only hides it, so the page stays where the
// reader left it. When it is given a
// place to keep its frame, it writes the frame there whenever it is moved or resized
// (after a short pause) and when it is closed.
class PageWindow : public QWidget
{
    Q_OBJECT

public:
    PageWindow(const QString &pagePath, const QString &title, QSize size, QSize minimumSize,
               QWidget *parent = nullptr);

    FeedbackWebView *view() const { return m_view; }

    // Where the frame is kept: called with the bytes of saveGeometry().
    void setFrameSaver(std::function<void(const QByteArray &)> saver) { m_saveFrame = std::move(saver); }
    // Writes the frame now (if a saver is set).
    void saveFrame();
    // Places the window in the middle of its screen's free area.
    void centreOnScreen();

protected:
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void frameChanged();

    FeedbackWebView *m_view = nullptr;
    std::function<void(const QByteArray &)> m_saveFrame;
    QTimer m_saveTimer;
};
