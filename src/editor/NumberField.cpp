/*
 * Lets out-of-range numbers be typed and brings them into range only on conversion. validate asks
 * just whether parseInteger can read the text; valueFromText reads it again the same way and
 * clamps the result. Both must share that parser, or accepted text could fall back to the old
 * value.
 */
#include "editor/NumberField.h"

#include <QLineEdit>
#include <QLocale>

#include <algorithm>
#include <limits>

namespace {

// The text as a whole number: digits with an optional sign, read in the field's locale
// (group separators allowed) or plainly. A number beyond 64 bits saturates.
std::optional<qint64> parseInteger(const QString &text, const QLocale &locale)
{
    const QString trimmed = text.trimmed();
    bool ok = false;
    const qint64 localized = locale.toLongLong(trimmed, &ok);
    if (ok)
        return localized;
    QString digits = trimmed;
    digits.remove(locale.groupSeparator());
    bool negative = false;
    if (digits.startsWith(u'-') || digits.startsWith(locale.negativeSign())) {
        negative = true;
        digits.remove(0, 1);
    } else if (digits.startsWith(u'+') || digits.startsWith(locale.positiveSign())) {
        digits.remove(0, 1);
    }
    // all_of holds for an empty range, so without the isEmpty test a lone "-" would fail
    // conversion below and return the 64-bit minimum.
    if (digits.isEmpty() || !std::all_of(digits.cbegin(), digits.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return std::nullopt;
    const qint64 value = digits.toLongLong(&ok);
    if (ok)
        return negative ? -value : value;
    // Only digits, yet no 64-bit number: too long.
    return negative ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
}

bool isSignOnly(const QString &text, const QLocale &locale)
{
    return text == u"-" || text == u"+" || text == locale.negativeSign() || text == locale.positiveSign();
}

} // namespace

NumberField::NumberField(int maximum, const QString &name, QWidget *parent) : QSpinBox(parent)
{
    setAccessibleName(name);
    lineEdit()->setAccessibleName(name);
    setRange(0, maximum);
    setSingleStep(1);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setAccelerated(true);
}

QValidator::State NumberField::validate(QString &input, int &) const
{
    const QString text = input.trimmed();
    // Tested before parsing, which finds no number here: Invalid would stop the user from clearing
    // the field or starting with a sign.
    if (text.isEmpty() || isSignOnly(text, locale()))
        return QValidator::Intermediate;
    return parseInteger(text, locale()) ? QValidator::Acceptable : QValidator::Invalid;
}

int NumberField::valueFromText(const QString &text) const
{
    const std::optional<qint64> parsed = parseInteger(text, locale());
    if (!parsed)
        return value();
    // Clamped while still 64 bits wide: narrowed first, 4294967301 would typically become 5
    // instead of the maximum.
    return int(std::clamp<qint64>(*parsed, minimum(), maximum()));
}
