#pragma once

#include <QString>
#include <QStringView>

// The driver's output is one record a line, its fields separated by tabs. A tab, line feed,
// carriage return or backslash inside a field (a file name may hold any of them) is written
// "\t", "\n", "\r" or "\\", so that every record stays one line with its own fields.
namespace LineFields {

// The letter written after the backslash for a separator, or 0 for a plain character.
inline char escapeLetter(char16_t c)
{
    switch (c) {
    case u'\t': return 't';
    case u'\n': return 'n';
    case u'\r': return 'r';
    case u'\\': return '\\';
    default: return 0;
    }
}

// The field as it is written.
QString escaped(QStringView text);

} // namespace LineFields
