#pragma once

#include <array>
#include <functional>

// Editing one kind of band parameter (gain, Q, ...) of every selected band at once. A drag
// moves each selected band by the dragged band's change since the drag started, each clamped
// to 0..1 on its own. The start values are those of the open drag of that kind and band; a
// change outside a drag (a host without gestures, a widget that does not announce one) is
// measured from the values just before it, so no band ever moves by an older drag's offset.
class GroupEditing
{
public:
    static constexpr int numBands = 6;

    // read: the normalised value of a parameter index; write: sets one.
    GroupEditing (std::function<float (int)> read, std::function<void (int, float)> write);

    // A drag of the parameter of kind k of band starts: every band's value is remembered.
    void captureGroupStart (int kind, int band);
    // The drag ends: later changes are measured afresh.
    void endGroupDrag() noexcept { dragOpen = false; }
    bool isDragOpen() const noexcept { return dragOpen; }

    // The dragged band gets value, every other selected band its start plus the change.
    void dragGroup (float value, int kind, int band, const std::array<bool, numBands>& selected);

    // Every selected band gets value.
    void applyToSelectedBands (float value, int kind, const std::array<bool, numBands>& selected);

private:
    static int index (int band, int kind) noexcept { return 18 * band + kind; }

    std::function<float (int)> read;
    std::function<void (int, float)> write;
    std::array<float, numBands> start {};
    int startKind = -1;
    int startBand = -1;
    bool dragOpen = false;
};
