#pragma once

#include <QPushButton>

// A borderless push button, its text in the accent colour, that wraps its text at word
// boundaries onto as many lines as its width needs, so the whole text is always shown (a
// word longer than the width is cut with an ellipsis). The text is also its accessible
// name and its tooltip. Its height follows its width. Hovering and pressing tint its
// ground; keyboard focus draws the style's focus frame.
class ExampleButton final : public QPushButton
{
    Q_OBJECT

public:
    explicit ExampleButton(const QString &text, QWidget *parent = nullptr);

    // The lines as drawn at `width` (the current width when none is given).
    QStringList shownLines(int width = -1) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
