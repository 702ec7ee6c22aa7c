#include "gui/shell/ports/AlertWindowBoxes.h"
#include "gui/shell/ports/DialogFileChoosers.h"
#include "gui/toolkit/lookandfeel/overlay/LookAndFeelOverlay.h"
#include "tests/support/MessagePump.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/Snapshots.h"
#include "tests/support/TextContrast.h"

#include <gtest/gtest.h>

// The file choosers of the settings' local data page and of the smart-operations panel are
// windows around the framework's file browser, drawn by the process-wide default look-and-feel,
// which is the overlay style. Their path box, file-name field
// and file list must be as readable as the rest of the editor's text.
namespace
{
// The editor's own fields and boxes show dark text on light grey, a contrast ratio above 10; the
// web content guidelines ask at least 4.5 of body text.
constexpr double readable = 4.5;

template <typename Type>
Type* findChild (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* found = dynamic_cast<Type*> (child))
            return found;

        if (auto* found = findChild<Type> (*child))
            return found;
    }

    return nullptr;
}

// The overlay style as the editor makes it the default, at an interface scale.
struct DefaultOverlayStyle
{
    explicit DefaultOverlayStyle (float scale)
    {
        style.scale = scale;
        juce::LookAndFeel::setDefaultLookAndFeel (&style);
    }

    ~DefaultOverlayStyle() { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); }

    LookAndFeelOverlay style;
};

TEST (FileChooserText, EveryTextOfTheChooserWindowStandsOutFromWhatItIsDrawnOn)
{
    if (juce::FileChooser::isPlatformDialogAvailable())
        GTEST_SKIP() << "the desktop's chooser program is used here";

    const auto folder = kzvtest::scratchFolder().getChildFile ("chooser");
    folder.getChildFile ("presets").createDirectory();

    for (const char* name : { "local data.zip", "older local data.zip" })
        ASSERT_TRUE (folder.getChildFile (name).replaceWithText ("zip"));

    for (const float scale : kzvtest::interfaceScales)
    {
        for (const bool saving : { false, true })
        {
            SCOPED_TRACE (juce::String (scale) + (saving ? " save" : " open"));
            DefaultOverlayStyle style (scale);
            DialogFileChoosers choosers { std::make_shared<AlertWindowBoxes>() };
            const FileChoosers::Request request { "Select local data package to be imported", folder, "*.zip" };

            if (saving)
                choosers.chooseFileToSave (request, true, [] (const juce::File&) {});
            else
                choosers.chooseFileToOpen (request, [] (const juce::File&) {});

            auto* window = choosers.getOpenWindow();
            ASSERT_NE (window, nullptr);

            auto* list = findChild<juce::ListBox> (*window);
            auto* pathBox = findChild<juce::ComboBox> (*window);
            auto* nameField = findChild<juce::TextEditor> (*window);
            ASSERT_TRUE (list != nullptr && pathBox != nullptr && nameField != nullptr);

            // The folder is read on the browser's own thread.
            ASSERT_TRUE (kzvtest::pumpUntil (
                [list] { return list->getModel() != nullptr && list->getModel()->getNumRows() >= 3; }, 10000));
            // A file chosen in the list, its name in the field, and every button enabled.
            auto* browser = findChild<juce::FileBrowserComponent> (*window);
            ASSERT_NE (browser, nullptr);
            browser->setFileName ("local data.zip");

            for (int row = 0; row < list->getModel()->getNumRows(); ++row)
                if (browser->getHighlightedFile().getFileName() != "local data.zip")
                    list->selectRow (row);

            kzvtest::pumpUntilQuiet (50, 2000);
            ASSERT_EQ (browser->getHighlightedFile().getFileName(), "local data.zip");

            const auto drawings = kzvtest::recordComponent (*window);
            const auto glyphs = kzvtest::glyphContrasts (drawings, juce::Colours::black);
            auto areaOf = [window] (juce::Component& c) {
                return window->getLocalArea (&c, c.getLocalBounds()).toFloat();
            };
            int inPath = 0, inName = 0, inList = 0;

            for (const auto& glyph : glyphs)
            {
                inPath += areaOf (*pathBox).contains (glyph.middle) ? 1 : 0;
                inName += areaOf (*nameField).contains (glyph.middle) ? 1 : 0;
                inList += areaOf (*list).contains (glyph.middle) ? 1 : 0;
                EXPECT_GE (glyph.ratio, readable) << kzvtest::describeGlyphContrast (drawings, glyph);
            }

            EXPECT_GT (inPath, 0) << "the path box shows its folder";
            EXPECT_GT (inName, 0) << "the file-name field shows the chosen file";
            EXPECT_GT (inList, 0) << "the list shows the files";

            kzvtest::writeSnapshot (kzvtest::snapshotOf (*window), saving ? "file_chooser_save" : "file_chooser_open",
                                    scale);
            choosers.closeAll();
        }
    }
}
} // namespace
