#include "dsp/filters/AnalogPrototypes.h"

#include "tests/dsp/ResponseTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
std::vector<BiquadSection<MonoFrame>> transform (const std::vector<AnalogBiquad>& prototypes, double f)
{
    std::vector<BiquadSection<MonoFrame>> sections;

    for (const auto& p : prototypes)
        sections.push_back (bilinearTransform (p, f));

    return sections;
}

Complex cascadeAt (const std::vector<BiquadSection<MonoFrame>>& sections, double x)
{
    return responseAt (sections.data(), (int) sections.size(), x);
}

// The analog frequency (cutoff 1) that the bilinear transform at f maps to x.
double analogFrequency (double x, double f)
{
    return std::tan (M_PI * x) / std::tan (M_PI * f);
}

double chebyshevPolynomial (int n, double x)
{
    return std::abs (x) <= 1.0 ? std::cos (n * std::acos (x)) : std::cosh (n * std::acosh (std::abs (x)));
}

const double corners[] = { 0.002, 0.02, 0.1, 0.25, 0.4 };
} // namespace

TEST (AnalogPrototypes, ButterworthSectionsHaveTheirKnownDamping)
{
    const auto second = butterworthLowPass (1);
    ASSERT_EQ (second.size(), 1u);
    EXPECT_NEAR (second[0].den1, std::sqrt (2.0), 1e-15);
    EXPECT_EQ (second[0].num0, 1.0);
    EXPECT_EQ (second[0].num2, 0.0);
    EXPECT_EQ (second[0].den2, 1.0);
    EXPECT_EQ (second[0].den0, 1.0);

    const auto fourth = butterworthLowPass (2);
    ASSERT_EQ (fourth.size(), 2u);
    EXPECT_NEAR (fourth[0].den1, 2.0 * std::sin (M_PI / 8.0), 1e-15);
    EXPECT_NEAR (fourth[1].den1, 2.0 * std::sin (3.0 * M_PI / 8.0), 1e-15);
}

TEST (AnalogPrototypes, ButterworthCascadesMatchTheirClosedFormMagnitude)
{
    for (int count = 1; count <= 10; ++count)
    {
        const int n = 2 * count;

        for (double f : corners)
        {
            const auto sections = transform (butterworthLowPass (count), f);
            EXPECT_NEAR (gainDb (cascadeAt (sections, f)), minus3Db, 1e-9) << count << " " << f;

            for (double x : { 0.0, 0.5 * f, 1.5 * f, 0.45 })
            {
                const double w = analogFrequency (x, f);
                EXPECT_NEAR (std::abs (cascadeAt (sections, x)), 1.0 / std::sqrt (1.0 + std::pow (w, 2 * n)), 1e-9)
                    << count << " " << f << " " << x;
            }
        }
    }
}

TEST (AnalogPrototypes, InverseChebyshevCascadesMatchTheirClosedFormMagnitude)
{
    const double attenuation = 60.0;
    const double e = std::sqrt (std::pow (10.0, attenuation / 10.0) - 1.0);

    for (int count = 1; count <= 10; ++count)
    {
        const int n = 2 * count;
        const double scale = std::cosh (std::acosh (e) / n);

        for (double f : corners)
        {
            const auto prototypes = inverseChebyshevLowPass (count, attenuation);
            ASSERT_EQ ((int) prototypes.size(), count);

            for (const auto& p : prototypes)
                EXPECT_NEAR (p.num0 / p.den0, 1.0, 1e-15);

            const auto sections = transform (prototypes, f);
            EXPECT_NEAR (gainDb (cascadeAt (sections, f)), minus3Db, 1e-9) << count << " " << f;

            for (double x : { 0.0, 0.5 * f, 1.2 * f, 3.0 * f, 0.45 })
            {
                if (x >= 0.5)
                    continue;

                const double t = chebyshevPolynomial (n, scale / analogFrequency (x, f));
                const double expected = x == 0.0 ? 1.0 : std::sqrt (t * t / (e * e + t * t));
                EXPECT_NEAR (std::abs (cascadeAt (sections, x)), expected, 1e-9) << count << " " << f << " " << x;
            }
        }
    }
}

TEST (AnalogPrototypes, InverseChebyshevStaysSixtyDbDownFromItsFirstNotch)
{
    for (int count = 1; count <= 10; ++count)
    {
        const double f = 0.05;
        const auto prototypes = inverseChebyshevLowPass (count, 60.0);
        const auto sections = transform (prototypes, f);

        // The lowest notch belongs to the section with the largest zero frequency cosine (k = 1).
        const double notchAnalog = std::sqrt (prototypes[0].num0 / prototypes[0].num2);
        const double notch = std::atan (notchAnalog * std::tan (M_PI * f)) / M_PI;
        EXPECT_GT (notch, f);
        EXPECT_LT (std::abs (cascadeAt (sections, notch)), 1e-6) << count;

        for (double x = notch; x <= 0.5; x += 0.0005)
            ASSERT_LE (gainDb (cascadeAt (sections, x)), -60.0 + 1e-6) << count << " " << x;
    }
}

TEST (AnalogPrototypes, HighPassMappingIsAnInvolutionAndKeepsTheCutoff)
{
    const auto prototypes = inverseChebyshevLowPass (3, 60.0);
    const auto highPass = lowPassToHighPass (prototypes);
    const auto back = lowPassToHighPass (highPass);
    ASSERT_EQ (back.size(), prototypes.size());

    for (size_t i = 0; i < back.size(); ++i)
    {
        EXPECT_EQ (back[i].num2, prototypes[i].num2);
        EXPECT_EQ (back[i].num1, prototypes[i].num1);
        EXPECT_EQ (back[i].num0, prototypes[i].num0);
        EXPECT_EQ (back[i].den2, prototypes[i].den2);
        EXPECT_EQ (back[i].den1, prototypes[i].den1);
        EXPECT_EQ (back[i].den0, prototypes[i].den0);
        EXPECT_EQ (highPass[i].num2, prototypes[i].num0);
        EXPECT_EQ (highPass[i].den0, prototypes[i].den2);
    }

    // The high-pass has the low-pass's gain at infinity at DC: 0 for Butterworth, the stop-band
    // floor for inverse Chebyshev.
    const auto butterworth = transform (lowPassToHighPass (butterworthLowPass (4)), 0.1);
    const auto chebyshev = transform (highPass, 0.1);

    for (const auto& sections : { butterworth, chebyshev })
    {
        EXPECT_NEAR (gainDb (cascadeAt (sections, 0.1)), minus3Db, 1e-9);
        EXPECT_NEAR (std::abs (cascadeAt (sections, 0.5)), 1.0, 1e-12);
    }

    EXPECT_LT (std::abs (cascadeAt (butterworth, 0.0)), 1e-12);
    EXPECT_NEAR (gainDb (cascadeAt (chebyshev, 0.0)), -60.0, 1e-9);
}

TEST (AnalogPrototypes, EmptyListsAndDefaults)
{
    EXPECT_TRUE (butterworthLowPass (0).empty());
    EXPECT_TRUE (butterworthLowPass (-2).empty());
    EXPECT_TRUE (inverseChebyshevLowPass (0, 60.0).empty());
    EXPECT_TRUE (lowPassToHighPass ({}).empty());

    const std::vector<BiquadSection<MonoFrame>> none;
    EXPECT_EQ (responseAt (none.data(), 0, 0.1), Complex (1.0, 0.0));

    // The default prototypes are H (s) = 1; their transforms pass every frequency below Nyquist.
    for (double x : { 0.0, 0.1, 0.3, 0.49 })
    {
        EXPECT_NEAR (std::abs (responseAt (bilinearTransform (AnalogBiquad {}, 0.1), x) - 1.0), 0.0, 1e-12) << x;
        EXPECT_NEAR (std::abs (responseAt (bilinearTransform (AnalogFirstOrder {}, 0.1), x) - 1.0), 0.0, 1e-12) << x;
    }
}

TEST (AnalogPrototypes, FirstOrderTransformOfTheTwoHertzHighPass)
{
    const double f = 2.0 / 96000.0;
    const auto highPass = bilinearTransform (AnalogFirstOrder { 1.0, 0.0, 1.0, 1.0 }, f);
    const double K = 1.0 / std::tan (M_PI * f);
    EXPECT_NEAR (highPass.b0, K / (K + 1.0), 1e-15);
    EXPECT_NEAR (highPass.b1, -K / (K + 1.0), 1e-15);
    EXPECT_NEAR (highPass.A1, (K - 1.0) / (K + 1.0), 1e-15);
    EXPECT_NEAR (gainDb (responseAt (highPass, f)), minus3Db, 1e-6);
}
