/*
 * Formats a byte count in the default locale, except one byte.
 */
#include "window/style/DataSizeText.h"

#include <QLocale>

QString dataSizeText(qint64 bytes)
{
    if (bytes == 1)
        return QStringLiteral("1 byte");
    return QLocale().formattedDataSize(bytes);
}
