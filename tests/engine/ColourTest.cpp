/*
 * Checks the tone curves on the filter coefficients alone, and the clean and driven sound on a
 * whole engine. The tone tests need no audio: they set up the equaliser, update it and ask its
 * sections for their gain at a frequency. The engine tests render one second of a 1 kHz sine and
 * measure only the second half, which leaves out the delay and the settling at the start.
 */
#include "EngineHarness.h"
#include "ToneFilter.h"
#include <gtest/gtest.h>

using namespace harness;

namespace
{
// The three sections' gains are added in dB, which equals multiplying their linear gains, as for
// filters in series.
double toneDb(double tone, double f, double rate)
{
    ToneEqualiser eq;
    eq.prepare(rate);
    eq.update(tone, tone);
    double db = 0;
    for (int i = 0; i < 3; ++i)
        db += eq.section(i).magnitudeDb(f, rate);
    return db;
}
} // namespace

TEST(Tone, SmileAndDarkCurvesAt48k)
{
    const struct { double tone, f, db, tolerance; } table[] = {
        { 5, 20, 2.25, 0.05 },     // low shelf, 0.45 dB per step
        { 5, 700, -1.0, 0.1 },     // mid dip
        { 5, 20000, 2.5, 0.1 },    // high shelf from 8 kHz
        { -5, 900, 2.0, 0.15 },    // mids forward
        { -5, 20000, -4.5, 0.1 },  // top rolled off from 5 kHz
        { 0, 1000, 0.0, 1e-12 },
    };
    for (const auto& row : table)
        EXPECT_NEAR(toneDb(row.tone, row.f, 48000), row.db, row.tolerance) << row.tone << " " << row.f;
}

// The expected values are half the shelf gain: 2.5 / 2 = 1.25 for tone 5 and -4.5 / 2 = -2.25 for
// tone -5. The corner is held to 0.4 of the rate: at 16 kHz, 8 kHz drops to 6400 while 5 kHz fits,
// and at 11025 both drop to 4410.
TEST(Tone, HighShelfCornerFollowsLowHostRates)
{
    // A cookbook shelf has half its gain at the corner.
    auto shelfCornerDb = [](double tone, double corner, double rate) {
        ToneEqualiser eq;
        eq.prepare(rate);
        eq.update(tone, tone);
        return eq.section(2).magnitudeDb(corner, rate);
    };
    EXPECT_NEAR(shelfCornerDb(5, 6400, 16000), 1.25, 1e-9);
    EXPECT_NEAR(shelfCornerDb(-5, 5000, 16000), -2.25, 1e-9);
    EXPECT_NEAR(shelfCornerDb(5, 4410, 11025), 1.25, 1e-9);
    EXPECT_NEAR(shelfCornerDb(-5, 4410, 11025), -2.25, 1e-9);
}

TEST(Tone, CrossingBelowZeroSwitchesTheLowShelfOff)
{
    ToneEqualiser eq;
    eq.prepare(48000);
    // Only the first argument changes between the two updates, so the low shelf has to follow its
    // sign. At -0.01 the feedforward part must be exactly 1 and 0, not a very small shelf.
    eq.update(0.5, -5);
    EXPECT_NE(eq.section(0).b1, 0.0);
    eq.update(-0.01, -5);
    EXPECT_EQ(eq.section(0).b0, 1.0);
    EXPECT_EQ(eq.section(0).b1, 0.0);
}

TEST(Colour, CleanPathKeepsA1kHzSineLevel)
{
    auto engine = makeEngine();
    Signal x = sine(1000, 0.25, 48000, 48000);
    render(*engine, { &x }, clean(), 512);
    // A sine of amplitude 0.25 has an RMS of about -15.05 dBFS.
    EXPECT_NEAR(rmsDb(x, 24000, 48000), 20 * std::log10(0.25 / std::sqrt(2.0)), 0.01);
}

TEST(Colour, VerySmallSignalsKeepTheirLevelWhateverTheDrive)
{
    const double amplitude = sineAmplitudeForRms(-80);
    double level[2];
    for (int i = 0; i < 2; ++i)
    {
        auto engine = makeEngine();
        ParameterSnapshot s = clean();
        s.drive = i == 0 ? 0.0f : 10.0f;
        Signal x = sine(1000, amplitude, 48000, 48000);
        render(*engine, { &x }, s, 512);
        level[i] = rmsDb(x, 24000, 48000);
    }
    EXPECT_NEAR(level[0], -80.0, 0.05);
    // The drive curve must have a slope of one around zero: at -80 dBFS full drive may change the
    // level by no more than 0.01 dB.
    EXPECT_NEAR(level[1], level[0], 0.01);
}

TEST(Colour, DriveAddsHarmonicsToLoudSignals)
{
    auto evenHarmonicDb = [](float drive) {
        auto engine = makeEngine();
        ParameterSnapshot s = clean();
        s.drive = drive;
        Signal x = sine(1000, 0.5, 48000, 48000);
        render(*engine, { &x }, s, 512);
        // Correlates the output with 2 kHz, the second harmonic. The 24000 samples hold 1000 whole
        // cycles of it and 500 of the fundamental, so the fundamental cancels out of the sums.
        // They are not normalised, because only the difference between two drives is used.
        double re = 0, im = 0;
        for (int n = 24000; n < 48000; ++n)
        {
            re += x[static_cast<size_t>(n)] * std::cos(2 * M_PI * 2000 * n / 48000.0);
            im += x[static_cast<size_t>(n)] * std::sin(2 * M_PI * 2000 * n / 48000.0);
        }
        // The tiny offset keeps the logarithm finite when a clean output has no harmonic at all.
        return 10 * std::log10((re * re + im * im) + 1e-30);
    };
    EXPECT_GT(evenHarmonicDb(8), evenHarmonicDb(0) + 40);
}
