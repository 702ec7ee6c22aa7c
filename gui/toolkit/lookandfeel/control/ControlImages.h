#pragma once

#include "gui/toolkit/DrawingHelpers.h"

// The embedded pictures of the control styles and how they are picked and drawn. Each set has
// one picture per interface scale; a style takes the 125 % picture only at exactly 1.25, the
// 150 % one only at exactly 1.5, and the 100 % one at every other scale, while its fonts and
// offsets follow the scale itself.
struct ControlImageSet
{
    const char* at100;
    const char* at125;
    const char* at150;
};

namespace ControlImages
{
constexpr ControlImageSet field { "touch_display_background_png", "touch_display_background_125_png",
                                  "touch_display_background_150_png" };
constexpr ControlImageSet textUp { "button2_up_100_png", "button2_up_125_png", "button2_up_150_png" };
constexpr ControlImageSet textDown { "button2_down_blue_100_png", "button2_down_blue_125_png",
                                     "button2_down_blue_150_png" };
constexpr ControlImageSet toggleOff { "button_up_100_png", "button_up_125_png", "button_up_150_png" };
constexpr ControlImageSet toggleOn { "button_down_blue_100_png", "button_down_blue_125_png",
                                     "button_down_blue_150_png" };
constexpr ControlImageSet regularOnBlue = textDown;
constexpr ControlImageSet regularOnYellow { "button2_down_yellow_100_png", "button2_down_yellow_125_png",
                                            "button2_down_yellow_150_png" };
constexpr ControlImageSet regularOff = textUp;
constexpr ControlImageSet smallOnBlue { "button_small_down_blue_100_png", "button_small_down_blue_125_png",
                                        "button_small_down_blue_150_png" };
constexpr ControlImageSet smallOff { "button_small_up_100_png", "button_small_up_125_png", "button_small_up_150_png" };
constexpr ControlImageSet mediumOnBlue { "med_button_down_blue_100_png", "med_button_down_blue_125_png",
                                         "med_button_down_blue_150_png" };
constexpr ControlImageSet mediumOnYellow { "med_button_down_yellow_100_png", "med_button_down_yellow_125_png",
                                           "med_button_down_yellow_150_png" };
constexpr ControlImageSet mediumOff { "med_button_up_100_png", "med_button_up_125_png", "med_button_up_150_png" };
constexpr ControlImageSet largeOnBlue { "large_button_down_blue_100_png", "large_button_down_blue_125_png",
                                        "large_button_down_blue_150_png" };
constexpr ControlImageSet largeOff { "large_button_up_100_png", "large_button_up_125_png", "large_button_up_150_png" };
} // namespace ControlImages

// 125 at exactly 1.25, 150 at exactly 1.5, 100 at every other scale.
int imageScaleClass (float scale) noexcept;

// The resource name of the set's picture for the scale.
const char* imageNameFor (const ControlImageSet& set, float scale) noexcept;

// The width of the ends that keep their size: 10, 13 or 15 pixels for the scale classes 100,
// 125 and 150.
int imageBorderWidth (float scale) noexcept;

// The field picture's own height: 21, 26 or 31 pixels.
int fieldImageHeight (float scale) noexcept;

// Draws the set's picture for the scale from the destination's top-left corner at its own
// height, stretched to the destination's width, its ends `border` pixels wide.
void drawControlImage (juce::Graphics& g, const ControlImageSet& set, float scale, juce::Rectangle<int> destination,
                       int border, bool stretchCentreColumn);

// Makes the pictures drawn next appear at 30 % opacity, as the disabled controls show them:
// alpha 0x4c, by the plug-in's alpha rule.
void fadeForDisabledImage (juce::Graphics& g);
