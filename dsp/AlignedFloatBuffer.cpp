/*
 * Owns the aligned float storage: memory from std::aligned_alloc is zeroed, kept in storage and
 * given back with std::free.
 */
#include "dsp/AlignedFloatBuffer.h"

#include <algorithm>
#include <cstdlib>
#include <new>

void AlignedFloatBuffer::allocate (std::size_t size)
{
    // Emptied first, so a failed allocation leaves a valid empty buffer.
    storage.reset();
    count = 0;

    if (size == 0)
        return;

    // aligned_alloc wants a byte count that is a multiple of the alignment.
    const std::size_t bytes = (size * sizeof (float) + alignment - 1) / alignment * alignment;
    // For 17 floats, 68 bytes round up to 128.
    auto* p = static_cast<float*> (std::aligned_alloc (alignment, bytes));

    if (p == nullptr)
        throw std::bad_alloc();

    std::fill (p, p + size, 0.0f);
    storage.reset (p);
    count = size;
}

void AlignedFloatBuffer::clear() noexcept
{
    std::fill (storage.get(), storage.get() + count, 0.0f);
}

void AlignedFloatBuffer::Release::operator() (float* p) const noexcept
{
    std::free (p);
}
