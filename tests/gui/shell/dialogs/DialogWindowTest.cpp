/*
 * Builds dialogs and bare panels directly, without an editor, and checks them through their
 * getters, the desktop peer and recorded drawing calls. The panel used has fractional design
 * sizes, so that the cutting off of fractions shows at scales 1.25 and 1.5. A dialog takes
 * ownership of the panel it is given and follows that panel's size, while a new scale is handed to
 * the dialog first and then to its panel. A close request goes through the listeners, and one of
 * them may delete the dialog in the middle of the call.
 */
#include "gui/shell/dialogs/KZVDialog.h"
#include "tests/gui/shell/ShellTestSupport.h"
#include "tests/gui/shell/dialogs/OverlayTestSupport.h"

#include <gtest/gtest.h>

// The dialog window around a panel and the panel base: sizes, title bar, window style, who
// owns whom, the close button's listeners, the panel geometry and its background.
namespace
{
using kzvtest::RecordedDrawing;
using overlayTest::Messages;
using overlayTest::paintRecorded;

// A panel of 360 x 140 at scale 1.0.
class SmallPanel : public WindowOverlay
{
public:
    SmallPanel() : WindowOverlay ("SMALL PANEL") { setSize (truncated (360.5), truncated (140.5)); }

    void setScale (float newScale) override
    {
        // The base has to take the scale before the size is worked out again. At 1.25 the width
        // becomes 450 (360.5 x 1.25 = 450.625, cut off); in the other order the panel would keep
        // the size of the old scale.
        WindowOverlay::setScale (newScale);
        setSize (truncated (360.5), truncated (140.5));
    }
};

// Notes its number when told of a close and, given an owner, deletes the dialog from inside the
// callback. The dialog does not own it, so its members outlast that deletion.
struct CloseListener : KZVDialog::Listener
{
    CloseListener (std::vector<int>& calledOrder, int listenerId) : order (calledOrder), id (listenerId) {}

    void dialogClosed (KZVDialog&) override
    {
        order.push_back (id);

        if (owner != nullptr)
            owner->reset();
    }

    std::vector<int>& order;
    int id;
    std::unique_ptr<KZVDialog>* owner = nullptr; // deletes the dialog when set
};

TEST (KZVDialog, FitsItsPanelWithAOnePixelBorderAndATitleBarOfTheScale)
{
    // The title bar is rounded, 30 x 1.25 = 37.5 giving 38, while the panel's size is cut off,
    // 140.5 x 1.25 = 175.625 giving 175.
    for (const auto& [scale, titleBar] : { std::pair (1.0f, 30), std::pair (1.25f, 38), std::pair (1.5f, 45) })
    {
        SCOPED_TRACE (scale);
        KZVDialog dialog ("SMALL PANEL", std::make_unique<SmallPanel>(), scale);

        const int width = (int) (360.5 * scale), height = (int) (140.5 * scale);
        EXPECT_EQ (dialog.getTitleBarHeight(), titleBar);
        EXPECT_EQ (dialog.getBorderThickness(), juce::BorderSize<int> (1));
        // The border takes one pixel on either side whatever the scale, hence the 2. At 1.25 the
        // window is 450 + 2 = 452 wide and 175 + 2 + 38 = 215 high.
        EXPECT_EQ (dialog.getWidth(), width + 2);
        EXPECT_EQ (dialog.getHeight(), height + 2 + titleBar);
        EXPECT_EQ (dialog.getContentComponent()->getBounds(), juce::Rectangle<int> (1, 1 + titleBar, width, height));
        EXPECT_EQ (dialog.getOverlay()->getScale(), scale);
    }

    KZVDialog dialog ("SMALL PANEL", std::make_unique<SmallPanel>(), 1.0f);
    EXPECT_EQ (dialog.getWidth(), 362);
    EXPECT_EQ (dialog.getHeight(), 172);
}

TEST (KZVDialog, IsAWindowOfItsOwnWithoutTaskbarEntryOrWindowButtonsBeyondClose)
{
    KZVDialog dialog ("SMALL PANEL", std::make_unique<SmallPanel>(), 1.0f);

    // Nothing has shown the window before this check: the constructor alone puts it on the
    // desktop.
    EXPECT_TRUE (dialog.isOnDesktop());
    EXPECT_TRUE (dialog.isVisible());

    // Not in the framework's modal state, which would hold every window of the process.
    EXPECT_FALSE (dialog.isCurrentlyModal());
    EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 0);
    EXPECT_FALSE (dialog.isAlwaysOnTop());
    EXPECT_FALSE (dialog.isUsingNativeTitleBar());
    EXPECT_FALSE (dialog.isResizable());
    EXPECT_EQ (dialog.getName(), "SMALL PANEL");
    EXPECT_TRUE (dialog.isOpaque());

    EXPECT_EQ (dialog.getDesktopWindowStyleFlags() & juce::ComponentPeer::windowAppearsOnTaskbar, 0);
    ASSERT_NE (dialog.getPeer(), nullptr);
    // The flags above are those the dialog asks for; these are the ones its native window was made
    // with.
    EXPECT_EQ (dialog.getPeer()->getStyleFlags() & juce::ComponentPeer::windowAppearsOnTaskbar, 0);

    EXPECT_NE (dialog.getCloseButton(), nullptr);
    EXPECT_EQ (dialog.getMinimiseButton(), nullptr);
    EXPECT_EQ (dialog.getMaximiseButton(), nullptr);

    // The panel is drawn from a cached picture.
    EXPECT_NE (dialog.getOverlay()->getCachedComponentImage(), nullptr);
}

TEST (KZVDialog, TheSameScaleDoesNoLayoutAndANewOneSetsTheTitleBar)
{
    KZVDialog dialog ("SMALL PANEL", std::make_unique<SmallPanel>(), 1.0f);

    // 99 is a height that neither scale here gives, so it stays only if setting the same scale
    // leaves the title bar alone.
    dialog.setTitleBarHeight (99);
    dialog.setScale (1.0f);
    EXPECT_EQ (dialog.getTitleBarHeight(), 99);

    dialog.setScale (1.5f);
    EXPECT_EQ (dialog.getTitleBarHeight(), 45);
    EXPECT_EQ (dialog.getScale(), 1.5f);

    // The editor then scales the panel, and the window follows its size.
    dialog.getOverlay()->setScale (1.5f);
    // 360.5 x 1.5 = 540.75 and 140.5 x 1.5 = 210.75, both cut off, then the border and the new
    // title bar are added.
    EXPECT_EQ (dialog.getWidth(), 540 + 2);
    EXPECT_EQ (dialog.getHeight(), 210 + 2 + 45);
}

TEST (KZVDialog, DeletingTheDialogDeletesItsPanel)
{
    auto panel = std::make_unique<SmallPanel>();
    // Taken before the panel is moved into the dialog. It turns null when the component is
    // deleted, so it shows both that the panel lives on in the dialog and that it goes with it.
    const juce::Component::SafePointer<juce::Component> watched (panel.get());

    auto dialog = std::make_unique<KZVDialog> ("SMALL PANEL", std::move (panel), 1.0f);
    ASSERT_NE (watched, nullptr);
    EXPECT_EQ (dialog->getOverlay(), watched.getComponent());

    dialog.reset();
    EXPECT_EQ (watched, nullptr);
}

TEST (KZVDialog, TheCloseButtonTellsTheLatestListenerFirstAndStopsOnceTheDialogIsGone)
{
    std::vector<int> order;
    CloseListener first (order, 1), second (order, 2), third (order, 3);

    auto dialog = std::make_unique<KZVDialog> ("SMALL PANEL", std::make_unique<SmallPanel>(), 1.0f);
    dialog->addListener (&first);
    dialog->addListener (&second);
    // A listener added twice is still called once, as the order 2, 1 below shows.
    dialog->addListener (&second);

    dialog->closeButtonPressed();
    EXPECT_EQ (order, (std::vector<int> { 2, 1 }));

    // The latest listener deletes the dialog: the earlier ones are not called on a dead one.
    order.clear();
    // The third listener empties the unique_ptr while the dialog is still going through its
    // listeners. The other two remain registered, so a loop that went on would add 2 and 1 to the
    // order, or crash.
    third.owner = &dialog;
    dialog->addListener (&third);
    dialog->closeButtonPressed();
    EXPECT_EQ (order, (std::vector<int> { 3 }));
    EXPECT_EQ (dialog, nullptr);
}

//==============================================================================
TEST (WindowOverlay, PanelGeometryFollowsTheScale)
{
    SmallPanel panel;

    panel.setScale (1.25f);
    // The reference is taken once and read again after the later scales, so the panel has to
    // update this geometry in place rather than replace it.
    const auto& geometry = panel.getPanelGeometry();
    EXPECT_EQ (geometry.panelWidth, 525);
    EXPECT_EQ (geometry.panelHeight, 250);
    EXPECT_EQ (geometry.panelBorder, 3);
    // 14 x 1.25 = 17.5 rounds up to 18. The inner width loses it on both sides: 525 - 2 x 18 =
    // 489.
    EXPECT_EQ (geometry.margin, 18);
    EXPECT_EQ (geometry.innerWidth, 489);
    EXPECT_EQ (geometry.innerHeight, 250 - 36);
    EXPECT_EQ (geometry.panelLeft, 0);
    EXPECT_EQ (geometry.panelTop, 0);
    EXPECT_EQ (geometry.contentLeft, 18);
    EXPECT_EQ (geometry.contentTop, 0);
    EXPECT_EQ (panel.scaled (14), 18);

    panel.setScale (1.5f);
    EXPECT_EQ (panel.scaled (14), 21);
    EXPECT_EQ (geometry.panelWidth, 630);
    EXPECT_EQ (geometry.margin, 21);

    panel.setScale (1.0f);
    EXPECT_EQ (panel.scaled (14), 14);
    EXPECT_EQ (geometry.panelWidth, 420);
    EXPECT_EQ (geometry.margin, 14);
}

TEST (WindowOverlay, TheButtonAndSymbolStylesTakeEveryScaleGiven)
{
    // Lifts the two protected styles into reach, so that their scales can be set and read from
    // here.
    struct Probe : SmallPanel
    {
        using SmallPanel::buttonLookAndFeel;
        using SmallPanel::symbolLookAndFeel;
    } panel;

    // A wrong value is put in first: a setScale that returned early for an unchanged scale would
    // leave 3.0 in both styles.
    panel.buttonLookAndFeel.scale = 3.0f;
    panel.symbolLookAndFeel.scale = 3.0f;
    panel.setScale (1.0f); // unchanged, still handed on
    EXPECT_EQ (panel.buttonLookAndFeel.scale, 1.0f);
    EXPECT_EQ (panel.symbolLookAndFeel.scale, 1.0f);
    EXPECT_EQ (panel.getTitle(), "SMALL PANEL");
}

TEST (WindowOverlay, PaintsTheBackgroundAndTheTitleBarShadowOfItsScale)
{
    struct Case
    {
        float scale;
        float x0;
        // One colour for each shadow line from the top down: four lines at 1.0 and five at the
        // larger scales.
        std::vector<juce::uint32> shades;
    };

    for (const auto& [scale, x0, shades] :
         { Case { 1.0f, 0.0f, { 0x99000000, 0x55000000, 0x22000000, 0x11000000 } },
           Case { 1.25f, 1.0f, { 0x99000000, 0x50000000, 0x20000000, 0x10000000, 0x09000000 } },
           Case { 1.5f, 1.0f, { 0x99000000, 0x50000000, 0x20000000, 0x10000000, 0x09000000 } } })
    {
        SCOPED_TRACE (scale);
        SmallPanel panel;
        panel.setScale (scale);
        const auto width = (float) panel.getWidth();

        const auto drawings = paintRecorded (panel);
        // The background fill and the closing highlight make up the 2. The count is asserted
        // because the loop below indexes the drawings by it.
        ASSERT_EQ (drawings.size(), shades.size() + 2);

        EXPECT_EQ (drawings[0].kind, RecordedDrawing::Kind::fillRect);
        EXPECT_EQ (drawings[0].rectangle, panel.getLocalBounds().toFloat());
        EXPECT_EQ (drawings[0].colour(), juce::Colour (0xffeeeeee));

        for (size_t i = 0; i < shades.size(); ++i)
        {
            const auto& line = drawings[i + 1];
            ASSERT_EQ (line.kind, RecordedDrawing::Kind::drawLine);
            // Each line runs through the middle of its pixel row: row 0 at y = 0.5, row 1 at y =
            // 1.5 and so on.
            EXPECT_EQ (line.line, juce::Line<float> (x0, (float) i + 0.5f, width - 0.5f, (float) i + 0.5f));
            EXPECT_EQ (line.colour(), juce::Colour (shades[i]));
        }

        // Drawn last and on row 0, so it lies over the first shadow line. It spans the full width,
        // whereas the shadow starts at x0 and ends half a pixel short.
        const auto& highlight = drawings.back();
        ASSERT_EQ (highlight.kind, RecordedDrawing::Kind::drawLine);
        EXPECT_EQ (highlight.line, juce::Line<float> (0.0f, 0.5f, width, 0.5f));
        EXPECT_EQ (highlight.colour(), juce::Colour (0xeeffffff));
    }
}

TEST (WindowOverlay, APressOnThePanelClosesNothing)
{
    SmallPanel panel;
    Messages messages (panel);

    for (const auto& position :
         { juce::Point<float> (0, 0), juce::Point<float> (180, 70), juce::Point<float> (360, 140) })
        panel.mouseDown (overlayTest::pressAt (panel, position));

    // A close request would arrive as a message, so the queue is run empty before the count is
    // read.
    kzvtest::pumpUntilQuiet();
    EXPECT_EQ (messages.closeRequests, 0);
}
} // namespace
