#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

// Reads values of any bit pattern from the front of a fuzz input; past its end every value
// reads as zero bits.
class ByteReader
{
public:
    ByteReader (const uint8_t* bytes, size_t count) : data (bytes), size (count) {}

    template <typename Value>
    Value next() noexcept
    {
        static_assert (std::is_trivially_copyable_v<Value>);
        unsigned char bytes[sizeof (Value)] {};
        const size_t taken = remaining() < sizeof (Value) ? remaining() : sizeof (Value);
        if (taken > 0)
            std::memcpy (bytes, data + position, taken);

        position += taken;

        Value value;
        std::memcpy (&value, bytes, sizeof (Value));
        return value;
    }

    size_t remaining() const noexcept { return size - position; }

private:
    const uint8_t* data;
    size_t size;
    size_t position = 0;
};
