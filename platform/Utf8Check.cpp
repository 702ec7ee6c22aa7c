/*
 * Walks a byte buffer once from front to back, one character per round, and stops at the first
 * sequence that breaks UTF-8.
 */
#include "platform/Utf8Check.h"

#include <cstdint>

namespace platform
{
bool isValidUtf8 (const void* data, std::size_t size) noexcept
{
    const auto* p = static_cast<const std::uint8_t*> (data);
    const auto* const end = p + size;

    if (data == nullptr)
        return size == 0;

    while (p < end)
    {
        const auto lead = *p++;

        if (lead < 0x80)
            continue;

        int continuations = 0;
        std::uint8_t low = 0x80, high = 0xbf; // allowed range of the first continuation byte

        if (lead >= 0xc2 && lead <= 0xdf)
        {
            continuations = 1;
        }
        else if (lead >= 0xe0 && lead <= 0xef)
        {
            continuations = 2;

            if (lead == 0xe0)
                low = 0xa0; // overlong below U+0800
            else if (lead == 0xed)
                high = 0x9f; // surrogates
        }
        else if (lead >= 0xf0 && lead <= 0xf4)
        {
            continuations = 3;

            if (lead == 0xf0)
                low = 0x90; // overlong below U+10000
            else if (lead == 0xf4)
                high = 0x8f; // beyond U+10FFFF
        }
        else
        {
            return false;
        }

        // The length test comes first, so a lead byte at the very end never makes *p read past the
        // buffer. For e0 80 80, low is a0, so the 80 after the lead is refused here.
        if (end - p < continuations || *p < low || *p > high)
            return false;

        // Only the first continuation byte has a narrowed range; the later ones may be anything
        // from 80 to bf.
        for (int i = 0; i < continuations; ++i, ++p)
            if ((*p & 0xc0) != 0x80)
                return false;
    }

    return true;
}
} // namespace platform
