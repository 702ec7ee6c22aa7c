#include "gui/toolkit/SharedFonts.h"

#include "BinaryData.h"
#include "gui/toolkit/HintedTypeface.h"
#include "platform/CriticalSection.h"
#include "processor/InstanceRegistry.h"

#include <algorithm>
#include <vector>

namespace
{
// Guards creation and deletion of the instance, every read of its typefaces and the retired
// typefaces.
platform::CriticalSection sharedFontsLock;

// Typefaces of deleted instances that someone may still hold, freed with the framework's other
// shutdown objects when the library unloads. Each face keeps the FreeType library it came from
// alive, so freeing them after the framework dropped its own reference is safe.
struct RetiredTypefaces : juce::DeletedAtShutdown
{
    ~RetiredTypefaces() override
    {
        const platform::ScopedLock lock (sharedFontsLock);
        typefaces.clear();

        if (current == this)
            current = nullptr;
    }

    std::vector<juce::Typeface::Ptr> typefaces;

    // Guarded by sharedFontsLock.
    static RetiredTypefaces* current;
};

RetiredTypefaces* RetiredTypefaces::current = nullptr;

// Call with the lock held.
std::vector<juce::Typeface::Ptr>& retiredTypefaces()
{
    if (RetiredTypefaces::current == nullptr)
        RetiredTypefaces::current = new RetiredTypefaces();

    return RetiredTypefaces::current->typefaces;
}

juce::Typeface::Ptr makeTypeface (const char* data, int size)
{
    if (auto typeface = HintedTypeface::create (data, (size_t) size))
        return typeface;

    // Unreadable font data must not leave callers without a font.
    return juce::Font::getDefaultTypefaceForFont (juce::Font());
}
} // namespace

std::atomic<SharedFonts*> SharedFonts::instance { nullptr };

SharedFonts::SharedFonts()
{
    // The last processor of the deliverable to go lets go of the typefaces too.
    InstanceRegistry::setLastInstanceRelease (&SharedFonts::deleteInstance);
    semibold = makeTypeface (BinaryData::opensanssemiboldwebfont_ttf, BinaryData::opensanssemiboldwebfont_ttfSize);
    regular = makeTypeface (BinaryData::opensansregularwebfont_ttf, BinaryData::opensansregularwebfont_ttfSize);
}

SharedFonts::~SharedFonts()
{
    auto& retired = retiredTypefaces();
    retired.push_back (std::move (semibold));
    retired.push_back (std::move (regular));
}

void SharedFonts::releaseUnusedRetiredLocked()
{
    if (RetiredTypefaces::current == nullptr)
        return;

    auto& retired = RetiredTypefaces::current->typefaces;

    // A count of 1 is our own reference: nobody else can take a new one, so dropping it here,
    // under the lock, destroys the face.
    retired.erase (std::remove_if (retired.begin(), retired.end(),
                                   [] (const juce::Typeface::Ptr& typeface) {
                                       return typeface == nullptr || typeface->getReferenceCount() == 1;
                                   }),
                   retired.end());
}

SharedFonts& SharedFonts::instanceLocked()
{
    releaseUnusedRetiredLocked();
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
    releaseUnusedRetiredLocked();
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
