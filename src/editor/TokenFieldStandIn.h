#pragma once

#include "model/FormatToken.h"

#include <QWidget>

// Shows a format on one line: literal text as it stands and every field as a rounded
// token bearing its name, cut with an ellipsis when the line is full. It cannot be typed
// in: it stands where the editable token field goes, with the same interface, so that the
// format editor needs no change when that field takes its place.
class TokenFieldStandIn final : public QWidget
{
    Q_OBJECT

public:
    explicit TokenFieldStandIn(QWidget *parent = nullptr);

    const Format &tokens() const { return m_tokens; }
    // Shows these tokens; the same tokens again change nothing.
    void setTokens(const Format &tokens);
    // Inserts a field at the caret and reports whether it did. There is no caret here.
    bool insertAtCaret(const QString &fieldName);

    // The format as plain text, fields in brackets: "[Year]-[Month]".
    static QString plainText(const Format &tokens);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The user changed the tokens (typed, pasted, inserted at the caret).
    void tokensEdited(const Format &tokens);

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    int lineHeight() const;

    Format m_tokens;
};
