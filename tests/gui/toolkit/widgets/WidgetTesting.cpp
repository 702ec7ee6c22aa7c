/*
 * Feeds widgets mouse input by calling their handlers directly with hand-built JUCE events, so no
 * real pointer moves. A drag is a press, the moves and a release, each made by the same event
 * builder. For popups, a parent on the desktop gives them a screen, and the open menus are counted
 * among the desktop's windows.
 */
#include "tests/gui/toolkit/widgets/WidgetTesting.h"

#include "tests/support/MessagePump.h"

namespace widgettest
{
juce::MouseEvent mouseEvent (juce::Component& component, juce::Point<float> position, juce::ModifierKeys modifiers,
                             juce::Component* originator, juce::Point<float> mouseDownPosition)
{
    const auto now = juce::Time::getCurrentTime();
    // Event and press share one time, the click count is 1 and the dragged flag is false,
    // whichever handler receives the event.
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, modifiers,
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &component,
                             originator != nullptr ? originator : &component, now, mouseDownPosition, now, 1, false);
}

juce::MouseWheelDetails wheel (float deltaY, bool smooth, float deltaX, bool reversed)
{
    juce::MouseWheelDetails details;
    details.deltaX = deltaX;
    details.deltaY = deltaY;
    details.isReversed = reversed;
    details.isSmooth = smooth;
    details.isInertial = false;
    return details;
}

void drag (juce::Component& component, juce::Point<float> from, const std::vector<juce::Point<float>>& through,
           juce::ModifierKeys modifiers)
{
    // Adds the left button unless the right one is already held: shift alone becomes shift with
    // left, while a right-button drag stays as given.
    const auto pressed =
        modifiers.withFlags (modifiers.isRightButtonDown() ? 0 : juce::ModifierKeys::leftButtonModifier);
    component.mouseDown (mouseEvent (component, from, pressed, nullptr, from));

    for (const auto& point : through)
        component.mouseDrag (mouseEvent (component, point, pressed, nullptr, from));

    // With no points to pass through, the release lands on the press position, which makes a plain
    // click.
    component.mouseUp (mouseEvent (component, through.empty() ? from : through.back(), modifiers.withoutMouseButtons(),
                                   nullptr, from));
}

ShownParent::ShownParent()
{
    setBounds (200, 200, 400, 300);
    addToDesktop (0);
    setVisible (true);
}

ShownParent::~ShownParent()
{
    // Active menus are global in JUCE, so this closes all of them, and does so while their parent
    // is still on the desktop.
    juce::PopupMenu::dismissAllActiveMenus();
    removeFromDesktop();
}

int countMenuWindows()
{
    int count = 0;
    auto& desktop = juce::Desktop::getInstance();

    // JUCE gives its popup menu windows the component name "menu", which is how they are told from
    // other windows.
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (desktop.getComponent (i)->getName() == "menu")
            ++count;

    return count;
}
void runPendingAsyncCalls()
{
    bool reached = false;
    juce::MessageManager::callAsync ([&reached] { reached = true; });
    kzvtest::pumpUntil ([&reached] { return reached; }, 5000);
}
} // namespace widgettest
