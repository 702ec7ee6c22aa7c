#include "tests/gui/editor/editor/EditorTestSupport.h"

#include "processor/ProductParameterIndex.h"

namespace
{
using editorTest::EditorFixture;

juce::MouseEvent at (juce::Component& editor, juce::Point<int> position, juce::ModifierKeys mods)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position.toFloat(), mods,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &editor, &editor, now, position.toFloat(), now, 1,
                             false);
}

const juce::ModifierKeys leftButton (juce::ModifierKeys::leftButtonModifier);
} // namespace

TEST (EditorMouse, TheGripResizesTheEditorByTheDragAndLightsWhileHoveredOrDragged)
{
    EditorFixture f;
    auto& e = *f.editor;
    const juce::Point<int> grip (e.getWidth() - 5, e.getHeight() - 5);

    e.mouseMove (at (e, grip, {}));
    EXPECT_TRUE (e.getBackground().isGripHovered());
    e.mouseMove (at (e, { 100, 100 }, {}));
    EXPECT_FALSE (e.getBackground().isGripHovered());

    e.mouseDown (at (e, grip, leftButton));
    EXPECT_TRUE (e.isResizeDragActive());
    e.mouseDrag (at (e, grip + juce::Point<int> (120, 60), leftButton));
    EXPECT_EQ (e.getWidth(), 830 + 120);
    EXPECT_EQ (e.getHeight(), 598 + 60);
    EXPECT_TRUE (e.getBackground().isGripDragged());

    e.mouseUp (at (e, grip, {}));
    EXPECT_FALSE (e.isResizeDragActive());
    EXPECT_FALSE (e.getBackground().isGripDragged());

    // A drag that did not start in the grip resizes nothing.
    e.mouseDown (at (e, { 100, 100 }, leftButton));
    e.mouseDrag (at (e, { 200, 200 }, leftButton));
    EXPECT_EQ (e.getWidth(), 830 + 120);
}

TEST (EditorMouse, AClickInTheBandStripDeselectsEverything)
{
    EditorFixture f;
    f.processor->setParameterFromEditor (BandControls::parameterIndex (1, BandControls::selected), 1.0f);
    f.processor->setParameterFromEditor (ProductParam::hpSelected, 1.0f);

    f.editor->mouseDown (at (*f.editor, { 5, f.editor->getHeight() - 200 }, leftButton));
    EXPECT_FALSE (f.state().getBoolValue (BandControls::parameterIndex (1, BandControls::selected)));
    EXPECT_FALSE (f.state().getBoolValue (ProductParam::hpSelected));
}
