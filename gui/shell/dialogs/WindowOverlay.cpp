/*
 * Provides the background, geometry and control layout that the derived dialog panels build on. A
 * derived panel changes the scale and then its size, which leads to resized, where the panel
 * geometry is recomputed. The layout and text helpers read that geometry, so a derived resized
 * must call this one before placing anything.
 */
#include "gui/shell/dialogs/WindowOverlay.h"

#include "gui/toolkit/SharedFonts.h"

WindowOverlay::WindowOverlay (const juce::String& titleText) : title (titleText) {}

WindowOverlay::~WindowOverlay() = default;

void WindowOverlay::setScale (float newScale)
{
    AbstractOverlay::setScale (newScale);
    buttonLookAndFeel.scale = newScale;
    symbolLookAndFeel.scale = newScale;
}

// Every value comes from the scale, not from the component's size. At 1.0 the margin is 14 and the
// inner area 420 - 28 = 392 by 200 - 28 = 172; at 1.5 the margin is 21.
void WindowOverlay::resized()
{
    panel.panelWidth = truncated (420.5);
    panel.panelHeight = truncated (200.5);
    panel.panelBorder = truncated (2.5);
    panel.panelLeft = 0;
    panel.panelTop = 0;
    panel.margin = truncated (14.5);
    panel.innerWidth = panel.panelWidth - 2 * panel.margin;
    panel.innerHeight = panel.panelHeight - 2 * panel.margin;
    panel.contentLeft = panel.margin;
    panel.contentTop = 0;
}

void WindowOverlay::paint (juce::Graphics& g)
{
    paintPanel (g, title);
}

void WindowOverlay::paintPanel (juce::Graphics& g, const juce::String&)
{
    g.fillAll (juce::Colour (0xffeeeeee));

    const auto right = (float) getWidth() - 0.5f;

    // Scale 1.0 has its own, shorter shadow.
    if (scale == 1.0f)
    {
        const juce::uint32 shades[] = { 0x99000000, 0x55000000, 0x22000000, 0x11000000 };

        for (int i = 0; i < 4; ++i)
        {
            // One row per shade, fading downwards. The half pixel centres each one-pixel line on
            // its row, which keeps it from blurring across two.
            g.setColour (juce::Colour (shades[i]));
            g.drawLine (0.0f, (float) i + 0.5f, right, (float) i + 0.5f);
        }
    }
    else
    {
        const juce::uint32 shades[] = { 0x99000000, 0x50000000, 0x20000000, 0x10000000, 0x09000000 };

        for (int i = 0; i < 5; ++i)
        {
            g.setColour (juce::Colour (shades[i]));
            g.drawLine (1.0f, (float) i + 0.5f, right, (float) i + 0.5f);
        }
    }

    // Drawn last, as it lies over the darkest shadow row and almost hides it.
    g.setColour (juce::Colour (0xeeffffff));
    g.drawLine (0.0f, 0.5f, (float) getWidth(), 0.5f);
}

void WindowOverlay::mouseDown (const juce::MouseEvent& event)
{
    const auto position = event.getPosition();
    const bool inside = position.x >= panel.panelLeft && position.x <= getWidth() - panel.panelLeft
                        && position.y >= panel.panelTop && position.y <= getHeight() - panel.panelTop;

    if (! inside)
        sendChangeMessage();
}

void WindowOverlay::buttonClicked (juce::Button*) {}

// The half pixel still gives n at scale 1.0, since 10.5 truncates to 10; at 1.25, 10 becomes 13.
int WindowOverlay::scaled (int n) const noexcept
{
    return (int) (((double) n + 0.5) * (double) scale);
}

void WindowOverlay::addControl (juce::Component& control)
{
    // The control keeps only a pointer to the style. The style belongs to the base class, so it
    // outlives controls that are members of a derived panel.
    control.setLookAndFeel (&overlayLookAndFeel);

    // Other controls, such as text editors, get no listener here; the panel must attach its own.
    if (auto* button = dynamic_cast<juce::Button*> (&control))
        button->addListener (this);

    addAndMakeVisible (control);
}

void WindowOverlay::paintDescription (juce::Graphics& g, const juce::String& text, int baseline, int wrapWidth)
{
    drawShadowedMultiLineText (g, text, panel.contentLeft, baseline, wrapWidth, juce::Colour (0xff000000));
}

void WindowOverlay::paintLabel (juce::Graphics& g, const juce::String& text)
{
    drawShadowedText (g, text, panel.contentLeft, panel.contentTop + truncated (67.5), truncated (110.5),
                      truncated (21.5), false, juce::Justification::centredLeft, true, juce::Colour (0xff000000),
                      14.0f * scale);
}

void WindowOverlay::layOutNameField (juce::TextEditor& field)
{
    field.setBounds (getWidth() - truncated (232.5) - panel.margin, truncated (66.5), truncated (230.5),
                     truncated (20.5));
    field.applyFontToAllText (SharedFonts::getRegularFont (14.0f * scale));
}

void WindowOverlay::layOutConfirmAndCancel (juce::Component& confirm, juce::Component& cancel)
{
    // The two heights are truncated separately: at 1.25 they give 31 + 16 = 47, where a single
    // 39.0 would give 48 and move the row by a pixel.
    confirm.setBounds (getWidth() - panel.margin - truncated (120.5), getHeight() - truncated (25.5) - truncated (13.5),
                       truncated (120.5), truncated (26.5));
    cancel.setBounds (confirm.getX() - truncated (80.5) - truncated (2.5), confirm.getY(), truncated (80.5),
                      truncated (26.5));
}
