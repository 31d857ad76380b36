/*
 * Copies a field character by character, so a tab becomes two characters and the reserved size is
 * only a minimum.
 */
#include "LineFields.h"

namespace LineFields {

QString escaped(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (const char letter = escapeLetter(c.unicode())) {
            out += u'\\';
            out += QLatin1Char(letter);
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace LineFields
