#pragma once

#include "gui/toolkit/widgets/AbstractOverlay.h"

// The panel of every modal dialog of the editor (settings, preset confirmations, instance
// rename, sharing): a light grey background with a shadow under the dialog's title bar, the
// title the dialog shows, and the panel geometry the derived panels lay out against. A panel
// closes by sending a change message; confirmations go out as action messages before it.
class WindowOverlay : public AbstractOverlay
{
public:
    // Pixels, recomputed from the scale by every layout.
    struct PanelGeometry
    {
        int panelWidth = 0;
        int panelHeight = 0;
        int panelBorder = 0;
        int panelLeft = 0;
        int panelTop = 0;
        int margin = 0;
        int innerWidth = 0;
        int innerHeight = 0;
        int contentLeft = 0;
        int contentTop = 0;
    };

    explicit WindowOverlay (const juce::String& title);
    ~WindowOverlay() override;

    const juce::String& getTitle() const noexcept { return title; }
    const PanelGeometry& getPanelGeometry() const noexcept { return panel; }

    // AbstractOverlay's scale, then the button and symbol styles take it, changed or not.
    void setScale (float newScale) override;

    void resized() override;
    void paint (juce::Graphics&) override;

    // A press outside the panel closes the overlay; the panel covers the whole overlay.
    void mouseDown (const juce::MouseEvent&) override;

    void buttonClicked (juce::Button*) override;

    // The background and the shadow the title bar casts on it.
    virtual void paintPanel (juce::Graphics& g, const juce::String& titleText);

    // int ((n + 0.5) x scale).
    int scaled (int n) const noexcept;

    // int (k x scale): the sizes the panels give with their half pixel.
    int truncated (double k) const noexcept { return (int) (k * (double) scale); }

protected:
    // A child control in the overlay's own style, listened to by the overlay when it is a
    // button, added and made visible.
    void addControl (juce::Component& control);

    // Black text as the panels write it: wrapped at wrapWidth from the baseline, or one line
    // centred left in the label box (contentLeft, contentTop + t(67.5), t(110.5), t(21.5)).
    void paintDescription (juce::Graphics& g, const juce::String& text, int baseline, int wrapWidth);
    void paintLabel (juce::Graphics& g, const juce::String& text);

    // The confirm and cancel pair of the name panels at the bottom right.
    void layOutConfirmAndCancel (juce::Component& confirm, juce::Component& cancel);

    // A name panel's field, right of its label, in the regular typeface at 14 scaled.
    void layOutNameField (juce::TextEditor& field);

    PanelGeometry panel;

private:
    const juce::String title;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WindowOverlay)
};
