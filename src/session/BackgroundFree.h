#pragma once

#include <QThreadPool>

#include <memory>
#include <type_traits>
#include <utility>

// Frees `value` on a thread of the global pool. Freeing a list of 100,000 rows or files
// holds the thread that does it for tens of milliseconds, so the window thread hands such
// lists over instead of dropping them. Safe for Qt's implicitly shared values: whatever
// still shares their data keeps it.
template <class T>
void freeInBackground(T &&value)
{
    auto held = std::make_shared<std::decay_t<T>>(std::forward<T>(value));
    QThreadPool::globalInstance()->start([held = std::move(held)]() mutable { held.reset(); });
}
