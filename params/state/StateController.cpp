/*
 * Surrounds a ParamManager's values with what a change to them involves: undo steps, the modified
 * and A/B flags, and a count that shows when a group of values is being replaced. The normalised
 * setters take the lock, record the old position where a step is due, write the parameter and then
 * update the flags. A gesture records its one step at the start, so changes made during it add
 * none. Bulk changes run inside a ScopedReplacement, which keeps the count odd until they are
 * done. Separate tables translate parameter order and value scale for the host.
 */
#include "params/state/StateController.h"

#include "params/model/StoredValue.h"
#include "params/settings/AppDataPath.h"
#include "params/state/BandSortMoves.h"

#include <cmath>

// The sized members ask manager, not parameterManager, which is empty after the move. So manager
// must stay declared ahead of them.
StateController::StateController (std::unique_ptr<ParamManager> parameterManager, const juce::String& settingsFileName,
                                  ProcessSettings& processSettings, UndoHistory::Clock clock)
    : manager (std::move (parameterManager)),
      fileName (settingsFileName),
      filePath (makeAppDataPath (settingsFileName)),
      settings (processSettings),
      gestureActive ((size_t) manager->getNumParameters(), false),
      gestureRecorded ((size_t) manager->getNumParameters(), false),
      history (manager->getNumParameters(), std::move (clock)),
      hostOrder ((size_t) manager->getNumParameters()),
      hostIndexOf ((size_t) manager->getNumParameters()),
      hostScale (std::make_unique<RelaxedAtomic<float>[]> ((size_t) manager->getNumParameters())),
      pendingRulers (std::make_unique<std::atomic<const char*>[]> ((size_t) manager->getNumParameters()))
{
    // Until setHostOrder is called, both order tables map each index to itself.
    for (int i = 0; i < manager->getNumParameters(); ++i)
    {
        hostOrder[(size_t) i] = i;
        hostIndexOf[(size_t) i] = i;
        pendingRulers[(size_t) i].store (nullptr);
    }
}

StateController::~StateController() = default;

//==============================================================================
StateController::ScopedReplacement::ScopedReplacement (StateController& controller)
    : owner (controller), scopedLock (controller.lock)
{
    // Odd from here; the values written after it are seen no earlier than the odd count.
    if (owner.replacementDepth++ == 0)
    {
        // Only the outermost replacement counts, as a nested increment would make the count even
        // halfway through. From 4 it goes to 5 here and to 6 in the destructor; a reader that
        // meets an odd count, or different counts before and after its reads, may have mixed
        // values.
        owner.replacements.fetch_add (1, std::memory_order_relaxed);
        std::atomic_thread_fence (std::memory_order_release);
    }
}

// The lock is a member, so it is released only after this body has made the count even again.
StateController::ScopedReplacement::~ScopedReplacement()
{
    if (owner.replacementDepth > 1)
    {
        --owner.replacementDepth;
        return;
    }

    // Still inside the replacement: a reader bracketing its reads with the count sees the
    // limits that follow move within it.
    if (owner.replacementListener)
        owner.replacementListener();

    // The depth stays at 1 while the listener runs, so a replacement opened from inside it counts
    // as nested and leaves the count odd.
    owner.replacementDepth = 0;
    // Release order: a reader that acquires this even count also sees the values written before
    // it.
    owner.replacements.fetch_add (1, std::memory_order_release);
}

//==============================================================================
juce::String StateController::getTextForValue (int index, double value) const
{
    return parameter (index).valueToText (value);
}

bool StateController::textToNormalised (int index, const juce::String& text, float& normalised) const
{
    return parameter (index).textToNormalised (text, normalised);
}

bool StateController::consumeChangeFlags (int index, int mask)
{
    return parameter (index).consumeChangeFlags (mask);
}

bool StateController::isDspUpdatePending (int index) const
{
    return parameter (index).hasChangeFlags (ParameterChange::dspPending);
}

void StateController::markDspUpdatePending (int index)
{
    parameter (index).setChangeFlags (ParameterChange::dspPending);
}

std::uint64_t StateController::getPendingGeneration() const noexcept
{
    return manager->getPendingGeneration();
}

void StateController::setChangeFlagsOnAll (int mask)
{
    manager->setChangeFlagsOnAll (mask);
}

float StateController::getNormalisedValue (int index) const
{
    return parameter (index).getNormalisedValue();
}

double StateController::getValue (int index) const
{
    return parameter (index).getValue();
}

int StateController::getIntValue (int index) const
{
    return parameter (index).getIntValue();
}

bool StateController::getBoolValue (int index) const
{
    return parameter (index).getBoolValue();
}

// The flag is cleared before the value is read. A change that lands in between raises it again and
// is picked up next time; in the reverse order its flag could be lost along with the unread value.
int StateController::takeIntValue (int index)
{
    auto& p = parameter (index);
    p.consumeChangeFlags (ParameterChange::dspPending);
    return p.getIntValue();
}

// Clears before reading, for the same reason as takeIntValue.
bool StateController::takeBoolValue (int index)
{
    auto& p = parameter (index);
    p.consumeChangeFlags (ParameterChange::dspPending);
    return p.getBoolValue();
}

int StateController::getIntMinimum (int index) const
{
    return parameter (index).getIntMinimum();
}

int StateController::getIntMaximum (int index) const
{
    return parameter (index).getIntMaximum();
}

void StateController::setRangeKeepingValue (int index, double minimum, double maximum, double defaultValue)
{
    parameter (index).setRange (minimum, maximum, defaultValue, 1, true);
}

void StateController::setParameterLimits (int index, double low, double high, double limitDefault)
{
    parameter (index).setLimits (low, high, limitDefault, 2);
}

//==============================================================================
bool StateController::isUndoable (int index) const
{
    return (parameter (index).getStyle() & ParameterStyle::noUndo) == 0;
}

void StateController::setNormalisedWithUndo (int index, float normalised)
{
    // NaN compares unequal to everything, so it would pass the test for a change below and be
    // recorded as a step.
    if (! isValidIndex (index) || ! std::isfinite (normalised))
        return;

    const platform::ScopedLock scopedLock (lock);
    auto& p = parameter (index);
    const float current = p.getNormalisedValue();

    // The history call stands last because it acts on the history, so it must run only when the
    // other conditions hold. During a gesture beginParameterGesture has already dealt with the
    // step.
    if (historyEnabled && ! gestureActive[(size_t) index] && isUndoable (index) && normalised != current
        && history.recordParameterChange (index, current))
        historyChanged = true;

    // The write and the flags go ahead even for an unchanged value; only the undo step depends on
    // a difference.
    p.setNormalisedValue (normalised, true, ParameterChange::allPending);
    abEqual = false;
    modified = true;
}

void StateController::setNormalisedValues (const std::vector<std::pair<int, float>>& values)
{
    // One lock around the whole list keeps other users of the lock from seeing half of it.
    // setNormalisedWithUndo takes it again, so the lock has to be re-entrant.
    const platform::ScopedLock scopedLock (lock);

    for (const auto& [index, normalised] : values)
        setNormalisedWithUndo (index, normalised);
}

// Records no undo step itself; the step for an edit comes from beginParameterGesture. An unchanged
// value returns early and leaves the modified and A/B flags alone.
void StateController::setNormalisedFromEditor (int index, float normalised)
{
    if (! isValidIndex (index) || ! std::isfinite (normalised))
        return;

    const platform::ScopedLock scopedLock (lock);
    auto& p = parameter (index);

    if (normalised == p.getNormalisedValue())
        return;

    p.setNormalisedValue (normalised, false, ParameterChange::allPendingExceptHost);
    abEqual = false;
    modified = true;
}

void StateController::beginParameterGesture (int index)
{
    if (! isValidIndex (index))
        return;

    const platform::ScopedLock scopedLock (lock);

    // Remembered so that endParameterGesture takes back only a step that this gesture pushed.
    gestureRecorded[(size_t) index] = historyEnabled && isUndoable (index);

    if (gestureRecorded[(size_t) index])
    {
        // The position before the first movement is the one that undo returns to.
        history.pushParameterChange (index, parameter (index).getNormalisedValue());
        historyChanged = true;
    }

    gestureActive[(size_t) index] = true;
}

void StateController::endParameterGesture (int index)
{
    if (! isValidIndex (index))
        return;

    const platform::ScopedLock scopedLock (lock);
    const auto* newest = history.getNewest();

    // A gesture that ends where it began leaves no step: from 0.4 to 0.7 and back to 0.4, the
    // recorded 0.4 equals the current value and the entry is removed. If something else was
    // recorded since, the newest entry is not this gesture's and stays.
    if (newest != nullptr && gestureRecorded[(size_t) index] && newest->kind == HistoryEntryKind::parameterChange
        && newest->parameterIndex == index && newest->previousNormalised == parameter (index).getNormalisedValue())
    {
        history.popLast();
        // Changes during the gesture cleared this flag, although the values may match the other
        // state again.
        abEqual = manager->isInactiveAbEqual();
        historyChanged = true;
    }

    gestureActive[(size_t) index] = false;
    gestureRecorded[(size_t) index] = false;
}

void StateController::resetLevelParameters()
{
    for (int i = 0; i < getNumParameters(); ++i)
    {
        const auto& p = parameter (i);

        // The default is a plain value, so it is converted to the normalised position that the
        // setter expects.
        if ((p.getStyle() & ParameterStyle::levelGroup) != 0)
            setNormalisedWithUndo (i, p.convertToNormalised (p.getDefaultValue()));
    }
}

void StateController::sortBands (const std::vector<int>& frequencyIndices)
{
    // All moves are worked out before the first is applied, since writing one band overwrites
    // values that another band still has to take.
    const auto moves = makeBandSortMoves (*manager, frequencyIndices);

    // A band's block of values moves as a whole, its side-chain link among them.
    const ScopedReplacement replacement (*this);

    for (const auto& [index, normalised] : moves)
        setNormalisedWithUndo (index, normalised);
}

void StateController::revertParametersToPreset (int first, int last)
{
    // Both ends of the range are inclusive. The positions are gathered before the revert, because
    // afterwards the old ones are gone.
    const ScopedReplacement replacement (*this);
    std::map<int32_t, float> previous;

    // The stored positions: the step brings back the band's type with its Q, and what the type's
    // limits hid comes back with it.
    for (int i = std::max (0, first); i <= std::min (getNumParameters() - 1, last); ++i)
        previous[i] = positionInRange (parameter (i));

    if (historyEnabled)
    {
        // The whole range becomes a single step, so one undo brings all of it back.
        history.pushMultiParameterChange (previous);
        historyChanged = true;
    }

    manager->revertParameters (first, last);
    // Asked afresh instead of being set to false, because a revert can make the two states equal
    // again.
    abEqual = manager->isInactiveAbEqual();
    modified = true;
}

//==============================================================================
void StateController::setHostOrder (const std::vector<int>& order)
{
    // Fills two tables that are each other's inverse: the order {2, 0, 1} gives hostOrder[0] = 2
    // and hostIndexOf[2] = 0. That holds only if the order names each index once. Entries beyond
    // the parameter count are ignored.
    for (size_t position = 0; position < order.size() && position < hostOrder.size(); ++position)
    {
        const int index = order[position];

        // The position keeps the parameter it had.
        if (! isValidIndex (index))
            continue;

        hostOrder[position] = index;
        hostIndexOf[(size_t) index] = (int) position;
    }

    hostOrderSet = true;
}

int StateController::getHostPosition (int index) const noexcept
{
    return isValidIndex (index) ? hostIndexOf[(size_t) index] : index;
}

int StateController::getParameterAtHostPosition (int position) const noexcept
{
    return position >= 0 && position < (int) hostOrder.size() ? hostOrder[(size_t) position] : position;
}

void StateController::setHostScale (int index, float scale) noexcept
{
    // 0 stands for no scaling; a negative, infinite or NaN scale is stored as 0 too.
    if (isValidIndex (index))
        hostScale[(size_t) index] = std::isfinite (scale) && scale > 0.0f ? scale : 0.0f;
}

// With a scale of 0.5, a position of 0.25 becomes 0.5 for the host, while 0.8 would give 1.6 and
// is held at 1.
float StateController::toHostValue (int index, float normalised) const noexcept
{
    const float scale = isValidIndex (index) ? (float) hostScale[(size_t) index] : 0.0f;
    return scale > 0.0f ? juce::jlimit (0.0f, 1.0f, normalised / scale) : normalised;
}

// Undoes toHostValue except where that hit its limit: with a scale of 0.5, a host value of 1 gives
// 0.5, whatever larger position it came from.
float StateController::fromHostValue (int index, float hostValue) const noexcept
{
    const float scale = isValidIndex (index) ? (float) hostScale[(size_t) index] : 0.0f;
    return scale > 0.0f ? hostValue * scale : hostValue;
}

void StateController::setSampleRate (double rate)
{
    // A repeated call with the same rate flags nothing, so it causes no needless updates.
    if (rate == lastSampleRate)
        return;

    manager->flagSampleRateDependent();
    lastSampleRate = rate;
}
