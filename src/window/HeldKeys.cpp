#include "window/HeldKeys.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QKeyEvent>
#include <QPointer>

namespace {

// Keys that only change what other keys do: holding one back would change nothing, and a
// shortcut pressed with it afterwards must not wait for it.
bool isModifier(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
        return true;
    default:
        return false;
    }
}

// The window system's event times count milliseconds on a 32-bit clock that wraps; events
// made up by the application carry none (0).
bool within(quint64 earlier, quint64 later, int gapMs)
{
    return earlier != 0 && later != 0 && quint32(later) - quint32(earlier) < quint32(gapMs);
}

class KeyWatch final : public QObject
{
public:
    explicit KeyWatch(QObject *parent) : QObject(parent) { m_clock.start(); }

    void holdBack()
    {
        // The release that pressed a button was taken in moments ago, a little longer on a
        // busy machine. Holding back a key that really went up costs nothing: its next
        // real press comes well after its release.
        constexpr qint64 justNowMs = 250;
        const qint64 now = m_clock.elapsed();
        for (Key &key : m_keys) {
            if (key.down || (key.releasedAt >= 0 && now - key.releasedAt < justNowMs))
                key.heldBack = true;
        }
    }

protected:
    // The same event may pass here more than once (the window, then the focused widget and
    // its parents): what it records is the same each time, and once taken here it goes on
    // to no one.
    bool eventFilter(QObject *, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
            return false;
        const auto *keyEvent = static_cast<const QKeyEvent *>(event);
        const int code = keyEvent->key();
        if (code == 0 || code == Qt::Key_unknown || isModifier(code))
            return false;
        Key &key = m_keys[code];
        const quint64 at = keyEvent->timestamp();

        if (type == QEvent::KeyRelease) {
            key.down = false;
            key.releasedAtStamp = at;
            key.releasedAt = m_clock.elapsed();
            return key.heldBack;
        }

        // A press, or the shortcut override that comes before it.
        const bool repeat = keyEvent->isAutoRepeat() || within(key.releasedAtStamp, at, HeldKeys::repeatGapMs) ||
                            (key.down && key.pressedAtStamp != 0 && at != 0 && at != key.pressedAtStamp);
        key.down = true;
        key.pressedAtStamp = at;
        if (!key.heldBack)
            return false;
        if (!repeat) {
            key.heldBack = false;
            return false;
        }
        // Taken as the widget's own: no shortcut fires on it, and the press that follows
        // is held back here as well.
        if (type == QEvent::ShortcutOverride)
            event->accept();
        return true;
    }

private:
    struct Key
    {
        bool down = false;
        bool heldBack = false;
        quint64 pressedAtStamp = 0;
        quint64 releasedAtStamp = 0;
        // By the application's own clock, for the moment holdBack() is called.
        qint64 releasedAt = -1;
    };

    QHash<int, Key> m_keys;
    QElapsedTimer m_clock;
};

QPointer<KeyWatch> &watch()
{
    static QPointer<KeyWatch> watch;
    return watch;
}

} // namespace

namespace HeldKeys {

void install()
{
    if (watch() || !QCoreApplication::instance())
        return;
    watch() = new KeyWatch(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(watch());
}

void holdBack()
{
    install();
    if (watch())
        watch()->holdBack();
}

} // namespace HeldKeys
