#pragma once

#include <QObject>

#include <functional>

// Turns the Space key into a preview of the selected files while the object it watches
// (the file table) has the keyboard focus. Installed on the table itself, so a field with
// the focus (the filter field, a name being typed in place) keeps typing spaces: their
// keys never reach the table. Space with Ctrl, Alt or Meta passes on; Shift does not
// matter. The key is swallowed once it previews.
class QuickLookSpaceFilter final : public QObject
{
    Q_OBJECT

public:
    QuickLookSpaceFilter(std::function<void()> onSpace, QObject *parent);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<void()> m_onSpace;
};
