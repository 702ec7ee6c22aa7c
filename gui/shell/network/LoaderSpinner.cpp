/*
 * Draws a row of four pulsing squares: while started, the timer advances a frame counter that
 * paint() turns into opacities.
 */
#include "gui/shell/network/LoaderSpinner.h"

#include <cmath>

LoaderSpinner::LoaderSpinner (juce::Colour spinnerColour) : colour (spinnerColour)
{
    setInterceptsMouseClicks (false, false);
}

void LoaderSpinner::start (int intervalMs)
{
    setVisible (true);
    startTimer (juce::jmax (1, intervalMs));
}

void LoaderSpinner::stop()
{
    setVisible (false);
    stopTimer();
}

// Thirty frames make one full period, so the wrap to frame 0 does not show. Each square runs a
// tenth of a period ahead of the one before it; square 0 at frame 0 gives 0.5.
float LoaderSpinner::opacityOf (int square, int frameNumber) noexcept
{
    // The drawing's own constant, a little short of pi.
    const double phase = 2.0 * 3.141562 * ((double) frameNumber / 30.0 + 0.1 * square);
    return (float) ((std::sin (phase) + 1.0) / 2.0);
}

void LoaderSpinner::timerCallback()
{
    frame = (frame + 1) % 30;
    repaint();
}

void LoaderSpinner::paint (juce::Graphics& g)
{
    for (int i = 0; i < 4; ++i)
    {
        g.setColour (colour.withMultipliedAlpha (opacityOf (i, frame)));
        g.fillRect (10 * i, 0, 8, 8);
    }
}
