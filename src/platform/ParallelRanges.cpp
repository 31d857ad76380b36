/*
 * Divides an index range among helper threads and the caller, which takes the first range and any
 * tail left by a failed thread start, then joins the helpers before returning.
 */
#include "platform/ParallelRanges.h"

#include <algorithm>
#include <system_error>
#include <thread>
#include <vector>

void runInRanges(qsizetype n, qsizetype perThread, unsigned maxThreads,
                 const std::function<void(qsizetype begin, qsizetype end)> &work)
{
    if (n <= 0)
        return;
    const unsigned threads = unsigned(std::clamp<qsizetype>(
        n / std::max<qsizetype>(1, perThread), 1,
        std::min<qsizetype>(std::max(1u, maxThreads), std::max(1u, std::thread::hardware_concurrency()))));
    if (threads < 2) {
        work(0, n);
        return;
    }
    std::vector<std::thread> helpers;
    helpers.reserve(threads - 1);
    // Rounding up covers the remainder but can use up n early: 5 indices on 4 threads give a share
    // of 2, and the fourth range would begin at 6.
    const qsizetype share = (n + threads - 1) / threads;
    qsizetype leftFrom = n;
    for (unsigned t = 1; t < threads; ++t) {
        const qsizetype begin = qsizetype(t) * share;
        if (begin >= n)
            break;
        try {
            helpers.emplace_back(work, begin, std::min(n, begin + share));
        } catch (const std::system_error &) {
            leftFrom = begin;
            break;
        }
    }
    work(0, std::min(n, share));
    if (leftFrom < n)
        work(leftFrom, n);
    for (std::thread &helper : helpers)
        helper.join();
}
