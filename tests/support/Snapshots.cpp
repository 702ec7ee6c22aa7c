/*
 * Paints into software images and stores them as PNG files in one artefacts folder, which is
 * created on demand.
 */
#include "tests/support/Snapshots.h"

namespace kzvtest
{
juce::File testArtefactsFolder()
{
    const juce::File folder (KZV_TEST_ARTEFACTS_DIR);
    folder.createDirectory();
    return folder;
}

juce::Image paintSnapshot (int width, int height, const std::function<void (juce::Graphics&)>& paint,
                           juce::Colour background)
{
    // A width or height of zero or less is raised to 1, so the image is valid to paint on.
    juce::Image image (juce::Image::ARGB, std::max (1, width), std::max (1, height), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.fillAll (background);
    paint (g);
    return image;
}

juce::Image snapshotOf (juce::Component& component)
{
    return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
}

juce::File writeSnapshot (const juce::Image& image, const juce::String& name, float scale)
{
    // The scale only names the file, without resizing the picture: 1.25 gives "name_125.png".
    const auto percent = juce::roundToInt (scale * 100.0f);
    const auto file = testArtefactsFolder().getChildFile (name + "_" + juce::String (percent) + ".png");
    // A FileOutputStream appends to an existing file, so an old picture has to go first.
    file.deleteFile();

    if (juce::FileOutputStream stream (file); stream.openedOk())
        juce::PNGImageFormat().writeImageToStream (image, stream);

    return file;
}

juce::Image readSnapshot (const juce::File& file)
{
    return juce::ImageFileFormat::loadFrom (file);
}
} // namespace kzvtest
