#pragma once

#include <memory>
#include <optional>
#include <utility>

// An optional value kept on the heap: a pointer's size when absent. For the large records a
// file may carry (photo properties, music tags) that most files never load: a scan makes
// hundreds of thousands of items, and inline records would make each one several times
// larger. A value type: a copy copies the record; it reads and assigns like std::optional.
template <typename T>
class HeapOptional
{
public:
    HeapOptional() = default;
    HeapOptional(std::nullopt_t) {}
    HeapOptional(const T &value) : m_value(std::make_unique<T>(value)) {}
    HeapOptional(T &&value) : m_value(std::make_unique<T>(std::move(value))) {}
    HeapOptional(const std::optional<T> &value)
    {
        if (value)
            m_value = std::make_unique<T>(*value);
    }
    HeapOptional(const HeapOptional &other) : m_value(other.m_value ? std::make_unique<T>(*other.m_value) : nullptr) {}
    HeapOptional(HeapOptional &&) noexcept = default;

    HeapOptional &operator=(const HeapOptional &other)
    {
        if (this != &other)
            m_value = other.m_value ? std::make_unique<T>(*other.m_value) : nullptr;
        return *this;
    }
    HeapOptional &operator=(HeapOptional &&) noexcept = default;
    HeapOptional &operator=(std::nullopt_t)
    {
        m_value.reset();
        return *this;
    }

    bool has_value() const { return bool(m_value); }
    explicit operator bool() const { return bool(m_value); }
    void reset() { m_value.reset(); }

    // Undefined when absent, as for std::optional.
    const T &operator*() const { return *m_value; }
    T &operator*() { return *m_value; }
    const T *operator->() const { return m_value.get(); }
    T *operator->() { return m_value.get(); }

    // The value, or nullptr when absent.
    const T *get() const { return m_value.get(); }

    std::optional<T> toOptional() const { return m_value ? std::optional<T>(*m_value) : std::nullopt; }

    friend bool operator==(const HeapOptional &a, const HeapOptional &b)
    {
        if (!a.m_value || !b.m_value)
            return !a.m_value && !b.m_value;
        return *a.m_value == *b.m_value;
    }
    friend bool operator==(const HeapOptional &a, const std::optional<T> &b)
    {
        if (!a.m_value || !b)
            return !a.m_value && !b;
        return *a.m_value == *b;
    }

private:
    std::unique_ptr<T> m_value;
};
