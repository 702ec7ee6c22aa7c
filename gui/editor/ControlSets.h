#pragma once

#include "gui/editor/BandControls.h"
#include "gui/editor/FilterControls.h"
#include "gui/editor/MasterControls.h"
#include "gui/editor/WideBandControls.h"
#include "gui/editor/widgets/ControlLabel.h"

#include <array>
#include <functional>

class StateController;

// Which band controls the editor shows (one band 0..5, the group of selected bands 6, the
// wide band 7), which of them are dimmed or disabled because they have no effect, and the
// stepping from band to band. It reads the selection and activity from the bands' buttons (the
// frame tick mirrors the parameters into them) and the modes from the model; a band index is
// only ever used when it is one of the six bands.
class ControlSets
{
public:
    static constexpr int groupSet = 6;
    static constexpr int wideBandSet = 7;

    ControlSets (std::array<BandControls, 6>& bands, WideBandControls& wideBand, FilterControls& filters,
                 MasterControls& master, juce::OwnedArray<ControlLabel>& captions, StateController& state,
                 std::function<void (int, float)> writeParameter);

    int primarySelectedBand() const;
    int selectedBandCount() const;
    int activeBandCount() const;
    std::array<bool, 6> selectedBands() const;

    // The set the selection calls for.
    int setForSelection() const;

    // Shows the set; nothing when it is the shown one and not forced.
    void switchTo (int set, bool forced, const EditorGeometry& geometry, int panelWidth, int panelHeight);
    void updateBandControlVisibility (int band, bool shown, const EditorGeometry& geometry, int panelWidth,
                                      int panelHeight);

    // Dims and enables the controls of the shown set, the filters and the master section.
    void updateStates (bool bypassed);

    void selectNextBand();
    void selectPreviousBand();

    // The shown set; -1 after leaving the wide band until the next switch.
    int controlSet = 0;

private:
    int modeOf (int band, int kind) const;
    void writeBand (int band, int kind, float normalised);
    void followCaptions();
    void updateBandStates (int band, bool bypassed, bool inGroup);

    std::array<BandControls, 6>& bands;
    WideBandControls& wideBand;
    FilterControls& filters;
    MasterControls& master;
    juce::OwnedArray<ControlLabel>& captions;
    StateController& state;
    std::function<void (int, float)> write;
};
