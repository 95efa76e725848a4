#pragma once
// A nullable record field with value semantics. Records nest recursively (an account's
// friendship is a Friend, which is an account), so nested records live on the heap.

#include <memory>
#include <utility>

namespace lumeno {

template <class T>
class Box
{
public:
    Box() = default;
    Box(const T &value) : m_ptr(std::make_unique<T>(value)) {}
    Box(T &&value) : m_ptr(std::make_unique<T>(std::move(value))) {}
    Box(const Box &other) : m_ptr(other.m_ptr ? std::make_unique<T>(*other.m_ptr) : nullptr) {}
    Box(Box &&) noexcept = default;
    Box &operator=(const Box &other)
    {
        if (this != &other)
            m_ptr = other.m_ptr ? std::make_unique<T>(*other.m_ptr) : nullptr;
        return *this;
    }
    Box &operator=(Box &&) noexcept = default;
    ~Box() = default;

    explicit operator bool() const { return static_cast<bool>(m_ptr); }
    bool has_value() const { return static_cast<bool>(m_ptr); }
    T &operator*() { return *m_ptr; }
    const T &operator*() const { return *m_ptr; }
    T *operator->() { return m_ptr.get(); }
    const T *operator->() const { return m_ptr.get(); }
    T *get() { return m_ptr.get(); }
    const T *get() const { return m_ptr.get(); }

    T &emplace()
    {
        m_ptr = std::make_unique<T>();
        return *m_ptr;
    }
    // The held record, made fresh if there is none.
    T &ensure() { return m_ptr ? *m_ptr : emplace(); }
    void reset() { m_ptr.reset(); }

private:
    std::unique_ptr<T> m_ptr;
};

} // namespace lumeno
