#pragma once

#include <QString>

// A size on disk as the window writes it: the locale's short form ("2.4 MB", "980 bytes"),
// with "1 byte" for a single byte, where the locale's form without a translation says
// "1 bytes".
QString dataSizeText(qint64 bytes);
