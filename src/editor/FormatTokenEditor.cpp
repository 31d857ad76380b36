#include "editor/FormatTokenEditor.h"
#include "editor/MenuText.h"

#include "editor/TokenField.h"
#include "model/AINaming.h"
#include "window/style/Colors.h"
#include "window/common/MenuButton.h"
#include "window/style/SymbolIcons.h"
#include "window/style/TextStyles.h"

#include <QAbstractUndoItem>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int boxPadding = 6;
constexpr qreal boxRadius = 6;

// The rounded box around the token field, in the colour of text fields, its edge in the
// accent colour while the field has the focus.
class TokenFieldBox final : public QWidget
{
public:
    TokenFieldBox(TokenField *field, QWidget *parent) : QWidget(parent), m_field(field)
    {
        field->setParent(this);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(boxPadding, boxPadding, boxPadding, boxPadding);
        layout->addWidget(field);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPalette &pal = palette();
        QPainterPath box;
        box.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), boxRadius, boxRadius);
        painter.fillPath(box, pal.color(QPalette::Base));
        const bool focused = m_field->hasFocus();
        painter.setPen(QPen(focused ? Colors::accent(pal) : Colors::withOpacity(Colors::secondaryText(pal), 0.55),
                            focused ? 1.5 : 1));
        painter.drawPath(box);
    }

private:
    TokenField *m_field;
};

} // namespace

FormatTokenEditor::FormatTokenEditor(std::function<QList<TokenFieldMenuItem>()> menu, const QString &hint,
                                     const QList<FormatPreset> &presets, QWidget *parent)
    : QWidget(parent), m_menu(std::move(menu)), m_presets(presets)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    if (!hint.isEmpty()) {
        auto *hintLabel = new QLabel(hint, this);
        hintLabel->setObjectName(QStringLiteral("formatHint"));
        hintLabel->setWordWrap(true);
        TextStyles::apply(hintLabel, TextStyle::caption);
        Colors::useSecondaryText(hintLabel);
        column->addWidget(hintLabel);
    }

    m_field = new TokenField;
    column->addWidget(new TokenFieldBox(m_field, this));
    connect(m_field, &TokenField::tokensEdited, this, &FormatTokenEditor::tokensEdited);

    auto *menus = new QHBoxLayout;
    menus->setContentsMargins(0, 0, 0, 0);
    menus->setSpacing(18);
    m_addFieldMenu = new QMenu(this);
    // Built when it opens: whether "AI Name" is offered can change at any time.
    connect(m_addFieldMenu, &QMenu::aboutToShow, this, &FormatTokenEditor::fillAddFieldMenu);
    fillAddFieldMenu();
    menus->addWidget(new MenuButton(SymbolIcons::icon(QStringLiteral("plus")), QStringLiteral("Add Field"), m_addFieldMenu, this));

    if (!m_presets.isEmpty()) {
        m_startFromMenu = new QMenu(this);
        for (const FormatPreset &preset : std::as_const(m_presets)) {
            m_startFromMenu->addAction(menuText(preset.menuTitle()), this, [this, preset] {
                emit presetChosen(preset);
                // The menu gives the focus back to whatever had it as it closes, which may
                // be in another card: Ctrl+Z has to find this field's step. Taken after that.
                QTimer::singleShot(0, m_field, [field = m_field] {
                    if (field->isVisible())
                        field->setFocus(Qt::OtherFocusReason);
                });
            });
        }
        auto *startFrom =
            new MenuButton(SymbolIcons::icon(QStringLiteral("star")), QStringLiteral("Start From"), m_startFromMenu, this);
        startFrom->setToolTip(QStringLiteral("Replace the format with a ready-made one, then change it as you like."));
        menus->addWidget(startFrom);
    }
    menus->addStretch(1);
    column->addLayout(menus);
}

Format FormatTokenEditor::tokens() const
{
    return m_field->tokens();
}

void FormatTokenEditor::setTokens(const Format &tokens)
{
    m_field->setTokens(tokens);
}

void FormatTokenEditor::editTokens(const Format &tokens, std::unique_ptr<QAbstractUndoItem> alongside)
{
    m_field->editTokens(tokens, std::move(alongside));
}

void FormatTokenEditor::insertField(const QString &fieldName)
{
    // The field writes its own tokens when it could use its caret.
    if (m_field->insertAtCaret(fieldName))
        return;
    Format tokens = m_field->tokens();
    tokens.append(FormatToken::metadata(fieldName));
    // Shown once the owner has stored them and shows them back.
    emit tokensEdited(tokens);
}

void FormatTokenEditor::fillAddFieldMenu()
{
    // Submenus belong to the menu, not to their items: clear() alone would keep them.
    for (QAction *item : m_addFieldMenu->actions())
        delete item->menu();
    m_addFieldMenu->clear();
    const QList<TokenFieldMenuItem> items = m_menu ? m_menu() : QList<TokenFieldMenuItem>();
    bool groupSeen = false;
    for (const TokenFieldMenuItem &item : items) {
        if (item.kind == TokenFieldMenuItem::Kind::group) {
            if (!groupSeen)
                m_addFieldMenu->addSeparator();
            groupSeen = true;
            QMenu *submenu = m_addFieldMenu->addMenu(menuText(item.text));
            for (const QString &name : item.fieldNames)
                submenu->addAction(menuText(name), this, [this, name] { insertField(name); });
            continue;
        }
        if (item.text == AINaming::tokenName())
            m_addFieldMenu->addSeparator();
        const QString name = item.text;
        m_addFieldMenu->addAction(menuText(name), this, [this, name] { insertField(name); });
    }
}
