#pragma once

#include <QLabel>
#include <QStringList>

// A label of plain text that is cut to the room it gets instead of being clipped: on one
// line, or wrapped onto at most a given number of lines, with an ellipsis where the text
// stops. text() stays the whole text, so a screen reader reads all of it, and while the
// text is cut its tooltip shows it whole (followed by the label's own tooltip, if any).
//
// Its size hint is the whole text on one line; its smallest width holds an ellipsis, so a
// layout that is short of room narrows it rather than laying it over its neighbours.
class FittedLabel : public QLabel
{
    Q_OBJECT

public:
    explicit FittedLabel(QWidget *parent = nullptr);
    explicit FittedLabel(const QString &text, QWidget *parent = nullptr);

    // 1, the default: one line. More: the text wraps at word boundaries (inside a word
    // when one word is wider than the label) onto at most this many lines.
    int maximumLines() const { return m_maximumLines; }
    void setMaximumLines(int lines);
    // Where a text on one line loses characters: at the end (the default) or the middle.
    Qt::TextElideMode elideMode() const { return m_elideMode; }
    void setElideMode(Qt::TextElideMode mode);

    // The lines drawn at the label's current width.
    QStringList shownLines() const;
    // Whether the lines drawn leave out any of the text.
    bool isCut() const;

    // The lines `text` takes at `width` in `font` when at most `maximumLines` are drawn,
    // the last ending in an ellipsis when the text goes on; one line is cut as `mode` says.
    static QStringList fit(const QString &text, const QFont &font, int width, int maximumLines,
                           Qt::TextElideMode mode = Qt::ElideRight);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    struct Fitted
    {
        QStringList lines;
        bool cut = false;
    };
    static Fitted fitted(const QString &text, const QFont &font, int width, int maximumLines, Qt::TextElideMode mode);
    int textWidth() const;
    QSize frame() const;

    int m_maximumLines = 1;
    Qt::TextElideMode m_elideMode = Qt::ElideRight;
};
