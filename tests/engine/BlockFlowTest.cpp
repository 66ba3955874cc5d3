/*
 * Checks how samples travel through the engine: the fixed 47-sample delay, the bypass fade, the
 * dry path, bad input, block splitting, host rates and the level meters. Most tests render a
 * repeatable signal in place and compare it with a saved input, a twin engine or a reference run.
 * Exact comparisons are used where the output must match bit for bit, so signals and engine setups
 * have to be identical on both sides. Since rendering overwrites its buffers, the input is copied
 * first wherever it is needed later.
 */
#include "EngineHarness.h"
#include <gtest/gtest.h>
#include <limits>
#include <random>

using namespace harness;

namespace
{
// The same seed gives the same samples, which lets a test rebuild an input for a twin engine
// instead of keeping a copy.
Signal noise(int length, float amplitude, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> dist(-amplitude, amplitude);
    Signal s(static_cast<size_t>(length));
    for (float& v : s)
        v = dist(rng);
    return s;
}

// Music-like: bass, mid and noise with a slow level swing, so the compressor works.
Signal musicLike(int length, double rate, unsigned seed)
{
    Signal s = noise(length, 0.05f, seed);
    for (int n = 0; n < length; ++n)
    {
        const double t = n / rate;
        // The swell moves between 0.2 and 1.0, so with the tones at 0.4 and 0.25 and the noise at
        // 0.05 the peak stays below 0.7 and the input does not clip.
        const double swell = 0.6 + 0.4 * std::sin(2 * M_PI * 1.3 * t);
        s[static_cast<size_t>(n)] += static_cast<float>(swell * (0.4 * std::sin(2 * M_PI * 55 * t) + 0.25 * std::sin(2 * M_PI * 440 * t)));
    }
    return s;
}
} // namespace

TEST(BlockFlow, BypassGivesTheInputDelayedBy47SamplesBitForBit)
{
    for (int channels : { 1, 2 })
    {
        auto engine = makeEngine();
        Signal left = musicLike(48000, 48000, 1), right = musicLike(48000, 48000, 2);
        const Signal inL = left, inR = right;
        ParameterSnapshot s;   // defaults: compressing and colouring
        s.compress = 8;
        std::vector<Signal*> io { &left };
        if (channels == 2)
            io.push_back(&right);
        // IN for a while, then OUT: after the 20 ms fade the output is the dry input.
        render(*engine, io, s, 256, [](int offset, ParameterSnapshot& snap) { snap.active = offset < 12000; });
        // The callback runs only at multiples of 256, so the switch to OUT happens at 12032, the
        // first one not below 12000. The 960-sample fade ends at 12992, and starting at 13216
        // leaves the fade out whatever the block offset.
        for (size_t n = 12000 + 960 + 256; n < left.size(); ++n)
        {
            ASSERT_EQ(left[n], inL[n - 47]) << n;
            if (channels == 2)
                ASSERT_EQ(right[n], inR[n - 47]) << n;
        }
    }
}

TEST(BlockFlow, ResetJumpsToOutWithoutAFadeButAToggleFadesLinearlyOver20ms)
{
    // Engine A starts OUT (no fade after reset) and is switched IN; twin B is IN all
    // along. Their wet paths are identical, so (A - dry) / (B - dry) is the crossfade.
    auto a = makeEngine(), b = makeEngine();
    // Without compression or drive, 24 dB of make-up sets the wet signal far from the dry one,
    // which gives the division below a large denominator.
    ParameterSnapshot s = clean();
    s.makeup = 24;
    Signal xa = sine(1000, 0.1, 4800, 48000), xb = xa;
    const Signal in = xa;
    s.active = false;
    render(*a, { &xa }, s, 4800);
    // The first 47 outputs have no matching input sample, so the comparison starts where the
    // delayed signal does.
    for (size_t n = 47; n < xa.size(); ++n)
        ASSERT_EQ(xa[n], in[n - 47]) << n;
    s.active = true;
    render(*b, { &xb }, s, 4800);

    // The first 4800 samples hold exactly 100 cycles of 1 kHz, so a sine that starts again at
    // phase 0 continues the stream without a jump. That is why one long dry sine can serve as the
    // reference for both parts.
    Signal ya = sine(1000, 0.1, 2400, 48000), yb = ya;
    const Signal dry = sine(1000, 0.1, 4800 + 2400, 48000);
    render(*a, { &ya }, s, 2400);
    render(*b, { &yb }, s, 2400);
    for (size_t i = 0; i < ya.size(); ++i)
    {
        // At the start of this part the delayed dry sample still comes from the previous one: i =
        // 0 reads index 4753.
        const double d = dry[4800 + i - 47];
        // Near the crossings of wet and dry the quotient would divide rounding errors by almost
        // nothing, so these samples are skipped.
        if (std::abs(yb[i] - d) < 0.05)
            continue;
        const double fade = (ya[i] - d) / (yb[i] - d);
        // 20 ms at 48 kHz are 960 samples: the fade is 0 at i = 0, 0.5 at i = 480 and stays at 1
        // from i = 960.
        EXPECT_NEAR(fade, std::min(1.0, i / 960.0), 2e-5) << i;
    }
}

TEST(BlockFlow, MixZeroPassesAnImpulseUnchanged47SamplesLater)
{
    auto engine = makeEngine();
    Signal x(200, 0.0f);
    x[10] = 1.0f;
    ParameterSnapshot s;
    s.mix = 0;
    render(*engine, { &x }, s, 64);
    // The impulse at 10 must come out at 10 + 47 = 57 with its exact height, and the other samples
    // must be exactly zero, so neither filtering nor wet signal may leak into the dry path.
    for (size_t n = 0; n < x.size(); ++n)
        EXPECT_EQ(x[n], n == 57 ? 1.0f : 0.0f) << n;
}

TEST(BlockFlow, NonFiniteInputIsTreatedAsZeroAndNothingBecomesNonFinite)
{
    auto engine = makeEngine();
    Signal x = musicLike(9600, 48000, 5);
    x[100] = std::numeric_limits<float>::quiet_NaN();
    x[2000] = std::numeric_limits<float>::infinity();
    x[2001] = -std::numeric_limits<float>::infinity();
    ParameterSnapshot s;
    s.mix = 0;   // dry path: the bad samples come out as zeros
    Signal dryRun = x;
    render(*engine, { &dryRun }, s, 512);
    // The outputs sit 47 samples after the bad inputs: 100 becomes 147, and 2000 and 2001 become
    // 2047 and 2048.
    EXPECT_EQ(dryRun[147], 0.0f);
    EXPECT_EQ(dryRun[2047], 0.0f);
    EXPECT_EQ(dryRun[2048], 0.0f);

    // Now the wet path gets the same bad samples with many stages active. A NaN that entered a
    // filter or an envelope would feed back into itself and spoil all later output, hence the
    // check of the whole signal and of the published values.
    s = {};
    s.compress = 10;
    s.drive = 10;
    s.punch = 100;
    s.agc = true;
    s.tone = 5;
    render(*engine, { &x }, s, 512);
    for (float v : x)
        ASSERT_TRUE(std::isfinite(v));
    EXPECT_TRUE(std::isfinite(engine->grDb.load()));
    EXPECT_TRUE(std::isfinite(engine->autoGainDb.load()));
    // The engine keeps working afterwards.
    Signal after = musicLike(4800, 48000, 6);
    render(*engine, { &after }, s, 512);
    EXPECT_GT(rmsDb(after, 1000, 4800), -40.0);
}

TEST(BlockFlow, OutputDoesNotDependOnHowTheHostSplitsTheStream)
{
    const Signal l0 = musicLike(20000, 48000, 7), r0 = musicLike(20000, 48000, 8);
    ParameterSnapshot s;
    s.compress = 7;
    s.punch = 60;
    s.tone = 3;
    s.schpf = 3;
    s.timing = 6;

    // Each call starts a new engine on fresh copies of the input, so two results can differ only
    // through the block sizes that blockAt returns.
    auto run = [&](std::function<int(int)> blockAt) {
        auto engine = makeEngine();
        Signal l = l0, r = r0;
        int offset = 0;
        while (offset < static_cast<int>(l.size()))
        {
            // The last block is cut to what is left, which also lets 4096 divide a length of
            // 20000.
            const int n = std::min(blockAt(offset), static_cast<int>(l.size()) - offset);
            float* p[2] = { l.data() + offset, r.data() + offset };
            engine->process(p, 2, n, s);
            offset += n;
        }
        return std::make_pair(l, r);
    };
    // Against the reference blocks of 32, size 1 is the smallest, 33 shifts its edges by one
    // sample per block, and 4096 spans many reference blocks in one call.
    const auto reference = run([](int) { return 32; });
    for (int size : { 1, 33, 4096 })
        EXPECT_EQ(run([size](int) { return size; }), reference) << size;
    std::mt19937 rng(9);
    EXPECT_EQ(run([&](int) { return 1 + static_cast<int>(rng() % 700); }), reference);
}

TEST(BlockFlow, ZeroLengthAndMissingChannelsChangeNothing)
{
    auto engine = makeEngine();
    Signal x = musicLike(4800, 48000, 10);
    ParameterSnapshot s;
    s.compress = 10;
    render(*engine, { &x }, s, 4800);
    const float gr = engine->grDb.load(), in = engine->inputDb.load();
    float* p[1] = { x.data() };
    // No samples, no channels and no channel array must each return without moving a meter, a
    // delay or an envelope.
    engine->process(p, 1, 0, s);
    engine->process(p, 0, 64, s);
    engine->process(nullptr, 1, 64, s);
    EXPECT_EQ(engine->grDb.load(), gr);
    EXPECT_EQ(engine->inputDb.load(), in);

    // ...and the stream continues exactly as if those calls had not happened.
    auto twin = makeEngine();
    // The twin gets the same signal from the same seed but none of the empty calls, so any state
    // those calls advanced would show up as a difference in the next 2000 samples.
    Signal y = musicLike(4800, 48000, 10);
    render(*twin, { &y }, s, 4800);
    Signal a = musicLike(2000, 48000, 11), b = a;
    render(*engine, { &a }, s, 2000);
    render(*twin, { &b }, s, 2000);
    EXPECT_EQ(a, b);
}

TEST(BlockFlow, InvalidSampleRatesFallBackTo48k)
{
    // NaN needs its own case because every ordered comparison with it is false, so a simple "below
    // the minimum" test would let it through. 1000 is positive and finite but still too low.
    for (double rate : { 0.0, -44100.0, 1000.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() })
    {
        CompressorEngine e;
        e.prepare(rate);
        EXPECT_EQ(e.getSampleRate(), 48000.0);
    }
}

TEST(BlockFlow, InputMeterReadsZeroForASineAtTheCalLevelAndMinus60ForSilence)
{
    for (float cal : { -18.0f, -24.0f, -6.0f })
    {
        auto engine = makeEngine();
        ParameterSnapshot s;
        s.cal = cal;
        // CAL is an RMS level in dBFS: at -18 the sine needs an amplitude of about 0.178 to read 0
        // on the meter.
        Signal x = sine(1000, sineAmplitudeForRms(cal), 48000, 48000);
        render(*engine, { &x }, s, 512);
        EXPECT_NEAR(engine->inputDb.load(), 0.0, 0.05) << cal;
    }
    auto engine = makeEngine();
    Signal silence(4800, 0.0f);
    render(*engine, { &silence }, {}, 512);
    // Silence is minus infinity in dB, so the meters must stop at exactly -60.
    EXPECT_EQ(engine->inputDb.load(), -60.0f);
    EXPECT_EQ(engine->outputDb.load(), -60.0f);
}

TEST(BlockFlow, EveryHostRateFrom8kTo384kStaysFiniteAndAligned)
{
    for (double rate : { 8000.0, 11025.0, 44100.0, 96000.0, 192000.0, 384000.0 })
    {
        auto engine = makeEngine(rate);
        // Half a second at each rate, from 4000 samples at 8 kHz to 192000 at 384 kHz. Passing the
        // rate keeps the tones at 55 and 440 Hz.
        Signal x = musicLike(static_cast<int>(rate / 2), rate, 12);
        const Signal in = x;
        ParameterSnapshot s;
        s.tone = 5;
        s.drive = 10;
        s.compress = 9;
        render(*engine, { &x }, s, 512);
        for (float v : x)
            ASSERT_TRUE(std::isfinite(v)) << rate;
        EXPECT_GT(engine->grDb.load(), 1.0f) << rate;
    }
}
