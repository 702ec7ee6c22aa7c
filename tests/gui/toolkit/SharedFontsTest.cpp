/*
 * Checks the fonts that SharedFonts hands out and the lifetime of the instance behind them. The
 * instance is shared by the whole process, and some tests delete it or destroy the processors that
 * release it. Each test therefore fetches its fonts through the static functions and keeps no
 * pointer from an earlier test. The last test sets two reading threads against one that keeps
 * deleting.
 */
#include "gui/toolkit/SharedFonts.h"
#include "product/KestruneVeskZQAudioProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
TEST (SharedFonts, GivesOpenSansRegularAndSemiboldAtTheAskedHeight)
{
    const auto regular = SharedFonts::getRegularFont (14.0f);
    const auto semibold = SharedFonts::getSemiboldFont (14.0f);

    EXPECT_EQ (regular.getHeight(), 14.0f);
    EXPECT_EQ (regular.getTypefaceName(), "Open Sans");
    EXPECT_EQ (regular.getTypefaceStyle(), "Regular");
    EXPECT_EQ (regular.getTypefacePtr(), SharedFonts::getRegularTypeface());

    EXPECT_EQ (semibold.getHeight(), 14.0f);
    EXPECT_EQ (semibold.getTypefaceName(), "Open Sans");
    EXPECT_EQ (semibold.getTypefaceStyle(), "Semibold");
    EXPECT_EQ (semibold.getTypefacePtr(), SharedFonts::getSemiboldTypeface());

    EXPECT_EQ (SharedFonts::getRegularFont (21.0f).getHeight(), 21.0f);
}

TEST (SharedFonts, TheTypefacesHaveTheTextGlyphs)
{
    for (const auto& typeface : { SharedFonts::getRegularTypeface(), SharedFonts::getSemiboldTypeface() })
    {
        juce::Array<int> glyphs;
        juce::Array<float> offsets;
        typeface->getGlyphPositions ("Gain 12.5 dB", glyphs, offsets);
        // The string has 12 characters, spaces included, so this expects one glyph for each.
        ASSERT_EQ (glyphs.size(), 12);

        juce::Path outline;
        // Glyph 0 is the G, which must have a visible shape; a space would give an empty outline.
        EXPECT_TRUE (typeface->getOutlineForGlyph (glyphs[0], outline));
        EXPECT_FALSE (outline.isEmpty());
    }
}

TEST (SharedFonts, OneInstanceUntilItIsDeletedThenANewOne)
{
    auto* first = SharedFonts::getInstance();
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (SharedFonts::getInstance(), first);

    const auto before = SharedFonts::getRegularTypeface();
    const auto font = SharedFonts::getSemiboldFont (12.0f);
    EXPECT_EQ (SharedFonts::getRegularTypeface(), before);

    SharedFonts::deleteInstance();
    SharedFonts::deleteInstance(); // nothing left to delete

    // What was handed out earlier stays usable.
    EXPECT_EQ (before->getName(), "Open Sans");
    EXPECT_EQ (font.getTypefaceStyle(), "Semibold");
    EXPECT_GT (font.getStringWidthFloat ("THRES"), 0.0f);

    EXPECT_NE (SharedFonts::getInstance(), nullptr);
    // The comparison is sound because before still keeps the old typeface alive, so a new one
    // can't be placed at the same address.
    EXPECT_NE (SharedFonts::getRegularTypeface(), before);
    EXPECT_EQ (SharedFonts::getRegularTypeface()->getName(), "Open Sans");
}

TEST (SharedFonts, DestroyingTheLastProcessorReleasesThem)
{
    auto first = std::make_unique<KestruneVeskZQAudioProcessor>();
    auto second = std::make_unique<KestruneVeskZQAudioProcessor>();
    const auto typeface = SharedFonts::getSemiboldTypeface();

    // One processor remains, so the instance has to stay and return the same typeface.
    first.reset();
    EXPECT_EQ (SharedFonts::getSemiboldTypeface(), typeface) << "another processor still lives";

    second.reset();
    EXPECT_NE (SharedFonts::getSemiboldTypeface(), typeface);
}

// Run under ThreadSanitizer by hand: fonts requested on one thread while another deletes the
// instance never see a freed instance or a null typeface.
TEST (SharedFonts, FontsRequestedWhileAnotherThreadDeletes)
{
    std::atomic<bool> stop { false };
    std::atomic<int> nullTypefaces { 0 };
    std::atomic<int> wrongNames { 0 };

    // Deletes over and over until stop is set, yielding between rounds so that the readers get to
    // run.
    std::thread deleter ([&] {
        while (! stop.load())
        {
            SharedFonts::deleteInstance();
            std::this_thread::yield();
        }
    });

    std::vector<std::thread> readers;

    for (int r = 0; r < 2; ++r)
    {
        readers.emplace_back ([&] {
            for (int i = 0; i < 300; ++i)
            {
                // Even rounds take the regular font and odd ones the semibold, 150 of each per
                // reader.
                const auto font =
                    (i % 2 == 0) ? SharedFonts::getRegularFont (14.0f) : SharedFonts::getSemiboldFont (14.0f);
                const auto typeface = font.getTypefacePtr();

                // The instance pointer is compared with null but not dereferenced, since the
                // deleter may free it at any moment. The typeface is held through its own pointer.
                if (typeface == nullptr || SharedFonts::getInstance() == nullptr)
                    ++nullTypefaces;
                else if (typeface->getName() != "Open Sans")
                    ++wrongNames;
            }
        });
    }

    for (auto& reader : readers)
        reader.join();

    // Set after the readers have finished, so deletion goes on during all their requests. It must
    // come before the join, or the deleter would never leave its loop.
    stop = true;
    deleter.join();

    EXPECT_EQ (nullTypefaces.load(), 0);
    EXPECT_EQ (wrongNames.load(), 0);
}
} // namespace
