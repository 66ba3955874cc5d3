/*
 * Checks the level-to-reduction law, its smoothing over time and its SIMD versions. Laws come
 * either from a snapshot through the derived settings or from numbers written out in the test, and
 * computeGainReduction maps the dB above threshold to dB of reduction. That plain function then
 * serves as the reference for the stateful updateGain and for the lane kernels. Kernels are
 * compared with each other exactly and with the law within a small tolerance.
 */
#include "EngineSettings.h"
#include "GainComputer.h"
#include "SidechainDetector.h"
#include "VectorMath.h"
#include <gtest/gtest.h>
#include <cmath>
#include <vector>

namespace
{
// The values are matched to the fields of Law by position, so their order here must follow the
// struct.
GainComputer::Law lawFor(const ParameterSnapshot& s)
{
    const EngineSettings e = deriveSettings(s);
    return { e.threshold, e.slope, e.knee, e.variWeight, e.variSlope, e.variKnee };
}
} // namespace

TEST(GainComputer, VariMuCurveOfModelsOneAndTwo)
{
    ParameterSnapshot one, two;
    two.model = 1;
    // The first column is dB relative to the threshold. The knee already gives some reduction at
    // 0, and the models cross between 0 and 5 dB: the first reduces more at the threshold, the
    // second more above it.
    const struct { double over, modelOne, modelTwo; } table[] = {
        { -3.75, 0, 0 }, { 0, 0.367, 0.245 }, { 5, 1.802, 1.890 }, { 10, 4.036, 4.560 },
        { 20, 10.055, 11.521 }, { 40, 25.127, 27.746 },
    };
    for (const auto& row : table)
    {
        EXPECT_NEAR(GainComputer::computeGainReduction(row.over, lawFor(one)), row.modelOne, 0.0005) << row.over;
        EXPECT_NEAR(GainComputer::computeGainReduction(row.over, lawFor(two)), row.modelTwo, 0.0005) << row.over;
    }
}

TEST(GainComputer, FourToOneSoftKnee)
{
    const GainComputer::Law law { 0, 0.75, 8, 0, 0.85, 10 };
    const struct { double over, gr; } table[] = { { -4, 0 }, { -2, 0.1875 }, { 0, 0.75 }, { 2, 1.6875 }, { 4, 3.0 }, { 10, 7.5 } };
    for (const auto& row : table)
        EXPECT_NEAR(GainComputer::computeGainReduction(row.over, law), row.gr, 1e-12) << row.over;
}

TEST(GainComputer, ReductionIsCappedAt40dBAndSilenceGivesUnityGain)
{
    ParameterSnapshot s;
    s.ratio = 4;   // LIMIT
    EXPECT_EQ(GainComputer::computeGainReduction(500, lawFor(s)), 40.0);
    s.ratio = 0;
    EXPECT_EQ(GainComputer::computeGainReduction(500, lawFor(s)), 40.0);

    GainComputer gc;
    gc.prepare(96000);
    gc.updatePunchCoefficient(0);
    // An envelope of 0 has no finite level in dB, so the computer must answer with a gain of
    // exactly 1 instead of passing minus infinity on.
    EXPECT_EQ(gc.updateGain(0, 0.0, lawFor(s)), 1.0);
}

TEST(GainComputer, WeightSelectsOneLawAlone)
{
    // A weight of 1 must ignore the fixed slope and knee, and a weight of 0 the vari pair. Exact
    // equality shows that the unused half adds nothing, not even rounding.
    GainComputer::Law vari { 0, 0.9, 3, 1, 0.85, 10 }, other = vari;
    other.slope = 0.1;
    other.knee = 20;
    EXPECT_EQ(GainComputer::computeGainReduction(12, vari), GainComputer::computeGainReduction(12, other));
    GainComputer::Law fixed { 0, 0.75, 8, 0, 0.85, 10 }, fixed2 = fixed;
    fixed2.variSlope = 0.3;
    fixed2.variKnee = 2;
    EXPECT_EQ(GainComputer::computeGainReduction(12, fixed), GainComputer::computeGainReduction(12, fixed2));
}

TEST(GainComputer, PunchRisesWithFourMillisecondsAndFallsAtOnce)
{
    const double rate = 96000;
    ParameterSnapshot s;
    s.ratio = 2;
    const GainComputer::Law law = lawFor(s);
    const double loud = 0.28284271247461906 * 10;   // 20 dB above 0 VU
    // The envelope is 20 dB above 0 VU and the law expects dB above threshold, hence the
    // subtraction.
    const double target = GainComputer::computeGainReduction(20 - law.threshold, law);

    GainComputer gc;
    gc.prepare(rate);
    gc.updatePunchCoefficient(1.0);
    // 4 ms at 96 kHz are 384 samples, one time constant, after which the smoothed reduction should
    // be at about 63 % of the target.
    const int tau = static_cast<int>(0.004 * rate);
    for (int n = 0; n < tau; ++n)
        gc.updateGain(0, loud, law);
    EXPECT_NEAR(gc.smoothedReduction(0) / target, 1.0 - std::exp(-1.0), 0.01);
    // 1e-3 is about 49 dB below 0 VU, where this law asks for no reduction. A single sample must
    // clear the smoothed value completely, since only the rise is slowed.
    gc.updateGain(0, 1e-3, law);
    EXPECT_EQ(gc.smoothedReduction(0), 0.0);

    gc.updatePunchCoefficient(0.0);   // PUNCH 0: the whole reduction at once
    gc.updateGain(0, loud, law);
    EXPECT_NEAR(gc.smoothedReduction(0), target, 1e-12);
}

// The level curve as the engine runs it, in SIMD lanes: per-lane settings while they move,
// scalars once they settle. Both give the same bits, and follow the readable law above
// (the lanes take reciprocals where the law divides), in every build this CPU can run.
TEST(GainComputer, TheLaneKernelsFollowTheLawAndAgreeWhenSettled)
{
    // These four lie around the 1e-12 floor: the first three must give no reduction, as the floor
    // itself does not count as signal, while 2e-12 goes through the law.
    std::vector<double> envelope = { 0.0, 1e-13, 1e-12, 2e-12 };
    for (double db = -60.0; db <= 50.0; db += 0.37)   // below both curves, through the knees, into the 40 dB cap
        envelope.push_back(SidechainDetector::kZeroVu * std::pow(10.0, db / 20.0));
    // The sweep adds 298 values to the four above. 302 is no multiple of four or eight, so groups
    // of either size leave a remainder to handle.
    const int n = static_cast<int>(envelope.size());

    std::vector<ParameterSnapshot> settings;
    for (int model = 0; model < 3; ++model)
        for (int ratio = 0; ratio < 5; ++ratio)
        {
            ParameterSnapshot s;
            s.model = model;
            s.ratio = ratio;
            s.compress = 2.5f + 3.0f * static_cast<float>(ratio);
            settings.push_back(s);
        }

    for (const ParameterSnapshot& s : settings)
    {
        const GainComputer::Law law = lawFor(s);
        // Each lane gets the same setting, so the per-lane kernel has the same task as the
        // constant one and their results can be compared bit for bit.
        const std::vector<double> threshold(n, law.threshold), slope(n, law.slope), knee(n, law.knee),
            weight(n, law.variWeight), variSlope(n, law.variSlope), variKnee(n, law.variKnee);
        for (vmath::Isa isa : vmath::kEveryIsa)
        {
            // Calling a build whose instructions this CPU lacks would crash the test, so it is
            // skipped.
            if (! vmath::runs(isa))
                continue;
            const vmath::Kernels& k = vmath::kernelsOf(isa);
            std::vector<double> lanes(n), settled(n);
            k.gainReduction(envelope.data(),
                            { threshold.data(), slope.data(), knee.data(), weight.data(), variSlope.data(), variKnee.data() },
                            n, lanes.data());
            k.gainReductionConstant(envelope.data(),
                                    { law.threshold, law.slope, law.knee, law.variWeight, law.variSlope, law.variKnee },
                                    n, settled.data());
            for (int j = 0; j < n; ++j)
            {
                EXPECT_EQ(settled[j], lanes[j]) << j << " in build " << vmath::nameOf(isa);
                const double over = 20.0 * std::log10(envelope[j] / SidechainDetector::kZeroVu) - law.threshold;
                // The law is asked only above the floor. At an envelope of 0 the logarithm is
                // minus infinity, and the kernels must return 0 there.
                const double expected = envelope[j] > 1e-12 ? GainComputer::computeGainReduction(over, law) : 0.0;
                EXPECT_NEAR(lanes[j], expected, 1e-10) << j << " in build " << vmath::nameOf(isa);
            }
        }
    }
}
