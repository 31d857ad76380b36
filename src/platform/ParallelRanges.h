#pragma once

#include <QtGlobal>

#include <functional>

// Splits the indices [0, n) into up to `maxThreads` ranges of at least `perThread` each and
// calls `work(begin, end)` for every range, one of them on the calling thread, the others
// on threads of their own; returns when all are done. Meant for lookups that each wait on
// the kernel (or a network or FUSE server) rather than on each other. The system may refuse
// a thread (the user's process limit is reached): the ranges from there on are then worked
// on the calling thread, so nothing is left out.
void runInRanges(qsizetype n, qsizetype perThread, unsigned maxThreads,
                 const std::function<void(qsizetype begin, qsizetype end)> &work);
