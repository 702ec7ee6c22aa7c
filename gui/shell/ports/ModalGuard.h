#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// Makes the windows of an editor (its dialog, message boxes and file choosers) modal to that
// editor alone. The framework's modal state spans the whole process: every instance's editor,
// and the windows of other instances, took no input while one instance's dialog was open, and a
// hidden modal window counted as an answer. A guard instead lies over the one component it
// guards (an editor, a dialog), as its topmost child, and while its rule says that windows
// block that component:
//  - it takes every mouse event there (presses, the wheel, hovering, so that no control lights
//    up or shows a tip), and tells each press, so that the windows that block come to the front;
//  - the keyboard focus does not stay inside the component: the focus that is or comes there is
//    given away, so that no key reaches its controls (and the host's keys stay the host's).
// When the rule does not hold, it lets everything through. Other windows of the process and the
// host's are never touched.
//
// A guard is a member of the component it guards, which it adds itself to. Message thread only.
class ModalGuard : public juce::Component, private juce::ComponentListener, private juce::FocusChangeListener
{
public:
    explicit ModalGuard (juce::Component& guarded);
    ~ModalGuard() override;

    // blocking: whether windows block the guarded component now; onBlockedPress: the user
    // pressed on it meanwhile. Without a rule, nothing is blocked.
    void setRule (std::function<bool()> blocking, std::function<void()> onBlockedPress);

    bool isBlocking() const;

    // Gives the keyboard focus away when the guarded component holds it while blocked: for the
    // owner to call once windows may have begun to block.
    void refresh();

    bool hitTest (int x, int y) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override {}
    void mouseMagnify (const juce::MouseEvent&, float) override {}

private:
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;
    void globalFocusChanged (juce::Component* focusedComponent) override;

    juce::Component& guarded;
    std::function<bool()> blocking;
    std::function<void()> onBlockedPress;

    JUCE_DECLARE_NON_COPYABLE (ModalGuard)
};
