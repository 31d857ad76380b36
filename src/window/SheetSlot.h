#pragma once

#include <QDialog>
#include <QObject>
#include <QPointer>

#include <functional>

// A sheet of the main window that follows a flag: setPresented(true) builds the dialog
// from the factory and opens it window-modally (open(), never a nested event loop);
// setPresented(false) closes it. When the user closes it (any button, Escape, the close
// box) the slot emits dismissed(), and the owner sets its flag back to false.
//
// Without a factory (the sheet is not built yet) nothing is shown and dismissed() comes
// on the next loop turn, so the flag never stays set with nothing on screen.
class SheetSlot final : public QObject
{
    Q_OBJECT

public:
    using Factory = std::function<QDialog *()>;

    explicit SheetSlot(QObject *parent = nullptr);

    void setFactory(Factory factory) { m_factory = std::move(factory); }
    bool hasFactory() const { return bool(m_factory); }

    void setPresented(bool presented);
    // The open dialog, or null.
    QDialog *dialog() const { return m_dialog; }

signals:
    void dismissed();

private:
    void finished();

    Factory m_factory;
    QPointer<QDialog> m_dialog;
    bool m_wanted = false;
    bool m_closing = false;
};
