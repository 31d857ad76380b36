#pragma once

#include <QSet>
#include <QString>

#include <atomic>
#include <mutex>

// One computation of new names over a list: a preview, or the ranges of one preview named
// one after the other. A regular expression that runs out of time on one name (runaway
// backtracking) counts as failed for every later name of the same run, as a pattern that
// does not compile would: names stay as they are, and the time limit is spent once per run
// rather than once per name (20,000 names would otherwise wait most of an hour). The next
// run, after an edit of the renamer for example, tries the pattern again.
//
// Shared by the threads that name the files of one run.
class NamingRun
{
public:
    // Whether the expression under `patternKey` (the key of the planner's expression cache)
    // failed earlier in this run.
    bool hasFailed(const QString &patternKey) const;
    void markFailed(const QString &patternKey);

private:
    // Nearly every run has no failure: the flag spares every name the lock.
    std::atomic<bool> m_anyFailed{false};
    mutable std::mutex m_mutex;
    QSet<QString> m_failed;
};
