#pragma once

#include <QString>

// One letter followed by `count` combining marks, cycling through the `kinds` marks from
// `firstMark`: a single character as the user sees it, as long as one likes (Zalgo text,
// or a file made to stall whatever lays it out).
inline QString letterUnderMarks(char32_t letter, char32_t firstMark, int kinds, int count)
{
    QString text = QString::fromUcs4(&letter, 1);
    text.reserve(text.size() + 2 * qsizetype(count));
    for (int i = 0; i < count; ++i) {
        const char32_t mark = firstMark + char32_t(i % kinds);
        text += QString::fromUcs4(&mark, 1);
    }
    return text;
}
