/*
 * Applies undo and redo steps and puts them into words for the editor. One path serves both
 * directions: stepHistory copies the next entry, captureInverseEntry notes what that entry is
 * about to overwrite, applyHistoryEntry writes the recorded state through the manager, and the
 * history swaps the entry for its inverse. The inverse has to be read before anything is written.
 * The switches over the entry kind belong together: the fields captured for a kind are those
 * applied and described for it, so a new kind needs a case in each.
 */
#include "params/state/StateController.h"

namespace
{
const juce::String quote ("\"");

// A parameter without a unit gets its text back unchanged, with no trailing space; "3.5" with the
// unit "dB" becomes "3.5 dB".
juce::String withUnit (const Parameter& parameter, const juce::String& valueText)
{
    const auto unit = parameter.getUnit();
    return unit.isEmpty() ? valueText : valueText + " " + unit;
}

// Sets every value a snapshot-like list holds, forced, as a preset recall would.
void setValues (ParamList& parameters, const std::vector<double>& values)
{
    // The shorter side sets the limit: 8 values for 10 parameters set indices 0 to 7 and leaves 8
    // and 9 as they are.
    const int count = std::min (parameters.getNumParameters(), (int) values.size());

    for (int i = 0; i < count; ++i)
        parameters.getParameter (i).setValue (values[(size_t) i], true);
}
} // namespace

bool StateController::undo()
{
    return stepHistory (true);
}

bool StateController::redo()
{
    return stepHistory (false);
}

// The step applied is replaced in the history by its inverse, so the opposite direction
// restores what it overwrote.
bool StateController::stepHistory (bool back)
{
    // Every step re-establishes a recorded state; even one parameter's is no new edit.
    const ScopedReplacement replacement (*this);
    const auto* next = back ? history.getNextUndo() : history.getNextRedo();

    if (next == nullptr)
        return false;

    // A copy, so that the step does not depend on the history's own storage while it is applied
    // and then replaced.
    const HistoryEntry step = *next;
    HistoryEntry inverse;
    // Must precede applyHistoryEntry. With a parameter at 0.8 and a step holding 0.3, the inverse
    // takes 0.8, the apply sets 0.3, and a redo brings 0.8 back. Captured afterwards, the inverse
    // would hold 0.3 and the redo would do nothing.
    captureInverseEntry (inverse, step);
    applyHistoryEntry (step);

    if (back)
        history.stepBack (std::move (inverse));
    else
        history.stepForward (std::move (inverse));

    refreshAbEqualAndModified();
    historyChanged = true;
    return true;
}

juce::String StateController::getUndoDescription()
{
    // Held until the text is built, because next points into the history, which another thread
    // could change.
    const platform::ScopedLock scopedLock (lock);
    const auto* next = history.getNextUndo();
    return next != nullptr ? describeHistoryEntry (*next) : juce::String();
}

juce::String StateController::getRedoDescription()
{
    const platform::ScopedLock scopedLock (lock);
    const auto* next = history.getNextRedo();
    return next != nullptr ? describeHistoryEntry (*next) : juce::String();
}

// An entry holds the state to go back to, so the text names the target and not the present value.
// The same wording serves redo, whose entries are inverses of the same kinds. Takes no lock
// itself; the two callers above hold it.
juce::String StateController::describeHistoryEntry (const HistoryEntry& entry) const
{
    switch (entry.kind)
    {
        case HistoryEntryKind::parameterChange:
        {
            const auto& p = parameter (entry.parameterIndex);
            return "Change " + quote + p.getName() + quote + " parameter value back to "
                   + withUnit (p, p.getTextForNormalised (entry.previousNormalised));
        }

        case HistoryEntryKind::presetChange:
            return "Change the current preset back to " + quote + manager->getPresetName (entry.presetIndex) + quote;

        case HistoryEntryKind::presetValues:
            return "Restore " + quote + entry.text + quote + " preset values";

        case HistoryEntryKind::abSelection:
            // The first literal has to be a juce::String, since two plain character pointers
            // cannot be added.
            return juce::String ("Restore A/B back to ") + (entry.bSelected ? "B" : "A");

        case HistoryEntryKind::copyAtoB:
            return entry.abWasInitial ? "Revert A>B to initial state"
                                      : "Restore overwritten values by copy A>B operation";

        case HistoryEntryKind::copyBtoA:
            return entry.abWasInitial ? "Revert B>A to initial state"
                                      : "Restore overwritten values by copy B>A operation";

        case HistoryEntryKind::presetRename:
            return "Restore the preset name back to " + quote + entry.text + quote;

        case HistoryEntryKind::multiParameterChange:
        {
            // Bounds the length of the text: a step over 20 parameters names six of them and ends
            // in "<...>".
            constexpr int maxParts = 6;
            juce::String text;
            int parts = 0;

            for (const auto& [index, normalised] : entry.previousNormalisedByIndex)
            {
                const auto& p = parameter (index);
                text << (parts == 0 ? "Change " : " and ") << quote << p.getName() << quote << " to "
                     << withUnit (p, p.getTextForNormalised (normalised));

                if (++parts == maxParts)
                    return text + " <...>";
            }

            return text;
        }

        case HistoryEntryKind::none:
            break;
    }

    return {};
}

// The inverse has the entry's kind and fills just the fields that applyHistoryEntry reads for that
// kind, with the state standing now.
void StateController::captureInverseEntry (HistoryEntry& out, const HistoryEntry& entry) const
{
    out.clear (history.now());
    out.kind = entry.kind;

    const auto captureAb = [this, &out] (const ParamSnapshot& state) {
        out.abWasInitial = manager->isAbInitial();

        // While A/B is initial the flag alone is recorded; restoreAbState stops at the same flag
        // and never looks at the values.
        if (! out.abWasInitial)
        {
            out.values = snapshotValues (state);
            out.extraValues = state.getExtraValues();
        }
    };

    switch (entry.kind)
    {
        case HistoryEntryKind::parameterChange:
            out.parameterIndex = entry.parameterIndex;
            out.previousNormalised = parameter (entry.parameterIndex).getNormalisedValue();
            break;

        case HistoryEntryKind::presetChange:
            out.presetIndex = manager->getCurrentPreset();
            break;

        case HistoryEntryKind::presetValues:
            out.values = currentValues();
            out.text = manager->getPresetName (manager->getCurrentPreset());
            out.extraValues = manager->getExtraValues();
            break;

        case HistoryEntryKind::abSelection:
            out.bSelected = manager->isBSelected();
            break;

        case HistoryEntryKind::copyAtoB:
            // The copy A>B overwrote B, so B is what the inverse records. A redo therefore puts
            // these values back into B and does not copy A again.
            captureAb (manager->getStateB());
            break;

        case HistoryEntryKind::copyBtoA:
            captureAb (manager->getStateA());
            break;

        case HistoryEntryKind::presetRename:
            out.text = manager->getPresetName (manager->getCurrentPreset());
            break;

        case HistoryEntryKind::multiParameterChange:
            // Covers the parameters the entry lists and no others, so edits to the rest are not
            // drawn into the step.
            for (const auto& [index, normalised] : entry.previousNormalisedByIndex)
                out.previousNormalisedByIndex[index] = parameter (index).getNormalisedValue();
            break;

        case HistoryEntryKind::none:
            break;
    }
}

// Works on the manager directly, which records nothing. This class's own selectPreset and selectAb
// would push a new step while one is being applied.
void StateController::applyHistoryEntry (const HistoryEntry& entry)
{
    // Slot 0 keeps its name until a preset has been chosen; renamePreset knows the rule.
    const auto renameCurrent = [this] (const juce::String& name) {
        // Entries with a name carry no slot number, so the name goes to the slot that is current
        // when the step is applied.
        manager->renamePreset (manager->getCurrentPreset(), name);
    };

    // The copy's undo while the copied-over state is not selected: its snapshot takes the
    // values back, and every value belongs to it again.
    const auto restoreAbState = [this, &entry] (ParamSnapshot& state, bool isSelected) {
        // Set before the values because it decides whether there are any: an entry recorded in the
        // initial state brings back the flag and leaves both snapshots alone.
        manager->setAbInitial (entry.abWasInitial);

        if (entry.abWasInitial)
            return;

        // The selected state lives in the parameters themselves, so its values are written there;
        // writing only its snapshot would leave the parameters as they are.
        if (isSelected)
        {
            setValues (*manager, entry.values);
            manager->mergeExtraValues (entry.extraValues);
            return;
        }

        for (int i = 0; i < std::min (state.getCount(), (int) entry.values.size()); ++i)
            state.setValue (i, entry.values[(size_t) i], true);

        state.setExtraValues (entry.extraValues);
    };

    switch (entry.kind)
    {
        case HistoryEntryKind::parameterChange:
            // An index out of range is skipped; otherwise the change is flagged as pending for its
            // consumers.
            if (isValidIndex (entry.parameterIndex))
                parameter (entry.parameterIndex)
                    .setNormalisedValue (entry.previousNormalised, true, ParameterChange::allPending);
            break;

        case HistoryEntryKind::presetChange:
            manager->selectPreset (entry.presetIndex, true);
            break;

        case HistoryEntryKind::presetValues:
            setValues (*manager, entry.values);
            renameCurrent (entry.text);
            manager->mergeExtraValues (entry.extraValues);
            break;

        case HistoryEntryKind::abSelection:
            manager->selectAb (entry.bSelected);
            break;

        case HistoryEntryKind::copyAtoB:
            restoreAbState (manager->getStateB(), manager->isBSelected());
            break;

        case HistoryEntryKind::copyBtoA:
            // A is selected exactly when B is not, hence the negation that the A>B case does not
            // have.
            restoreAbState (manager->getStateA(), ! manager->isBSelected());
            break;

        case HistoryEntryKind::presetRename:
            renameCurrent (entry.text);
            break;

        case HistoryEntryKind::multiParameterChange:
            for (const auto& [index, normalised] : entry.previousNormalisedByIndex)
                if (isValidIndex (index))
                    parameter (index).setNormalisedValue (normalised, true, ParameterChange::allPending);
            break;

        case HistoryEntryKind::none:
            break;
    }
}
