/*
 * Compiles ICU patterns into shared immutable expressions, replaces matches in text with them, and
 * caches them by key. The group count found at compile time later bounds the group numbers in a
 * template. Replacement needs no lock because each thread keeps its own matcher, while the cache
 * guards its map with a mutex.
 */
#include "platform/RegularExpression.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

RegularExpression::~RegularExpression() = default;

std::shared_ptr<const RegularExpression> RegularExpression::compile(const QString &pattern, bool caseInsensitive,
                                                                    QString *error)
{
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError{};
    const icu::UnicodeString source(false, reinterpret_cast<const UChar *>(pattern.utf16()), int32_t(pattern.size()));
    std::unique_ptr<icu::RegexPattern> compiled(
        icu::RegexPattern::compile(source, caseInsensitive ? UREGEX_CASE_INSENSITIVE : 0, parseError, status));
    if (U_FAILURE(status) || !compiled) {
        if (error)
            *error = QString::fromLatin1(u_errorName(status));
        return nullptr;
    }
    // The private constructor rules out std::make_shared, yet a shared_ptr must own the object
    // because replaceAll calls shared_from_this.
    std::shared_ptr<RegularExpression> expression(new RegularExpression);
    // The pattern does not tell its group count; a matcher does.
    const std::unique_ptr<icu::RegexMatcher> probe(compiled->matcher(status));
    if (U_FAILURE(status) || !probe)
        return nullptr;
    expression->m_groupCount = probe->groupCount();
    expression->m_pattern = std::move(compiled);
    return expression;
}

std::optional<QString> RegularExpression::replaceAll(const QString &target, const QString &replacementTemplate,
                                                     int timeLimit) const
{
    // This thread's matcher for this expression. The slot owns the expression too, so the
    // pattern outlives its matcher even when every cache has dropped it.
    struct Slot
    {
        // Declared before the matcher so that it is destroyed after it.
        std::shared_ptr<const RegularExpression> owner;
        std::unique_ptr<icu::RegexMatcher> matcher;
    };
    thread_local Slot slot;

    UErrorCode status = U_ZERO_ERROR;
    // A read-only alias: the matcher reads the text of `target` in place. It keeps pointing
    // at it after this call, but reads it only again after the next reset.
    const icu::UnicodeString input(false, reinterpret_cast<const UChar *>(target.utf16()), int32_t(target.size()));
    if (slot.owner.get() != this || !slot.matcher) {
        // The old matcher goes first, since replacing the owner may free the pattern it uses.
        slot.matcher.reset();
        slot.owner = shared_from_this();
        slot.matcher.reset(m_pattern->matcher(input, status));
        if (U_FAILURE(status) || !slot.matcher) {
            slot = Slot();
            return std::nullopt;
        }
    } else {
        slot.matcher->reset(input);
    }
    icu::RegexMatcher *matcher = slot.matcher.get();
    matcher->setTimeLimit(timeLimit, status);

    QString out;
    out.reserve(target.size() + replacementTemplate.size() + 8);
    // End of the last match, in UTF-16 units like the indexes of QString. With "a1b2", a pattern
    // matching one digit and the template "<$0>", the matches 1-2 and 3-4 build "a<1>" and then
    // "b<2>".
    int32_t copied = 0;
    while (matcher->find(status) && U_SUCCESS(status)) {
        const int32_t start = matcher->start(status);
        const int32_t end = matcher->end(status);
        out.append(QStringView(target).mid(copied, start - copied));
        expandTemplate(out, replacementTemplate, m_groupCount, [&](int group, QString &into) {
            UErrorCode groupStatus = U_ZERO_ERROR;
            const int32_t groupStart = matcher->start(group, groupStatus);
            const int32_t groupEnd = matcher->end(group, groupStatus);
            if (U_SUCCESS(groupStatus) && groupStart >= 0 && groupEnd >= groupStart)
                into.append(QStringView(target).mid(groupStart, groupEnd - groupStart));
        });
        copied = end;
    }
    // find also answers false on an error, so the status tells a finished search from an aborted
    // one; partial output is dropped.
    if (U_FAILURE(status))
        return std::nullopt; // a time-out (U_REGEX_TIME_OUT) or a stack overflow
    // Without a match this appends the whole target, so an empty optional means failure, not "no
    // match".
    out.append(QStringView(target).mid(copied));
    return out;
}

std::shared_ptr<const RegularExpression> RegexCache::find(const QString &key) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_entries.find(key);
    // The pointer is copied under the lock, so the caller's expression survives a later clear.
    return it == m_entries.end() ? nullptr : it->second;
}

void RegexCache::insert(const QString &key, std::shared_ptr<const RegularExpression> expression)
{
    if (!expression)
        return;
    std::lock_guard lock(m_mutex);
    // Replacing a stored key never empties the map; with a bound of 512, the 513th distinct key
    // does and ends up alone.
    if (m_entries.size() >= m_bound && !m_entries.contains(key))
        m_entries.clear();
    m_entries.insert_or_assign(key, std::move(expression));
}

std::size_t RegexCache::size() const
{
    std::lock_guard lock(m_mutex);
    return m_entries.size();
}
