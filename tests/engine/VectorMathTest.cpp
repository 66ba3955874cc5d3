// The SIMD kernels against the C library, in every build this library holds and this CPU can run.
#include "VectorMath.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

namespace
{
// The tests call kernels only through this list, or through the portable table directly, because
// running a build whose instructions the CPU lacks would stop the whole test program.
std::vector<vmath::Isa> buildsHere()
{
    std::vector<vmath::Isa> isas;
    for (vmath::Isa isa : vmath::kEveryIsa)
        if (vmath::runs(isa))
            isas.push_back(isa);
    return isas;
}

using vmath::kernelsOf;

double ulpsApart(double value, double reference)
{
    if (value == reference)
        return 0.0;
    const double ulp = std::nextafter(std::abs(reference), INFINITY) - std::abs(reference);
    return std::abs(value - reference) / ulp;
}

// Uniform on [lo, hi] plus log-uniform magnitudes of both signs: the wide range and the small end.
std::vector<double> samples(double lo, double hi, double tinyExponent, double bigExponent, bool positiveOnly)
{
    // The seed is fixed, so a failure repeats with the same inputs on the next run.
    std::mt19937_64 rng(3);
    std::uniform_real_distribution<double> uniform(lo, hi), exponent(tinyExponent, bigExponent);
    std::vector<double> x;
    // Each pass adds two samples, 80002 in all, which leaves 2 over after full vectors of 4 or 8.
    for (int i = 0; i < 40001; ++i)   // odd: the tail path is exercised too
    {
        x.push_back(uniform(rng));
        const double magnitude = std::pow(10.0, exponent(rng));
        // The condition groups as (positiveOnly || i % 2), so with both signs allowed the odd
        // passes give positive magnitudes and the even ones negative.
        x.push_back(positiveOnly || i % 2 ? magnitude : -magnitude);
    }
    return x;
}

struct Case
{
    const char* name;
    // Points to a member of the kernel table that is itself a function pointer. One row can thus
    // be applied to any build: kernelsOf(isa).*batch picks that build's function, which is then
    // called.
    void (*const vmath::Kernels::*batch)(const double*, double*, int) noexcept;
    std::function<double(double)> reference;
    std::vector<double> inputs;
    double maxUlps;
};

std::vector<Case> cases()
{
    // The ranges stay where a relative error makes sense. exp keeps within ±700, short of overflow
    // near 709.8 and of subnormal results below about -708, and its largest magnitude is 10^2.8,
    // about 631. log10 is sampled densely around 1, where its result passes through zero, and
    // takes positive inputs only. tanh reaches past 19.1, where the result rounds to exactly ±1.
    return {
        { "exp", &vmath::Kernels::exp, [](double x) { return std::exp(x); }, samples(-700, 700, -300, 2.8, false), 2.0 },
        { "log10", &vmath::Kernels::log10, [](double x) { return std::log10(x); }, samples(0.5, 2.0, -300, 300, true), 2.0 },
        { "tanh", &vmath::Kernels::tanh, [](double x) { return std::tanh(x); }, samples(-25, 25, -300, 1.5, false), 3.0 },
    };
}
} // namespace

TEST(VectorMath, ExpLog10AndTanhStayWithinAFewUlpsOfTheCLibrary)
{
    for (vmath::Isa isa : buildsHere())
        for (const Case& c : cases())
        {
            std::vector<double> out(c.inputs.size());
            (kernelsOf(isa).*c.batch)(c.inputs.data(), out.data(), static_cast<int>(out.size()));
            // Only the largest error of the run is kept, so a failing kernel reports once per
            // build and function instead of once per sample.
            double worst = 0;
            for (size_t i = 0; i < out.size(); ++i)
                worst = std::max(worst, ulpsApart(out[i], c.reference(c.inputs[i])));
            EXPECT_LE(worst, c.maxUlps) << c.name << " in build " << vmath::nameOf(isa);
        }
}

TEST(VectorMath, SaturatesAndLimitsCleanly)
{
    // From 19.5 up, 1 - tanh(x) is below 2.4e-17, less than half the spacing of doubles just under
    // 1, so the correct result is exactly ±1 and equality can be demanded. The huge inputs catch a
    // kernel that lets an inner exponential overflow into infinity over infinity.
    const std::vector<double> x { -1e300, -800, -20, -19.5, 0.0, -0.0, 19.5, 20, 800, 1e300 };
    for (vmath::Isa isa : buildsHere())
    {
        std::vector<double> t(x.size());
        kernelsOf(isa).tanh(x.data(), t.data(), static_cast<int>(x.size()));
        for (size_t i = 0; i < x.size(); ++i)
            EXPECT_EQ(t[i], std::tanh(x[i])) << x[i];
    }
}

TEST(VectorMath, BothBuildsAgreeWithinAFewUlps)
{
    // The AVX2, AVX-512 and NEON builds fuse multiply-adds, so the last bits may differ from
    // the builds that do not (SSE2, portable).
    for (vmath::Isa isa : buildsHere())
        for (const Case& c : cases())
        {
            // The portable build's results serve as the reference here, so the bound limits the
            // distance between two builds, where the test against the C library limits each
            // build's own error.
            std::vector<double> a(c.inputs.size()), b(c.inputs.size());
            const int n = static_cast<int>(a.size());
            (vmath::portable::kernels.*c.batch)(c.inputs.data(), a.data(), n);
            (kernelsOf(isa).*c.batch)(c.inputs.data(), b.data(), n);
            double worst = 0;
            for (size_t i = 0; i < a.size(); ++i)
                worst = std::max(worst, ulpsApart(b[i], a[i]));
            EXPECT_LE(worst, c.maxUlps) << c.name << " in build " << vmath::nameOf(isa);
        }
}

// Each output is the ascending scalar sum (fused steps in the FMA builds) to the bit, wherever
// it falls (vector or tail), so block splits cannot change the oversampler's output.
TEST(VectorMath, HalfBandEqualsTheScalarSumBitForBit)
{
    std::mt19937 rng(5);
    std::normal_distribution<double> dist;
    // 47 + 32 samples serve the longest run, m = 32; shorter runs copy a prefix of the same
    // window.
    std::vector<double> taps(24), window(47 + 32);
    for (double& t : taps)
        t = dist(rng);
    for (double& w : window)
        w = dist(rng);
    for (vmath::Isa isa : buildsHere())
        for (int m : { 1, 2, 3, 5, 8, 16, 24, 29, 30, 32 })   // every mix of 16-, 8-, 4-, 2-wide and single outputs
        {
            // Exactly the 47 + m samples the outputs need, so that a read past them shows
            // under the address sanitizer.
            const std::vector<double> exact(window.begin(), window.begin() + 47 + m);
            std::vector<double> out(static_cast<size_t>(m));
            kernelsOf(isa).halfBand(taps.data(), exact.data(), m, out.data());
            for (int i = 0; i < m; ++i)
            {
                // The filter is symmetric, so each tap multiplies the sum of two samples lying
                // equally far from the centre. For output i, k = 0 pairs window[i + 23] with
                // window[i + 24], and k = 23 pairs window[i] with window[i + 47]. One output
                // therefore spans 48 samples, and m outputs span 47 + m.
                double acc = 0.0;
                for (int k = 0; k < 24; ++k)
                {
                    const double pair = window[i + 23 - k] + window[i + 24 + k];
                    // A fused step rounds once and a separate multiply and add round twice, so the
                    // reference must follow the build's own arithmetic for the bits to match. The
                    // order of k matters for the same reason.
                    acc = vmath::fusesMultiplyAdds(isa) ? std::fma(taps[k], pair, acc) : acc + taps[k] * pair;
                }
                EXPECT_EQ(out[i], acc) << m << " " << i << " in build " << vmath::nameOf(isa);
            }
        }
}

// Every lane has its own settings, and the expected values are written out from the formulas with
// std::tanh. The bounds are absolute, because the kernels' own tanh may differ from the library's
// in the last bits.
TEST(VectorMath, FusedValveCurvesFollowTheirFormulas)
{
    std::mt19937 rng(9);
    std::uniform_real_distribution<double> signal(-3, 3), unit(0, 1);
    const int n = 62;   // not a multiple of four
    std::vector<double> x(n), base(n), k(n), bias(n), tb(n), slope(n), amount(n), gain(n), omg(n), drive(n), scale(n), lp(n);
    for (int j = 0; j < n; ++j)
    {
        x[j] = signal(rng);
        base[j] = signal(rng);
        k[j] = 0.1 + 3 * unit(rng);
        bias[j] = 0.2 * unit(rng);
        // tb is the curve's output at zero input and slope is the derivative of tanh at the bias.
        // Subtracting the one and dividing by the other times k makes the shaped curve pass
        // through zero with a gain of 1 there.
        tb[j] = std::tanh(bias[j]);
        slope[j] = 1 - tb[j] * tb[j];
        // Every fifth lane has amount 0 and, below, every seventh has omg 0, so switched-off lanes
        // sit next to active ones in the same vector. This tests a choice made lane by lane, not
        // for the vector as a whole.
        amount[j] = j % 5 == 0 ? 0.0 : unit(rng);
        gain[j] = unit(rng);
        omg[j] = j % 7 == 0 ? 0.0 : 1 - gain[j];
        drive[j] = 1.5 * unit(rng);
        scale[j] = 0.3 * unit(rng);
        lp[j] = signal(rng);
    }
    for (vmath::Isa isa : buildsHere())
    {
        const vmath::Kernels& kk = kernelsOf(isa);
        std::vector<double> out(n);
        kk.valveBlend(x.data(), base.data(), { k.data(), bias.data(), tb.data(), slope.data(), amount.data() }, n, out.data());
        for (int j = 0; j < n; ++j)
        {
            const double shape = (std::tanh(k[j] * x[j] + bias[j]) - tb[j]) / (slope[j] * k[j]);
            // A lane with amount 0 must return base; otherwise the result moves from base towards
            // the shaped value by the fraction amount.
            EXPECT_NEAR(out[j], amount[j] > 0 ? base[j] + amount[j] * (shape - base[j]) : base[j], 1e-14) << j;
        }
        kk.compressionValve(x.data(), gain.data(), omg.data(), drive.data(), scale.data(), n, out.data());
        for (int j = 0; j < n; ++j)
        {
            // The drive scales with omg: omg 0.5, drive 1.0 and scale 0.2 give vm = 0.5 and b =
            // 0.1. At or below 1e-4 the curve is replaced by x itself, which keeps the division by
            // vm away from zero.
            const double vm = omg[j] * drive[j], b = vm * scale[j], t = std::tanh(b);
            const double shaped = vm > 1e-4 ? (std::tanh(vm * x[j] + b) - t) / ((1 - t * t) * vm) : x[j];
            EXPECT_NEAR(out[j], shaped * gain[j], 1e-13) << j;
        }
        kk.transformer(x.data(), lp.data(), drive.data(), amount.data(), n, out.data());
        for (int j = 0; j < n; ++j)
        {
            // Only the lp part is saturated; the rest of the signal, x - lp, is added back
            // unchanged. The drive threshold guards the division, as in the valve above.
            const bool on = amount[j] > 0 && drive[j] > 1e-4;
            EXPECT_NEAR(out[j], on ? std::tanh(lp[j] * drive[j]) / drive[j] + (x[j] - lp[j]) : x[j], 1e-14) << j;
        }
    }
}

// Settled settings: the scalar kernels give what the per-lane ones give for the same
// values in every lane (a reciprocal instead of a division: within an ulp or two).
TEST(VectorMath, SettledValveCurvesMatchThePerLaneKernels)
{
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> signal(-3, 3);
    const int n = 61;   // a partial last vector
    std::vector<double> x(n), base(n), lp(n);
    for (int j = 0; j < n; ++j)
    {
        x[j] = signal(rng);
        base[j] = signal(rng);
        lp[j] = signal(rng);
    }
    struct Settings { double k, bias, amount, drive; };
    // The three sets put k below and above 1, include a bias of 0 and a full blend, and keep
    // amount above 0 and drive above 1e-4. That last point matters: transformerConstant is given
    // no amount, so the per-lane kernel has to be on its active path for the two to be comparable.
    for (const Settings& s : { Settings { 0.5, 0.0, 0.3, 0.01 }, Settings { 1.7, 0.15, 1.0, 1.2 },
                               Settings { 3.2, 0.2, 0.05, 4.0 } })
        for (vmath::Isa isa : buildsHere())
        {
            const vmath::Kernels& kk = kernelsOf(isa);
            const double tb = std::tanh(s.bias), slope = 1 - tb * tb;
            const std::vector<double> k(n, s.k), bias(n, s.bias), tbs(n, tb), slopes(n, slope), amount(n, s.amount),
                drive(n, s.drive);
            std::vector<double> lanes(n), settled(n);
            kk.valveBlend(x.data(), base.data(), { k.data(), bias.data(), tbs.data(), slopes.data(), amount.data() }, n,
                          lanes.data());
            // The fourth field is the reciprocal 1 / (slope * k), not the slope that the per-lane
            // kernel takes in that place. For the first set, bias 0 gives tb = 0 and slope = 1, so
            // with k = 0.5 it is 2.
            kk.valveBlendConstant(x.data(), base.data(), { s.k, s.bias, tb, 1.0 / (slope * s.k), s.amount }, n,
                                  settled.data());
            for (int j = 0; j < n; ++j)
                EXPECT_NEAR(settled[j], lanes[j], 1e-14) << "valve " << j;
            kk.transformer(x.data(), lp.data(), drive.data(), amount.data(), n, lanes.data());
            kk.transformerConstant(x.data(), lp.data(), s.drive, n, settled.data());
            for (int j = 0; j < n; ++j)
                EXPECT_NEAR(settled[j], lanes[j], 1e-14) << "transformer " << j;
        }
}

// The host-rate edges: non-finite samples read and written as 0, energies summed.
TEST(VectorMath, InputReadAndOutputMixFollowTheirFormulas)
{
    const float nan = std::nanf(""), inf = INFINITY;
    // Nine samples, so vectors of 2, 4 or 8 leave one over, with the non-finite values in the
    // middle of the run.
    const std::vector<float> in { 0.5f, -0.25f, nan, inf, -inf, 1e-3f, 0.75f, -1.0f, 0.125f };
    const int m = static_cast<int>(in.size());
    std::vector<double> dry(m), cal(m, 0.7), gain(m, 1.3), mix(m, 0.6), engage(m);
    for (int i = 0; i < m; ++i)
    {
        dry[i] = 0.1 * i - 0.3;
        engage[i] = 1.0 - 0.05 * i;
    }
    // The large sample's wet value, about 1.43e308, is still finite, but its square is not, so the
    // wet energy is infinite on both sides of the comparison. The output energy stays finite
    // because that sample is set to 0 before it is squared.
    std::vector<double> x { 0.2, -0.4, 1e308, 0.5, 0.3, -0.1, 0.0, 0.9, -0.6 };   // 1e308 * 1.3 overflows
    for (vmath::Isa isa : buildsHere())
    {
        const vmath::Kernels& kk = kernelsOf(isa);
        std::vector<double> read(m);
        const double energy = kk.readInput(in.data(), m, read.data());
        double expectedEnergy = 0;
        for (int i = 0; i < m; ++i)
        {
            const double v = std::isfinite(in[i]) ? static_cast<double>(in[i]) : 0.0;
            EXPECT_EQ(read[i], v) << i;
            expectedEnergy += v * v;
        }
        // The energy gets a small tolerance because a vector sum adds the squares in another order
        // than this loop does.
        EXPECT_NEAR(energy, expectedEnergy, 1e-15);

        std::vector<float> out(m);
        double energies[2] = { 1.0, 2.0 };   // added to, not overwritten
        kk.mixOutput(x.data(), dry.data(), { cal.data(), gain.data(), mix.data(), engage.data() }, m, out.data(), energies);
        double wetSum = 1.0, outSum = 2.0;
        for (int i = 0; i < m; ++i)
        {
            // Two crossfades in a row: mix goes from dry to the gained wet signal, then engage
            // goes from dry to that result. For i = 0, 0.2 / 0.7 is about 0.286, times 1.3 about
            // 0.371, and 60 % of the way there from -0.3 gives about 0.103; engage is 1, so this
            // is the output.
            const double wet = x[i] / cal[i];
            const double inner = dry[i] + (wet * gain[i] - dry[i]) * mix[i];
            double o = dry[i] + (inner - dry[i]) * engage[i];
            if (! std::isfinite(o))
                o = 0.0;
            EXPECT_EQ(out[i], static_cast<float>(o)) << i;
            wetSum += wet * wet;
            outSum += o * o;
        }
        EXPECT_DOUBLE_EQ(energies[0], wetSum);
        EXPECT_DOUBLE_EQ(energies[1], outSum);
    }
}

// The rise smoothing at PUNCH 0: where the kernel vouches for its fast answer, that answer is
// the step-by-step smoothing to the bit; where a step would round away from the raw value (or
// meets a NaN) it declines, and the engine smooths step by step.
TEST(VectorMath, RisesAtOnceVouchesOnlyForTheExactSmoothing)
{
    // The multiplication by 1.0 stands for a rise coefficient that takes the whole step at once.
    // The sum s + (r - s) is kept in that form because its rounding can differ from r. Results
    // below 1e-12 become +0.0, so raw values of 1e-13 and -0.0 both end as +0.0.
    const auto stepByStep = [](const std::vector<double>& raw, double s) {
        std::vector<double> out;
        for (double r : raw)
        {
            s = r > s ? s + (r - s) * 1.0 : r;
            s = s < 1e-12 ? 0.0 : s;
            out.push_back(s);
        }
        return out;
    };
    std::mt19937 rng(21);
    std::uniform_real_distribution<double> level(0.0, 40.0);
    std::uniform_int_distribution<int> length(1, 64), kind(0, 9);
    for (vmath::Isa isa : buildsHere())
    {
        int vouched = 0;
        for (int run = 0; run < 2000; ++run)
        {
            std::vector<double> raw(static_cast<size_t>(length(rng)));
            for (double& r : raw)
            {
                // About three values in ten are zero, negative zero or below the flush threshold,
                // so the runs often cross between levels and silence.
                const int k = kind(rng);
                r = k == 0 ? 0.0 : k == 1 ? 1e-13 : k == 2 ? -0.0 : level(rng);
            }
            const double start = run % 3 == 0 ? 0.0 : level(rng);
            std::vector<double> out(raw.size());
            const bool fast = kernelsOf(isa).risesAtOnce(raw.data(), start, static_cast<int>(raw.size()), out.data());
            // Declining is always a permitted answer, so such runs are skipped; the count after
            // the loop keeps the test from passing with hardly anything compared.
            if (! fast)
                continue;
            ++vouched;
            const std::vector<double> expected = stepByStep(raw, start);
            for (size_t j = 0; j < raw.size(); ++j)
                ASSERT_EQ(std::memcmp(&out[j], &expected[j], sizeof(double)), 0) << run << " " << j;
        }
        EXPECT_GT(vouched, 1000) << "the fast answer should be the usual case";

        // s + (raw - s) rounds below raw here (a tie to even): the kernel must decline,
        // wherever the step falls in the run.
        for (int at = 0; at < 20; ++at)
        {
            std::vector<double> raw(20, 1.0);
            // The step is 2^53 + 1, which has no double and rounds to 2^53; adding the smoothed 1
            // rounds to 2^53 again, 2 below the raw value. The start of 1.0 makes this hold at
            // index 0 as well.
            raw[static_cast<size_t>(at)] = 9007199254740994.0;   // 2^53 + 2, after a smoothed 1
            std::vector<double> out(raw.size());
            EXPECT_FALSE(kernelsOf(isa).risesAtOnce(raw.data(), 1.0, 20, out.data())) << at;
            raw[static_cast<size_t>(at)] = std::nan("");
            EXPECT_FALSE(kernelsOf(isa).risesAtOnce(raw.data(), 1.0, 20, out.data())) << "NaN at " << at;
        }
    }
}

// m counts pairs, so the interleaved buffer holds 2m values. Merging does not undo the split: the
// even phase comes back doubled and the odd one unchanged. Doubling is exact in binary floating
// point, so equality can be demanded throughout.
TEST(VectorMath, PhasesSplitAndMergeExactly)
{
    std::mt19937 rng(23);
    std::normal_distribution<double> dist;
    for (vmath::Isa isa : buildsHere())
        for (int m : { 1, 3, 4, 8, 13, 32 })
        {
            std::vector<double> interleaved(2 * static_cast<size_t>(m)), even(static_cast<size_t>(m)), odd(even.size());
            for (double& v : interleaved)
                v = dist(rng);
            kernelsOf(isa).splitPhases(interleaved.data(), m, even.data(), odd.data());
            std::vector<double> merged(interleaved.size());
            kernelsOf(isa).mergePhases(even.data(), odd.data(), m, merged.data());
            for (int i = 0; i < m; ++i)
            {
                EXPECT_EQ(even[i], interleaved[2 * i]) << m;
                EXPECT_EQ(odd[i], interleaved[2 * i + 1]) << m;
                EXPECT_EQ(merged[2 * i], 2.0 * interleaved[2 * i]) << m;
                EXPECT_EQ(merged[2 * i + 1], interleaved[2 * i + 1]) << m;
            }
        }
}
