/*
 * Keeps a format as the text of a one-line document and turns edits of that text back into tokens.
 * insertTokens writes tokens as plain characters and object characters, and tokensBetween reads
 * them back. A change of the document runs syncTokens, which compares the result with
 * m_lastKnownTokens and emits tokensEdited when they differ; setTokens and insertAtCaret raise
 * m_rewriting meanwhile, so that neither the rewrite nor its passing caret is taken for the
 * user's. The caret is recorded in elements of the format, so that insertAtCaret can check it
 * against the current tokens. Word moves, word deletion and double clicks share the list made by
 * segments.
 */
#include "editor/TokenField.h"

#include "editor/FormatTokenClipboard.h"
#include "editor/TokenObjects.h"

#include <QAbstractTextDocumentLayout>
#include <QAbstractUndoItem>
#include <QApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTimer>

#include <cmath>

#include <algorithm>

namespace {

// Floor for the height in sizeHint: a font 16 high would ask for 16 + 8 = 24 and gets 26, one 20
// high gets 28.
constexpr int leastHeight = 26;

// Calls `visit(position, character, format)` for every character of the text in order.
// The text is kept to one block; should a second block ever appear, its break counts as
// a line feed, so that nothing of it is lost.
template <class Visit>
void forEachCharacter(const QTextDocument *document, Visit &&visit)
{
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        // A block's separator takes the position just before the next block: after "ab" at 0 and 1
        // it stands at 2, and the next block starts at 3.
        if (block != document->begin())
            visit(block.position() - 1, QChar(u'\n'), QTextCharFormat());
        // Neighbouring characters of equal format can share one fragment, two fields of the same
        // name among them, so characters are visited one by one and not fragment by fragment.
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QString text = fragment.text();
            const QTextCharFormat format = fragment.charFormat();
            for (int i = 0; i < text.size(); ++i)
                visit(fragment.position() + i, text.at(i), format);
        }
    }
}

// Only the object character with the field's object type is a field: text typed right
// after a field inherits the field's other properties.
bool isField(QChar character, const QTextCharFormat &format)
{
    return character == QChar::ObjectReplacementCharacter && format.objectType() == TokenObjects::fieldType;
}

// A held character is literal text kept as an object character; tokensBetween puts its own text
// back into the literal, so it never ends a literal run as a field does.
bool isHeld(QChar character, const QTextCharFormat &format)
{
    return character == QChar::ObjectReplacementCharacter && format.objectType() == TokenObjects::heldType;
}

int endOfText(const QTextDocument *document)
{
    // characterCount includes the separator that closes the last block, so an empty document
    // counts 1 and its text ends at 0.
    return document->characterCount() - 1;
}

// The format for screen readers: "IMG_[Year]-[Month]".
QString describe(const Format &tokens)
{
    QString text;
    for (const FormatToken &token : tokens)
        text += token.isMetadata() ? u'[' + token.text + u']' : token.text;
    return text;
}

} // namespace

TokenField::TokenField(QWidget *parent) : QTextEdit(parent)
{
    setAcceptRichText(false);
    setLineWrapMode(QTextEdit::NoWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(true);
    setFrameShape(QFrame::NoFrame);
    viewport()->setAutoFillBackground(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("Format"));
    document()->setDocumentMargin(0);
    new TokenObjects(document(), this);
    clearSelectionGround();

    // Connected after the document is set up: m_lastKnownTokens is still unset here, so a change
    // seen now would be reported as an edit, even with an empty format.
    connect(document(), &QTextDocument::contentsChanged, this, &TokenField::syncTokens);
    connect(this, &QTextEdit::cursorPositionChanged, this, &TokenField::recordCaret);
    // The recorded caret is the selection's start, which can move while the cursor's position
    // stays: dropping a selection from 2 to 5 with the cursor at 5 moves the start from 2 to 5.
    connect(this, &QTextEdit::selectionChanged, this, &TokenField::recordCaret);
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            &TokenField::centreLine);
    setFixedHeight(sizeHint().height());
}

Format TokenField::tokens() const
{
    return tokensBetween(0, endOfText(document()));
}

// Takes the characters at positions from `from` up to but not including `to`. Plain and held
// characters gather in `literal` until a field or the end of the text closes the run, so "a", a
// held character and "b" come back as one literal of three characters.
Format TokenField::tokensBetween(int from, int to) const
{
    Format tokens;
    QString literal;
    const auto endLiteral = [&] {
        if (!literal.isEmpty())
            tokens.append(FormatToken::literal(literal));
        literal.clear();
    };
    forEachCharacter(document(), [&](int position, QChar character, const QTextCharFormat &format) {
        if (position < from || position >= to)
            return;
        if (isField(character, format)) {
            endLiteral();
            tokens.append(FormatToken::metadata(TokenObjects::text(format)));
        } else if (isHeld(character, format)) {
            literal += TokenObjects::text(format);
        } else {
            literal += character;
        }
    });
    endLiteral();
    return tokens;
}

void TokenField::insertTokens(QTextCursor &cursor, const Format &tokens)
{
    const QString object(QChar::ObjectReplacementCharacter);
    for (const FormatToken &token : tokens) {
        if (token.isMetadata()) {
            cursor.insertText(object, TokenObjects::fieldFormat(token.text));
            continue;
        }
        qsizetype start = 0;
        // The loop goes one step past the end so that the last run is written too. With "abXd",
        // where X needs holding, it writes "ab" and the object for X at i = 2, sets start to 3,
        // and writes "d" at i = 4.
        for (qsizetype i = 0; i <= token.text.size(); ++i) {
            if (i < token.text.size() && !TokenObjects::needsHolding(token.text.at(i)))
                continue;
            // The plain format is given outright; without it the text would take on the format at
            // the cursor, which after a field is the field's.
            if (i > start)
                cursor.insertText(token.text.mid(start, i - start), QTextCharFormat());
            if (i < token.text.size())
                cursor.insertText(object, TokenObjects::heldFormat(token.text.at(i)));
            start = i + 1;
        }
    }
}

void TokenField::replaceAll(const Format &tokens)
{
    QTextCursor cursor(document());
    // Within one edit block the removal and the insertion are one undo step, and contentsChanged
    // comes once, after the new text is complete.
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
    insertTokens(cursor, tokens);
    cursor.endEditBlock();
}

void TokenField::setTokens(const Format &tokens)
{
    // Stops the echo: when the owner answers tokensEdited by setting the same tokens, the text,
    // caret and undo history stay untouched.
    if (m_lastKnownTokens && *m_lastKnownTokens == tokens)
        return;
    // While this is set, syncTokens and recordCaret return at once. m_caret therefore keeps the
    // place the user last chose, and its count decides later whether it still fits.
    m_rewriting = true;
    replaceAll(tokens);
    // What the owner sets is not the user's edit to take back.
    document()->clearUndoRedoStacks();
    m_rewriting = false;
    m_lastKnownTokens = tokens;
    setAccessibleDescription(describe(tokens));
}

// Unlike setTokens this leaves m_rewriting false, so the end of the edit block leads to syncTokens
// and the owner hears of the change.
void TokenField::editTokens(const Format &tokens, std::unique_ptr<QAbstractUndoItem> alongside)
{
    const bool sameTokens = tokens == this->tokens();
    if (sameTokens && !alongside)
        return;
    // One edit of the document, reported by the change it makes. The rest of the step goes
    // last into the same block: an undo runs the block backwards, so the rest is taken back
    // while the field still shows the tokens the owner stored with it.
    QTextCursor edit(document());
    edit.beginEditBlock();
    if (!sameTokens) {
        edit.select(QTextCursor::Document);
        edit.removeSelectedText();
        insertTokens(edit, tokens);
    }
    // release gives the item up to the document's undo stack; the pointer must not be used here
    // afterwards.
    if (alongside)
        document()->appendUndoItem(alongside.release());
    edit.endEditBlock();
    // The caret goes to the end once the block is closed, so that it is recorded against the
    // finished text.
    QTextCursor cursor = textCursor();
    cursor.movePosition(QTextCursor::End);
    setTextCursor(cursor);
}

void TokenField::syncTokens()
{
    if (m_rewriting)
        return;
    const Format current = tokens();
    if (m_lastKnownTokens && *m_lastKnownTokens == current)
        return;
    // Stored before the signal goes out: a handler that calls setTokens with these tokens must
    // find them here already, or it would rewrite the text in the middle of the user's edit.
    m_lastKnownTokens = current;
    setAccessibleDescription(describe(current));
    emit tokensEdited(current);
}

// Walks the text once, noting element and offset on reaching `position` and going on to the end
// for the count. For "IMG_", a field and "-", position 2 gives element 0, offset 2; position 5,
// just after the field, gives element 2, offset 0; the count is 3 in both cases.
TokenCaret TokenField::caretAt(int position) const
{
    TokenCaret caret;
    qsizetype element = 0;
    qsizetype offset = 0;
    bool found = false;
    forEachCharacter(document(), [&](int at, QChar character, const QTextCharFormat &format) {
        if (at == position) {
            caret.element = element;
            caret.offset = offset;
            found = true;
        }
        if (isField(character, format)) {
            // A field closes the literal run before it.
            if (offset > 0)
                ++element;
            ++element;
            offset = 0;
        } else {
            // A held character stands for one UTF-16 unit, so it advances the offset by one just
            // as a plain character does.
            ++offset;
        }
    });
    // The end of the text has no character to visit, so a caret there takes the final counters.
    if (!found) {
        caret.element = element;
        caret.offset = offset;
    }
    // A literal run that no field closes is still an element; without it the count would not match
    // the size of tokens().
    caret.count = element + (offset > 0 ? 1 : 0);
    return caret;
}

void TokenField::recordCaret()
{
    if (m_rewriting)
        return;
    // With a selection its start is recorded; insertAtCaret puts the field there and does not
    // remove the selected text.
    m_caret = caretAt(textCursor().selectionStart());
}

bool TokenField::insertAtCaret(const QString &fieldName)
{
    if (!m_caret)
        return false;
    const Format current = tokens();
    const TokenCaret at = *m_caret;
    if (at.count != current.size())
        return false;
    const Format next = FormatToken::insertingField(fieldName, at.element, at.offset, current);
    // Index of the new field in `next`: a caret past the start of a literal run has part of that
    // run before it, which adds one element. With element 0, offset 2 and count 1 the index is 1.
    // The bound keeps the count below from running past the list.
    const qsizetype index =
        std::min(at.element + (at.element < at.count && at.offset > 0 ? 1 : 0), next.size() - 1);
    // The field is remembered by its number among the fields, from 1, and not by a text position:
    // with a field and a literal before it, it is number 2.
    const int fieldNumber =
        1 + int(std::count_if(next.begin(), next.begin() + index, [](const FormatToken &t) { return t.isMetadata(); }));

    // One edit of the document, so one undo takes the field out again.
    m_rewriting = true;
    replaceAll(next);
    // Lowered before the caret is placed, so that the new place is recorded. syncTokens then has
    // to be called by hand, since the change signal of the rewrite was ignored, and comes last so
    // that a handler already finds the caret that fits the new tokens.
    m_rewriting = false;
    placeCaretAfterField(fieldNumber);
    syncTokens();

    // The menu that asked gives the focus back as it closes; take it after that.
    QTimer::singleShot(0, this, [this, fieldNumber] {
        // Runs from the event loop, when insertAtCaret has long returned, so the window may have
        // been hidden since. With `this` as context the call is dropped if the field is destroyed
        // first.
        if (!window()->isVisible())
            return;
        setFocus(Qt::OtherFocusReason);
        placeCaretAfterField(fieldNumber);
    });
    return true;
}

void TokenField::placeCaretAfterField(int fieldNumber)
{
    int target = -1;
    int seen = 0;
    forEachCharacter(document(), [&](int position, QChar character, const QTextCharFormat &format) {
        // The walk cannot be stopped early, so a target once found shuts out later fields. If
        // there are fewer fields than asked for, it stays -1 and the caret goes to the end.
        if (target < 0 && isField(character, format) && ++seen == fieldNumber)
            target = position + 1;
    });
    QTextCursor cursor = textCursor();
    cursor.setPosition(target < 0 ? endOfText(document()) : target);
    setTextCursor(cursor);
    ensureCursorVisible();
}

void TokenField::insertLiteral(const QString &text)
{
    QTextCursor cursor = textCursor();
    // A block is opened when several changes must undo as one: removing a selection, or splitting
    // the text around held characters. Plain typing goes without, so that the document can merge
    // it with the characters typed before it.
    const bool oneEdit = cursor.hasSelection() || std::any_of(text.begin(), text.end(), TokenObjects::needsHolding);
    if (oneEdit)
        cursor.beginEditBlock();
    cursor.removeSelectedText();
    insertTokens(cursor, {FormatToken::literal(text)});
    if (oneEdit)
        cursor.endEditBlock();
    // textCursor() returned a copy; the widget's caret follows the edit when the copy is set back.
    setTextCursor(cursor);
    ensureCursorVisible();
}

// Splits the text into segments in order, without gaps. "IMG 01" gives 0 to 3, a blank 3 to 4, and
// 4 to 6; a field or held character is a segment one position long.
QList<TokenField::Segment> TokenField::segments() const
{
    QList<Segment> segments;
    QString run;
    int runStart = 0;
    const auto endRun = [&] {
        if (run.isEmpty())
            return;
        QTextBoundaryFinder finder(QTextBoundaryFinder::Word, run);
        int previous = 0;
        // The finder starts at 0 and returns -1 after the last boundary, which ends the loop. A
        // run holds neighbouring characters, so adding runStart turns its indexes into document
        // positions.
        for (int boundary = int(finder.toNextBoundary()); boundary > 0; boundary = int(finder.toNextBoundary())) {
            const QStringView piece = QStringView(run).mid(previous, boundary - previous);
            const bool blank = std::all_of(piece.begin(), piece.end(), [](QChar c) { return c.isSpace(); });
            segments.append({runStart + previous, runStart + boundary, blank});
            previous = boundary;
        }
        run.clear();
    };
    forEachCharacter(document(), [&](int position, QChar character, const QTextCharFormat &format) {
        if (isField(character, format) || isHeld(character, format)) {
            endRun();
            const bool blank = isHeld(character, format) && TokenObjects::heldCharacter(format).isSpace();
            segments.append({position, position + 1, blank});
            return;
        }
        if (run.isEmpty())
            runStart = position;
        run += character;
    });
    endRun();
    return segments;
}

// Finds the last segment that starts before the position, then steps back over blanks. In "IMG 01"
// position 6 or 5 leads to 4, and position 4 passes the blank and leads to 0.
int TokenField::previousWordStart(int position) const
{
    const QList<Segment> words = segments();
    qsizetype i = words.size() - 1;
    while (i >= 0 && words.at(i).start >= position)
        --i;
    while (i >= 0 && words.at(i).blank)
        --i;
    return i < 0 ? 0 : words.at(i).start;
}

// Goes to the end of the segment at the position and on over the blanks behind it: in "IMG 01"
// position 0 reaches 3, then 4, where the next word starts.
int TokenField::nextWordStart(int position) const
{
    const QList<Segment> words = segments();
    qsizetype i = 0;
    while (i < words.size() && words.at(i).end <= position)
        ++i;
    if (i == words.size())
        return endOfText(document());
    int target = words.at(i).end;
    for (++i; i < words.size() && words.at(i).blank; ++i)
        target = words.at(i).end;
    return target;
}

void TokenField::keyPressEvent(QKeyEvent *event)
{
    // Return and Enter end the editing of the line: the format is written, never a break.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        syncTokens();
        event->accept();
        return;
    }
    const auto moveTo = [this](int position, QTextCursor::MoveMode mode) {
        QTextCursor cursor = textCursor();
        cursor.setPosition(position, mode);
        setTextCursor(cursor);
        ensureCursorVisible();
    };
    const auto removeTo = [this](int position) {
        QTextCursor cursor = textCursor();
        // An existing selection is removed as it stands, and the word boundary is then ignored.
        if (!cursor.hasSelection())
            cursor.setPosition(position, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        setTextCursor(cursor);
        ensureCursorVisible();
    };
    const int position = textCursor().position();
    if (event->matches(QKeySequence::MoveToPreviousWord))
        return moveTo(previousWordStart(position), QTextCursor::MoveAnchor);
    if (event->matches(QKeySequence::SelectPreviousWord))
        return moveTo(previousWordStart(position), QTextCursor::KeepAnchor);
    if (event->matches(QKeySequence::MoveToNextWord))
        return moveTo(nextWordStart(position), QTextCursor::MoveAnchor);
    if (event->matches(QKeySequence::SelectNextWord))
        return moveTo(nextWordStart(position), QTextCursor::KeepAnchor);
    if (!isReadOnly() && event->matches(QKeySequence::DeleteStartOfWord))
        return removeTo(previousWordStart(position));
    if (!isReadOnly() && event->matches(QKeySequence::DeleteEndOfWord))
        return removeTo(nextWordStart(position));

    // Typed text is literal text in a plain format, whatever stands before the caret.
    const QString text = event->text();
    // Control with Alt is let through because Windows reports AltGr that way, and AltGr types
    // characters on many layouts.
    const bool control = event->modifiers().testFlag(Qt::ControlModifier) &&
                         !event->modifiers().testFlag(Qt::AltModifier);
    // Backspace, Delete and the like carry control characters as their text; isPrint turns them
    // away, and the base class handles them.
    if (!isReadOnly() && !control && !text.isEmpty() && text.at(0).isPrint()) {
        insertLiteral(text);
        event->accept();
        return;
    }
    QTextEdit::keyPressEvent(event);
}

// Events that are still composing, or that replace text around the caret, go to the base class,
// which keeps track of the composition.
void TokenField::inputMethodEvent(QInputMethodEvent *event)
{
    // Text committed by an input method is typed text like any other.
    if (!isReadOnly() && event->preeditString().isEmpty() && event->replacementLength() == 0 &&
        !event->commitString().isEmpty()) {
        insertLiteral(event->commitString());
        event->accept();
        return;
    }
    QTextEdit::inputMethodEvent(event);
}

void TokenField::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QTextEdit::mouseDoubleClickEvent(event);
        return;
    }
    const QPoint point = event->position().toPoint();
    const QTextCursor near = cursorForPosition(point);
    // The character under the pointer: the one before the nearest caret position when
    // the pointer is left of that position.
    const int character = near.position() - (point.x() < cursorRect(near).x() ? 1 : 0);
    // Segments exclude their end, so a double click past the last character matches none and this
    // handler leaves the selection alone. White space between words is a segment too and can be
    // selected.
    for (const Segment &word : segments()) {
        if (character >= word.start && character < word.end) {
            QTextCursor selection = textCursor();
            selection.setPosition(word.start);
            selection.setPosition(word.end, QTextCursor::KeepAnchor);
            setTextCursor(selection);
            break;
        }
    }
    event->accept();
}

void TokenField::mousePressEvent(QMouseEvent *event)
{
    QTextEdit::mousePressEvent(event);
    // A click where the caret already stands emits no cursor signal, yet it must replace a caret
    // recorded for earlier content.
    recordCaret();
}

void TokenField::wheelEvent(QWheelEvent *event)
{
    // A one-line field has nothing to scroll up or down: the list around it scrolls.
    if (std::abs(event->angleDelta().y()) >= std::abs(event->angleDelta().x())) {
        event->ignore();
        return;
    }
    QTextEdit::wheelEvent(event);
}

QMimeData *TokenField::createMimeDataFromSelection() const
{
    const QTextCursor cursor = textCursor();
    return FormatTokenClipboard::mimeData(tokensBetween(cursor.selectionStart(), cursor.selectionEnd()));
}

bool TokenField::canInsertFromMimeData(const QMimeData *source) const
{
    return FormatTokenClipboard::canInsert(source);
}

void TokenField::insertFromMimeData(const QMimeData *source)
{
    const Format inserted = FormatTokenClipboard::tokensToInsert(source);
    // Checked before the selection is removed, so that a paste that yields no tokens deletes
    // nothing.
    if (inserted.isEmpty())
        return;
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    insertTokens(cursor, inserted);
    cursor.endEditBlock();
    setTextCursor(cursor);
    ensureCursorVisible();
}

QSize TokenField::sizeHint() const
{
    return {240, std::max(leastHeight, fontMetrics().height() + 8)};
}

QSize TokenField::minimumSizeHint() const
{
    return {80, sizeHint().height()};
}

int TokenField::lineHeight() const
{
    const QFontMetricsF metrics(document()->defaultFont());
    // Rounded up so that the line is not cut: an ascent of 12.4 and a descent of 3.2 give 16.
    return int(std::ceil(metrics.ascent() + metrics.descent()));
}

void TokenField::centreLine()
{
    // Centred by the font's line, not by the document's height: a line of fields alone
    // is no taller than the fields' ascent, and the text would jump as the first
    // character is typed beside them.
    const int line = lineHeight();
    // A field 26 high with a line of 16 gets a top margin of 5; a line taller than the field gets
    // 0.
    const int top = std::max(0, (height() - line) / 2);
    // New margins resize the viewport, which leads back here through resizeEvent; the comparison
    // ends that round.
    if (viewportMargins() != QMargins(2, top, 2, 0))
        setViewportMargins(2, top, 2, 0);
}

void TokenField::resizeEvent(QResizeEvent *event)
{
    QTextEdit::resizeEvent(event);
    centreLine();
}

void TokenField::changeEvent(QEvent *event)
{
    QTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        setFixedHeight(sizeHint().height());
        centreLine();
    }
    if (event->type() == QEvent::PaletteChange)
        clearSelectionGround();
}

// setPalette raises another PaletteChange and so calls this again from changeEvent. By then the
// three groups have no brush, `changed` stays false and the recursion ends.
void TokenField::clearSelectionGround()
{
    QPalette own = palette();
    bool changed = false;
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        if (own.brush(group, QPalette::Highlight).style() == Qt::NoBrush)
            continue;
        own.setBrush(group, QPalette::Highlight, QBrush(Qt::NoBrush));
        changed = true;
    }
    if (changed)
        setPalette(own);
}

QPalette TokenField::groundPalette() const
{
    return parentWidget() ? parentWidget()->palette() : QApplication::palette(this);
}

bool TokenField::isSelected(int position) const
{
    const QTextCursor cursor = textCursor();
    return cursor.hasSelection() && position >= cursor.selectionStart() && position < cursor.selectionEnd();
}

void TokenField::paintEvent(QPaintEvent *event)
{
    const QTextCursor cursor = textCursor();
    if (cursor.hasSelection()) {
        QTextCursor from(document());
        from.setPosition(cursor.selectionStart());
        QTextCursor to(document());
        to.setPosition(cursor.selectionEnd());
        const QRect start = cursorRect(from);
        const QRect end = cursorRect(to);
        const QPalette::ColorGroup group = hasFocus() ? QPalette::Active : QPalette::Inactive;
        // This painter lives in the inner block so that it has ended before the base class opens
        // its own on the viewport. One rectangle is enough because the text is a single unwrapped
        // line.
        QPainter painter(viewport());
        painter.fillRect(QRect(start.left(), start.top(), end.left() - start.left(), lineHeight()),
                         groundPalette().brush(group, QPalette::Highlight));
    }
    QTextEdit::paintEvent(event);
}

void TokenField::focusInEvent(QFocusEvent *event)
{
    QTextEdit::focusInEvent(event);
    // Coming into the field places the caret, also where the caret already stood.
    recordCaret();
    if (parentWidget())
        parentWidget()->update();
}

// The recorded caret is left as it is, so that a menu that takes the focus can still have a field
// inserted at it.
void TokenField::focusOutEvent(QFocusEvent *event)
{
    QTextEdit::focusOutEvent(event);
    if (parentWidget())
        parentWidget()->update();
}
