/*
 * Replaces text by comparing lists of normalised keys, one for each grapheme cluster, instead of
 * raw characters. Cluster i of the text lies between boundaries[i] and boundaries[i + 1], so a
 * match found among the keys leads back to the original characters, which are what gets copied.
 */
#include "platform/TextSearch.h"

#include "platform/Text.h"

#include <QList>

namespace TextSearch {
namespace {

bool isAscii(const QString &text)
{
    for (QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

// One comparable key per grapheme cluster.
QList<QString> clusterKeys(const QString &text, const QList<qsizetype> &boundaries, bool caseInsensitive)
{
    QList<QString> keys;
    keys.reserve(boundaries.size() - 1);
    for (qsizetype i = 0; i + 1 < boundaries.size(); ++i) {
        const QString cluster = text.mid(boundaries[i], boundaries[i + 1] - boundaries[i]);
        keys.append(caseInsensitive ? Text::caseInsensitiveKey(cluster) : Text::nfc(cluster));
    }
    return keys;
}

} // namespace

QString replacingOccurrences(const QString &text, const QString &find, const QString &replacement,
                             bool caseInsensitive)
{
    if (find.isEmpty() || text.isEmpty())
        return text;
    if (isAscii(text) && isAscii(find)) {
        // ASCII has no combining marks and Qt's ASCII case folding is the Unicode one.
        QString out = text;
        return out.replace(find, replacement, caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
    }

    const QList<qsizetype> boundaries = Text::graphemeBoundaries(text);
    const QList<QString> keys = clusterKeys(text, boundaries, caseInsensitive);
    const QList<QString> findKeys = clusterKeys(find, Text::graphemeBoundaries(find), caseInsensitive);
    const qsizetype n = keys.size();
    const qsizetype m = findKeys.size();

    QString out;
    qsizetype copiedCluster = 0;
    // Tries every start cluster that leaves room for m keys. A find text longer than the text
    // never enters the loop.
    for (qsizetype i = 0; i + m <= n;) {
        qsizetype j = 0;
        while (j < m && keys[i + j] == findKeys[j])
            ++j;
        if (j < m) {
            ++i;
            continue;
        }
        out.append(QStringView(text).mid(boundaries[copiedCluster], boundaries[i] - boundaries[copiedCluster]));
        out.append(replacement);
        // Skipping the whole match prevents overlaps: "éé" in "ééé" is replaced once and the last
        // "é" stays.
        i += m;
        copiedCluster = i;
    }
    // A non-empty find has at least one cluster, so a match always moves copiedCluster past 0;
    // still 0 means nothing matched.
    if (copiedCluster == 0)
        return text;
    out.append(QStringView(text).mid(boundaries[copiedCluster]));
    return out;
}

} // namespace TextSearch
