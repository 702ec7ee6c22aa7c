/*
 * Owns one aligned heap block and its element count, which change together: a null pointer goes
 * with a count of 0. Construction and copying go through allocate(), moves only pass the pointer
 * on, and release() frees the block. Element access does not check the index.
 */
#pragma once

#include <algorithm>
#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

// An owned, zero-filled array of trivially copyable elements whose first element sits on an
// Alignment-byte boundary. Allocation happens only in allocate() and when copying, never
// while processing.
template <typename T, std::size_t Alignment = 16>
class AlignedBuffer
{
public:
    static_assert (std::is_trivially_copyable_v<T>, "AlignedBuffer holds plain sample data");
    // The mask test accepts powers of two only: 16 & 15 is 0, but 24 & 23 is 16.
    static_assert (Alignment >= alignof (T) && (Alignment & (Alignment - 1)) == 0);

    AlignedBuffer() noexcept = default;
    explicit AlignedBuffer (std::size_t initialCount) { allocate (initialCount); }

    AlignedBuffer (const AlignedBuffer& other) : AlignedBuffer (other.count)
    {
        std::copy_n (other.elements, count, elements);
    }

    AlignedBuffer (AlignedBuffer&& other) noexcept
        : elements (std::exchange (other.elements, nullptr)), count (std::exchange (other.count, 0))
    {
    }

    AlignedBuffer& operator= (const AlignedBuffer& other)
    {
        // The copy is complete before it is swapped in, so a failed allocation leaves this buffer
        // as it was.
        if (this != &other)
            *this = AlignedBuffer (other);

        return *this;
    }

    AlignedBuffer& operator= (AlignedBuffer&& other) noexcept
    {
        // The old storage passes to the other buffer and is freed with it; moving a buffer onto
        // itself changes nothing.
        std::swap (elements, other.elements);
        std::swap (count, other.count);
        return *this;
    }

    ~AlignedBuffer() { release(); }

    // Replaces the contents with newCount zeroed elements (no storage at all for 0).
    void allocate (std::size_t newCount)
    {
        T* fresh = nullptr;

        if (newCount > 0)
        {
            fresh = static_cast<T*> (::operator new (newCount * sizeof (T), std::align_val_t (Alignment)));
            std::fill_n (fresh, newCount, T {});
        }

        // The old block goes only once the new one exists, so a throwing allocation keeps the
        // contents.
        release();
        elements = fresh;
        count = newCount;
    }

    void fill (const T& value) noexcept { std::fill_n (elements, count, value); }

    T* data() noexcept { return elements; }
    const T* data() const noexcept { return elements; }
    std::size_t size() const noexcept { return count; }

    T& operator[] (std::size_t index) noexcept { return elements[index]; }
    const T& operator[] (std::size_t index) const noexcept { return elements[index]; }

private:
    void release() noexcept
    {
        // Memory from the aligned operator new must be freed with the same alignment. Trivially
        // copyable elements need no destructor calls.
        if (elements != nullptr)
            ::operator delete (elements, std::align_val_t (Alignment));

        elements = nullptr;
        count = 0;
    }

    T* elements = nullptr;
    std::size_t count = 0;
};
