#pragma once

#include <QList>
#include <QPushButton>

// A borderless push button of one line, its text in the accent colour, whose text is cut
// with an ellipsis when the button is narrower than the text; the whole text stays its
// text (and so its accessible name) and is its tooltip. Hovering and pressing tint its
// ground; keyboard focus draws the style's focus frame.
class ElidedButton final : public QPushButton
{
    Q_OBJECT

public:
    explicit ElidedButton(const QString &text, QWidget *parent = nullptr);

    // The text as drawn at the current width.
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Widths for buttons that share `available` pixels: each gets what it asks for up to
    // an equal cap, the cap as high as the room allows, so short texts stay whole and
    // only the longest are cut.
    static QList<int> sharedWidths(const QList<int> &wanted, int available);

protected:
    void paintEvent(QPaintEvent *event) override;
};
