#pragma once

#include <QList>
#include <QString>

// One element of a format: literal text, or a field named by its field name.
struct FormatToken
{
    enum class Kind { literal, metadata };

    Kind kind = Kind::literal;
    QString text;

    static FormatToken literal(const QString &text) { return {Kind::literal, text}; }
    static FormatToken metadata(const QString &fieldName) { return {Kind::metadata, fieldName}; }

    bool isLiteral() const { return kind == Kind::literal; }
    bool isMetadata() const { return kind == Kind::metadata; }

    // Inserts the field `fieldName` at the caret: inside token `index`, `offset` UTF-16
    // units into it. A literal is split at the offset; an index outside the list appends.
    // An offset inside a surrogate pair moves back to the start of the pair, so no piece
    // ever holds half a character.
    static QList<FormatToken> insertingField(const QString &fieldName, qsizetype index, qsizetype offset,
                                             const QList<FormatToken> &tokens);

    // Same kind and canonically equivalent texts.
    bool operator==(const FormatToken &other) const;
};

using Format = QList<FormatToken>;
