// Writes dsp/dynamics/RatioCurveTable.cpp, the compressor curve polynomials of GainComputer.
//
// Each of the 105 rows holds the ratio 0.5 + r / 10, the coefficients c0..c8 of a degree-8
// polynomial P(x) approximating the power law x^(1 / ratio) (output level over input level,
// both relative to the threshold), and x_end, the end of the polynomial's range. Rows 0 and 5
// are the exact laws x^2 and x. Rows 15, 95 and 104 are fixed reference rows, copied digit for
// digit. Every other row is a least-squares fit at Chebyshev nodes between the row's knee
// end f = (3 / (4 - e))^(1 / (e - 1)), e = 1 / ratio, and x_end, where x_end follows the
// reference rows: row 15's value for the ratios below 2, linear in the ratio between them.
// The program refuses to write a table with a row further than 0.75 % from its power law.
//
// The build makes it as generate_ratio_curve_table; rerun from the repository root with
//     build/tools/generate_ratio_curve_table > dsp/dynamics/RatioCurveTable.cpp
// The test RatioCurveTable.IsCurrent fails when a number of the committed table differs from
// this output by more than a relative 1e-12, or any other text differs: the C library's pow, exp
// and log differ in their last bits between processors, and the fit passes that on.

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
constexpr int rowCount = 105;
constexpr int degree = 8;
constexpr int nodeCount = 256;
constexpr double maximumRelativeError = 0.0075;

struct ReferenceRow
{
    int row;
    const char* columns[degree + 2]; // c0..c8, x_end, digit for digit
};

const ReferenceRow referenceRows[] = {
    { 15,
      { "0.1311476143", "1.855607376", "-2.022107347", "1.632414876", "-0.7936304199", "0.2312171368", "-0.03950113083",
        "0.003643767812", "-0.0001399637904", "5.735845243" } },
    { 95,
      { "0.648031105", "1.272728281", "-2.092030799", "1.896041571", "-0.9751329503", "0.2937778403", "-0.05132118059",
        "0.004810169427", "-0.0001869917392", "5.733583648" } },
    { 104,
      { "0.668093796", "1.220734585", "-2.026910213", "1.84408838", "-0.9503624108", "0.2866825735", "-0.05012566938",
        "0.004701121931", "-0.0001828414933", "5.733483313" } },
};

using Polynomial = std::array<long double, degree + 1>;

double ratioOfRow (int row)
{
    return row / 10.0 + 0.5;
}

double kneeEnd (double e)
{
    return e == 1.0 ? std::exp (1.0 / 3.0) : std::pow (3.0 / (4.0 - e), 1.0 / (e - 1.0));
}

const ReferenceRow* findReference (int row)
{
    for (auto& reference : referenceRows)
        if (reference.row == row)
            return &reference;

    return nullptr;
}

double referenceRangeEnd (int row)
{
    return std::strtod (findReference (row)->columns[degree + 1], nullptr);
}

double rangeEnd (int row)
{
    if (row == 0)
        return 6.999996508;

    if (row == 5)
        return 6.217642269;

    if (row <= 15)
        return referenceRangeEnd (15);

    const int low = row <= 95 ? 15 : 95;
    const int high = row <= 95 ? 95 : 104;
    const double position = (ratioOfRow (row) - ratioOfRow (low)) / (ratioOfRow (high) - ratioOfRow (low));
    return referenceRangeEnd (low) + position * (referenceRangeEnd (high) - referenceRangeEnd (low));
}

// Discrete least squares at Chebyshev nodes: the Chebyshev polynomials are orthogonal there,
// so each coefficient is a plain weighted sum. The series in t = (2x - (a + b)) / (b - a) is
// then expanded into powers of x.
Polynomial fitPowerLaw (double e, double a, double b)
{
    const long double pi = 3.141592653589793238462643383279502884L;
    std::array<long double, degree + 1> chebyshev {};

    for (int j = 0; j < nodeCount; ++j)
    {
        const long double t = std::cos (pi * (j + 0.5L) / nodeCount);
        const long double x = 0.5L * (a + b) + 0.5L * (b - a) * t;
        const long double y = std::pow (x, (long double) e);

        long double previous = 1.0L, current = t;
        chebyshev[0] += y;
        chebyshev[1] += y * t;

        for (int k = 2; k <= degree; ++k)
        {
            const long double next = 2.0L * t * current - previous;
            previous = current;
            current = next;
            chebyshev[(size_t) k] += y * current;
        }
    }

    for (int k = 0; k <= degree; ++k)
        chebyshev[(size_t) k] *= (k == 0 ? 1.0L : 2.0L) / nodeCount;

    // T_k(t(x)) as polynomials in x, built with the three-term recurrence.
    const long double scale = 2.0L / (b - a);
    const long double offset = -(long double) (a + b) / (b - a);
    Polynomial previous {}, current {}, result {};
    previous[0] = 1.0L;
    current[0] = offset;
    current[1] = scale;

    for (int i = 0; i <= degree; ++i)
        result[(size_t) i] = chebyshev[0] * previous[(size_t) i] + chebyshev[1] * current[(size_t) i];

    for (int k = 2; k <= degree; ++k)
    {
        Polynomial next {};

        for (int i = 0; i <= degree; ++i)
        {
            next[(size_t) i] = 2.0L * offset * current[(size_t) i] - previous[(size_t) i];

            if (i > 0)
                next[(size_t) i] += 2.0L * scale * current[(size_t) i - 1];
        }

        previous = current;
        current = next;

        for (int i = 0; i <= degree; ++i)
            result[(size_t) i] += chebyshev[(size_t) k] * current[(size_t) i];
    }

    return result;
}

double evaluate (const std::array<double, degree + 1>& c, double x)
{
    double sum = c[degree];

    for (int i = degree - 1; i >= 0; --i)
        sum = sum * x + c[(size_t) i];

    return sum;
}

double worstRelativeError (const std::array<double, degree + 1>& c, double e, double a, double b)
{
    double worst = 0.0;

    for (int i = 0; i <= 10000; ++i)
    {
        const double x = a + (b - a) * i / 10000.0;
        worst = std::fmax (worst, std::abs (evaluate (c, x) / std::pow (x, e) - 1.0));
    }

    return worst;
}

// The shortest decimal that reads back as the same double.
std::string formatNumber (double value)
{
    char text[64];

    for (int digits = 1; digits <= 17; ++digits)
    {
        std::snprintf (text, sizeof (text), "%.*g", digits, value);

        if (std::strtod (text, nullptr) == value)
            break;
    }

    return text;
}
} // namespace

int main()
{
    std::printf ("// Generated by tools/GenerateRatioCurveTable.cpp; edit and rerun that program instead.\n\n"
                 "#include \"dsp/dynamics/RatioCurveTable.h\"\n\n"
                 "const double ratioCurveTable[ratioCurveRowCount][ratioCurveColumnCount] = {\n"
                 "    // ratio, c0, c1, c2, c3, c4, c5, c6, c7, c8, x_end\n");

    for (int row = 0; row < rowCount; ++row)
    {
        const double ratio = ratioOfRow (row);
        const double e = 1.0 / ratio;
        std::array<std::string, degree + 2> columns;
        std::array<double, degree + 1> coefficients {};

        if (auto* reference = findReference (row))
        {
            for (int i = 0; i < degree + 2; ++i)
                columns[(size_t) i] = reference->columns[i];
        }
        else
        {
            const double end = rangeEnd (row);

            if (row == 0 || row == 5)
                coefficients[row == 0 ? 2 : 1] = 1.0;
            else
            {
                const auto fitted = fitPowerLaw (e, kneeEnd (e), end);

                for (int i = 0; i <= degree; ++i)
                    coefficients[(size_t) i] = (double) fitted[(size_t) i];
            }

            for (int i = 0; i <= degree; ++i)
                columns[(size_t) i] = formatNumber (coefficients[(size_t) i]);

            columns[degree + 1] = formatNumber (end);
        }

        for (int i = 0; i <= degree; ++i)
            coefficients[(size_t) i] = std::strtod (columns[(size_t) i].c_str(), nullptr);

        const double error =
            worstRelativeError (coefficients, e, kneeEnd (e), std::strtod (columns[degree + 1].c_str(), nullptr));

        if (error > maximumRelativeError)
        {
            std::fprintf (stderr, "row %d: relative error %g exceeds the bound\n", row, error);
            return 1;
        }

        std::printf ("    { %s", formatNumber (ratio).c_str());

        for (auto& column : columns)
            std::printf (", %s", column.c_str());

        std::printf (" },\n");
        std::fprintf (stderr, "row %3d ratio %4.1f worst relative error %.3g\n", row, ratio, error);
    }

    std::printf ("};\n");
    return 0;
}
