/*
 * Checks how deriveSettings() turns a control snapshot into engine values, and how
 * SmoothedSettings moves towards them. Most tests set a few fields on a default snapshot and
 * compare the derived numbers. The last one loads a starting point and then steps it sample by
 * sample to a new target.
 */
#include "EngineSettings.h"
#include <gtest/gtest.h>
#include <cmath>
#include <limits>

TEST(EngineSettings, ThresholdSlopeAndKneeFollowModelRatioDensityAndXfmr)
{
    ParameterSnapshot s;
    s.compress = 10;
    s.density = true;
    EXPECT_DOUBLE_EQ(deriveSettings(s).threshold, -27.0);

    // Back to the defaults, so the compress and density set above do not reach the next checks.
    s = {};
    s.ratio = 1;   // 2:1
    s.xfmr = true;
    s.model = 0;
    EngineSettings e = deriveSettings(s);
    EXPECT_DOUBLE_EQ(e.slope, 0.5);
    EXPECT_NEAR(e.knee, 10.5, 1e-12);
    EXPECT_EQ(e.variWeight, 0.0);
    s.density = true;
    e = deriveSettings(s);
    // The slope at 2:1 is 1 - 1/2 = 0.5; density raises the remaining 0.5 to the power 1.6, giving
    // 1 - 0.330 = 0.670. The knee widens by 1.2, from 10.5 to 12.6.
    EXPECT_NEAR(e.slope, 1.0 - std::pow(0.5, 1.6), 1e-12);
    EXPECT_NEAR(e.slope, 0.670, 1e-3);
    EXPECT_NEAR(e.knee, 12.6, 1e-12);
}

TEST(EngineSettings, VarTimingSlowReleaseIsCappedAndHalvedByDensity)
{
    ParameterSnapshot s;
    s.timing = 6;
    s.recovery = 3.6f;
    EXPECT_NEAR(deriveSettings(s).slowReleaseTime, 15.0, 1e-6);
    s.density = true;
    // The result is 9.3 and not 7.5, so the halving acts on an uncapped 18.6 before the 15 s
    // limit.
    EXPECT_NEAR(deriveSettings(s).slowReleaseTime, 9.3, 1e-6);
    EXPECT_NEAR(deriveSettings(s).attackProgramFactor, 0.4, 1e-12);   // model I's 0.8, halved
}

TEST(EngineSettings, DriveFadesTheValvesInAlongASmoothstep)
{
    // The fade spans drive 0 to 0.5. Halfway, at 0.25, the smoothstep gives 3 * 0.25 - 2 * 0.125 =
    // 0.5; beyond 0.5 it stays at 1.
    const struct { float drive; double amount; } cases[] = { { 0, 0 }, { 0.25f, 0.5 }, { 0.5f, 1 }, { 7, 1 } };
    for (const auto& c : cases)
    {
        ParameterSnapshot s;
        s.drive = c.drive;
        EXPECT_DOUBLE_EQ(deriveSettings(s).driveAmount, c.amount) << c.drive;
    }
}

TEST(EngineSettings, CalibrationScale)
{
    ParameterSnapshot s;
    s.cal = -24;
    // The scale falls as cal rises, dB for dB: from -24 to -6 is 18 dB, and 3.17 / 0.399 is about
    // 7.94.
    EXPECT_NEAR(deriveSettings(s).calScale, 3.17, 0.005);
    s.cal = -6;
    EXPECT_NEAR(deriveSettings(s).calScale, 0.399, 0.0005);
}

TEST(EngineSettings, NonFiniteAndOutOfRangeValuesTakeDefaultsAndBounds)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    ParameterSnapshot bad;
    bad.compress = nan;
    bad.makeup = inf;
    bad.drive = -inf;
    bad.mix = nan;
    bad.cal = nan;
    bad.tone = nan;
    bad.punch = nan;
    ParameterSnapshot defaults;
    defaults.punch = 0;
    const EngineSettings a = deriveSettings(bad), b = deriveSettings(defaults);
    EXPECT_EQ(a.threshold, b.threshold);   // compress NaN behaves as compress 3
    // An infinite makeup gives unity gain, so it is replaced by the default and not held at the
    // upper bound.
    EXPECT_EQ(a.makeupGain, 1.0);
    EXPECT_EQ(a.driveGain, b.driveGain);
    EXPECT_EQ(a.mix, 1.0);
    EXPECT_EQ(a.cal, -18.0);
    EXPECT_EQ(a.tone, 0.0);

    ParameterSnapshot wild;
    // Finite values outside the range go to the nearest end: model 7 becomes III and ratio -3
    // becomes VARI.
    wild.model = 7;
    wild.ratio = -3;
    wild.timing = 99;
    wild.schpf = 12;
    wild.compress = 50;
    const EngineSettings w = deriveSettings(wild);
    EXPECT_EQ(w.valveBias, 0.02);            // model III
    EXPECT_EQ(w.variWeight, 1.0);            // VARI
    EXPECT_EQ(w.attackProgramFactor, 1.0);   // VAR with model III
    EXPECT_EQ(w.scHpfIndex, 6);
    EXPECT_DOUBLE_EQ(w.threshold, -24.0);
}

TEST(EngineSettings, MixGlidesWithFiveMillisecondsAndLandsExactlyOnZero)
{
    const double rate = 48000.0;
    const double c5 = 1.0 - std::exp(-1.0 / (0.005 * rate));
    ParameterSnapshot s;
    SmoothedSettings smoothed;
    smoothed.loadFrom(deriveSettings(s));
    s.mix = 0;
    const EngineSettings target = deriveSettings(s);
    int steps = 0;
    // An exponential glide alone only approaches zero, so reaching it exactly needs a final snap.
    // The limit of ten seconds keeps the loop finite if that never happens.
    while (smoothed.mix != 0.0 && steps < 10 * 48000)
    {
        smoothed.stepPerSample(target, c5);
        ++steps;
    }
    EXPECT_EQ(smoothed.mix, 0.0);
    // 0.081 s is about 16 time constants, where roughly 1e-7 of the starting mix of 1 is left.
    EXPECT_NEAR(steps / rate, 0.081, 0.002);
}
