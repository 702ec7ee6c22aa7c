#pragma once

#include <juce_graphics/juce_graphics.h>

#include <atomic>

// The process-wide holder of the two embedded text typefaces, Open Sans Regular and Semibold.
// Every look-and-feel and paint routine takes its fonts from here, at heights already
// multiplied by its interface scale.
//
// Fonts are requested on the message thread, while the last processor's destructor may call
// deleteInstance on another thread. So every getter takes its typeface reference under the
// lock that guards creation and deletion: a font or typeface handed out stays valid after
// deleteInstance (typefaces are reference-counted), and the next request builds a new
// instance.
//
// FreeType lets no two threads create or destroy faces of one library at once, and a typeface
// dies with its last reference, wherever that is dropped. So deleteInstance retires the
// typefaces instead of dropping them: a retired typeface is destroyed under the lock once
// nobody else holds it, at the next call that takes the lock.
class SharedFonts
{
public:
    // The instance, built on first use; never null. The pointer itself is only good until the
    // next deleteInstance: use the static getters, which hold their own references.
    static SharedFonts* getInstance();

    // Frees the instance, if there is one.
    static void deleteInstance();

    static juce::Font getRegularFont (float height);
    static juce::Font getSemiboldFont (float height);

    // New references to the typefaces; never null.
    static juce::Typeface::Ptr getRegularTypeface();
    static juce::Typeface::Ptr getSemiboldTypeface();

    SharedFonts (const SharedFonts&) = delete;
    SharedFonts& operator= (const SharedFonts&) = delete;

private:
    SharedFonts();
    ~SharedFonts();

    // Call with the lock held.
    static SharedFonts& instanceLocked();
    static void releaseUnusedRetiredLocked();

    juce::Typeface::Ptr regular;
    juce::Typeface::Ptr semibold;

    static std::atomic<SharedFonts*> instance;
};
