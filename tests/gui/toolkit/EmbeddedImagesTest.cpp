/*
 * Checks how pictures built into the program are decoded, cached and drawn in pieces that keep
 * their borders unstretched. Each drawing test paints into a recording context, takes the recorded
 * images and compares them, in order, with a table of source and destination rectangles. The
 * sources are found by relating each drawn image back to the full picture, so the tests depend on
 * the cache returning the same pixels each time.
 */
#include "BinaryData.h"
#include "gui/toolkit/DrawingHelpers.h"
#include "tests/support/GraphicsComparison.h"

#include <gtest/gtest.h>

namespace
{
using kzvtest::RecordedDrawing;
using Kind = RecordedDrawing::Kind;

// One expected image: the part taken from the picture, in the picture's pixels, and where it
// lands, in the coordinates of the drawing context.
struct Piece
{
    juce::Rectangle<int> source;
    juce::Rectangle<int> destination;
};

// Compares count, order, source and destination, and reports the first piece that differs. The
// order matters because later pieces cover earlier ones where they overlap.
testing::AssertionResult drewPieces (const std::vector<RecordedDrawing>& drawings, const juce::Image& picture,
                                     const std::vector<Piece>& pieces)
{
    if (drawings.size() != pieces.size())
        return testing::AssertionFailure() << drawings.size() << " images drawn, expected " << pieces.size();

    for (size_t i = 0; i < pieces.size(); ++i)
    {
        // Holds no value if the drawn image is not a part of the picture. That differs from every
        // expected rectangle, so it is reported as coming from elsewhere.
        const auto source = kzvtest::sourceRectangleIn (drawings[i].image, picture);

        if (source != pieces[i].source)
            return testing::AssertionFailure()
                   << "piece " << i << " comes from " << (source ? source->toString() : juce::String ("elsewhere"))
                   << ", expected " << pieces[i].source.toString();

        const auto destination = kzvtest::destinationOf (drawings[i]);

        if (destination != pieces[i].destination.toFloat())
            return testing::AssertionFailure() << "piece " << i << " lands at " << destination.toString()
                                               << ", expected " << pieces[i].destination.toString();
    }

    return testing::AssertionSuccess();
}

// Draws the 76 by 26 button picture as a strip and returns only the image drawings. The borders
// are given as left, top, right, bottom.
std::vector<RecordedDrawing> drawStrip (juce::Rectangle<int> destination, ImageBorders borders, bool centreColumn)
{
    kzvtest::RecordingGraphicsContext context;
    juce::Graphics g (context);
    drawEmbeddedImage (g, BinaryData::button2_up_100_png, BinaryData::button2_up_100_pngSize, destination, borders,
                       centreColumn);
    return context.getDrawings (Kind::drawImage);
}

TEST (EmbeddedImages, AreDecodedOnceAndServedFromTheCache)
{
    const auto first = getEmbeddedImage (BinaryData::button2_up_100_png, BinaryData::button2_up_100_pngSize);
    const auto second = getEmbeddedImage (BinaryData::button2_up_100_png, BinaryData::button2_up_100_pngSize);

    ASSERT_TRUE (first.isValid());
    EXPECT_EQ (first.getBounds(), juce::Rectangle<int> (76, 26));
    // Equal pixel data pointers mean that both images share one decoded copy. Comparing sizes or
    // colours would also pass if the picture were decoded twice.
    EXPECT_EQ (first.getPixelData(), second.getPixelData());
    // No data, like data in no known format, gives an invalid image instead of failing, which
    // callers can test with isValid.
    EXPECT_FALSE (getEmbeddedImage (nullptr, 0).isValid());

    const char notAPicture[] = "not a picture";
    EXPECT_FALSE (getEmbeddedImage (notAPicture, (int) sizeof (notAPicture)).isValid());
}

TEST (EmbeddedImages, AStripKeepsItsEndsAndStretchesItsMiddleAtItsOwnHeight)
{
    const auto picture = getEmbeddedImage (BinaryData::button2_up_100_png, BinaryData::button2_up_100_pngSize);

    // The ends keep their 10 pixels, so the middle stretches from 76 - 20 = 56 to 200 - 20 = 180
    // and the right end starts at 5 + 200 - 10 = 195. The height stays at the picture's 26
    // although the destination has 40.
    EXPECT_TRUE (drewPieces (drawStrip ({ 5, 7, 200, 40 }, { 10, 0, 10, 0 }, false), picture,
                             { { { 0, 0, 10, 26 }, { 5, 7, 10, 26 } },
                               { { 10, 0, 56, 26 }, { 15, 7, 180, 26 } },
                               { { 66, 0, 10, 26 }, { 195, 7, 10, 26 } } }));
}

TEST (EmbeddedImages, WithTheCentreColumnTheMiddleRepeatsColumnHalfTheWidth)
{
    const auto picture = getEmbeddedImage (BinaryData::button2_up_100_png, BinaryData::button2_up_100_pngSize);

    // The middle comes from the single column at 76 / 2 = 38, stretched over 120 - 26 = 94 pixels.
    EXPECT_TRUE (drewPieces (drawStrip ({ 0, 0, 120, 26 }, { 13, 0, 13, 0 }, true), picture,
                             { { { 0, 0, 13, 26 }, { 0, 0, 13, 26 } },
                               { { 38, 0, 1, 26 }, { 13, 0, 94, 26 } },
                               { { 63, 0, 13, 26 }, { 107, 0, 13, 26 } } }));

    // An odd width: the column is the truncated half.
    kzvtest::RecordingGraphicsContext context;
    juce::Graphics g (context);
    drawEmbeddedImage (g, BinaryData::touch_display_background_png, BinaryData::touch_display_background_pngSize,
                       { 0, 0, 90, 21 }, { 10, 0, 10, 0 }, true);
    const auto field =
        getEmbeddedImage (BinaryData::touch_display_background_png, BinaryData::touch_display_background_pngSize);
    // The picture's width has to be odd for this case to say anything: 55 / 2 is 27.5, so column
    // 27 is expected. Another picture width would need another number below.
    ASSERT_EQ (field.getWidth(), 55);
    const auto drawn = context.getDrawings (Kind::drawImage);
    ASSERT_EQ (drawn.size(), 3u);
    EXPECT_EQ (kzvtest::sourceRectangleIn (drawn[1].image, field), juce::Rectangle<int> (27, 0, 1, 21));
}

TEST (EmbeddedImages, NinePiecesRowByRowFromTheDesignsTable)
{
    const auto picture = getEmbeddedImage (BinaryData::background_100_png, BinaryData::background_100_pngSize);
    // The table below is worked out from this size, so a replaced picture stops the test here
    // instead of failing piece by piece.
    ASSERT_EQ (picture.getBounds(), juce::Rectangle<int> (830, 570));

    kzvtest::RecordingGraphicsContext context;
    juce::Graphics g (context);
    // Corners keep their size, the edges stretch along one axis and the centre along both. With
    // the offset of 4, 28 the right column starts at 4 + 300 + 400 = 704 and the bottom row at 28
    // + 80 + 300 = 408.
    drawNinePatchImage (g, BinaryData::background_100_png, BinaryData::background_100_pngSize, { 4, 28, 1000, 700 },
                        { 300, 80, 300, 320 });

    // iw - L - R = 230, ih - T - B = 170, dw - L - R = 400, dh - T - B = 300.
    EXPECT_TRUE (drewPieces (context.getDrawings (Kind::drawImage), picture,
                             { { { 0, 0, 300, 80 }, { 4, 28, 300, 80 } },
                               { { 300, 0, 230, 80 }, { 304, 28, 400, 80 } },
                               { { 530, 0, 300, 80 }, { 704, 28, 300, 80 } },
                               { { 0, 80, 300, 170 }, { 4, 108, 300, 300 } },
                               { { 300, 80, 230, 170 }, { 304, 108, 400, 300 } },
                               { { 530, 80, 300, 170 }, { 704, 108, 300, 300 } },
                               { { 0, 250, 300, 320 }, { 4, 408, 300, 320 } },
                               { { 300, 250, 230, 320 }, { 304, 408, 400, 320 } },
                               { { 530, 250, 300, 320 }, { 704, 408, 300, 320 } } }));
}

TEST (EmbeddedImages, ADestinationLowerThanTheBordersGivesTheMiddleRowNoHeight)
{
    const auto picture = getEmbeddedImage (BinaryData::background_100_png, BinaryData::background_100_pngSize);

    kzvtest::RecordingGraphicsContext context;
    juce::Graphics g (context);
    // The borders need 80 + 320 = 400 pixels but only 300 are there. The bottom row keeps its full
    // height and starts at 300 - 320 = -20, so it is drawn over the top row. The width still
    // suffices: 900 - 600 leaves 300 for the middle column.
    drawNinePatchImage (g, BinaryData::background_100_png, BinaryData::background_100_pngSize, { 0, 0, 900, 300 },
                        { 300, 80, 300, 320 });

    // The middle row has height 0 and draws nothing; the bottom row starts at dh - B.
    EXPECT_TRUE (drewPieces (context.getDrawings (Kind::drawImage), picture,
                             { { { 0, 0, 300, 80 }, { 0, 0, 300, 80 } },
                               { { 300, 0, 230, 80 }, { 300, 0, 300, 80 } },
                               { { 530, 0, 300, 80 }, { 600, 0, 300, 80 } },
                               { { 0, 250, 300, 320 }, { 0, -20, 300, 320 } },
                               { { 300, 250, 230, 320 }, { 300, -20, 300, 320 } },
                               { { 530, 250, 300, 320 }, { 600, -20, 300, 320 } } }));
}

TEST (EmbeddedImages, APictureThatDoesNotDecodeDrawsNothing)
{
    // Starts with the signature of a GIF, so a look at the first bytes alone would take it for a
    // picture; it is the decoding that has to fail.
    const char broken[] = "GIF89a, not a picture";
    kzvtest::RecordingGraphicsContext context;
    juce::Graphics g (context);

    drawEmbeddedImage (g, broken, (int) sizeof (broken), { 0, 0, 100, 20 }, { 10, 0, 10, 0 }, false);
    drawNinePatchImage (g, broken, (int) sizeof (broken), { 0, 0, 100, 100 }, { 10, 10, 10, 10 });

    // Asks for drawings of every kind, not only images, so a placeholder fill would fail too.
    EXPECT_TRUE (context.getDrawings().empty());
}
} // namespace
