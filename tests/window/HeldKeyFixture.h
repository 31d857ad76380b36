#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <functional>

// How the repeats of a held key reach the application.
enum class Repeats {
    // Each repeat's release and press marked as auto-repeats.
    marked,
    // Each as a plain release and press: what X11 gives when Qt does not yet find the press
    // queued behind the release.
    unmarked,
    // The first one plain, then marked and plain in turn.
    mixed,
};
Q_DECLARE_METATYPE(Repeats)

// One key event as the window system sends it: press or release, whether Qt marked it as a
// repeat, and the window system's time stamp in milliseconds.
struct KeyStroke
{
    QEvent::Type type;
    bool autoRepeat = false;
    quint64 at = 0;
};

// The window system's clock for the next key held: it only goes forward, from one held
// key (and test function) to the next, as the server's does.
inline quint64 nextKeyTime()
{
    static quint64 next = 5'000'000;
    next += 100'000;
    return next;
}

// A key held down: its press, after the usual repeat delay (660 ms) a release and a press
// every 40 ms (the two of a repeat carry the same time, as the server stamps them), then
// its release, the last stroke.
inline QList<KeyStroke> heldKey(Repeats repeats, int count = 6)
{
    const quint64 start = nextKeyTime();
    QList<KeyStroke> strokes{{QEvent::KeyPress, false, start}};
    for (int i = 0; i < count; ++i) {
        const quint64 at = start + 660 + 40 * quint64(i);
        const bool marked = repeats == Repeats::marked || (repeats == Repeats::mixed && i % 2 == 1);
        strokes.append({QEvent::KeyRelease, marked, at});
        strokes.append({QEvent::KeyPress, marked, at});
    }
    strokes.append({QEvent::KeyRelease, false, start + 660 + 40 * quint64(count) + 15});
    return strokes;
}

inline QString keyText(Qt::Key key)
{
    switch (key) {
    case Qt::Key_Space: return QStringLiteral(" ");
    case Qt::Key_Return:
    case Qt::Key_Enter: return QStringLiteral("\r");
    case Qt::Key_Backspace: return QStringLiteral("\b");
    case Qt::Key_Delete: return QStringLiteral("\x7f");
    default: return {};
    }
}

// Where the window system sends keys: to an open menu, else to the alert up over the
// window (a window manager gives it the focus), else to the active window; there to the
// focused widget.
inline QWidget *keyboardTarget()
{
    QWidget *top = QApplication::activePopupWidget();
    if (!top)
        top = QApplication::activeModalWidget();
    if (!top)
        top = QApplication::activeWindow();
    if (!top)
        return nullptr;
    return top->focusWidget() ? top->focusWidget() : top;
}

// Sends one key event the way the platform does: a press is first offered to shortcuts
// (through the focused widget's shortcut override), then delivered to the focused widget
// with the window system's time stamp. Keypad Enter comes with the keypad modifier.
inline void sendKeyStroke(Qt::Key key, const KeyStroke &stroke)
{
    QWidget *target = keyboardTarget();
    if (!target)
        return;
    const Qt::KeyboardModifiers modifiers = key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
    const QString text = keyText(key);
    if (stroke.type == QEvent::KeyPress &&
        qt_sendShortcutOverrideEvent(target, ulong(stroke.at), key, modifiers, text, stroke.autoRepeat))
        return;
    QKeyEvent event(stroke.type, key, modifiers, text, stroke.autoRepeat);
    event.setTimestamp(stroke.at);
    QSpontaneKeyEvent::setSpontaneous(&event);
    QApplication::instance()->notify(target, &event);
}

// A real press and release of `key`, `afterMs` after `previous`.
inline void pressKeyAfter(Qt::Key key, quint64 previous, quint64 afterMs = 300)
{
    sendKeyStroke(key, {QEvent::KeyPress, false, previous + afterMs});
    sendKeyStroke(key, {QEvent::KeyRelease, false, previous + afterMs + 90});
}

// Plays key events from the event loop, one every couple of milliseconds, so that an alert
// that one of them opens is up, in its own loop, when the next comes. After the last, runs
// `then` (still inside that alert's loop) and sets `done`.
class KeyPlayer final : public QObject
{
public:
    KeyPlayer(Qt::Key key, QList<KeyStroke> strokes, std::function<void()> then)
        : m_key(key), m_strokes(std::move(strokes)), m_then(std::move(then))
    {
        QTimer::singleShot(0, this, &KeyPlayer::step);
    }

    bool done = false;

private:
    void step()
    {
        if (m_next == m_strokes.size()) {
            if (m_then)
                m_then();
            done = true;
            return;
        }
        const KeyStroke stroke = m_strokes.at(m_next++);
        // Set off first: a stroke that opens an alert returns only once it is answered.
        QTimer::singleShot(2, this, &KeyPlayer::step);
        sendKeyStroke(m_key, stroke);
    }

    Qt::Key m_key;
    QList<KeyStroke> m_strokes;
    std::function<void()> m_then;
    qsizetype m_next = 0;
};

// Every widget there is now, but `origin` (the widget a key was pressed on) and what holds
// it (where the events it ignores go on to).
inline QList<QWidget *> everyWidgetBut(QWidget *origin)
{
    QList<QWidget *> widgets;
    for (QWidget *widget : QApplication::allWidgets()) {
        if (widget != origin && !widget->isAncestorOf(origin))
            widgets.append(widget);
    }
    return widgets;
}

// Notes the events of `key` that reach the given widgets.
class KeyArrivals final : public QObject
{
public:
    KeyArrivals(Qt::Key key, const QList<QWidget *> &widgets) : m_key(key)
    {
        for (QWidget *widget : widgets) {
            widget->installEventFilter(this);
            m_watched.append(widget);
        }
    }
    ~KeyArrivals() override
    {
        for (const QPointer<QWidget> &widget : m_watched) {
            if (widget)
                widget->removeEventFilter(this);
        }
    }

    // The widgets that got a press, in order.
    QList<QObject *> pressedOn;
    // Every arrival, for a failure's message: "press QLineEdit".
    QStringList arrivals;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const bool press = event->type() == QEvent::KeyPress;
        if ((!press && event->type() != QEvent::KeyRelease) || static_cast<QKeyEvent *>(event)->key() != m_key)
            return false;
        if (press)
            pressedOn.append(watched);
        arrivals.append((press ? QStringLiteral("press ") : QStringLiteral("release ")) +
                        QString::fromLatin1(watched->metaObject()->className()));
        return false;
    }

private:
    Qt::Key m_key;
    QList<QPointer<QWidget>> m_watched;
};
