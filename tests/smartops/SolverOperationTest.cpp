#include "tests/smartops/LearnControllerTestSupport.h"

using namespace learnTest;

namespace
{
void runOperation (KestruneTemplateLearnController& controller, int operation, const SmartOperationRequest& request)
{
    const auto finished = controller.getFinishedGeneration();
    controller.requestOperation (operation, request);
    ASSERT_TRUE (
        waitFor ([&] { return controller.getFinishedGeneration() > finished && ! controller.isBusy(); }, 60000));
}
} // namespace

// A product processor fits with the solver's own writers: a tone in pink noise stands out of the
// learned spectrum, and "Static Deresonate" puts a cut on it.
TEST (SolverOperations, StaticDeresonateCutsATonesPeak)
{
    constexpr double rate = 48000.0, toneFrequency = 1000.0;
    auto processor = makeProcessor (rate);
    auto signal = pinkNoise (2, 2 * (int) rate, 7, 0.05);
    const auto tone = sine (2, 2 * (int) rate, toneFrequency, rate, 0.1);

    for (size_t c = 0; c < signal.size(); ++c)
        for (size_t i = 0; i < signal[c].size(); ++i)
            signal[c][i] += tone[c][i];

    learnSignal (*processor, signal);
    auto& controller = processor->getLearnController();
    auto& state = processor->getStateController();
    runOperation (controller, 2, fullRequest (1.0));

    bool cut = false;

    for (int band = 0; band < 6; ++band)
    {
        const double frequency = state.getValue (ProductParam::bandIndex (band, ProductParam::bandFreq));
        const double gain = state.getValue (ProductParam::bandIndex (band, ProductParam::bandGain));
        const bool active = state.getValue (ProductParam::bandIndex (band, ProductParam::bandActive)) > 0.5;

        if (std::abs (frequency / toneFrequency - 1.0) < 0.03 && gain < -3.0 && active)
            cut = true;
    }

    EXPECT_TRUE (cut);
    EXPECT_TRUE (state.canUndo());

    // The usable range: cutoffs searched within 10 Hz to 40 kHz, then moved at most half an octave
    // (3 dB at the gentlest slope, 6 dB/oct) outward.
    double low = -1.0, high = -1.0;
    controller.getUsableFrequencyRange (&low, &high);
    EXPECT_GE (low, 10.0 / std::sqrt (2.0) - 1e-9);
    EXPECT_LT (low, high);
    EXPECT_LE (high, 40000.0 * std::sqrt (2.0) + 1e-9);
}
