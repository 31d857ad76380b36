#include "editor/ActionCard.h"

#include "editor/ActionCardHeader.h"
#include "editor/ChangeCaseEditor.h"
#include "editor/ColumnLayout.h"
#include "editor/CharactersEditor.h"
#include "editor/ExtensionEditor.h"
#include "editor/FindReplaceEditor.h"
#include "editor/FormatActionEditor.h"
#include "model/ActionVocabulary.h"
#include "window/style/Colors.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

ActionEditor *makeEditor(RenameActionType type, const ActionCard::Binding &binding,
                         std::function<bool()> aiAvailable, QWidget *parent)
{
    switch (type) {
    case RenameActionType::replace: return new FindReplaceEditor(binding, parent);
    case RenameActionType::convertCase: return new ChangeCaseEditor(binding, parent);
    case RenameActionType::removeCharacters:
    case RenameActionType::insertCharacters: return new CharactersEditor(type, binding, parent);
    case RenameActionType::setExtension: return new ExtensionEditor(binding, parent);
    case RenameActionType::customFormat:
    case RenameActionType::musicFormat:
    case RenameActionType::imageFormat:
    case RenameActionType::dateFormat:
    case RenameActionType::sequence:
    case RenameActionType::addPrefix:
    case RenameActionType::addSuffix: break;
    }
    return new FormatActionEditor(type, binding, std::move(aiAvailable), parent);
}

// The thin line between the header and the editor.
class Divider final : public QWidget
{
public:
    explicit Divider(QWidget *parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Colors::withOpacity(palette().color(QPalette::WindowText), 0.12));
    }
};

// A card is a group to assistive technology, named by its kind and place.
QAccessibleInterface *accessibleCard(const QString &className, QObject *object)
{
    if (className == QLatin1String("ActionCard") && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Grouping);
    return nullptr;
}

// Whether Tab stops at `widget` as it would inside `within`.
bool takesTabFocus(const QWidget *widget, const QWidget *within)
{
    return (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && widget->isEnabled() &&
           widget->isVisibleTo(within) && !widget->focusProxy();
}

} // namespace

ActionCard::ActionCard(const QString &renamerID, const QUuid &actionID, Binding binding,
                       std::function<bool()> aiAvailable, Handlers handlers, QWidget *parent)
    : QWidget(parent), m_renamerID(renamerID), m_actionID(actionID), m_binding(std::move(binding))
{
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(accessibleCard);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    setObjectName(QStringLiteral("actionCard"));
    const RenameAction action = m_binding.get();
    m_type = action.type;

    // Measured at several widths on each pass of a long list: remembered until it changes.
    auto *column = new ColumnLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(10);

    m_header = new ActionCardHeader(RenameActionTypes::title(m_type), this);
    column->addWidget(m_header);
    column->addWidget(new Divider(this));
    m_editor = makeEditor(m_type, m_binding, std::move(aiAvailable), this);
    column->addWidget(m_editor);

    // Also reachable from the keyboard, from any control of the card.
    m_moveUp = new QAction(QStringLiteral("Move Up"), this);
    m_moveUp->setShortcut(QKeySequence(Qt::ALT | Qt::SHIFT | Qt::Key_Up));
    m_moveDown = new QAction(QStringLiteral("Move Down"), this);
    m_moveDown->setShortcut(QKeySequence(Qt::ALT | Qt::SHIFT | Qt::Key_Down));
    for (QAction *move : {m_moveUp, m_moveDown}) {
        move->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(move);
        m_header->contextMenu()->addAction(move);
    }
    connect(m_moveUp, &QAction::triggered, this, [move = handlers.moveUp] {
        if (move)
            move();
    });
    connect(m_moveDown, &QAction::triggered, this, [move = handlers.moveDown] {
        if (move)
            move();
    });
    connect(m_header->deleteButton(), &QToolButton::clicked, this, [remove = handlers.remove] {
        if (remove)
            remove();
    });
    m_header->setStartDrag(handlers.startDrag);

    m_editor->showAction(action);
}

void ActionCard::showAction()
{
    const RenameAction action = m_binding.get();
    // A card keeps its kind: the binding reads another kind only while the action is gone
    // and the card is about to go too.
    if (action.type != m_type)
        return;
    m_editor->showAction(action);
}

void ActionCard::setMoveEnabled(bool up, bool down)
{
    m_moveUp->setEnabled(up);
    m_moveDown->setEnabled(down);
}

void ActionCard::setPosition(qsizetype index, qsizetype count)
{
    const QString name =
        QStringLiteral("%1, action %2 of %3").arg(RenameActionTypes::title(m_type)).arg(index + 1).arg(count);
    if (accessibleName() != name)
        setAccessibleName(name);
    m_header->setActionNumber(index + 1);
}

QWidget *ActionCard::nextControl(QWidget *from, bool forward) const
{
    // The card comes before its controls in the chain: reaching it again, the walk went
    // round past the card's last control (forward) or before its first (backward).
    for (QWidget *at = forward ? from->nextInFocusChain() : from->previousInFocusChain(); at != this;
         at = forward ? at->nextInFocusChain() : at->previousInFocusChain()) {
        if (at == from)
            return nullptr;
        if (isAncestorOf(at) && takesTabFocus(at, this))
            return at;
    }
    return nullptr;
}

bool ActionCard::focusEditor()
{
    // In the order Tab would take, the first that takes the focus from the keyboard.
    for (QWidget *at = m_editor->nextInFocusChain(); at != m_editor; at = at->nextInFocusChain()) {
        if (!m_editor->isAncestorOf(at) || !(at->focusPolicy() & Qt::TabFocus) || !at->isEnabled() ||
            !at->isVisibleTo(this))
            continue;
        at->setFocus(Qt::OtherFocusReason);
        return true;
    }
    return false;
}

ActionCard *ActionCard::containing(const QObject *object)
{
    for (const QObject *at = object; at; at = at->parent()) {
        if (auto *card = qobject_cast<const ActionCard *>(at))
            return const_cast<ActionCard *>(card);
    }
    return nullptr;
}

void ActionCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath frame;
    frame.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    painter.fillPath(frame, Colors::controlBackground(palette()));
    painter.setPen(QPen(Colors::withOpacity(palette().color(QPalette::WindowText), 0.08), 1));
    painter.drawPath(frame);
}
