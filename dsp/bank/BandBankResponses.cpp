/*
 * Works out the frequency response of the cut filters and bands from their coefficients and gains,
 * without running audio. The curve methods choose a set of gains, build the sections and the
 * cascade flag once, and then evaluate them at each grid point; responseAt does the same for a
 * single frequency. A second group turns a spectrum into the level each band's side-chain filter
 * would pass. Every method is const and reads the target gains, not the smoothed ones, so a curve
 * shows where the bank will settle.
 */
#include "dsp/bank/BandBank.h"

#include "dsp/filters/FrequencyResponse.h"

#include <cmath>

namespace
{
// Scales a spectrum's root-sum-square amplitude to the detector's level.
constexpr double spectrumLevelScale = 0.11259113853056647;
} // namespace

// Surgical sections are built from the gains, so they hold only for the gains passed here; musical
// sections do not depend on them. A caller that changes the gains has to fetch the sections again.
template <typename Frame>
typename BandFilterSet<Frame>::BandSections BandBank<Frame>::sectionsFor (const double* gains) const noexcept
{
    return surgical ? bands.surgicalSections (gains) : bands.musicalSections();
}

// The sections and the cascade flag must come from the same gains that are passed in, since the
// band sum combines all three. The cut filters sit in series with the bands, so their responses
// multiply the sum.
template <typename Frame>
Complex BandBank<Frame>::responseAtPhasor (const typename BandFilterSet<Frame>::BandSections& sections,
                                           const double* gains, bool cascade, Complex z) const noexcept
{
    Complex h = bands.bandSumAt (sections, gains, false, cascade, z);

    // The high-pass can run at another rate than the bands, as in "Eco", so the same frequency
    // lies at another angle for it. With a ratio of 2, a point at 0.1 of the bank's rate is read
    // at 0.2 of the high-pass's rate. At ratio 1 the phasor is used unchanged.
    if (highPass.kind != cutFilter::Form::off)
        h *= highPass.responseAtPhasor (cutRateRatio != 1.0 ? rescalePhasor (z, cutRateRatio) : z);

    // The low-pass runs at the bank's own rate in every quality mode, so its phasor needs no
    // rescaling.
    if (lowPass.kind != cutFilter::Form::off)
        h *= lowPass.responseAtPhasor (z);

    return h;
}

template <typename Frame>
void BandBank<Frame>::computeResponseForGains (const FrequencyGrid& grid, const double* gains,
                                               std::vector<Complex>& out) const
{
    // Neither the sections nor the flag depends on frequency, so both are worked out once for the
    // whole grid.
    const auto sections = sectionsFor (gains);
    const bool cascade = bands.cutsRunInCascade (sections, gains);
    out.resize ((size_t) grid.size());

    for (int k = 0; k < grid.size(); ++k)
        out[(size_t) k] = responseAtPhasor (sections, gains, cascade, grid[k]);
}

// Unlike computeResponseForGains, this does not multiply in the responses of the two cut filters.
template <typename Frame>
void BandBank<Frame>::computeBandSum (const FrequencyGrid& grid, const double* gains, std::vector<Complex>& out,
                                      bool selectedOnly) const
{
    bands.computeBandSum (grid, gains, out, selectedOnly);
}

// Goes to the surgical sum whatever the current setting of the surgical flag.
template <typename Frame>
void BandBank<Frame>::computeSurgicalBandSum (const FrequencyGrid& grid, const double* gains,
                                              std::vector<Complex>& out) const
{
    bands.computeSurgicalBandSum (grid, gains, out);
}

template <typename Frame>
void BandBank<Frame>::computeResponse (const FrequencyGrid& grid, std::vector<Complex>& out) const
{
    computeResponseForGains (grid, gainTargets.data(), out);
}

template <typename Frame>
void BandBank<Frame>::computeResponseWithGains (const FrequencyGrid& grid, const double* factors,
                                                std::vector<Complex>& out) const
{
    std::array<double, bandSlotCount> gains;

    // The factors multiply the targets slot by slot, so a target of 2 with a factor of 0.5 is
    // evaluated at gain 1. The caller must supply bandSlotCount factors, the wide band's included.
    for (int k = 0; k < bandSlotCount; ++k)
        gains[(size_t) k] = gainTargets[(size_t) k] * factors[k];

    computeResponseForGains (grid, gains.data(), out);
}

// x is the frequency as a fraction of the bank's sample rate. The result matches a grid point of
// computeResponse at the same frequency.
template <typename Frame>
Complex BandBank<Frame>::responseAt (double x) const noexcept
{
    const auto sections = sectionsFor (gainTargets.data());
    const bool cascade = bands.cutsRunInCascade (sections, gainTargets.data());
    Complex h = bands.bandSumAt (sections, gainTargets.data(), false, cascade, phasorAt (x));

    // With the frequency itself at hand, it is scaled before the phasor is made, which takes the
    // place of rescalePhasor.
    if (highPass.kind != cutFilter::Form::off)
        h *= highPass.responseAtPhasor (phasorAt (x * cutRateRatio));

    if (lowPass.kind != cutFilter::Form::off)
        h *= lowPass.responseAtPhasor (phasorAt (x));

    return h;
}

// Each point is a frequency and its amplitude, and out must have room for bandSlotCount levels.
// The return value is the level of the same points with no filter or normalisation applied. An
// empty list gives 0 throughout.
template <typename Frame>
double BandBank<Frame>::bandWeightedLevels (const std::vector<std::pair<double, double>>& points, double* out) const
{
    const double rate = dynamics.getDetectorRate();

    for (int i = 0; i < bandSlotCount; ++i)
    {
        out[i] = 0.0;

        // Bands that are off or sticky are measured too, though they run no detector; only
        // inactive ones, and the wide band while its dynamics are off, stay at 0.
        const bool listening =
            i == wideBand ? dynamics.isWideDynamicsOn() : dynamics.getBandMode (i) != Dynamics::Mode::inactive;

        if (! listening)
            continue;

        double sum = 0.0;

        for (const auto& [frequency, weight] : points)
        {
            // Points add by power, not by amplitude. Weights 3 and 8 under filter magnitudes 1 and
            // 0.5 become 3 and 4, whose root sum of squares is 5, and the scale turns that into
            // about 0.563.
            const double v = std::abs (dynamics.detectorFilterResponseAt (i, phasorAt (frequency / rate))) * weight;
            sum += v * v;
        }

        // The normalisation is the one the detectors use, but the side-chain emphasis and tilt are
        // not part of this figure.
        out[i] = std::sqrt (sum) * spectrumLevelScale * dynamics.getNormalisation (i);
    }

    double sum = 0.0;

    for (const auto& point : points)
        sum += point.second * point.second;

    return std::sqrt (sum) * spectrumLevelScale;
}

template <typename Frame>
void BandBank<Frame>::detectorFilterResponse (int band, const FrequencyGrid& grid, std::vector<Complex>& out) const
{
    dynamics.detectorFilterResponse (band, grid, out);
}

// The template bodies live in this source file, so other files can link only to what is
// instantiated here. A new public method needs a mono and a stereo line as well.
template BandFilterSet<MonoFrame>::BandSections BandBank<MonoFrame>::sectionsFor (const double*) const noexcept;
template BandFilterSet<StereoFrame>::BandSections BandBank<StereoFrame>::sectionsFor (const double*) const noexcept;
template Complex BandBank<MonoFrame>::responseAtPhasor (const BandFilterSet<MonoFrame>::BandSections&, const double*,
                                                        bool, Complex) const noexcept;
template Complex BandBank<StereoFrame>::responseAtPhasor (const BandFilterSet<StereoFrame>::BandSections&,
                                                          const double*, bool, Complex) const noexcept;
template void BandBank<MonoFrame>::computeBandSum (const FrequencyGrid&, const double*, std::vector<Complex>&,
                                                   bool) const;
template void BandBank<StereoFrame>::computeBandSum (const FrequencyGrid&, const double*, std::vector<Complex>&,
                                                     bool) const;
template void BandBank<MonoFrame>::computeSurgicalBandSum (const FrequencyGrid&, const double*,
                                                           std::vector<Complex>&) const;
template void BandBank<StereoFrame>::computeSurgicalBandSum (const FrequencyGrid&, const double*,
                                                             std::vector<Complex>&) const;
template void BandBank<MonoFrame>::computeResponse (const FrequencyGrid&, std::vector<Complex>&) const;
template void BandBank<StereoFrame>::computeResponse (const FrequencyGrid&, std::vector<Complex>&) const;
template void BandBank<MonoFrame>::computeResponseWithGains (const FrequencyGrid&, const double*,
                                                             std::vector<Complex>&) const;
template void BandBank<StereoFrame>::computeResponseWithGains (const FrequencyGrid&, const double*,
                                                               std::vector<Complex>&) const;
template Complex BandBank<MonoFrame>::responseAt (double) const noexcept;
template Complex BandBank<StereoFrame>::responseAt (double) const noexcept;
template double BandBank<MonoFrame>::bandWeightedLevels (const std::vector<std::pair<double, double>>&, double*) const;
template double BandBank<StereoFrame>::bandWeightedLevels (const std::vector<std::pair<double, double>>&,
                                                           double*) const;
template void BandBank<MonoFrame>::detectorFilterResponse (int, const FrequencyGrid&, std::vector<Complex>&) const;
template void BandBank<StereoFrame>::detectorFilterResponse (int, const FrequencyGrid&, std::vector<Complex>&) const;
