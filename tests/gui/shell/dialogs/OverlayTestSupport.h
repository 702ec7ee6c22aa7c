#pragma once

#include "gui/toolkit/widgets/AbstractOverlay.h"
#include "tests/support/MessagePump.h"
#include "tests/support/RecordingGraphicsContext.h"

#include <vector>

// What the tests of the dialogs, panels and help mode share.
namespace overlayTest
{
// Counts an overlay's change messages (close requests) and keeps its action messages.
struct Messages : juce::ChangeListener, juce::ActionListener
{
    explicit Messages (AbstractOverlay& overlay)
    {
        overlay.addChangeListener (this);
        overlay.addActionListener (this);
    }

    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++closeRequests; }
    void actionListenerCallback (const juce::String& message) override { actions.add (message); }

    int closeRequests = 0;
    juce::StringArray actions;
};

// What the component's paint routine draws (without its children).
inline std::vector<kzvtest::RecordedDrawing> paintRecorded (juce::Component& component)
{
    kzvtest::RecordingGraphicsContext context (component.getLocalBounds());
    juce::Graphics g (context);
    component.paint (g);
    return context.getDrawings();
}

// Types the text into the field as the keyboard would, and lets the field's change message
// arrive.
inline void type (juce::TextEditor& field, const juce::String& text)
{
    field.insertTextAtCaret (text);
    kzvtest::pumpUntilQuiet();
}

// Replaces the field's text as typing over all of it would.
inline void retype (juce::TextEditor& field, const juce::String& text)
{
    field.selectAll();
    type (field, text);
}

inline void pressReturn (juce::TextEditor& field)
{
    field.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    kzvtest::pumpUntilQuiet();
}

// A press on the component at the position.
inline juce::MouseEvent pressAt (juce::Component& component, juce::Point<float> position,
                                 juce::ModifierKeys mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier))
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods, 1.0f, 0.0f, 0.0f, 0.0f,
                             0.0f, &component, &component, now, position, now, 1, false);
}
} // namespace overlayTest
