/*
 * Checks the sidechain detector on its own, sample by sample at the double rate, and then its
 * effect inside a whole engine. A detector is set up from a snapshot through the derived settings,
 * as detectorValue and updateEnvelope depend on both the rate and the timing. The first turns
 * audio into a level and the second follows a level with attack and release, so the tests can feed
 * each one separately.
 */
#include "EngineHarness.h"
#include "SidechainDetector.h"
#include <gtest/gtest.h>

using namespace harness;

namespace
{
constexpr double kRate = 96000;   // the detector runs at the double rate

// The rate is set before the filter and the timing. Starting from a snapshot makes the tests cover
// the preset values in deriveSettings as well as the detector.
SidechainDetector makeDetector(const ParameterSnapshot& s)
{
    const EngineSettings e = deriveSettings(s);
    SidechainDetector d;
    d.prepare(kRate);
    d.reset();
    d.updateSidechainFilter(e.scHpfIndex);
    d.updateTiming(e.attackTime, e.releaseTime, e.slowReleaseTime);
    d.setAttackProgramFactor(e.attackProgramFactor);
    return d;
}

// Rounds to the nearest sample, so a product that falls just short of a whole number, such as
// 0.0005 * 96000, does not lose one.
int samples(double seconds) { return static_cast<int>(seconds * kRate + 0.5); }
} // namespace

TEST(Detector, SineAtTheCalLevelReadsZeroVuWithPeakOrRms)
{
    for (double punch : { 0.0, 1.0 })
    {
        // The sine's amplitude is 0.2 times the square root of 2, so its RMS is 0.2. The peak
        // reading over the last 0.1 s must match kZeroVu at both ends of punch, otherwise turning
        // it would shift the threshold.
        SidechainDetector d = makeDetector({});
        double maxValue = 0;
        for (int n = 0; n < samples(0.5); ++n)
        {
            const double v = d.detectorValue(0, 0.28284271247461906 * std::sin(2 * M_PI * 1000 * n / kRate), punch);
            if (n > samples(0.4))
                maxValue = std::max(maxValue, v);
        }
        EXPECT_NEAR(20 * std::log10(maxValue / SidechainDetector::kZeroVu), 0.0, 0.05) << punch;
    }
}

TEST(Detector, PresetOneAttacksIn0p5msAndReleasesIn0p12s)
{
    ParameterSnapshot s;
    s.timing = 0;
    SidechainDetector d = makeDetector(s);
    // 48 steps are one attack time, after which a one-pole envelope has covered 1 - 1/e, or about
    // 63 %, of the way to 1.
    for (int n = 0; n < samples(0.0005); ++n)
        d.updateEnvelope(0, 1.0, 10.0);
    EXPECT_NEAR(d.envelope(0), 1.0 - std::exp(-1.0), 0.002);
    // Another 50 ms is 100 attack times, so the release below starts from a settled top.
    for (int n = 0; n < samples(0.05); ++n)
        d.updateEnvelope(0, 1.0, 10.0);
    const double top = d.envelope(0);
    for (int n = 0; n < samples(0.12); ++n)
        d.updateEnvelope(0, 0.0, 10.0);
    EXPECT_NEAR(d.envelope(0) / top, std::exp(-1.0), 0.002);
    EXPECT_EQ(d.hold(0), 0.0);   // single-release presets never hold
}

TEST(Detector, PresetFiveRecoversFastAfterABurstAndSlowlyAfterALongPassage)
{
    ParameterSnapshot s;
    s.timing = 4;   // 15 ms, 0.15 s, slow 1.5 s
    // Measures how long the envelope takes to fall to 1/e, about 37 %, of its top after a loud
    // part of the given length. The 10 s cap ends the loop if the envelope never falls that far.
    auto recoveryTime = [&](double loudSeconds) {
        SidechainDetector d = makeDetector(s);
        for (int n = 0; n < samples(loudSeconds); ++n)
            d.updateEnvelope(0, 1.0, 0.1);
        const double top = d.envelope(0);
        int n = 0;
        while (d.envelope(0) > top * std::exp(-1.0) && n < samples(10))
        {
            d.updateEnvelope(0, 0.001, 0.1);
            ++n;
        }
        return n / kRate;
    };
    // The limits lie on either side of the two release times: a 50 ms burst must recover near the
    // fast 0.15 s, and 5 s of loudness near the slow 1.5 s.
    EXPECT_LT(recoveryTime(0.05), 0.2);
    EXPECT_GT(recoveryTime(5.0), 1.0);
}

TEST(Detector, SidechainHighPassAt220HzHidesA40HzToneFromTheDetectorOnly)
{
    ParameterSnapshot s;
    s.schpf = 6;
    SidechainDetector filtered = makeDetector(s), plain = makeDetector({});
    double maxFiltered = 0, maxPlain = 0;
    for (int n = 0; n < samples(1.0); ++n)
    {
        const double a = 0.5 * std::sin(2 * M_PI * 40 * n / kRate);
        const double vf = filtered.detectorValue(0, a, 0), vp = plain.detectorValue(0, a, 0);
        // Only the second half counts, so the filter's start-up transient cannot set the maximum.
        if (n > samples(0.5))
        {
            maxFiltered = std::max(maxFiltered, vf);
            maxPlain = std::max(maxPlain, vp);
        }
    }
    EXPECT_LT(20 * std::log10(maxFiltered / maxPlain), -25.0);

    // In the engine the audio keeps its 40 Hz.
    auto engine = makeEngine();
    ParameterSnapshot es = clean();
    es.schpf = 6;
    Signal x = sine(40, 0.5, 48000, 48000);
    render(*engine, { &x }, es, 512);
    EXPECT_NEAR(rmsDb(x, 24000, 48000), 20 * std::log10(0.5 / std::sqrt(2.0)), 0.1);
}

TEST(Detector, DualMonoLeavesAQuietChannelAloneAndStereoLinksTheGain)
{
    for (bool dual : { true, false })
    {
        auto engine = makeEngine();
        ParameterSnapshot s = clean();
        s.compress = 10;
        s.dual = dual;
        // The right channel is 54 dB below the left, too quiet to cause compression itself, so a
        // change in its level must come from the left through the link. Different frequencies keep
        // the two signals distinct.
        Signal left = sine(500, 0.5, 48000, 48000), right = sine(700, 0.001, 48000, 48000);
        render(*engine, { &left, &right }, s, 512);
        // Both changes are output RMS minus the RMS of the input sine, so negative values are gain
        // reduction.
        const double rightChange = rmsDb(right, 24000, 48000) - 20 * std::log10(0.001 / std::sqrt(2.0));
        const double leftChange = rmsDb(left, 24000, 48000) - 20 * std::log10(0.5 / std::sqrt(2.0));
        EXPECT_LT(leftChange, -6.0);
        if (dual)
            EXPECT_NEAR(rightChange, 0.0, 0.02);
        else   // the same gain (the loud side also loses a little to the valve's shape)
            EXPECT_NEAR(rightChange, leftChange, 1.0);
    }
}
