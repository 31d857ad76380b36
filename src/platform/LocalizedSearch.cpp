#include "platform/LocalizedSearch.h"

#include <QLocale>

#include <unicode/brkiter.h>
#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/stsearch.h>
#include <unicode/tblcoll.h>

namespace {

icu::UnicodeString aliasOf(const QString &text)
{
    return icu::UnicodeString(false, reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
}

icu::Locale localeOf(const QString &localeName)
{
    if (localeName.isEmpty() || localeName == QLatin1String("C") || localeName == QLatin1String("POSIX"))
        return icu::Locale::getRoot();
    return icu::Locale(localeName.toUtf8().constData());
}

// The collator a search compares with: the locale's rules at secondary strength, with
// normalisation on so that text in no particular form still meets its equivalents. No
// numeric ordering here: it would make "1" fail to match inside "10".
std::unique_ptr<icu::RuleBasedCollator> searchCollator(const icu::Locale &locale)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(locale, status));
    if (U_FAILURE(status) || !collator) {
        status = U_ZERO_ERROR;
        collator.reset(icu::Collator::createInstance(icu::Locale::getRoot(), status));
    }
    auto *ruleBased = dynamic_cast<icu::RuleBasedCollator *>(collator.get());
    if (!ruleBased)
        return nullptr;
    collator.release();
    std::unique_ptr<icu::RuleBasedCollator> result(ruleBased);
    status = U_ZERO_ERROR;
    result->setStrength(icu::Collator::SECONDARY);
    result->setAttribute(UCOL_NORMALIZATION_MODE, UCOL_ON, status);
    return result;
}

// Making a collator from locale data is slow; the user's is made once and copied for each
// searcher (a copy shares the rule tables).
const icu::RuleBasedCollator *currentCollator()
{
    static const std::unique_ptr<icu::RuleBasedCollator> collator =
        searchCollator(localeOf(QLocale::system().collation().name()));
    return collator.get();
}

} // namespace

// ICU keeps the collator and the break iterator by reference: they live beside the search.
struct LocalizedSearch::Searcher
{
    std::unique_ptr<icu::RuleBasedCollator> collator;
    std::unique_ptr<icu::BreakIterator> characters;
    std::unique_ptr<icu::StringSearch> search;

    static std::unique_ptr<Searcher> make(const QString &pattern, std::unique_ptr<icu::RuleBasedCollator> collator,
                                          const icu::Locale &locale)
    {
        if (pattern.isEmpty() || !collator)
            return nullptr;
        auto searcher = std::make_unique<Searcher>();
        searcher->collator = std::move(collator);
        UErrorCode status = U_ZERO_ERROR;
        // Matches are restricted to grapheme boundaries: "e" never matches the base of a
        // decomposed "é".
        searcher->characters.reset(icu::BreakIterator::createCharacterInstance(locale, status));
        if (U_FAILURE(status))
            return nullptr;
        const icu::UnicodeString icuPattern(reinterpret_cast<const UChar *>(pattern.utf16()), int32_t(pattern.size()));
        searcher->search = std::make_unique<icu::StringSearch>(icuPattern, icu::UnicodeString(u" "),
                                                               searcher->collator.get(),
                                                               searcher->characters.get(), status);
        if (U_FAILURE(status))
            return nullptr;
        return searcher;
    }
};

LocalizedSearch::LocalizedSearch(const QString &pattern)
    : m_pattern(pattern)
{
    const icu::RuleBasedCollator *base = currentCollator();
    std::unique_ptr<icu::RuleBasedCollator> collator(base ? base->clone() : nullptr);
    m_search = Searcher::make(pattern, std::move(collator), localeOf(QLocale::system().collation().name()));
}

LocalizedSearch::LocalizedSearch(const QString &pattern, const QString &localeName)
    : m_pattern(pattern)
{
    const icu::Locale locale = localeOf(localeName);
    m_search = Searcher::make(pattern, searchCollator(locale), locale);
}

LocalizedSearch::~LocalizedSearch() = default;

bool LocalizedSearch::foundIn(const QString &text)
{
    if (m_pattern.isEmpty() || text.isEmpty())
        return false;
    if (!m_search) // no collation data at all: fall back to plain case folding
        return text.contains(m_pattern, Qt::CaseInsensitive);
    icu::StringSearch &search = *m_search->search;
    UErrorCode status = U_ZERO_ERROR;
    // The text is aliased, not copied: it is only read during this call.
    search.setText(aliasOf(text), status);
    if (U_FAILURE(status))
        return false;
    status = U_ZERO_ERROR;
    const int32_t at = search.first(status);
    return U_SUCCESS(status) && at != USEARCH_DONE;
}

bool LocalizedSearch::contains(const QString &text, const QString &pattern)
{
    LocalizedSearch search(pattern);
    return search.foundIn(text);
}
