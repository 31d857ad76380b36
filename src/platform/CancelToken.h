#pragma once

#include <atomic>
#include <memory>

// The cancel flag of one piece of background work: the work polls it, whoever waits for
// its result tests it. Copies share one flag.
class CancelToken
{
public:
    CancelToken() : m_flag(std::make_shared<std::atomic_bool>(false)) {}

    void cancel() const { m_flag->store(true, std::memory_order_relaxed); }
    bool isCancelled() const { return m_flag->load(std::memory_order_relaxed); }
    bool operator==(const CancelToken &other) const { return m_flag == other.m_flag; }

private:
    std::shared_ptr<std::atomic_bool> m_flag;
};
