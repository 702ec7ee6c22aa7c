#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A text button that reports right clicks to its own listeners instead of clicking. A left
// click clicks as any button does; any other click (the middle button, or one triggered by a
// key or an accessibility client, which carries no mouse button) does nothing.
class LearnButton : public juce::TextButton
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void learnButtonRightClicked (LearnButton* button) = 0;
    };

    LearnButton();
    ~LearnButton() override;

    // Ignores a null pointer and a listener already registered. Listeners are not owned.
    void addListener (Listener* listener);
    using juce::Button::addListener;

protected:
    void internalClickCallback (const juce::ModifierKeys& modifiers) override;

private:
    juce::Array<Listener*> rightClickListeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LearnButton)
};
