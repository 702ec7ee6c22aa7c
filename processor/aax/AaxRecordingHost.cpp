/*
 * Plays the host's side of the AAX interfaces and stores what it is told, so that it can be read
 * back. A collection makes effect descriptors, these make components, and components make property
 * maps; the maker owns each object and hands out a reference. An object counts only once it is
 * passed back to its maker, which looks it up by address and raises misuses for a stranger. The
 * parameter registry stands apart: it logs notifications under a mutex, as they can arrive on
 * several threads.
 */
#include "processor/aax/AaxRecordingHost.h"

#include <algorithm>

//==============================================================================
void RecordingAaxPropertyMap::addProperty (AaxProperty property, juce::int32 value)
{
    // Setting a property again replaces its value, so the last one wins.
    properties[property] = value;
}

//==============================================================================
bool RecordingAaxComponentDescriptor::Field::operator== (const Field& other) const
{
    // The order of the meter IDs matters too: the same IDs in another order make a different
    // shape.
    return kind == other.kind && bytes == other.bytes && meterIds == other.meterIds;
}

void RecordingAaxComponentDescriptor::declare (int field, const Field& shape)
{
    // emplace leaves an existing entry alone and returns it, which is what lets a component with
    // two processing descriptions declare its fields twice. Declaring field 6 first as private
    // data and then as meter taps adds one misuse, and the private data stays.
    const auto [existing, added] = fields.emplace (field, shape);

    if (! added && ! (existing->second == shape))
        ++misuses;
}

void RecordingAaxComponentDescriptor::addAudioInput (int field)
{
    declare (field, { FieldKind::audioInput, 0, {} });
}

void RecordingAaxComponentDescriptor::addAudioOutput (int field)
{
    declare (field, { FieldKind::audioOutput, 0, {} });
}

void RecordingAaxComponentDescriptor::addBufferLength (int field)
{
    declare (field, { FieldKind::bufferLength, 0, {} });
}

void RecordingAaxComponentDescriptor::addSidechainInput (int field)
{
    declare (field, { FieldKind::sidechainInput, 0, {} });
}

void RecordingAaxComponentDescriptor::addDataInPort (int field, size_t bytes)
{
    declare (field, { FieldKind::dataInPort, bytes, {} });
}

void RecordingAaxComponentDescriptor::addPrivateData (int field, size_t bytes)
{
    declare (field, { FieldKind::privateData, bytes, {} });
}

void RecordingAaxComponentDescriptor::addMeterTaps (int field, const std::vector<juce::int32>& meterIds)
{
    declare (field, { FieldKind::meterTaps, 0, meterIds });
}

AaxPropertyMap& RecordingAaxComponentDescriptor::newPropertyMap()
{
    // Each map lives in its own allocation, so references handed out earlier stay valid when the
    // vector grows.
    propertyMaps.push_back (std::make_unique<RecordingAaxPropertyMap>());
    return *propertyMaps.back();
}

void RecordingAaxComponentDescriptor::addProcessingDescription (const AaxPropertyMap& properties)
{
    // The argument arrives as the interface type. Matching its address against the maps made here
    // proves where it came from and gives access to the recorded properties without a cast.
    const auto made = std::find_if (propertyMaps.begin(), propertyMaps.end(),
                                    [&properties] (const auto& map) { return map.get() == &properties; });

    if (made == propertyMaps.end())
    {
        ++misuses;
        return;
    }

    // A copy, so later changes to the map do not alter the recorded description.
    processingDescriptions.push_back ((*made)->properties);
}

//==============================================================================
void RecordingAaxEffectDescriptor::addName (const juce::String& name)
{
    names.add (name);
}

void RecordingAaxEffectDescriptor::addCategory (juce::uint32 category)
{
    categories.push_back (category);
}

void RecordingAaxEffectDescriptor::addMeterDescription (juce::int32 meterId, const juce::String& name,
                                                        juce::AudioProcessorParameter::Category meterCategory)
{
    meters.push_back ({ meterId, name, meterCategory });
}

void RecordingAaxEffectDescriptor::setEffectParametersFactory (AaxEffectParametersFactory factory)
{
    effectParametersFactory = factory;
}

void RecordingAaxEffectDescriptor::setEffectGuiFactory (AaxEffectGuiFactory factory)
{
    effectGuiFactory = factory;
}

AaxComponentDescriptor& RecordingAaxEffectDescriptor::newComponentDescriptor()
{
    createdComponents.push_back (std::make_unique<RecordingAaxComponentDescriptor>());
    return *createdComponents.back();
}

void RecordingAaxEffectDescriptor::addComponent (AaxComponentDescriptor& component)
{
    const auto made = std::find_if (createdComponents.begin(), createdComponents.end(),
                                    [&component] (const auto& c) { return c.get() == &component; });

    // The order of the two tests matters: made may be dereferenced only once it is known not to be
    // the end.
    if (made == createdComponents.end()
        || std::find (components.begin(), components.end(), made->get()) != components.end())
    {
        ++misuses;
        return;
    }

    // A plain pointer; createdComponents keeps the ownership, so it is valid as long as this
    // descriptor lives.
    components.push_back (made->get());
}

//==============================================================================
std::optional<bool> ScriptedAaxHostDescription::supportsStemFormat (AaxStemFormat format) const
{
    // A stored false differs from a missing entry. hostHandlesStemFormat takes the first as a
    // refusal, while the empty optional leaves the decision to needsHostConfirmation.
    const auto answer = answers.find (format);
    return answer != answers.end() ? std::optional<bool> (answer->second) : std::nullopt;
}

//==============================================================================
RecordingAaxCollection::RecordingAaxCollection (const AaxHostDescription* host) : hostDescription (host) {}

AaxEffectDescriptor& RecordingAaxCollection::newEffectDescriptor()
{
    createdEffects.push_back (std::make_unique<RecordingAaxEffectDescriptor>());
    return *createdEffects.back();
}

void RecordingAaxCollection::addEffect (const juce::String& identifier, AaxEffectDescriptor& effect)
{
    // Only the origin is checked here, so unlike a component, an effect can be added more than
    // once, for instance under two identifiers.
    const auto made = std::find_if (createdEffects.begin(), createdEffects.end(),
                                    [&effect] (const auto& e) { return e.get() == &effect; });

    if (made == createdEffects.end())
    {
        ++misuses;
        return;
    }

    effects.push_back ({ identifier, made->get() });
}

void RecordingAaxCollection::setManufacturerName (const juce::String& name)
{
    manufacturerName = name;
}

void RecordingAaxCollection::addPackageName (const juce::String& name)
{
    // Repeated names are kept: the two equal calls in getAaxEffectDescriptions leave two entries.
    packageNames.add (name);
}

void RecordingAaxCollection::setPackageVersion (juce::uint32 version)
{
    packageVersion = version;
}

//==============================================================================
bool RecordingAaxViewContainer::setViewSize (int width, int height)
{
    requestedSizes.push_back ({ width, height });
    return ! refuseSizes;
}

//==============================================================================
void RecordingAaxParameterRegistry::addParameter (const AaxParameterDescription& parameter)
{
    parameters.push_back (parameter);
}

const AaxParameterDescription* RecordingAaxParameterRegistry::findParameter (const juce::String& identifier) const
{
    // If an identifier was registered twice, the earlier registration is found.
    const auto found = std::find_if (parameters.begin(), parameters.end(),
                                     [&identifier] (const auto& p) { return p.identifier == identifier; });
    // The pointer leads into the vector, so a later addParameter can invalidate it.
    return found != parameters.end() ? &*found : nullptr;
}

void RecordingAaxParameterRegistry::parameterChangedByPlugIn (const juce::String& identifier, float value)
{
    notify ({ Notification::Kind::changed, identifier, value });
}

void RecordingAaxParameterRegistry::beginParameterTouch (const juce::String& identifier)
{
    notify ({ Notification::Kind::touchBegan, identifier, 0.0f });
}

void RecordingAaxParameterRegistry::endParameterTouch (const juce::String& identifier)
{
    notify ({ Notification::Kind::touchEnded, identifier, 0.0f });
}

void RecordingAaxParameterRegistry::notify (Notification notification)
{
    // The parameter list is read outside the lock, as the mutex covers only the notifications and
    // the counter. Registration must therefore be finished before other threads start to notify.
    const bool known = findParameter (notification.identifier) != nullptr;

    const std::lock_guard<std::mutex> guard (mutex);

    if (! known)
        ++unknownIdentifiers;

    // A notification with an unknown identifier is counted and still logged.
    notifications.push_back (std::move (notification));
}

std::vector<RecordingAaxParameterRegistry::Notification> RecordingAaxParameterRegistry::takeNotifications()
{
    const std::lock_guard<std::mutex> guard (mutex);
    // Taking the list and emptying it happen under one lock, so a notification from another thread
    // lands either in this batch or in the next, never in both.
    return std::exchange (notifications, {});
}

int RecordingAaxParameterRegistry::getUnknownIdentifierCount() const
{
    const std::lock_guard<std::mutex> guard (mutex);
    // A running total: takeNotifications does not reset it.
    return unknownIdentifiers;
}
