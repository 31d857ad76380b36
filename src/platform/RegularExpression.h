#pragma once

#include <QHash>
#include <QString>

#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class RegexPattern;
U_NAMESPACE_END

// A compiled ICU regular expression (the same engine and syntax as the expressions the
// renamers were written for), shared between threads. The compiled pattern is immutable;
// an ICU matcher must never be shared between threads, so each thread makes its own and
// keeps it for its next name (making one per name costs more than the match).
class RegularExpression : public std::enable_shared_from_this<RegularExpression>
{
public:
    // A match that runs longer than this gives up (catastrophic backtracking must not
    // hang a worker). ICU counts it in steps of its engine, roughly milliseconds.
    static constexpr int defaultTimeLimit = 1000;

    ~RegularExpression();

    // Compiles the pattern; nothing and the reason in `error` when it does not compile.
    static std::shared_ptr<const RegularExpression> compile(const QString &pattern, bool caseInsensitive,
                                                            QString *error = nullptr);

    int groupCount() const { return m_groupCount; }

    // Every match in `target` replaced by the expansion of `replacementTemplate` (see
    // expandTemplate). Nothing when matching fails or runs past the time limit.
    std::optional<QString> replaceAll(const QString &target, const QString &replacementTemplate,
                                      int timeLimit = defaultTimeLimit) const;

    // The template rules of the platform's expressions: "$" and ASCII digits name a group,
    // taking as many digits as still name an existing group ("$12" with one group is group 1
    // then "2"); a group that does not exist or did not take part gives empty text; "$"
    // without a digit stays as it is; "\" takes the next character literally and a
    // trailing lone "\" stays. `group(n)` gives the text of group n (0 for the whole match).
    template <typename GroupText>
    static void expandTemplate(QString &out, const QString &replacementTemplate, int groupCount, GroupText group);

private:
    RegularExpression() = default;
    std::unique_ptr<icu::RegexPattern> m_pattern;
    int m_groupCount = 0;
};

template <typename GroupText>
void RegularExpression::expandTemplate(QString &out, const QString &t, int groupCount, GroupText group)
{
    const qsizetype n = t.size();
    auto isDigit = [&](qsizetype i) { return i < n && t[i].unicode() >= u'0' && t[i].unicode() <= u'9'; };
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = t[i];
        if (c == u'\\') {
            if (i + 1 < n)
                out.append(t[++i]);
            else
                out.append(c);
        } else if (c == u'$' && isDigit(i + 1)) {
            ++i;
            long long number = t[i].unicode() - u'0';
            while (isDigit(i + 1)) {
                const long long longer = number * 10 + (t[i + 1].unicode() - u'0');
                if (longer > groupCount)
                    break;
                number = longer;
                ++i;
            }
            if (number <= groupCount)
                group(int(number), out);
        } else {
            out.append(c);
        }
    }
}

// A thread-safe cache of compiled expressions by key text. Patterns that do not compile
// are not stored. Kept small: when it grows past its bound it starts afresh (patterns typed
// one keystroke at a time would otherwise pile up), and evicted patterns compile again.
class RegexCache
{
public:
    explicit RegexCache(std::size_t bound = 512) : m_bound(bound) {}

    std::shared_ptr<const RegularExpression> find(const QString &key) const;
    void insert(const QString &key, std::shared_ptr<const RegularExpression> expression);
    std::size_t size() const;

private:
    struct Hash
    {
        std::size_t operator()(const QString &s) const { return qHash(s); }
    };
    mutable std::mutex m_mutex;
    std::unordered_map<QString, std::shared_ptr<const RegularExpression>, Hash> m_entries;
    std::size_t m_bound;
};
