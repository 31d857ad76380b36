/*
 * Shows a text made for the screen while keeping the file's own text beside it. showText stores
 * that text and its origins with the document; createMimeDataFromSelection maps the selection's
 * two ends through the origins and cuts the stored text between them. When the document's length
 * does not match the origins, the selection is copied as shown.
 */
#include "window/preview/TextPreviewView.h"

#include "window/preview/TextPreviewLines.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>

TextPreviewView::TextPreviewView(QWidget *parent) : QPlainTextEdit(parent) {}

void TextPreviewView::showText(const QString &text, const QString &shown, const TextPreviewOrigins &origins)
{
    m_text = text;
    m_origins = origins;
    setPlainText(shown);
}

void TextPreviewView::clearText()
{
    m_text.clear();
    m_origins = {};
    clear();
}

void TextPreviewView::keyPressEvent(QKeyEvent *event)
{
    const bool toStart = event->key() == Qt::Key_Home, toEnd = event->key() == Qt::Key_End;
    // Keys of the number pad also carry KeypadModifier, so it is masked out; with Shift held too,
    // the event goes to the base class.
    if ((toStart || toEnd) && (event->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier) {
        verticalScrollBar()->triggerAction(toStart ? QAbstractSlider::SliderToMinimum
                                                   : QAbstractSlider::SliderToMaximum);
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

QMimeData *TextPreviewView::createMimeDataFromSelection() const
{
    // Only when the document holds what the origins were found for, as it always should.
    if (m_origins.end < 0 || m_origins.end != document()->characterCount() - 1)
        return QPlainTextEdit::createMimeDataFromSelection();
    const QTextCursor cursor = textCursor();
    const qsizetype from = TextPreviewLines::originOf(m_origins, cursor.selectionStart());
    const qsizetype to = TextPreviewLines::originOf(m_origins, cursor.selectionEnd());
    auto *data = new QMimeData;
    data->setText(m_text.sliced(from, to - from));
    return data;
}
