#pragma once

#include <QString>

#include <memory>

// Case-insensitive containment the way a user reads names: ICU string search with the
// locale's collator at secondary strength. Letter case is ignored, accents and other marks
// count ("cafe" does not find "café"), composed and decomposed spellings are the same, and
// a match starts and ends on character (grapheme) boundaries.
//
// One searcher holds one pattern and is meant to be asked about many texts in a row (the
// rows of a list). It is not safe to use from two threads at once; make one per task.
class LocalizedSearch
{
public:
    // The pattern under the user's collation locale (LC_COLLATE).
    explicit LocalizedSearch(const QString &pattern);
    // The pattern under the given locale ("de_DE", "sv"; "" or "C" is the root collation).
    LocalizedSearch(const QString &pattern, const QString &localeName);
    ~LocalizedSearch();
    LocalizedSearch(const LocalizedSearch &) = delete;
    LocalizedSearch &operator=(const LocalizedSearch &) = delete;

    const QString &pattern() const { return m_pattern; }

    // True when the pattern occurs in the text. An empty pattern is found nowhere, as with
    // the platform containment it stands in for.
    bool foundIn(const QString &text);

    // One question, one searcher.
    static bool contains(const QString &text, const QString &pattern);

private:
    QString m_pattern;
    struct Searcher;
    std::unique_ptr<Searcher> m_search; // absent for an empty pattern
};
