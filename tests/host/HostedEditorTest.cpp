#include "tests/host/HostTestSupport.h"
#include "tests/host/HostedEditorTestSupport.h"
#include "tests/host/RawVst2Effect.h"
#include "tests/host/Vst2DawWindow.h"
#include "tests/support/MessagePump.h"
#include "tests/support/Snapshots.h"
#include "tests/support/XScreenshot.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <iterator>
#include <memory>
#include <thread>
#include <vector>

// The editor as a host shows it: created by the built plug-in, put into a host window, driven
// by the host's own loop (a VST3 host's run loop, a VST2 host's idle calls) and read back from
// the X server. Frames are seen from outside: the editor's black curtain goes at its fourth
// frame, and only then does the backdrop show.
namespace
{
using namespace hosted;

// Sanitized plug-ins open their editors many times slower.
constexpr int screenTimeoutMilliseconds = 30000;

struct ScaleCase
{
    float scale;
    int width;
    int height;
};

constexpr ScaleCase scaleCases[] = { { 1.0f, 830, 598 }, { 1.25f, 1038, 748 }, { 1.5f, 1245, 897 } };

// The editor's picture on the screen; only the part inside `part` (editor coordinates) when
// given, black elsewhere: reading the whole editor takes about 10 ms, a strip of it far less.
juce::Image grabEditor (const HostWindow& window, juce::Rectangle<int> part = {})
{
    const auto area = window.getEditorScreenArea();

    if (part.isEmpty())
        return kzvtest::grabScreenArea (area);

    juce::Image editor (juce::Image::ARGB, std::max (1, area.getWidth()), std::max (1, area.getHeight()), true,
                        juce::SoftwareImageType());
    const auto pixels = kzvtest::grabScreenArea (part + area.getPosition());
    juce::Graphics g (editor);
    g.fillAll (juce::Colours::black);

    if (pixels.isValid())
        g.drawImageAt (pixels, part.getX(), part.getY());

    return editor;
}

// Runs the host's loop until the editor's picture on the screen (the part when given) passes
// the check, or the timeout passes; returns the last picture. The screen is read at most every
// 10 ms: reading it costs far more than handling a message.
juce::Image pumpUntilScreenShows (const HostWindow& window, juce::Rectangle<int> part,
                                  const std::function<bool (const juce::Image&)>& check)
{
    juce::Image last;
    auto lastLook = juce::Time::getMillisecondCounter() - 10;

    kzvtest::pumpUntil (
        [&] {
            const auto now = juce::Time::getMillisecondCounter();

            if (now - lastLook < 10)
                return false;

            lastLook = now;
            last = grabEditor (window, part);
            return check (last);
        },
        screenTimeoutMilliseconds);

    return last;
}

// The curtain is gone: the fourth frame has run and the editor has painted since.
juce::Image waitForCurtainToLift (const HostWindow& window, const EditorLayout& layout)
{
    const auto picture = backdropPicture (layout.scale);
    return pumpUntilScreenShows (window, layout.backdropStrip(), [&] (const juce::Image& shot) {
        return backdropShare (shot, layout, picture) > 0.99;
    });
}

// The display's curve lies on the 0 dB line, or has left it.
juce::Image waitForZeroDbLine (const HostWindow& window, const EditorLayout& layout, bool onTheLine,
                               const std::function<void()>& betweenLooks)
{
    return pumpUntilScreenShows (window, layout.zeroDbBand(), [&] (const juce::Image& shot) {
        betweenLooks();
        return (zeroDbLineShare (shot, layout) > 0.6) == onTheLine;
    });
}

// A block of silence through the plug-in, as the host's audio thread plays it: a VST3 host
// hands parameter changes to the plug-in's processor with the next block.
void playSilence (juce::AudioPluginInstance& plugin)
{
    play<float> (plugin, 256, { 256 }, [] (int, int) { return 0.0; });
}

// The share of pixels two pictures of one size have alike (within 8 a channel); 0 for pictures
// of different sizes.
double alikeShare (const juce::Image& picture, const juce::Image& reference)
{
    if (! picture.isValid() || picture.getBounds() != reference.getBounds())
        return 0.0;

    long alike = 0;

    for (int y = 0; y < picture.getHeight(); ++y)
    {
        for (int x = 0; x < picture.getWidth(); ++x)
        {
            const auto a = picture.getPixelAt (x, y);
            const auto b = reference.getPixelAt (x, y);

            if (std::abs (a.getRed() - b.getRed()) <= 8 && std::abs (a.getGreen() - b.getGreen()) <= 8
                && std::abs (a.getBlue() - b.getBlue()) <= 8)
                ++alike;
        }
    }

    return (double) alike / ((double) picture.getWidth() * picture.getHeight());
}

const ScaleCase& scaleCase (float scale)
{
    return *std::find_if (std::begin (scaleCases), std::end (scaleCases),
                          [scale] (const ScaleCase& c) { return c.scale == scale; });
}

// A host with the editor in its plug-in window, seen from outside: the editor's own X window, the
// area the host gives it, the host's loop, and what the host does to the plug-in.
struct EditorInHost
{
    std::function<kzvtest::XWindowState()> editorWindow;
    std::function<juce::Rectangle<int>()> hostArea;
    std::function<bool (const std::function<bool()>&, int)> runUntil;

    // Stores the interface scale as another instance's editor does; the plug-in's next prepare,
    // which this runs, reads the settings file again, and an open editor follows on its next frame.
    std::function<void (float)> storeScale;
    std::function<void()> openEditor, closeEditor;

    // What the host reads of each band's selection parameter.
    std::function<std::vector<float>()> bandSelection;
};

// The editor's picture read from its own X window once its curtain is gone and its curve is
// drawn, as the scale's layout has them.
juce::Image waitForEditorPicture (const EditorInHost& host, float scale)
{
    const EditorLayout layout (scale);
    const auto backdrop = backdropPicture (scale);
    juce::Image picture;

    host.runUntil (
        [&] {
            picture = kzvtest::grabWindow (host.editorWindow().window);
            return backdropShare (picture, layout, backdrop) > 0.99 && zeroDbLineShare (picture, layout) > 0.6;
        },
        screenTimeoutMilliseconds);

    return picture;
}

// After a scale change: the editor's X window has the scale's size, fills the area the host gives
// it and shows what a freshly opened editor at that scale shows, every pixel of it.
void expectEditorWindowAtScale (const EditorInHost& host, const juce::Image& reference, float scale,
                                const juce::String& snapshotName)
{
    const auto& expected = scaleCase (scale);
    juce::Image picture;

    host.runUntil (
        [&] {
            const auto editor = host.editorWindow();
            picture = kzvtest::grabWindow (editor.window);
            return editor.screenArea.getWidth() == expected.width && editor.screenArea.getHeight() == expected.height
                   && editor.screenArea == host.hostArea() && alikeShare (picture, reference) > 0.99;
        },
        screenTimeoutMilliseconds);

    const auto editor = host.editorWindow();
    EXPECT_TRUE (editor.mapped);
    EXPECT_EQ (editor.screenArea.getWidth(), expected.width);
    EXPECT_EQ (editor.screenArea.getHeight(), expected.height);
    EXPECT_EQ (editor.screenArea, host.hostArea());

    picture = kzvtest::grabWindow (editor.window);
    EXPECT_GT (alikeShare (picture, reference), 0.99);
    kzvtest::writeSnapshot (picture, snapshotName, scale);
}

// With band III alone selected: opens the editor fresh at each scale for the pictures to compare
// with, then once at 100 %, makes every change of the interface scale, up and down, between the
// three scales, and lets the host's loop run 10 s after the last.
void checkScaleChanges (const EditorInHost& host, const juce::String& snapshotName)
{
    const std::vector<float> bandIIISelected { 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f };
    ASSERT_EQ (host.bandSelection(), bandIIISelected);

    juce::Image references[std::size (scaleCases)];

    for (const auto& fresh : scaleCases)
    {
        host.storeScale (fresh.scale);
        host.openEditor();
        references[&fresh - scaleCases] = waitForEditorPicture (host, fresh.scale);
        ASSERT_EQ (references[&fresh - scaleCases].getBounds(), juce::Rectangle<int> (fresh.width, fresh.height));
        host.closeEditor();
    }

    host.storeScale (1.0f);
    host.openEditor();
    expectEditorWindowAtScale (host, references[0], 1.0f, snapshotName);

    for (const float scale : { 1.25f, 1.5f, 1.0f, 1.5f, 1.25f, 1.0f })
    {
        SCOPED_TRACE (scale);
        host.storeScale (scale);
        expectEditorWindowAtScale (host, references[&scaleCase (scale) - scaleCases], scale, snapshotName);
        EXPECT_EQ (host.bandSelection(), bandIIISelected);
    }

    // Hosts keep asking for the editor's size and passing on its window's events: nothing may take
    // the last change back.
    host.runUntil ([] { return false; }, 10000);
    expectEditorWindowAtScale (host, references[0], 1.0f, snapshotName);
    EXPECT_EQ (host.bandSelection(), bandIIISelected);
    host.closeEditor();
}

class HostedEditor : public HostedPluginTest
{
protected:
    // A fresh instance that reads the settings file as it stands: the plug-in keeps one copy of
    // its settings while any of its instances lives.
    void reloadPlugin()
    {
        plugin.reset();
        dispatchPendingMessages();
        plugin = createInstance();
        ASSERT_NE (plugin, nullptr);
        plugin->prepareToPlay (48000.0, blockSize);
    }

    // The threads of the process once a first editor has come and gone: it starts each
    // framework's timer thread (the host's and the plug-in's), which stays as long as that
    // framework does. Every later editor must leave the count as it finds it.
    int threadCountAfterAFirstEditor()
    {
        {
            HostWindow window (*plugin, { 20, 10 });
            EXPECT_GT (backdropShare (waitForCurtainToLift (window, EditorLayout (1.0f)), EditorLayout (1.0f),
                                      backdropPicture (1.0f)),
                       0.99);
        }

        dispatchPendingMessages();
        return threadCount();
    }

    // Two instances at 100 % and the fastest frame rate, their editors side by side.
    void openTwoInstances()
    {
        ASSERT_TRUE (writePluginSetting ("ui_scale", "scale", "1.00"));
        ASSERT_TRUE (writePluginSetting ("refreshRate", "fps", "100"));
        reloadPlugin();
        second = createInstance();
        ASSERT_NE (second, nullptr);
        second->prepareToPlay (48000.0, blockSize);
        instances[0] = plugin.get();
        instances[1] = second.get();
    }

    // Both editors open and have run their first frames.
    void openBothEditors()
    {
        const juce::Point<int> places[] = { { 0, 0 }, { 900, 0 } };

        for (int i = 0; i < 2; ++i)
            windows[i] = std::make_unique<HostWindow> (*instances[i], places[i]);

        const EditorLayout layout (1.0f);

        for (const auto& window : windows)
        {
            waitForCurtainToLift (*window, layout);
            ASSERT_GT (zeroDbLineShare (waitForZeroDbLine (*window, layout, true, [] {}), layout), 0.6);
        }
    }

    // What the host reads of each band's selection.
    std::vector<float> bandSelection() const
    {
        std::vector<float> selection;

        for (int band = 0; band < 6; ++band)
            selection.push_back (parameter (bandSelected1 + 18 * band).getValue());

        return selection;
    }

    void TearDown() override
    {
        for (auto& window : windows)
            window.reset();

        second.reset();
        HostedPluginTest::TearDown();
    }

    static constexpr int blockSize = 256;

    std::unique_ptr<juce::AudioPluginInstance> second;
    juce::AudioPluginInstance* instances[2] {};
    std::unique_ptr<HostWindow> windows[2];
};

// A host's audio thread: 48 kHz stereo in blocks of 256 frames at the pace of a sound card,
// with three parameters automated on every block, checking every output sample.
class AutomatedPlayback
{
public:
    explicit AutomatedPlayback (juce::AudioPluginInstance& pluginToPlay)
        : plugin (pluginToPlay), thread ([this] { run(); })
    {
    }

    ~AutomatedPlayback() { stop(); }

    void stop()
    {
        running = false;

        if (thread.joinable())
            thread.join();
    }

    long getBlocks() const { return blocks.load(); }
    long getNonFinite() const { return nonFinite.load(); }

    // Waits (running the host's loop) until another block has been played.
    bool waitForNextBlock() const
    {
        const auto seen = getBlocks();
        return kzvtest::pumpUntil ([&] { return getBlocks() > seen; }, screenTimeoutMilliseconds);
    }

private:
    void run()
    {
        constexpr int frames = 256;
        const auto period = std::chrono::microseconds (frames * 1000000 / 48000);
        juce::AudioBuffer<float> buffer (bufferChannels (plugin), frames);
        juce::MidiBuffer midi;
        auto due = std::chrono::steady_clock::now();
        long frame = 0;

        setHostValue (plugin, highPassActive, 1.0f);

        for (long block = 0; running; ++block)
        {
            const auto phase = 0.05 * (double) block;
            setHostValue (plugin, bandGain1, (float) (0.5 + 0.4 * std::sin (phase)));
            setHostValue (plugin, highPassFrequency, (float) (0.3 + 0.2 * std::cos (1.3 * phase)));
            setHostValue (plugin, outputGain, (float) (0.5 + 0.1 * std::sin (0.7 * phase)));

            for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                for (int i = 0; i < frames; ++i)
                    buffer.setSample (channel, i,
                                      channel < 2 ? (float) (0.25 * std::sin (0.031 * (double) (frame + i) + channel))
                                                  : 0.0f);

            plugin.processBlock (buffer, midi);

            for (int channel = 0; channel < plugin.getTotalNumOutputChannels(); ++channel)
                for (int i = 0; i < frames; ++i)
                    if (! std::isfinite (buffer.getSample (channel, i)))
                        nonFinite.fetch_add (1);

            frame += frames;
            blocks.fetch_add (1);

            // A sound card asks for the next block one period after the last.
            due += period;
            std::this_thread::sleep_until (due);
        }
    }

    juce::AudioPluginInstance& plugin;
    std::atomic<bool> running { true };
    std::atomic<long> blocks { 0 };
    std::atomic<long> nonFinite { 0 };
    std::thread thread;
};
} // namespace

TEST_P (HostedEditor, OpensAtEachStoredScaleShowingTheBackdropAndTheZeroDbLine)
{
    for (const auto& expected : scaleCases)
    {
        SCOPED_TRACE (expected.scale);
        ASSERT_TRUE (writePluginSetting ("ui_scale", "scale", juce::String (expected.scale, 2)));
        reloadPlugin();

        const EditorLayout layout (expected.scale);
        const auto picture = backdropPicture (expected.scale);
        ASSERT_TRUE (picture.isValid());

        auto window = std::make_unique<HostWindow> (*plugin, juce::Point<int> (20, 10));
        ASSERT_NE (window->getEditor(), nullptr);

        waitForCurtainToLift (*window, layout);
        waitForZeroDbLine (*window, layout, true, [] {});
        const auto shot = grabEditor (*window);

        EXPECT_EQ (window->getEditor()->getWidth(), expected.width);
        EXPECT_EQ (window->getEditor()->getHeight(), expected.height);
        ASSERT_TRUE (shot.isValid());
        EXPECT_EQ (shot.getBounds(), juce::Rectangle<int> (expected.width, expected.height));

        kzvtest::writeSnapshot (shot, juce::String ("hosted_editor_") + GetParam().name, expected.scale);

        EXPECT_GT (nonBlackShare (shot), 0.25);
        EXPECT_GT (backdropShare (shot, layout, picture), 0.99);
        EXPECT_GT (zeroDbLineShare (shot, layout), 0.6);

        window.reset();
        dispatchPendingMessages();
    }
}

TEST_P (HostedEditor, FiftyOpenCloseCyclesWhileAudioPlaysWithAutomation)
{
    // The editor's fastest frame rate: four frames take 40 ms.
    ASSERT_TRUE (writePluginSetting ("ui_scale", "scale", "1.00"));
    ASSERT_TRUE (writePluginSetting ("refreshRate", "fps", "100"));
    reloadPlugin();

    const juce::Point<int> topLeft (20, 10);
    const int threadsBefore = threadCountAfterAFirstEditor();

    AutomatedPlayback playback (*plugin);

    const EditorLayout layout (1.0f);
    const auto picture = backdropPicture (1.0f);

    for (int cycle = 0; cycle < 50; ++cycle)
    {
        SCOPED_TRACE (cycle);
        juce::Rectangle<int> area;

        {
            HostWindow window (*plugin, topLeft);
            ASSERT_NE (window.getEditor(), nullptr);
            area = window.getEditorScreenArea();

            ASSERT_GT (backdropShare (waitForCurtainToLift (window, layout), layout, picture), 0.99);
            ASSERT_TRUE (playback.waitForNextBlock());
        }

        // Gone from the screen, so that the next cycle's editor is seen afresh.
        ASSERT_LT (backdropShare (kzvtest::grabScreenArea (area), layout, picture), 0.5);
    }

    playback.stop();
    EXPECT_GT (playback.getBlocks(), 50);
    EXPECT_EQ (playback.getNonFinite(), 0);

    EXPECT_TRUE (kzvtest::pumpUntil ([&] { return threadCount() == threadsBefore; }, screenTimeoutMilliseconds))
        << threadCount() << " threads, " << threadsBefore << " after the first editor";
}

TEST_P (HostedEditor, TwoInstancesEditorsOpenTogetherAndCloseInEitherOrder)
{
    openTwoInstances();
    const int threadsBefore = threadCountAfterAFirstEditor();

    for (const int closingFirst : { 0, 1 })
    {
        SCOPED_TRACE (closingFirst);
        openBothEditors();
        windows[closingFirst].reset();
        dispatchPendingMessages();
        windows[1 - closingFirst].reset();

        EXPECT_TRUE (kzvtest::pumpUntil ([&] { return threadCount() == threadsBefore; }, screenTimeoutMilliseconds))
            << threadCount() << " threads, " << threadsBefore << " after the first editor";
    }
}

TEST_P (HostedEditor, TheEditorLeftOpenKeepsRunningItsFrames)
{
    // The framework's hosts give all their windows one run loop (a VST3 host) or one idle call
    // source (a VST2 host): the editor closed first must leave it to the other.
    openTwoInstances();

    for (const int closingFirst : { 0, 1 })
    {
        SCOPED_TRACE (closingFirst);
        openBothEditors();
        windows[closingFirst].reset();

        // Its curve follows band I's gain up and back down.
        const int staying = 1 - closingFirst;
        auto& instance = *instances[staying];
        const EditorLayout layout (1.0f);

        const auto play = [&] { playSilence (instance); };

        setHostValue (instance, bandGain1, 1.0f);
        EXPECT_LT (zeroDbLineShare (waitForZeroDbLine (*windows[staying], layout, false, play), layout), 0.6);

        setHostValue (instance, bandGain1, 0.5f);
        EXPECT_GT (zeroDbLineShare (waitForZeroDbLine (*windows[staying], layout, true, play), layout), 0.6);

        windows[staying].reset();
        dispatchPendingMessages();
    }
}

// The framework's hosts follow the editor's size requests: the VST2 host through sizeWindow (it
// resizes the editor's window and then its own), the VST3 host through IPlugFrame::resizeView.
TEST_P (HostedEditor, ScaleChangesResizeAndRepaintTheEditorWindowAndKeepTheSelection)
{
    ASSERT_TRUE (writePluginSetting ("refreshRate", "fps", "100"));
    reloadPlugin();

    // Band III on and alone selected.
    setHostValue (*plugin, bandActive1 + 18 * 2, 1.0f);

    for (int band = 0; band < 6; ++band)
        setHostValue (*plugin, bandSelected1 + 18 * band, band == 2 ? 1.0f : 0.0f);

    playSilence (*plugin);

    std::unique_ptr<HostWindow> window;
    EditorInHost host;
    host.editorWindow = [&] {
        auto* peer = window->getPeer();
        return peer != nullptr
                   ? kzvtest::innermostWindow ((unsigned long) (juce::pointer_sized_uint) peer->getNativeHandle())
                   : kzvtest::XWindowState();
    };
    host.hostArea = [&] { return window->getEditorScreenArea(); };
    host.runUntil = [] (const std::function<bool()>& condition, int timeout) {
        return kzvtest::pumpUntil (condition, timeout);
    };
    host.storeScale = [this] (float scale) {
        ASSERT_TRUE (writePluginSetting ("ui_scale", "scale", juce::String (scale, 2)));

        // The framework's hosts skip a prepare at unchanged settings while the plug-in is active.
        plugin->releaseResources();
        plugin->prepareToPlay (48000.0, blockSize);
    };
    host.openEditor = [&] { window = std::make_unique<HostWindow> (*plugin, juce::Point<int> (0, 0)); };
    host.closeEditor = [&] {
        window.reset();
        dispatchPendingMessages();
    };
    host.bandSelection = [this] {
        std::vector<float> selection;

        for (int band = 0; band < 6; ++band)
            selection.push_back (parameter (bandSelected1 + 18 * band).getValue());

        return selection;
    };

    checkScaleChanges (host, juce::String ("hosted_scale_change_") + GetParam().name);
}

// The VST2 editor in a plug-in window made the way Linux DAWs make theirs: the host resizes its own
// container only, so the plug-in has to resize its window itself.
TEST (HostedVst2EditorInADawWindow, ScaleChangesResizeAndRepaintTheEditorWindowAndKeepTheSelection)
{
    ASSERT_TRUE (writePluginSetting ("refreshRate", "fps", "100"));
    rawvst2::Host plugin;
    auto* effect = plugin.effect();
    ASSERT_NE (effect, nullptr);
    plugin.resume (48000.0, 256);

    // Band III on and alone selected.
    effect->setParameter (effect, bandActive1 + 18 * 2, 1.0f);

    for (int band = 0; band < 6; ++band)
        effect->setParameter (effect, bandSelected1 + 18 * band, band == 2 ? 1.0f : 0.0f);

    std::unique_ptr<Vst2DawWindow> window;
    EditorInHost host;
    host.editorWindow = [&] { return kzvtest::innermostWindow (window->getContainer()); };
    host.hostArea = [&] { return window->getContainerArea(); };
    host.runUntil = [&] (const std::function<bool()>& condition, int timeout) {
        return window->runUntil (condition, timeout);
    };
    host.storeScale = [&] (float scale) {
        ASSERT_TRUE (writePluginSetting ("ui_scale", "scale", juce::String (scale, 2)));
        plugin.resume (48000.0, 256);
    };
    host.openEditor = [&] { window = std::make_unique<Vst2DawWindow> (plugin, juce::Point<int> (0, 0)); };
    host.closeEditor = [&] { window.reset(); };
    host.bandSelection = [&] {
        std::vector<float> selection;

        for (int band = 0; band < 6; ++band)
            selection.push_back (effect->getParameter (effect, bandSelected1 + 18 * band));

        return selection;
    };

    checkScaleChanges (host, "hosted_scale_change_VST2_daw");
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedEditor, testing::ValuesIn (bothFormats()), formatName);
