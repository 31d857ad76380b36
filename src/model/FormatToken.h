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

    // Same kind and canonically equivalent texts.
    bool operator==(const FormatToken &other) const;
};

using Format = QList<FormatToken>;
