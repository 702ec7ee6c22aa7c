#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

// The editor's tooltips: the tip of the control under the pointer, shown in a window of its own
// on the desktop once the pointer has rested on the control for the delay, at once when the
// pointer moves on to another control while a tip shows (or within half a second after one
// went), and hidden when the pointer leaves for a control without a tip or another program's
// window, and on a press or a wheel movement; no tip comes back at the place of the last press
// until the pointer has moved. Drawn by its look-and-feel as the framework's tooltip window is.
//
// It looks at the pointer once per frame (update, from the editor's frame tick): it wakes nothing
// of its own, and nothing while the editor cannot be seen. It shows tips whether or not the
// plug-in has the keyboard: an editor in a host's window seldom has it, and hands it back to the
// host after a value field's edit; the framework's own tooltip window then showed nothing. Only
// the editor's own controls and those of its windows (as the owner tells) have their tips shown,
// and only while no other window is in front of them at the pointer (as the owner tells too): a
// window raised over the editor under a pointer that rests leaves the framework taking the pointer
// for still over the control, and its tip stood over the other program's window.
//
// Message thread only.
class EditorTooltipWindow : public juce::Component
{
public:
    // isOwnComponent: whether a component is the editor's, whose tip may show. isInFront: whether
    // the pointer is over the component's window with no other in front of it there, asked on
    // each look while a tip shows or is on its way.
    EditorTooltipWindow (std::function<bool (const juce::Component&)> isOwnComponent,
                         std::function<bool (const juce::Component&)> isInFront, int delayMilliseconds);
    ~EditorTooltipWindow() override;

    // One look at the pointer; now is the millisecond counter.
    void update (juce::uint32 now);

    // The tip to show for the component: its tooltip, unless tips are off (disabled, as in help
    // mode, or held back), a mouse button is down, or a modal component blocks it.
    juce::String getTipFor (juce::Component& component) const;

    // Shows the tip at once at the place on the screen, until the pointer leaves the control it
    // is on.
    void displayTip (juce::Point<int> screenPosition, const juce::String& tip);
    void hideTip();

    // While held back (the editor cannot be seen), no tip shows and one that shows goes.
    void setTipsHeldBack (bool heldBack);

    const juce::String& getTipShowing() const noexcept { return tipShowing; }

    void paint (juce::Graphics&) override;

private:
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    const std::function<bool (const juce::Component&)> isOwnComponent;
    const std::function<bool (const juce::Component&)> isInFront;
    const int delay;
    bool tipsHeldBack = false;

    juce::String tipShowing;
    juce::String lastTipUnderPointer;
    juce::Component::SafePointer<juce::Component> lastComponentUnderPointer;
    juce::Point<int> lastPointerPosition;
    int lastPresses = 0;
    juce::uint32 restingSince = 0;
    juce::uint32 lastLook = 0;
    std::optional<juce::uint32> hiddenAt; // when a tip last went, as the looks count time

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditorTooltipWindow)
};
