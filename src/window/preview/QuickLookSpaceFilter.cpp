/*
 * Handles Space in two steps: Qt first sends a shortcut override, which is accepted so that the
 * key arrives as an ordinary key press, and that press runs the callback.
 */
#include "window/preview/QuickLookSpaceFilter.h"

#include <QKeyEvent>

namespace {

bool isPreviewKey(const QKeyEvent *key)
{
    constexpr Qt::KeyboardModifiers blocking = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    // Modifiers are tested by mask, so bits outside it, such as Shift, do not prevent a match.
    return key->key() == Qt::Key_Space && !(key->modifiers() & blocking);
}

} // namespace

QuickLookSpaceFilter::QuickLookSpaceFilter(std::function<void()> onSpace, QObject *parent)
    : QObject(parent), m_onSpace(std::move(onSpace))
{
}

bool QuickLookSpaceFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        // Claim the key before any shortcut of the window could take it.
        if (isPreviewKey(static_cast<QKeyEvent *>(event))) {
            event->accept();
            return true;
        }
    } else if (event->type() == QEvent::KeyPress) {
        if (isPreviewKey(static_cast<QKeyEvent *>(event))) {
            if (m_onSpace)
                m_onSpace();
            // Swallowed even without a callback, so the watched object does not act on Space
            // itself.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
