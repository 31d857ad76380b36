#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <algorithm>
#include <array>
#include <memory>
#include <numeric>
#include <vector>

#include <unicode/coll.h>

// The order in which file names are listed: ICU collation of a locale with secondary
// strength (letter case ignored, accents count) and numeric ordering of digit runs, so
// "file 9" sorts before "file 10" and "IMG 2" before "img 10".
//
// A collator is safe to use from several threads at once: ICU's collators are read-only
// once set up, and nothing here changes one after construction.
class NameCollator
{
public:
    // The collator of the user's collation locale (LC_COLLATE, as the system reports it),
    // made on first use and kept for the life of the process.
    static const NameCollator &current();

    // A collator of the given locale ("de_DE", "sv"); an empty name or "C" is the root
    // collation, which is what a locale without rules of its own gets anyway.
    explicit NameCollator(const QString &localeName);
    ~NameCollator();
    NameCollator(const NameCollator &) = delete;
    NameCollator &operator=(const NameCollator &) = delete;

    // A byte string whose plain byte order is the collation order of the names.
    QByteArray sortKey(const QString &name) const;
    // The same key appended to arena, for many keys in one buffer; returns its length.
    qsizetype appendSortKey(QStringView name, QByteArray &arena) const;
    // A key for a name of plain ASCII bytes, far cheaper to make than a sort key. Keys made
    // this way order and tie exactly as sort keys of the same names do, but compare only
    // with each other. Returns -1 and leaves arena as it was where none can be given: a byte
    // outside ASCII, a run of more than 254 digits, or a locale whose rules read ASCII letters
    // other than one at a time (Czech "ch", Danish "aa").
    qsizetype appendAsciiKey(QByteArrayView name, QByteArray &arena) const;
    // Whether appendAsciiKey gives keys at all in this locale.
    bool hasAsciiKeys() const { return m_asciiKeys; }

    // Negative, zero or positive, as a sorts before, with or after b.
    int compare(const QString &a, const QString &b) const;

    // Sorts values by a name of each, stably (equal names keep their order, in both
    // directions). Each sort key is computed once, not once per comparison.
    template <typename T, typename NameOf>
    void sort(QList<T> &values, NameOf nameOf, bool ascending = true) const
    {
        std::vector<QByteArray> keys;
        keys.reserve(values.size());
        for (const T &value : values)
            keys.push_back(sortKey(nameOf(value)));
        std::vector<qsizetype> order(values.size());
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
            return ascending ? keys[a] < keys[b] : keys[b] < keys[a];
        });
        QList<T> sorted;
        sorted.reserve(values.size());
        for (qsizetype i : order)
            sorted.append(std::move(values[i]));
        values = std::move(sorted);
    }

private:
    void buildAsciiRanks();

    std::unique_ptr<icu::Collator> m_collator;
    // For appendAsciiKey: each ASCII character's rank among the primary weights of ASCII
    // characters (equal weights, equal ranks), 0 for a character the collator ignores,
    // noRank where the character cannot take part; and the rank of a run of digits.
    static constexpr unsigned char noRank = 0xFF;
    std::array<unsigned char, 128> m_asciiRank{};
    unsigned char m_numberRank = 0;
    bool m_asciiKeys = false;
};
