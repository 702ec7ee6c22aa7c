#include "gui/toolkit/SharedFonts.h"

#include "BinaryData.h"
#include "platform/CriticalSection.h"

namespace
{
// Guards creation and deletion of the instance, and every read of its typefaces.
platform::CriticalSection sharedFontsLock;

juce::Typeface::Ptr makeTypeface (const char* data, int size)
{
    if (auto typeface = juce::Typeface::createSystemTypefaceFor (data, (size_t) size))
        return typeface;

    // Unreadable font data must not leave callers without a font.
    return juce::Font::getDefaultTypefaceForFont (juce::Font());
}
} // namespace

std::atomic<SharedFonts*> SharedFonts::instance { nullptr };

SharedFonts::SharedFonts()
{
    semibold = makeTypeface (BinaryData::opensanssemiboldwebfont_ttf,
                             BinaryData::opensanssemiboldwebfont_ttfSize);
    regular = makeTypeface (BinaryData::opensansregularwebfont_ttf,
                            BinaryData::opensansregularwebfont_ttfSize);
}

SharedFonts::~SharedFonts()
{
    semibold = nullptr;
    regular = nullptr;
}

SharedFonts& SharedFonts::instanceLocked()
{
    auto* fonts = instance.load (std::memory_order_relaxed);

    if (fonts == nullptr)
    {
        fonts = new SharedFonts();
        instance.store (fonts, std::memory_order_release);
    }

    return *fonts;
}

SharedFonts* SharedFonts::getInstance()
{
    if (auto* fonts = instance.load (std::memory_order_acquire))
        return fonts;

    const platform::ScopedLock lock (sharedFontsLock);
    return &instanceLocked();
}

void SharedFonts::deleteInstance()
{
    const platform::ScopedLock lock (sharedFontsLock);
    delete instance.exchange (nullptr, std::memory_order_acq_rel);
}

juce::Typeface::Ptr SharedFonts::getRegularTypeface()
{
    const platform::ScopedLock lock (sharedFontsLock);
    return instanceLocked().regular;
}

juce::Typeface::Ptr SharedFonts::getSemiboldTypeface()
{
    const platform::ScopedLock lock (sharedFontsLock);
    return instanceLocked().semibold;
}

juce::Font SharedFonts::getRegularFont (float height)
{
    return juce::Font (getRegularTypeface()).withHeight (height);
}

juce::Font SharedFonts::getSemiboldFont (float height)
{
    return juce::Font (getSemiboldTypeface()).withHeight (height);
}
