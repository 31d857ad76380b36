#pragma once

#include <QLabel>
#include <QTextDocument>
#include <QToolTip>

// What a label puts on the screen: its text as it stands when it shows plain text, or what
// its markup renders to when it takes the text as rich text (as a label in its default
// format does with any text that looks like markup, "<b>Trip</b>.txt" included).
inline bool showsAsMarkup(Qt::TextFormat format, const QString &text)
{
    return format == Qt::RichText || format == Qt::MarkdownText || (format == Qt::AutoText && Qt::mightBeRichText(text));
}

inline QString renderedText(Qt::TextFormat format, const QString &text)
{
    if (!showsAsMarkup(format, text))
        return text;
    QTextDocument document;
    if (format == Qt::MarkdownText)
        document.setMarkdown(text);
    else
        document.setHtml(text);
    // Without the paragraph separators and non-breaking spaces the layout adds.
    return document.toPlainText();
}

inline QString shownText(const QLabel *label)
{
    return renderedText(label->textFormat(), label->text());
}

// A tooltip is a label in the default format.
inline QString shownToolTip()
{
    return QToolTip::isVisible() ? renderedText(Qt::AutoText, QToolTip::text()) : QString();
}
