#pragma once

#include "model/FormatPreset.h"
#include "model/FormatToken.h"
#include "model/TokenFieldMenuItem.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <memory>

class QAbstractUndoItem;
class QLabel;
class QMenu;
class TokenField;

// Edits a format: an optional hint line, the token field, the "Add Field" menu that puts
// a field at the caret (at the end when the field has no caret), and, when presets are
// given, the "Start From" menu that replaces the whole format with a ready-made one.
//
// The editor owns no format: it shows what setTokens gives it and reports every change
// the user makes with tokensEdited. A chosen preset is reported with presetChosen; the
// owner applies it through editTokens, as one edit of the user's that one undo takes back,
// and the token field then has the focus, where that undo is.
class FormatTokenEditor final : public QWidget
{
    Q_OBJECT

public:
    // `menu` gives the items of the Add Field menu; it is asked each time the menu opens,
    // so that items that come and go (a language model starting) are current.
    FormatTokenEditor(std::function<QList<TokenFieldMenuItem>()> menu, const QString &hint,
                      const QList<FormatPreset> &presets, QWidget *parent = nullptr);

    Format tokens() const;
    // Shows these tokens; the field is left alone when it shows them already.
    void setTokens(const Format &tokens);

    // Replaces the format as the user's own edit (TokenField::editTokens), with what the
    // same step changed elsewhere.
    void editTokens(const Format &tokens, std::unique_ptr<QAbstractUndoItem> alongside = {});

    // Puts a field at the token field's caret, or after the last token when the field
    // cannot, and reports the new tokens.
    void insertField(const QString &fieldName);

    QMenu *addFieldMenu() const { return m_addFieldMenu; }
    // Null without presets.
    QMenu *startFromMenu() const { return m_startFromMenu; }
    TokenField *tokenField() const { return m_field; }

signals:
    void tokensEdited(const Format &tokens);
    void presetChosen(const FormatPreset &preset);

private:
    void fillAddFieldMenu();

    std::function<QList<TokenFieldMenuItem>()> m_menu;
    QList<FormatPreset> m_presets;
    TokenField *m_field = nullptr;
    QMenu *m_addFieldMenu = nullptr;
    QMenu *m_startFromMenu = nullptr;
};
