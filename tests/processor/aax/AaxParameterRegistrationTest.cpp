/*
 * Checks what the AAX wrapper tells the host about the parameters and what passes between them
 * later. Instances are made from the registered creation function and given a recording registry,
 * which keeps the registered parameters and holds notifications until takeNotifications empties
 * it. Expected values come from the published parameter order and a separate parameter list, so
 * model indexes, host positions and AAX identifiers are checked against each other. A scripted
 * processor supplies a meter, an inverted control and a large step count for the last test.
 */
#include "tests/processor/aax/AaxTestSupport.h"

#include "processor/ProductParameterIndex.h"
#include "processor/aax/JuceAAX_Processor.h"
#include "product/HostParameterOrder.h"
#include "product/KestruneVeskZQAudioProcessor.h"

#include <gtest/gtest.h>

using namespace aaxTest;
using namespace ProductParam;
using Notification = RecordingAaxParameterRegistry::Notification;
using Type = AaxParameterDescription::Type;

namespace
{
// The highest step count the wrapper registers: the product's gains and a scripted parameter with
// 5000 steps both come out at 2048.
constexpr int maximumSteps = 2048;

// A plug-in instance as an AAX host makes one: through the creation function the description
// registered, then handed the host's registry.
struct AaxInstance
{
    AaxInstance()
    {
        // The collection lives only until the end of the constructor; the creation function is
        // copied out of it first.
        const auto collection = registerLibrary();
        const auto factory = onlyEffect (*collection).effectParametersFactory;

        if (factory == nullptr)
        {
            ADD_FAILURE() << "no creation function";
            return;
        }

        parameters = factory();
        parameters->initialise (registry);
    }

    KestruneVeskZQAudioProcessor& processor()
    {
        auto& wrapper = dynamic_cast<AAXClasses::JuceAAX_Processor&> (*parameters);
        return dynamic_cast<KestruneVeskZQAudioProcessor&> (wrapper.getPluginInstance());
    }

    // Declared before the parameter object so that it is destroyed after it: the object is
    // initialised with this registry and must not outlive it.
    RecordingAaxParameterRegistry registry;
    std::unique_ptr<AaxEffectParameters> parameters;
};

// The product's parameter names by model index, from a list of its own.
juce::StringArray modelNames()
{
    // The names are read from a fresh list, not from an instance, so a mistake in the wrapper's
    // order cannot appear on both sides of the comparison.
    ParamList reference { numParameters };
    ProductParameters::addParameters (reference);

    juce::StringArray names;

    for (int index = 0; index < numParameters; ++index)
        names.add (reference.getParameter (index).getName());

    return names;
}

// Host positions of model indexes in the AAX order, from its published entries.
int hostPositionOf (int modelIndex)
{
    // The search inverts the order, which maps host position to model index. A model index that is
    // not in it would give order.size(), one past the last position.
    const auto order = getLegacyParameterOrder();
    return (int) (std::find (order.begin(), order.end(), modelIndex) - order.begin());
}

// A parameter whose host-facing answers are set up front.
struct ScriptedParameter : juce::AudioProcessorParameter
{
    ScriptedParameter (juce::String parameterName, int steps, bool inverted = false, bool automatable = true,
                       Category parameterCategory = genericParameter)
        : name (std::move (parameterName)),
          numSteps (steps),
          orientationInverted (inverted),
          canAutomate (automatable),
          category (parameterCategory)
    {
    }

    float getValue() const override { return value; }
    void setValue (float newValue) override { value = newValue; }
    float getDefaultValue() const override { return 0.25f; }
    // Cuts the name to the length asked for, which is how Fine Steps comes to be registered with
    // the short name Fine, its first four characters.
    juce::String getName (int maximumLength) const override { return name.substring (0, maximumLength); }
    juce::String getLabel() const override { return {}; }
    float getValueForText (const juce::String&) const override { return 0.0f; }
    int getNumSteps() const override { return numSteps; }
    // JUCE's default step count is the largest int, so 5000 steps count as discrete and a
    // parameter with the default count as continuous.
    bool isDiscrete() const override { return numSteps < juce::AudioProcessor::getDefaultNumParameterSteps(); }
    bool isOrientationInverted() const override { return orientationInverted; }
    bool isAutomatable() const override { return canAutomate; }
    Category getCategory() const override { return category; }

    const juce::String name;
    const int numSteps;
    const bool orientationInverted, canAutomate;
    const Category category;
    float value = 0.0f;
};

struct ScriptedProcessor : PlainProcessor
{
    ScriptedProcessor()
    {
        // addParameter takes ownership and numbers parameters in the order added, so these are 0,
        // 1 and 2, with the meter in the middle to show whether later positions shift.
        addParameter (new ScriptedParameter ("Fine Steps", 5000));
        addParameter (new ScriptedParameter ("Output Level", juce::AudioProcessor::getDefaultNumParameterSteps(), false,
                                             true, juce::AudioProcessorParameter::outputMeter));
        addParameter (new ScriptedParameter ("Inverted Depth", 10, true, false));
    }
};
} // namespace

TEST (AaxParameterRegistration, RegistersEveryParameterInTheAaxHostOrder)
{
    AaxInstance instance;
    const auto& registered = instance.registry.getParameters();
    ASSERT_EQ ((int) registered.size(), numParameters);

    const auto order = getLegacyParameterOrder();
    const auto names = modelNames();

    for (int position = 0; position < numParameters; ++position)
    {
        const auto& parameter = registered[(size_t) position];
        const bool bypass = order[(size_t) position] == masterBypass;

        // Identifiers are the decimal host position, except for the bypass, which has a fixed
        // name. Its position still counts: the bypass takes place 111 and the next parameter is
        // 112.
        EXPECT_EQ (parameter.identifier, bypass ? juce::String ("MasterBypassID") : juce::String (position))
            << position;
        EXPECT_EQ (parameter.receivesHostBypass, bypass) << position;
        EXPECT_EQ (parameter.name, names[order[(size_t) position]]) << position;
        EXPECT_EQ (parameter.shortenedName, parameter.name) << position;
        EXPECT_TRUE (parameter.automatable) << position;
        EXPECT_EQ (parameter.orientation, 0) << position;
    }

    // Spot checks against the published order: positions 9, 120, 118 and 111.
    EXPECT_EQ (registered[9].name, names[bandIndex (0, bandDynActive)]);
    EXPECT_EQ (registered[120].name, names[bandIndex (0, bandDynDirection)]);
    EXPECT_EQ (registered[118].name, names[analyserMode]);
    EXPECT_EQ (registered[111].identifier, "MasterBypassID");
}

TEST (AaxParameterRegistration, DefaultsAreTheAdaptorsHostDefaults)
{
    AaxInstance instance;
    auto& processor = instance.processor();

    for (const auto& parameter : instance.registry.getParameters())
    {
        // The bypass identifier holds no number and getIntValue would turn it into 0, comparing
        // the bypass with the first parameter's default.
        const int position = parameter.identifier == "MasterBypassID" ? hostPositionOf (masterBypass)
                                                                      : parameter.identifier.getIntValue();
        EXPECT_FLOAT_EQ (parameter.defaultValue, processor.getParameterAdaptor (position)->getDefaultValue())
            << position;
    }
}

TEST (AaxParameterRegistration, StepsAndTypeFollowTheSteppedSetting)
{
    struct Case
    {
        int modelIndex;
        bool forceOld;
        Type type;
        int steps;
    };
    // In these cases only the type depends on the setting, and only for stepped parameters:
    // quality has 5 steps either way but turns from discrete to continuous when the old behaviour
    // is forced. The gains are continuous with the highest step count in both cases.
    const Case cases[] = {
        { quality, false, Type::discrete, 5 },
        { quality, true, Type::continuous, 5 },
        { channels, false, Type::discrete, 9 },
        { masterBypass, true, Type::continuous, 2 },
        { bandIndex (0, bandGain), false, Type::continuous, maximumSteps },
        { bandIndex (0, bandGain), true, Type::continuous, maximumSteps },
        { masterGain, false, Type::continuous, maximumSteps },
        { masterGain, true, Type::continuous, maximumSteps },
    };

    for (const auto& c : cases)
    {
        // The settings are written before the instance is made, because the parameters are
        // registered while it is constructed.
        writeAaxSettings ("0", c.forceOld ? "1" : "0");
        AaxInstance instance;
        ASSERT_EQ (KestruneAudioProcessor::isAaxSteppedForceOldBehavior(), c.forceOld);

        const int position = hostPositionOf (c.modelIndex);
        const auto* parameter = instance.registry.findParameter (
            c.modelIndex == masterBypass ? juce::String ("MasterBypassID") : juce::String (position));
        ASSERT_NE (parameter, nullptr) << c.modelIndex;
        EXPECT_EQ (parameter->type, c.type) << c.modelIndex << (c.forceOld ? " forced" : "");
        EXPECT_EQ (parameter->numberOfSteps, c.steps) << c.modelIndex << (c.forceOld ? " forced" : "");
    }
}

TEST (AaxParameterRegistration, TellsTheHostOfChangesUnderTheAaxIdentifiers)
{
    AaxInstance instance;
    auto& processor = instance.processor();
    auto& controller = processor.getStateController();

    // Whatever construction left pending goes first.
    processor.notifyHostOfChangedParameters();
    instance.registry.takeNotifications();

    // A preset or undo step moves parameters; the host hears of them afterwards.
    const float analyserPosition = 0.5f;
    // This change is expected as a single plain notification with no touch around it, unlike the
    // editor's changes below.
    controller.setNormalisedWithUndo (analyserMode, analyserPosition);
    processor.notifyHostOfChangedParameters();

    // An editor drag, bracketed as one gesture.
    processor.beginHostGesture (masterGain);
    processor.setParameterFromEditor (masterGain, 0.75f);
    processor.endHostGesture (masterGain);
    // A change of the editor's outside a gesture is a gesture of its own.
    processor.setParameterFromEditor (masterBypass, 1.0f);

    const auto notifications = instance.registry.takeNotifications();
    const auto gain = juce::String (hostPositionOf (masterGain));

    struct Expected
    {
        Notification::Kind kind;
        juce::String identifier;
        float value;
    };
    // The first value is read back from the controller because the parameter need not land exactly
    // on the 0.5 asked for. Touch entries have no parameter value to compare and are recorded as
    // 0.
    const Expected expected[] = {
        { Notification::Kind::changed, "118", controller.getNormalisedValue (analyserMode) },
        { Notification::Kind::touchBegan, gain, 0.0f },
        { Notification::Kind::changed, gain, 0.75f },
        { Notification::Kind::touchEnded, gain, 0.0f },
        { Notification::Kind::touchBegan, "MasterBypassID", 0.0f },
        { Notification::Kind::changed, "MasterBypassID", 1.0f },
        { Notification::Kind::touchEnded, "MasterBypassID", 0.0f },
    };

    // The loop indexes expected by the number of notifications, so a different count has to stop
    // the test here.
    ASSERT_EQ (notifications.size(), std::size (expected));

    for (size_t i = 0; i < notifications.size(); ++i)
    {
        EXPECT_EQ (notifications[i].kind, expected[i].kind) << i;
        EXPECT_EQ (notifications[i].identifier, expected[i].identifier) << i;
        EXPECT_NEAR (notifications[i].value, expected[i].value, 1e-6f) << i;
    }

    EXPECT_EQ (instance.registry.getUnknownIdentifierCount(), 0);
}

TEST (AaxParameterRegistration, TheHostMovesTheParameterItNames)
{
    AaxInstance instance;
    auto& controller = instance.processor().getStateController();

    instance.parameters->setParameterFromHost (juce::String (hostPositionOf (masterGain)), 0.25f);
    instance.parameters->setParameterFromHost ("MasterBypassID", 1.0f);
    // An identifier that belongs to no parameter must be ignored, without a notification in
    // return.
    instance.parameters->setParameterFromHost ("no such parameter", 1.0f);

    EXPECT_NEAR (controller.getNormalisedValue (masterGain), 0.25f, 1e-6f);
    EXPECT_TRUE (controller.getBoolValue (masterBypass));

    // Nothing else moved, and the host is not told back what it did.
    EXPECT_TRUE (instance.registry.takeNotifications().empty());
}

TEST (AaxParameterRegistration, LimitsStepsTurnsMetersAsideAndReversesInvertedControls)
{
    RecordingAaxParameterRegistry registry;
    // The wrapper is built directly, bypassing the creation function, because that one makes the
    // product's processor. The registry is declared first and so outlives the wrapper.
    AAXClasses::JuceAAX_Processor wrapper (std::make_unique<ScriptedProcessor>());
    wrapper.initialise (registry);

    const auto& registered = registry.getParameters();
    // Three parameters were added, but the meter is kept out of the registry and listed by
    // getMeters instead.
    ASSERT_EQ (registered.size(), 2u);

    EXPECT_EQ (registered[0].identifier, "0");
    EXPECT_EQ (registered[0].numberOfSteps, maximumSteps);
    EXPECT_EQ (registered[0].orientation, 0);
    EXPECT_EQ (registered[0].name, "Fine Steps");
    EXPECT_EQ (registered[0].shortenedName, "Fine");

    // The identifier stays at the processor's position 2; it is not renumbered to close the gap
    // the meter leaves.
    EXPECT_EQ (registered[1].identifier, "2");
    EXPECT_EQ (registered[1].orientation, 0x13);
    EXPECT_FALSE (registered[1].automatable);
    EXPECT_EQ (registered[1].type, Type::discrete);
    EXPECT_EQ (registered[1].numberOfSteps, 10);

    for (const auto& parameter : registered)
        EXPECT_FALSE (parameter.receivesHostBypass);

    ASSERT_EQ (wrapper.getMeters().size(), 1);
    EXPECT_EQ (wrapper.getMeters()[0]->getName (100), "Output Level");
    EXPECT_EQ (wrapper.getParameterIdentifier (1), "");

    // A meter's movements are no parameter change for the host.
    wrapper.getPluginInstance().getParameters()[1]->sendValueChangedMessageToListeners (0.5f);
    EXPECT_TRUE (registry.takeNotifications().empty());
}
