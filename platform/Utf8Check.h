#pragma once

#include <cstddef>

namespace platform
{
// Whether the bytes are well-formed UTF-8 (RFC 3629): no stray or missing continuation bytes,
// no overlong forms, no surrogates, nothing beyond U+10FFFF. A zero byte counts as a
// character. Checked before any text from outside becomes a juce::String, whose decoding
// trusts its input and reads past the end of a sequence cut short.
bool isValidUtf8 (const void* data, std::size_t size) noexcept;
} // namespace platform
