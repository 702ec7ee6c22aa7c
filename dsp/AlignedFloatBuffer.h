#pragma once

#include <cstddef>
#include <memory>

// An owned, zero-initialised array of floats whose first element sits on a 64-byte
// boundary, so vector loads of the FFT never straddle a cache line. Sized only when an
// object is built or prepared, never while audio runs.
class AlignedFloatBuffer
{
public:
    static constexpr std::size_t alignment = 64;

    AlignedFloatBuffer() = default;
    explicit AlignedFloatBuffer (std::size_t size) { allocate (size); }

    // Replaces the contents with `size` zeros (an empty buffer for 0).
    void allocate (std::size_t size);
    void clear() noexcept;

    float* data() noexcept { return storage.get(); }
    const float* data() const noexcept { return storage.get(); }
    std::size_t size() const noexcept { return count; }

    float& operator[] (std::size_t i) noexcept { return storage[i]; }
    float operator[] (std::size_t i) const noexcept { return storage[i]; }

private:
    struct Release
    {
        void operator() (float* p) const noexcept;
    };

    std::unique_ptr<float[], Release> storage;
    std::size_t count = 0;
};
