#pragma once

#include <QLineEdit>
#include <QPointer>

#include <functional>

// The small field that takes the place of a label while a name is typed in place (a
// renamer or a folder in the sidebar, the new name of a file row).
//
// It starts with the given text, all selected, takes keyboard focus by itself once it is
// shown, and ends exactly once: Return, leaving the field (focus moving elsewhere or a
// click outside it) commits the text, Escape cancels. Nothing counts before the field is
// set up, and nothing after it has ended, so the focus loss that follows when the owner
// removes the field reports nothing more. The text is passed on as typed, also when it
// is empty: checking it is the owner's task, and so is removing the field (deleteLater)
// in both callbacks.
//
// Switching to another window or opening the field's own context menu does not end the
// editing: the field still holds the focus of its window.
class InlineNameField final : public QLineEdit
{
    Q_OBJECT

public:
    InlineNameField(const QString &initial, std::function<void(const QString &)> onCommit,
                    std::function<void()> onCancel, QWidget *parent = nullptr);
    ~InlineNameField() override;

    bool isSetUp() const { return m_didAppear; }
    bool isFinished() const { return m_finished; }

    void commit();
    void cancel();

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setUp();
    void stopWatchingClicks();

    QString m_initial;
    std::function<void(const QString &)> m_onCommit;
    std::function<void()> m_onCancel;
    bool m_finished = false;
    bool m_didAppear = false;
    bool m_setUpQueued = false;
    bool m_watchingClicks = false;
};
