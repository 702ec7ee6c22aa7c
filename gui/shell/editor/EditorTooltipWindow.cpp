/*
 * Decides once per look whether a tooltip appears, follows the pointer or goes. update samples the
 * pointer and compares it with what the previous look stored. While a tip shows, or shortly after
 * one went, a new control's tip appears at once; otherwise the pointer must first rest for the
 * delay. displayTip and hideTip put the window on the desktop and take it off, and all times come
 * from the caller's clock.
 */
#include "gui/shell/editor/EditorTooltipWindow.h"

namespace
{
// A pointer that moved farther than this since the last look is passing by, not resting.
constexpr int restingDistance = 12;

// A tip that went this recently is followed at once by the next control's.
constexpr juce::uint32 followOnMilliseconds = 500;

// Callers only test whether the sum differs from the last one, so a press and a wheel step count
// alike.
int pressesAndWheelMovements()
{
    auto& desktop = juce::Desktop::getInstance();
    return desktop.getMouseButtonClickCounter() + desktop.getMouseWheelMoveCounter();
}
} // namespace

// The press count starts at its present value, so that earlier clicks do not look like a new press
// on the first look.
EditorTooltipWindow::EditorTooltipWindow (std::function<bool (const juce::Component&)> ownComponent,
                                          std::function<bool (const juce::Component&)> inFront, int delayMilliseconds)
    : juce::Component ("tooltip"),
      isOwnComponent (std::move (ownComponent)),
      isInFront (std::move (inFront)),
      delay (delayMilliseconds),
      lastPresses (pressesAndWheelMovements())
{
    setAlwaysOnTop (true);
    setAccessible (false);
}

EditorTooltipWindow::~EditorTooltipWindow()
{
    hideTip();
}

juce::String EditorTooltipWindow::getTipFor (juce::Component& component) const
{
    if (! isEnabled() || tipsHeldBack || juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown())
        return {};

    // Only the component itself is asked: a child without a tip does not show its parent's.
    if (auto* client = dynamic_cast<juce::TooltipClient*> (&component))
        if (! component.isCurrentlyBlockedByAnotherModalComponent())
            return client->getTooltip();

    return {};
}

void EditorTooltipWindow::update (juce::uint32 now)
{
    const auto source = juce::Desktop::getInstance().getMainMouseSource();
    auto* under = source.isTouch() ? nullptr : source.getComponentUnderMouse();

    if (under != nullptr && (under == this || ! isOwnComponent (*under)))
        under = nullptr;

    auto tip = under != nullptr ? getTipFor (*under) : juce::String();

    // Asked last, so the owner's window check runs only when there is a tip to show; a non-empty
    // tip also means that under is not null.
    if (tip.isNotEmpty() && ! isInFront (*under))
    {
        under = nullptr;
        tip = {};
    }

    const auto position = source.getScreenPosition().roundToInt();
    const auto presses = pressesAndWheelMovements();
    const bool pressed = presses != lastPresses;
    const bool passingBy = position.getDistanceFrom (lastPointerPosition) > restingDistance;
    // Both are compared, so neighbours with the same text count as a change, and so does a control
    // whose text changes under a still pointer.
    const bool changed = tip != lastTipUnderPointer || under != lastComponentUnderPointer.getComponent();

    if (changed || pressed || passingBy)
        restingSince = now;

    // Must be stored before the branches below, because hideTip stamps hiddenAt with it.
    lastLook = now;
    lastPresses = presses;
    lastPointerPosition = position;
    lastTipUnderPointer = tip;
    lastComponentUnderPointer = under;

    // Not where the last press was, until the pointer has moved.
    const bool mayShow = tip.isNotEmpty() && source.getLastMouseDownPosition().roundToInt() != position;

    // The unsigned difference survives the counter's wrap: hidden 200 ms before the wrap and
    // looked at 100 ms after it, it gives 300. For a tip hidden at 1000, a new control at 1400
    // shows its tip at once, while one at 1600 waits for the delay.
    if (isVisible() || (hiddenAt.has_value() && now - *hiddenAt < followOnMilliseconds))
    {
        if (tip.isEmpty() || pressed)
            hideTip();
        else if (changed && mayShow)
            displayTip (position, tip);
    }
    else if (mayShow && now - restingSince >= (juce::uint32) delay)
    {
        displayTip (position, tip);
    }
}

void EditorTooltipWindow::displayTip (juce::Point<int> screenPosition, const juce::String& tip)
{
    if (tip.isEmpty())
        return;

    if (tip != tipShowing)
    {
        tipShowing = tip;
        repaint();
    }

    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForPoint (screenPosition);
    const auto area = display != nullptr ? display->userArea : juce::Rectangle<int>();
    setBounds (getLookAndFeel().getTooltipBounds (tip, screenPosition, area));
    setVisible (true);

    // A tip that follows another reuses the window already on the desktop. The window ignores keys
    // and clicks, and toFront with false raises it without taking the keyboard focus.
    if (! isOnDesktop())
        addToDesktop (juce::ComponentPeer::windowHasDropShadow | juce::ComponentPeer::windowIsTemporary
                      | juce::ComponentPeer::windowIgnoresKeyPresses | juce::ComponentPeer::windowIgnoresMouseClicks);

    toFront (false);
}

void EditorTooltipWindow::hideTip()
{
    // This return also protects hiddenAt: update calls here on each look without a tip during the
    // follow-on time, and stamping it again each time would keep that time from running out.
    if (! isVisible())
        return;

    tipShowing = {};
    removeFromDesktop();
    setVisible (false);
    hiddenAt = lastLook;
}

void EditorTooltipWindow::setTipsHeldBack (bool heldBack)
{
    // getTipFor reads this flag, so later looks find no tip until it is cleared.
    tipsHeldBack = heldBack;

    if (heldBack)
        hideTip();
}

void EditorTooltipWindow::paint (juce::Graphics& g)
{
    getLookAndFeel().drawTooltip (g, tipShowing, getWidth(), getHeight());
}

std::unique_ptr<juce::AccessibilityHandler> EditorTooltipWindow::createAccessibilityHandler()
{
    return createIgnoredAccessibilityHandler (*this);
}
