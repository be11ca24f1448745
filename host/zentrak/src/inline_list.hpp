#pragma once
// A list of plain values that keeps its first few inline and moves to the heap only when it
// grows past them. Internal to zentrak: the reverse index holds one per object, and most objects
// (a cell, a row) have one to three referrers, so their lists cost no heap block of their own and
// lie side by side with the other objects' lists.
#include <algorithm>
#include <cstdint>
#include <type_traits>

namespace Orvik::OM {

template <class T, std::uint32_t N>
class InlineList {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_default_constructible_v<T>);

public:
    InlineList() noexcept {}
    InlineList(const InlineList&) = delete;
    InlineList& operator=(const InlineList&) = delete;
    InlineList(InlineList&& other) noexcept { Take(other); }
    InlineList& operator=(InlineList&& other) noexcept {
        if (this != &other) {
            Release();
            Take(other);
        }
        return *this;
    }
    ~InlineList() { Release(); }

    std::uint32_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    T* data() { return OnHeap() ? m_heap : m_inline; }
    const T* data() const { return OnHeap() ? m_heap : m_inline; }
    T* begin() { return data(); }
    T* end() { return data() + m_size; }
    const T* begin() const { return data(); }
    const T* end() const { return data() + m_size; }

    void push_back(const T& value) {
        if (m_size == m_capacity) Grow();
        data()[m_size++] = value;
    }
    T& back() { return data()[m_size - 1]; }
    void pop_back() { --m_size; }
    // Removes the element at `at`, keeping the order of the others.
    void erase(T* at) {
        std::copy(at + 1, end(), at);
        --m_size;
    }
    // Removes every element equal to value; answers how many.
    std::uint32_t erase_value(const T& value) {
        T* kept = std::remove(begin(), end(), value);
        const auto removed = static_cast<std::uint32_t>(end() - kept);
        m_size -= removed;
        return removed;
    }
    // Empties the list and gives its heap block back.
    void clear() {
        Release();
        m_size = 0;
        m_capacity = N;
    }

private:
    bool OnHeap() const { return m_capacity > N; }
    void Grow() {
        const std::uint32_t capacity = m_capacity * 2;
        T* heap = new T[capacity];
        std::copy(begin(), end(), heap);
        Release();
        m_heap = heap;
        m_capacity = capacity;
    }
    void Release() {
        if (OnHeap()) delete[] m_heap;
    }
    void Take(InlineList& other) {
        m_size = other.m_size;
        m_capacity = other.m_capacity;
        if (other.OnHeap()) {
            m_heap = other.m_heap;
            other.m_capacity = N;
            other.m_size = 0;
        } else {
            std::copy(other.m_inline, other.m_inline + m_size, m_inline);
        }
    }

    std::uint32_t m_size = 0;
    std::uint32_t m_capacity = N;
    union {
        T m_inline[N];
        T* m_heap;
    };
};

}  // namespace Orvik::OM
