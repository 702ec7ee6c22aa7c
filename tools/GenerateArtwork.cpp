// Draws the plug-in's pictures into resources/images and the alpha glyph into
// resources/glyphs, or checks that the committed ones are current.
//
// The build makes it as generate_artwork; rerun from the repository root with
//     build/tools/generate_artwork resources
// The test Artwork.IsCurrent runs it with --check, which compares every committed picture with
// a fresh one pixel by pixel within a tolerance (another machine may round a few levels apart),
// and the glyph point by point.

#include "tools/art/Artwork.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

namespace
{
// A channel may differ by this many levels; a few pixels (anti-aliased edges) by more.
constexpr int levelTolerance = 3;
// Share of a picture's own pixels, so the allowance grows with its size: at 100 by 100 pixels, 20
// differing pixels still pass and 21 fail.
constexpr double differingShareTolerance = 0.002;
// An absolute distance in the path's own units, applied to x and y separately.
constexpr float glyphTolerance = 1.0e-4f;

// A failed write clears the result but does not stop the run, so one run reports each file that
// could not be written.
bool writeAll (const juce::File& resources)
{
    const auto images = resources.getChildFile ("images");
    images.createDirectory();
    bool ok = true;

    for (const auto& artwork : art::allArtwork())
    {
        const auto data = art::encodePng (art::render (artwork));
        const auto file = images.getChildFile (artwork.fileName);

        if (! file.replaceWithData (data.getData(), data.getSize()))
        {
            std::cerr << "cannot write " << file.getFullPathName() << "\n";
            ok = false;
        }
    }

    const auto glyph = art::alphaGlyphPathData (art::debianOpenSansRegular());
    const auto glyphFile = resources.getChildFile ("glyphs/alphaGlyph.path");
    glyphFile.getParentDirectory().createDirectory();

    // The empty test comes first and short-circuits, so a glyph that could not be made leaves the
    // file already on disk untouched.
    if (glyph.isEmpty() || ! glyphFile.replaceWithData (glyph.getData(), glyph.getSize()))
    {
        std::cerr << "cannot make " << glyphFile.getFullPathName() << "\n";
        ok = false;
    }

    return ok;
}

// Walks both paths in step and gives up at the first difference. Two empty paths match.
bool pathsMatch (const juce::Path& a, const juce::Path& b)
{
    juce::Path::Iterator ia (a), ib (b);

    while (true)
    {
        const bool moreA = ia.next();

        // Both iterators advance on each pass, this one inside the comparison. If one path has 12
        // elements and the other 13, the thirteenth pass gets false and true here and the paths
        // differ.
        if (moreA != ib.next())
            return false;

        if (! moreA)
            return true;

        const auto near = [] (float p, float q) { return std::abs (p - q) <= glyphTolerance; };

        if (ia.elementType != ib.elementType || ! near (ia.x1, ib.x1) || ! near (ia.y1, ib.y1) || ! near (ia.x2, ib.x2)
            || ! near (ia.y2, ib.y2) || ! near (ia.x3, ib.x3) || ! near (ia.y3, ib.y3))
            return false;
    }
}

bool checkAll (const juce::File& resources)
{
    bool ok = true;
    const auto artwork = art::allArtwork();
    const auto committed = resources.getChildFile ("images").findChildFiles (juce::File::findFiles, false, "*.png");

    // The loop below goes by the drawn names, so a leftover PNG that is no longer drawn shows up
    // only in this count.
    if (committed.size() != (int) artwork.size())
    {
        std::cerr << committed.size() << " pictures committed, " << artwork.size() << " drawn\n";
        ok = false;
    }

    for (const auto& picture : artwork)
    {
        const auto file = resources.getChildFile ("images").getChildFile (picture.fileName);
        const auto stored = juce::ImageFileFormat::loadFrom (file);
        const auto difference = art::compare (stored, art::render (picture), levelTolerance);
        // The casts come before the division; in whole numbers 20 / 10000 would give 0 and hide
        // the difference.
        const double share = (double) difference.differingPixels / (double) (picture.width * picture.height);

        if (! difference.sameSize || share > differingShareTolerance)
        {
            std::cerr << picture.fileName << ": " << (difference.sameSize ? "" : "size differs, ")
                      << difference.differingPixels << " pixels differ (largest by " << difference.largestDifference
                      << ")\n";
            ok = false;
        }
    }

    const auto glyphFile = resources.getChildFile ("glyphs/alphaGlyph.path");
    const auto fresh = art::alphaGlyphPathData (art::debianOpenSansRegular());
    juce::MemoryBlock stored;
    juce::Path storedPath, freshPath;

    if (! glyphFile.loadFileAsData (stored) || fresh.isEmpty())
    {
        std::cerr << "no alpha glyph to compare\n";
        ok = false;
    }
    else
    {
        // Both sides are read back from their stored form, so the comparison is between points and
        // not between bytes.
        storedPath.loadPathFromData (stored.getData(), stored.getSize());
        freshPath.loadPathFromData (fresh.getData(), fresh.getSize());

        if (! pathsMatch (storedPath, freshPath))
        {
            std::cerr << "the alpha glyph differs\n";
            ok = false;
        }
    }

    return ok;
}
} // namespace

int main (int argc, char** argv)
{
    // Declared first so that JUCE is running before anything is drawn and shuts down only when
    // main returns.
    const juce::ScopedJuceInitialiser_GUI framework;
    const bool check = argc == 3 && juce::String (argv[1]) == "--check";

    if (argc != 2 && ! check)
    {
        std::cerr << "usage: generate_artwork [--check] <resources folder>\n";
        return 2;
    }

    // The folder is the last argument in both forms; a relative one is resolved against the
    // working directory, an absolute one is taken as it is.
    const juce::File resources (juce::File::getCurrentWorkingDirectory().getChildFile (argv[argc - 1]));
    const bool ok = check ? checkAll (resources) : writeAll (resources);

    if (check && ok)
        std::cout << "all pictures and the glyph are current\n";

    // 1 means a failed write or a difference, distinct from the 2 returned for wrong usage.
    return ok ? 0 : 1;
}
