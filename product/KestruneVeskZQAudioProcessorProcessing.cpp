#include "product/KestruneVeskZQAudioProcessor.h"

#include "platform/ScopedFlushDenormals.h"
#include "product/BlockLoading.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
using namespace ProductParam;

// The attack's lower limit by quality mode; its upper limit and double-click value.
constexpr double fineAttackLimit = 0.01;
constexpr double coarseAttackLimit = 0.1;
constexpr double highestAttack = 500.0;
constexpr double attackLimitDefault = 10.0;

const juce::AudioChannelSet& monoSet()
{
    static const auto set = juce::AudioChannelSet::mono();
    return set;
}

const juce::AudioChannelSet& stereoSet()
{
    static const auto set = juce::AudioChannelSet::stereo();
    return set;
}
} // namespace

//==============================================================================
void KestruneVeskZQAudioProcessor::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    KestruneAudioProcessor::prepareToPlay (sampleRate, maximumBlockSize);
    int latency = 0;

    {
        // The message thread may apply parameters meanwhile.
        const platform::ScopedLock processing (getCallbackLock());

        // Applied here rather than by the propagation.
        setQualityMode (effectiveQualityMode (takeMode<QualityMode> (quality)));

        // The base kept the rate the engine was last built for when this one is not served.
        engineFront.prepare (getPreparedSampleRate());

        const auto layout = getBusesLayout();
        const auto mainInput = layout.inputBuses.isEmpty() ? juce::AudioChannelSet() : layout.getMainInputChannelSet();
        setMonoInput (mainInput == monoSet());
        sidechainEnabled = layout.inputBuses.size() == 2 && layout.getChannelSet (true, 1).size() > 0;

        // The engine designs every setting for the rate it was prepared at.
        stateController.setChangeFlagsOnAll (ParameterChange::dspPending);
        applyAllPendingParameters();
        engineFront.reset();

        // As after a restore: a bypass keeps the output gain its settings give, not the one that
        // stood when the bypass was applied on the way.
        engineFront.settleSmoothing();
        latency = servedLatency();
    }

    // The latencies the applications requested on the way were the engine's before it was
    // complete: none is left for the message thread to report after this one.
    reportPreparedLatency (latency);
}

double KestruneVeskZQAudioProcessor::getTailLengthSeconds() const
{
    const int latency = servedLatency();
    const double rate = getPreparedSampleRate();
    double seconds = latency / rate;

    // A VST2 host is told the tail as seconds times the rate, truncated: where the quotient was
    // rounded down, that would fall a sample short, so the next larger double is reported.
    if (seconds * rate < latency)
        seconds = std::nextafter (seconds, std::numeric_limits<double>::infinity());

    return seconds;
}

QualityMode KestruneVeskZQAudioProcessor::effectiveQualityMode (QualityMode mode) const
{
    if (! isNonRealtime() || ! isAlwaysHighestQuality())
        return mode;

    return mode == QualityMode::precise ? QualityMode::insane : QualityMode::insaneMinus;
}

bool KestruneVeskZQAudioProcessor::setQualityMode (QualityMode mode)
{
    if (mode == engineFront.getQualityMode())
        return false;

    engineFront.setQualityMode (mode);
    engineFront.prepare (getPreparedSampleRate());

    // The engine now runs at another internal rate, and designs every setting afresh.
    stateController.setChangeFlagsOnAll (ParameterChange::dspPending);
    setLatencyDeferred (servedLatency());

    // The limits follow the quality the parameter holds now, which a restore or the host may
    // have moved on since the engine's mode was read from it.
    followQuality();
    return true;
}

void KestruneVeskZQAudioProcessor::followQuality()
{
    for (auto mode = effectiveQualityMode (getMode<QualityMode> (quality));;)
    {
        setAttackLimits (mode);

        const auto now = effectiveQualityMode (getMode<QualityMode> (quality));

        if (now == mode)
            return;

        mode = now;
    }
}

void KestruneVeskZQAudioProcessor::setAttackLimits (QualityMode mode)
{
    const bool insane = mode == QualityMode::insane || mode == QualityMode::insaneMinus;
    const double lowestAttack = insane ? fineAttackLimit : coarseAttackLimit;

    for (int band = 0; band < bandCount; ++band)
        setLimitsTellingHost (bandIndex (band, bandDynAttack), lowestAttack, highestAttack, attackLimitDefault);

    setLimitsTellingHost (wideDynAttack, lowestAttack, highestAttack, attackLimitDefault);
}

void KestruneVeskZQAudioProcessor::setMonoInput (bool mono)
{
    if (mono == monoInput)
        return;

    // Every parameter once more, now to the other engine.
    monoInput = mono;
    stateController.setChangeFlagsOnAll (ParameterChange::dspPending);
}

//==============================================================================
void KestruneVeskZQAudioProcessor::processDoubleBlock (juce::AudioBuffer<double>& buffer, juce::MidiBuffer&,
                                                       bool bypassed)
{
    processHostBlock (buffer, bypassed);
}

void KestruneVeskZQAudioProcessor::processFloatBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi,
                                                      bool bypassed)
{
    if (! isConvertibleInPlace (buffer))
    {
        KestruneAudioProcessor::processFloatBlock (buffer, midi, bypassed);
        return;
    }

    processHostBlock (buffer, bypassed);
}

template <typename Sample>
void KestruneVeskZQAudioProcessor::processHostBlock (juce::AudioBuffer<Sample>& buffer, bool bypassed)
{
    // Also covers the narrowing stores of single-precision blocks: as with the adapter's
    // conversions, a faint result narrows to zero rather than to a denormal.
    const platform::ScopedFlushDenormals flushDenormals;
    const juce::ScopedValueSetter<bool> inBlock (insideBlock, true);

    hostBypassed = bypassed;
    propagateParameterChanges();

    // A rate the engine does not serve: the host's audio passes through as it came.
    if (! isRateServed())
        return;

    // A host that hands over fewer channels than its layout has gets its buffer back untouched.
    if (getBusCount (true) == 0 || getBusCount (false) == 0
        || buffer.getNumChannels() < std::max (getTotalNumInputChannels(), getTotalNumOutputChannels()))
        return;

    const auto analyserSource = currentAnalyserSource();
    const bool sidechainActive = getBusCount (true) == 2 && getChannelCountOfBus (true, 1) > 0;
    sidechainEnabled = sidechainActive;

    const auto& mainLayout = getBus (true, 0)->getCurrentLayout();
    const auto input = getBusBuffer (buffer, true, 0);
    auto output = getBusBuffer (buffer, false, 0);

    if (output.getNumChannels() == 0)
        return;

    if (sidechainActive)
    {
        const auto sidechain = getBusBuffer (buffer, true, 1);

        if (mainLayout == monoSet())
        {
            setMonoInput (true);
            runMonoLoop (input, sidechain, output, bypassed, analyserSource);
        }
        else if (mainLayout == stereoSet())
        {
            setMonoInput (false);
            const auto& sidechainLayout = getBus (true, 1)->getCurrentLayout();

            if (sidechainLayout == monoSet() || sidechainLayout == stereoSet())
                runStereoLoop (input, &sidechain, output, bypassed, analyserSource);
        }

        return;
    }

    if (mainLayout == monoSet())
    {
        setMonoInput (true);
        runMonoLoop (input, input, output, bypassed, analyserSource);
    }
    else if (mainLayout == stereoSet())
    {
        runStereoLoop<Sample> (input, nullptr, output, bypassed, analyserSource);
    }
}

AnalyserMode KestruneVeskZQAudioProcessor::currentAnalyserSource() const noexcept
{
    if (! isEditorOpen() || appliedAnalyserMode == AnalyserMode::hidden)
        return AnalyserMode::off;

    return appliedAnalyserMode;
}

template <typename Sample>
void KestruneVeskZQAudioProcessor::runStereoLoop (const juce::AudioBuffer<Sample>& input,
                                                  const juce::AudioBuffer<Sample>* sidechain,
                                                  juce::AudioBuffer<Sample>& output, bool bypassed,
                                                  AnalyserMode analyserSource)
{
    const int total = input.getNumSamples();
    const Sample* inLeft = input.getReadPointer (0);
    const Sample* inRight = input.getNumChannels() > 1 ? input.getReadPointer (1) : inLeft;
    const Sample* scLeft = nullptr;
    const Sample* scRight = nullptr;

    if (sidechain != nullptr)
    {
        scLeft = sidechain->getReadPointer (0);
        scRight = sidechain->getNumChannels() > 1 ? sidechain->getReadPointer (1) : scLeft;
    }

    Sample* outLeft = output.getWritePointer (0);
    Sample* outRight = output.getNumChannels() > 1 ? output.getWritePointer (1) : nullptr;

    // Loading fills every frame of a block, so the two serve every sub-block.
    StereoBlock block, detector;

    for (int start = 0; start < total; start += subBlockSize)
    {
        block.count = std::min (subBlockSize, total - start);
        loadFrames (block, inLeft + start, inRight + start);

        // Without a side chain the detector hears the input itself. Only "Ext SC" reads the
        // side-chain block apart from the block, after the engine may have changed the block: a
        // copy then; otherwise the engine takes the block for both.
        if (sidechain != nullptr || engineFront.isExternalSidechain())
        {
            if (sidechain != nullptr)
            {
                detector.count = std::min (subBlockSize, sidechain->getNumSamples() - start);
                loadFrames (detector, scLeft + start, scRight + start);
            }
            else
            {
                detector = block;
            }

            engineFront.processSaneBlock (block, detector, bypassed, analyserSource, engineFront.getChannelMode());
        }
        else
        {
            engineFront.processSaneBlock (block, block, bypassed, analyserSource, engineFront.getChannelMode());
        }

        storeFrames (block, outLeft + start, outRight == nullptr ? nullptr : outRight + start);
        afterSubBlock (block.count);
    }
}

template <typename Sample>
void KestruneVeskZQAudioProcessor::runMonoLoop (const juce::AudioBuffer<Sample>& input,
                                                const juce::AudioBuffer<Sample>& detectorInput,
                                                juce::AudioBuffer<Sample>& output, bool bypassed,
                                                AnalyserMode analyserSource)
{
    const int total = input.getNumSamples();
    const Sample* in = input.getReadPointer (0);
    const Sample* detectorSamples = detectorInput.getReadPointer (0);
    Sample* out = output.getWritePointer (0);
    MonoBlock block, detector;

    for (int start = 0; start < total; start += subBlockSize)
    {
        block.count = std::min (subBlockSize, total - start);
        loadFrames (block, in + start);

        // As in the stereo loop: the block serves as its own side chain unless "Ext SC" reads it.
        if (detectorSamples != in || engineFront.isExternalSidechain())
        {
            detector.count = std::min (subBlockSize, detectorInput.getNumSamples() - start);
            loadFrames (detector, detectorSamples + start);

            engineFront.processSaneMono (block, detector, bypassed, analyserSource);
        }
        else
        {
            engineFront.processSaneMono (block, block, bypassed, analyserSource);
        }

        storeFrames (block, out + start);
        afterSubBlock (block.count);
    }
}
