#pragma once

#include <QWidget>

// A frame around one child: the base colour of fields inside a rounded rectangle stroked
// 1 px wide in the secondary text colour at 30 % opacity, both taken from the palette when
// painting, so the frame follows light and dark schemes. The child sits inset by `inset`
// pixels, clear of the rounded corners.
class RoundedFrame final : public QWidget
{
    Q_OBJECT

public:
    static constexpr qreal cornerRadius = 6.0;

    explicit RoundedFrame(QWidget *child, int inset = 3, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
