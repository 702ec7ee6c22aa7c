#pragma once

#include "processor/aax/AaxDescriptionInterfaces.h"

// How the AAX deliverable introduces itself to a host. The product code "Kv27" also identifies
// the plug-in in the VST3 and VST2 deliverables.
namespace AaxIdentity
{
constexpr juce::int32 fourCharCode (const char (&code)[5]) noexcept
{
    return (juce::int32) (((juce::uint32) (unsigned char) code[0] << 24)
                          | ((juce::uint32) (unsigned char) code[1] << 16)
                          | ((juce::uint32) (unsigned char) code[2] << 8) | (juce::uint32) (unsigned char) code[3]);
}

constexpr const char* effectIdentifier = "com.Kestrune.KZVVeskZQ";
constexpr const char* manufacturerName = "Kestrune";
constexpr const char* packageName = "KZV Vesk ZQ";
constexpr const char* plugInName = "KZV Vesk ZQ";

// One byte each for the parts of "2.1.6".
constexpr juce::uint32 packageVersion = 0x20106;

constexpr juce::uint32 category = AaxCategory::eq;
constexpr juce::int32 manufacturerId = fourCharCode ("Kstq");
constexpr juce::int32 productId = fourCharCode ("Kv27");

constexpr bool canBypass = true;
constexpr bool supportsMultiMono = true;
} // namespace AaxIdentity
