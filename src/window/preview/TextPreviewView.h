#pragma once

#include "window/preview/TextPreviewOrigins.h"

#include <QPlainTextEdit>

// A file's text, read only, scrolled with the keys. Home and End already take it to its
// start and its end; Ctrl+Home and Ctrl+End do the same, as in editors, where they are the
// keys for it.
//
// What it shows is made for the screen (TextPreviewLines: long lines broken, short ones
// gathered), but what it gives of a selection (Copy, the selection clipboard of X11, a
// drag out of it) is the file's own text that the selection covers: its own line ends,
// none of the breaks put in for the screen.
class TextPreviewView final : public QPlainTextEdit
{
public:
    explicit TextPreviewView(QWidget *parent = nullptr);

    // Shows `shown`, made of `text` by TextPreviewLines; `origins` is what originsOf gives
    // for the two.
    void showText(const QString &text, const QString &shown, const TextPreviewOrigins &origins);
    void clearText();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    QMimeData *createMimeDataFromSelection() const override;

private:
    QString m_text;
    TextPreviewOrigins m_origins;
};
