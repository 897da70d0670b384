/*
 * Checks that dartDouble writes doubles the way Dart prints them, and that fixedDecimals rounds
 * the exact binary value with ties going away from zero. It then compares fixedDecimals with
 * fixedDecimalsByPrintf over a large seeded sample.
 */
#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <cmath>
#include <limits>

#include "number_format.h"

using namespace vtn;

// Whole values keep ".0", and other values use the shortest digits that read back to the same
// double. Exponent form is used below 1e-6 in magnitude and from 1e21 up, and infinities and NaN
// are spelled out.
TEST(NumberFormat, DartDoubleText) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {1200.0, "1200.0"},
        {-20.0, "-20.0"},
        {12.5, "12.5"},
        {37.25, "37.25"},
        {0.1, "0.1"},
        {1.0 / 3, "0.3333333333333333"},
        {700.0 / 1200.0, "0.5833333333333334"},
        {double(2.3f), "2.299999952316284"},
        {1e-6, "0.000001"},
        {1.5e-6, "0.0000015"},
        {1e-7, "1e-7"},
        {-1.25e-7, "-1.25e-7"},
        {1e20, "100000000000000000000.0"},
        {123456789012345680000.0, "123456789012345680000.0"},
        {1e21, "1e+21"},
        {1.5e300, "1.5e+300"},
        {std::numeric_limits<double>::infinity(), "Infinity"},
        {-std::numeric_limits<double>::infinity(), "-Infinity"},
    };
    for (const auto& c : cases) EXPECT_EQ(dartDouble(c.value), c.text) << c.text;
    EXPECT_EQ(dartDouble(std::nan("")), "NaN");
}

TEST(NumberFormat, FixedDecimalsRoundHalvesOfTheExactValueAwayFromZero) {
    const struct {
        double value;
        int digits;
        const char* text;
    } cases[] = {
        {0.5, 7, "0.5000000"}, {1.0 / 3, 7, "0.3333333"}, {-10.0 / 800, 7, "-0.0125000"},
        {0.125, 2, "0.13"},  // exact tie: away from zero (printf would give 0.12)
        {-0.125, 2, "-0.13"},  {0.375, 2, "0.38"},        {2.5, 0, "3"},
        {0.5, 0, "1"},         {9.995, 2, "9.99"},  // 9.995 is really 9.99499999…: no tie
        {1.005, 2, "1.00"},                         // 1.00499999…
        {0.0625, 3, "0.063"},                       // exact tie
        {99.995, 2, "100.00"},                      // 99.99500000000000454…: above half
        {0.999, 2, "1.00"},    {0.333, 2, "0.33"},        {50.0 / 800, 2, "0.06"},
        {-0.001, 2, "-0.00"},  {1e21, 2, "1e+21"},
    };
    for (const auto& c : cases) EXPECT_EQ(fixedDecimals(c.value, c.digits), c.text) << c.text;
}

// The integer fast path must agree with printf plus the exact tie rule on every value.
TEST(NumberFormat, FastFixedDecimalsMatchesPrintf) {
    // A fixed seed makes any failing value repeatable.
    QRandomGenerator rng(12345);
    for (int i = 0; i < 200000; ++i) {
        // Two digits on every third iteration and seven otherwise, the precisions used for
        // gradient stops and responsive ratios.
        const int digits = i % 3 == 0 ? 2 : 7;
        double v;
        switch (i % 4) {
            case 0:
                v = rng.generateDouble() * 4 - 2;
                break;  // fractions
            case 1:
                // Four-decimal coordinates divided by 800, like the responsive ratios.
                v = std::round(rng.generateDouble() * 1e6) / 1e4 / 800;
                break;  // editor-like
            case 2:
                // Integers in [-2^19, 2^19) scaled by 2^-k with k below 30 are exact binary
                // fractions, and many of them sit exactly on a rounding half.
                v = std::ldexp(double(rng.bounded(1 << 20)) - (1 << 19), -int(rng.bounded(30)));
                break;  // dyadic: ties
            default:
                // Magnitudes from 1e-15 up to 1e14 cover both tiny and large values.
                v = (rng.generateDouble() - 0.5) * std::pow(10.0, int(rng.bounded(30)) - 15);
        }
        ASSERT_EQ(fixedDecimals(v, digits), fixedDecimalsByPrintf(v, digits)) << v << " " << digits;
    }
}
