/*
 * Runs the AAX user interface as a host would: it makes the parameter object and then the
 * interface from the registered creation functions, opens a view in a recording container and
 * closes it again. The editor found in the view belongs to the processor inside the parameter
 * object, so size requests can be read from the container and parameter changes from the registry.
 * The editor exists only between createViewContainer and deleteViewContainer, or until the
 * interface is deleted, and its pointer must not be used after that.
 */
#include "tests/processor/aax/AaxTestSupport.h"

#include "gui/editor/KestruneVeskZQAudioProcessorEditor.h"
#include "gui/editor/ProductEditorFactory.h"
#include "processor/ProductParameterIndex.h"
#include "processor/aax/JuceAAX_GUI.h"
#include "processor/aax/JuceAAX_Processor.h"
#include "product/KestruneVeskZQAudioProcessor.h"

#include <gtest/gtest.h>

using namespace aaxTest;

namespace
{
// An instance as an AAX host makes one and shows it: the parameter object and the user
// interface through the creation functions the description registered, the interface handed
// the parameter object.
struct AaxInstanceWithGui
{
    AaxInstanceWithGui()
    {
        const auto collection = registerLibrary();
        const auto& effect = onlyEffect (*collection);

        if (effect.effectParametersFactory == nullptr || effect.effectGuiFactory == nullptr)
        {
            ADD_FAILURE() << "a creation function is missing";
            return;
        }

        parameters = effect.effectParametersFactory();
        parameters->initialise (registry);
        gui = effect.effectGuiFactory();
        gui->initialise (*parameters);
    }

    // The host deletes the interface before the parameter object.
    ~AaxInstanceWithGui()
    {
        // Members are destroyed in reverse order of declaration, which would take the container
        // away first. Resetting by hand ends an open view while its container still exists, and
        // keeps the processor alive until the editor is gone.
        gui.reset();
        parameters.reset();
    }

    KestruneVeskZQAudioProcessor& processor()
    {
        // The cast to a reference throws std::bad_cast if the creation function made some other
        // type, so a wrong object ends the test at once instead of being used.
        auto& wrapper = dynamic_cast<AAXClasses::JuceAAX_Processor&> (*parameters);
        return dynamic_cast<KestruneVeskZQAudioProcessor&> (wrapper.getPluginInstance());
    }

    AAXClasses::JuceAAX_GUI& juceGui() { return dynamic_cast<AAXClasses::JuceAAX_GUI&> (*gui); }

    KestruneVeskZQAudioProcessorEditor* editor()
    {
        return dynamic_cast<KestruneVeskZQAudioProcessorEditor*> (juceGui().getEditor());
    }

    RecordingAaxParameterRegistry registry;
    std::unique_ptr<AaxEffectParameters> parameters;
    std::unique_ptr<AaxEffectGui> gui;
    RecordingAaxViewContainer container;
};

// A parameter object that is not this plug-in's.
struct ForeignParameters : AaxEffectParameters
{
    void initialise (AaxParameterRegistry&) override {}
    void setParameterFromHost (const juce::String&, float) override {}
};

// Takes the editor factory away for a test, and puts the product's back afterwards.
struct NoEditorFactory
{
    // The factory is static to the processor class, so its removal reaches instances that already
    // exist; without the destructor, later tests in the same run would get no editor either.
    NoEditorFactory() { KestruneVeskZQAudioProcessor::setEditorFactory (nullptr); }
    ~NoEditorFactory() { installProductEditor(); }
};

const juce::Rectangle<int> defaultSize (0, 0, 830, 598);
} // namespace

TEST (AaxEditor, TheDescriptionRegistersTheCreationFunctionsOfTheInstanceAndOfItsInterface)
{
    const auto collection = registerLibrary();
    const auto& effect = onlyEffect (*collection);
    EXPECT_EQ (effect.effectParametersFactory, &AAXClasses::JuceAAX_Processor::create);
    EXPECT_EQ (effect.effectGuiFactory, &AAXClasses::JuceAAX_GUI::create);
}

TEST (AaxEditor, TheViewHoldsTheProductEditorOfTheInstancesProcessorAtItsDefaultSize)
{
    AaxInstanceWithGui instance;
    EXPECT_EQ (instance.gui->getViewSize(), juce::Rectangle<int>()) << "no view before the host asks";

    instance.gui->createViewContainer (instance.container);
    auto* editor = instance.editor();
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (&editor->processor, &instance.processor());
    EXPECT_EQ (instance.processor().getActiveEditor(), editor);
    EXPECT_EQ (instance.processor().wrapperType, juce::AudioProcessor::wrapperType_AAX);
    EXPECT_EQ (instance.gui->getViewSize(), defaultSize);
    EXPECT_EQ (editor->getBounds(), defaultSize);
    EXPECT_TRUE (instance.container.requestedSizes.empty()) << "the host asks for the first size itself";

    // A second request while the view is open keeps the same editor.
    instance.gui->createViewContainer (instance.container);
    EXPECT_EQ (instance.editor(), editor);

    editor->frameTimerCallback();
    instance.gui->deleteViewContainer();
    EXPECT_EQ (instance.juceGui().getEditor(), nullptr);
    EXPECT_EQ (instance.processor().getActiveEditor(), nullptr);
    EXPECT_EQ (instance.gui->getViewSize(), juce::Rectangle<int>());
}

TEST (AaxEditor, TheEditorsNewSizeIsAskedOfTheHostAndARefusedOneIsUndone)
{
    AaxInstanceWithGui instance;
    instance.gui->createViewContainer (instance.container);
    auto* editor = instance.editor();
    ASSERT_NE (editor, nullptr);

    editor->setEditorSize (900, 650);
    ASSERT_EQ (instance.container.requestedSizes.size(), 1u);
    EXPECT_EQ (instance.container.requestedSizes.back(), juce::Point<int> (900, 650));
    EXPECT_EQ (instance.gui->getViewSize(), juce::Rectangle<int> (0, 0, 900, 650));

    // From here the container turns requests down. It still records the 1000 by 700 request, but
    // the editor goes back to 900 by 650, and putting the size back must not reach the host as a
    // third request.
    instance.container.refuseSizes = true;
    editor->setEditorSize (1000, 700);
    ASSERT_EQ (instance.container.requestedSizes.size(), 2u);
    EXPECT_EQ (instance.container.requestedSizes.back(), juce::Point<int> (1000, 700));
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 900, 650)) << "the host kept its window";
    EXPECT_EQ (instance.gui->getViewSize(), juce::Rectangle<int> (0, 0, 900, 650));
    EXPECT_EQ (instance.container.requestedSizes.size(), 2u) << "undoing asks for nothing";
}

TEST (AaxEditor, AViewOpenedAgainFindsThePanelOpenAndAsksForItsRoom)
{
    AaxInstanceWithGui instance;
    instance.gui->createViewContainer (instance.container);
    ASSERT_NE (instance.editor(), nullptr);
    instance.editor()->setSmartOpsOpen (true);
    instance.gui->deleteViewContainer();
    EXPECT_TRUE (*instance.processor().getSmartOpsOpenFlag()) << "the panel choice outlives the editor";

    instance.container.requestedSizes.clear();
    instance.gui->createViewContainer (instance.container);
    auto* editor = instance.editor();
    ASSERT_NE (editor, nullptr);
    EXPECT_TRUE (editor->getSmartActionComponent().isOpen());
    // The open panel adds 383 to the default width, giving a view 1213 wide at the same height of
    // 598.
    EXPECT_EQ (instance.gui->getViewSize(), juce::Rectangle<int> (0, 0, 830 + 383, 598));

    editor->setSmartOpsOpen (false);
    editor->frameTimerCallback();
    ASSERT_FALSE (instance.container.requestedSizes.empty());
    EXPECT_EQ (instance.container.requestedSizes.back(), juce::Point<int> (830, 598));
    EXPECT_EQ (instance.gui->getViewSize(), defaultSize);
}

TEST (AaxEditor, TheHostsAutomationReachesTheEditorAndTheEditorsChangesReachTheHost)
{
    AaxInstanceWithGui instance;
    instance.gui->createViewContainer (instance.container);
    auto* editor = instance.editor();
    ASSERT_NE (editor, nullptr);

    // The host knows the output gain by its host position.
    auto& processor = instance.processor();
    auto& wrapper = dynamic_cast<AAXClasses::JuceAAX_Processor&> (*instance.parameters);
    juce::String identifier;

    // The position is looked up by model index because the AAX order differs from the model order,
    // and the registry knows the parameter by the identifier of its host position.
    for (int position = 0; position < processor.getParameters().size(); ++position)
        if (processor.getParameterAdaptor (position)->getModelIndex() == ProductParam::masterGain)
            identifier = wrapper.getParameterIdentifier (position);

    ASSERT_TRUE (identifier.isNotEmpty());
    // Empties the record, so that the later search cannot be satisfied by something sent while the
    // instance was made or the view opened.
    instance.registry.takeNotifications();

    instance.parameters->setParameterFromHost (identifier, 0.8f);
    editor->frameTimerCallback();
    EXPECT_NEAR (editor->getMaster().outGainSlider.getValue(), 0.8, 1.0e-3);

    // With sendNotificationSync the slider calls its listeners before setValue returns, so the
    // host's notification is expected without running a message loop.
    editor->getMaster().outGainSlider.setValue (0.3, juce::sendNotificationSync);
    bool told = false;

    // Several changes may be recorded for the gain; told is overwritten by each match, so the last
    // value sent decides.
    for (const auto& notification : instance.registry.takeNotifications())
        if (notification.kind == RecordingAaxParameterRegistry::Notification::Kind::changed
            && notification.identifier == identifier)
            told = std::abs (notification.value - 0.3f) < 1.0e-3f;

    EXPECT_TRUE (told);
    EXPECT_EQ (instance.registry.getUnknownIdentifierCount(), 0);
}

TEST (AaxEditor, TheInterfaceDeletedWithItsViewOpenTakesTheEditorWithIt)
{
    AaxInstanceWithGui instance;
    instance.gui->createViewContainer (instance.container);
    ASSERT_NE (instance.editor(), nullptr);

    instance.gui.reset();
    EXPECT_EQ (instance.processor().getActiveEditor(), nullptr);
}

TEST (AaxEditor, WithoutAnEditorTheViewIsEmpty)
{
    AaxInstanceWithGui instance;
    // The editor is made when the view is created, not with the instance, so taking the factory
    // away at this point is early enough. Declared after the instance, this object puts the
    // factory back before the instance is destroyed.
    const NoEditorFactory noFactory;

    instance.gui->createViewContainer (instance.container);
    EXPECT_EQ (instance.juceGui().getEditor(), nullptr);
    EXPECT_EQ (instance.gui->getViewSize(), juce::Rectangle<int>());
    instance.gui->deleteViewContainer();
}

TEST (AaxEditor, AParameterObjectOfAnotherPlugInGivesNoView)
{
    ForeignParameters foreign;
    auto gui = AAXClasses::JuceAAX_GUI::create();
    RecordingAaxViewContainer container;

    // The interface is given a parameter object that is no JuceAAX_Processor, so it has no plug-in
    // instance to ask for an editor. Opening and closing must still work, with an empty view size.
    gui->initialise (foreign);
    gui->createViewContainer (container);
    EXPECT_EQ (gui->getViewSize(), juce::Rectangle<int>());
    gui->deleteViewContainer();
}

TEST (AaxEditor, TheViewSitsInTheHostsWindow)
{
    juce::Component hostWindow;
    hostWindow.setBounds (0, 0, 1300, 900);
    // A component has a native window handle only once it is on the desktop, and the container
    // below is built from that handle.
    hostWindow.addToDesktop (0);
    hostWindow.setVisible (true);
    ASSERT_NE (hostWindow.getWindowHandle(), nullptr);

    {
        // The inner scope ends the instance and its container before the host window leaves the
        // desktop, so the handle stays valid for as long as they hold it.
        AaxInstanceWithGui instance;
        RecordingAaxViewContainer container (hostWindow.getWindowHandle());
        instance.gui->createViewContainer (container);

        auto* view = instance.juceGui().getView();
        ASSERT_NE (view, nullptr);
        EXPECT_TRUE (view->isOnDesktop());
        EXPECT_TRUE (view->isVisible());
        EXPECT_NE (view->getPeer(), nullptr);
        EXPECT_NE (view->getPeer(), hostWindow.getPeer());
        EXPECT_EQ (view->getBounds(), defaultSize);

        instance.gui->deleteViewContainer();
    }

    hostWindow.removeFromDesktop();
}
