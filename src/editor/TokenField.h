#pragma once

#include "model/FormatToken.h"

#include <QTextEdit>

#include <memory>
#include <optional>

class QAbstractUndoItem;

// Where the caret stands in a token field, counted in the elements of its format:
// `element` is the number of elements wholly before the caret (fields, and runs of
// literal text that a field follows), `offset` the UTF-16 units of the literal run the
// caret stands in, `count` the number of elements of the whole text. A caret belongs to
// the content it was taken from as long as `count` still equals the number of tokens.
struct TokenCaret
{
    qsizetype element = 0;
    qsizetype offset = 0;
    qsizetype count = 0;

    bool operator==(const TokenCaret &other) const = default;
};

// The one-line editor of a format. Literal text is typed as plain characters; every field
// is one object character drawn as a rounded token with its name, removed, selected and
// undone as a whole. Fields come only from insertAtCaret, from tokens set by the owner and
// from pasting or dropping copied tokens.
//
// Every change the user makes is reported at once with tokensEdited. setTokens from the
// owner rewrites the text only when the tokens differ from the ones last shown or read,
// so the owner can show back what the field just reported without disturbing the caret,
// the undo history or the focus.
class TokenField final : public QTextEdit
{
    Q_OBJECT

public:
    explicit TokenField(QWidget *parent = nullptr);

    // The tokens the text stands for: adjacent literal text is one literal, empty
    // literals are dropped, a field without a name is kept.
    Format tokens() const;
    void setTokens(const Format &tokens);
    // Replaces the whole format as an edit of the user's own (a ready-made format chosen
    // from a menu): reported like typing, and taken back by one undo. `alongside` is what
    // the same step changed outside the format: one undo takes it back with the tokens
    // (before them), one redo puts it again (after them). With the tokens unchanged it is
    // the step's only part.
    void editTokens(const Format &tokens, std::unique_ptr<QAbstractUndoItem> alongside = {});

    // Inserts the field at the last recorded caret, as one undoable edit, reports the
    // new tokens and, once the menu that asked has closed, gives the field the focus with
    // the caret just after the new field. False, changing nothing, when no caret was
    // recorded or it was taken for a different number of tokens.
    bool insertAtCaret(const QString &fieldName);

    // The caret recorded when the user last moved it or came into the field; none until
    // then. A rewrite by setTokens records nothing.
    const std::optional<TokenCaret> &caret() const { return m_caret; }
    // The caret as it would be recorded at a position of the text.
    TokenCaret caretAt(int position) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The colours the field draws with. The field's own palette has no selection ground:
    // the field paints it under the text itself (the text layout would lay a
    // half-transparent square over a selected field), in the colours of this palette.
    QPalette groundPalette() const;
    // Whether the selection holds the character at `position`.
    bool isSelected(int position) const;

signals:
    void tokensEdited(const Format &tokens);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    QMimeData *createMimeDataFromSelection() const override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    struct Segment
    {
        int start;
        int end;
        bool blank; // white space between words
    };

    Format tokensBetween(int from, int to) const;
    // Writes the tokens at the cursor, literal text in a plain format.
    static void insertTokens(QTextCursor &cursor, const Format &tokens);
    void insertLiteral(const QString &text);
    void replaceAll(const Format &tokens);
    void syncTokens();
    void recordCaret();
    void placeCaretAfterField(int fieldNumber);
    // The height of the field's one line of text: the font's ascent and descent.
    int lineHeight() const;
    void centreLine();
    void clearSelectionGround();

    // The words of the text for word-wise moves: each field is a word of its own.
    QList<Segment> segments() const;
    int previousWordStart(int position) const;
    int nextWordStart(int position) const;

    std::optional<Format> m_lastKnownTokens;
    std::optional<TokenCaret> m_caret;
    bool m_rewriting = false;
};
