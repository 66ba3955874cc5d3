/*
 * Drives a whole engine with a steady 220 Hz sine and checks how its automatic level correction
 * measures, applies, holds, limits and restores a gain. The run helper plays the sine in 10 ms
 * blocks, hands the snapshot to a callback before each block, and records the engine's two
 * published auto gain values after it. Tests then read the trace by block index, where 100 blocks
 * make one second, so a change at block 600 comes 6 s in.
 */
#include "EngineHarness.h"
#include <gtest/gtest.h>

using namespace harness;

namespace
{
constexpr double kRate = 48000;
constexpr int kBlock = 480;   // 10 ms

// Both vectors get one entry per block, taken after that block was processed, so an index is a
// block number and also a time in units of 10 ms.
struct Trace
{
    std::vector<bool> listening;   // per block
    std::vector<float> gainDb;
};

// Steady "music": a sine 6 dB over CAL, run block by block with a snapshot per block.
Trace run(CompressorEngine& engine, double seconds, const std::function<void(int, ParameterSnapshot&)>& at,
          ParameterSnapshot s, double amplitude = 0.4)
{
    Trace t;
    const int blocks = static_cast<int>(seconds * kRate / kBlock);
    Signal x(kBlock);
    for (int b = 0; b < blocks; ++b)
    {
        // The callback edits run's own copy of the snapshot, so a change made once at block 600
        // holds for the later blocks and does not reach the caller's snapshot.
        at(b, s);
        // The phase counts from the start of the run, not of the block. One block holds 2.2
        // cycles, so restarting at n = 0 would put a jump at each block edge.
        for (int n = 0; n < kBlock; ++n)
            x[static_cast<size_t>(n)] = static_cast<float>(amplitude * std::sin(2 * M_PI * 220 * (b * kBlock + n) / kRate));
        float* p[1] = { x.data() };
        engine.process(p, 1, kBlock, s);
        t.listening.push_back(engine.autoGainListening.load());
        t.gainDb.push_back(engine.autoGainDb.load());
    }
    return t;
}

// Adds up the listening blocks from fromBlock on, whether or not they are contiguous: 190 blocks
// give 190 * 480 / 48000 = 1.9 s.
double listeningSeconds(const Trace& t, int fromBlock)
{
    int count = 0;
    for (size_t b = static_cast<size_t>(fromBlock); b < t.listening.size(); ++b)
        count += t.listening[b] ? 1 : 0;
    return count * kBlock / kRate;
}

ParameterSnapshot compressingWithAgc()
{
    ParameterSnapshot s;
    s.compress = 8;
    s.agc = true;
    return s;
}
} // namespace

TEST(AutoGain, ListensAbout1p9sAfterACompressChangeThenCorrectsAndRefinesQuietly)
{
    auto engine = makeEngine();
    const Trace t = run(*engine, 12, [](int b, ParameterSnapshot& s) { if (b == 600) s.compress = 10; }, compressingWithAgc());
    // The tolerance of 0.02 s is two blocks, as the trace resolves time only to 10 ms.
    EXPECT_NEAR(listeningSeconds(t, 600), 1.9, 0.02);
    EXPECT_FALSE(t.listening[600 + 200]);
    // Compression lowered the level; the correction brings it back up.
    EXPECT_GT(t.gainDb.back(), 3.0f);
    // Block 1050 is 4.5 s after the change. Being within 0.5 dB of the final value there means
    // that later refinement moves the gain only slightly.
    EXPECT_NEAR(t.gainDb[600 + 450], t.gainDb.back(), 0.5);
}

TEST(AutoGain, OnlyControlsThatChangeTheCompressionRestartTheMeasurement)
{
    using Change = std::function<void(ParameterSnapshot&)>;
    const struct { const char* name; Change change; bool restarts; } table[] = {
        { "makeup", [](ParameterSnapshot& s) { s.makeup = 6; }, false },
        { "mix", [](ParameterSnapshot& s) { s.mix = 40; }, false },
        { "bypass", [](ParameterSnapshot& s) { s.active = false; }, false },
        { "tone", [](ParameterSnapshot& s) { s.tone = 2; }, true },
        { "drive", [](ParameterSnapshot& s) { s.drive = 6; }, true },
        { "cal", [](ParameterSnapshot& s) { s.cal = -12; }, true },
        { "channel", [](ParameterSnapshot& s) { s.dual = true; }, true },
        { "attack outside VAR", [](ParameterSnapshot& s) { s.attack = 30; }, false },
    };
    // A new engine per row keeps one control's measurement out of the next row's trace.
    for (const auto& row : table)
    {
        auto engine = makeEngine();
        const Trace t = run(*engine, 8, [&](int b, ParameterSnapshot& s) { if (b == 600) row.change(s); }, compressingWithAgc());
        // Only 2 s remain after block 600, and a full measurement takes about 1.9 s of them, so 1
        // s separates a restart from none.
        EXPECT_EQ(listeningSeconds(t, 600) > 1.0, row.restarts) << row.name;
    }
}

TEST(AutoGain, SwitchingOffGlidesBackToZero)
{
    auto engine = makeEngine();
    const Trace t = run(*engine, 10, [](int b, ParameterSnapshot& s) { if (b == 500) s.agc = false; }, compressingWithAgc());
    EXPECT_GT(t.gainDb[499], 2.0f);
    EXPECT_GT(t.gainDb[510], 0.5f);   // a 200 ms glide, not a jump
    // Exact equality requires the glide to land on zero, not just to approach it.
    EXPECT_EQ(t.gainDb.back(), 0.0f);
}

TEST(AutoGain, ACorrectionNeverExceeds24dB)
{
    // MIX at 0 with a huge negative MAKE-UP does not count; a wet path 30 dB down does:
    // CAL at its highest level and LIMIT with full compression squash a hot signal.
    auto engine = makeEngine();
    ParameterSnapshot s;
    s.compress = 10;
    s.ratio = 4;
    s.cal = -24;
    s.agc = true;
    const Trace t = run(*engine, 8, [](int, ParameterSnapshot&) {}, s, 0.9);
    // The limit is compared exactly, so the published gain must sit on 24 dB and not merely near
    // it.
    EXPECT_EQ(t.gainDb.back(), 24.0f);
}

TEST(AutoGain, ARestoredCorrectionAppliesAtOnceWithoutMeasuring)
{
    auto engine = makeEngine();
    ParameterSnapshot s = compressingWithAgc();
    // Playing for 1 s, less than the 1.9 s listening time, puts the engine in use before the
    // restore. The same settings follow in the next run, so no compression change can start a
    // measurement.
    run(*engine, 1, [](int, ParameterSnapshot&) {}, s);
    engine->requestAutoGainRestore(4.5f);
    const Trace t = run(*engine, 6, [](int, ParameterSnapshot&) {}, s);
    // The first entry is taken after one block, so the restored value must be in force by the end
    // of the first process call.
    EXPECT_EQ(t.gainDb.front(), 4.5f);
    EXPECT_EQ(t.gainDb.back(), 4.5f);
    EXPECT_EQ(listeningSeconds(t, 0), 0.0);

    // Restored with AUTO GAIN off: it glides to 0.
    s.agc = false;
    engine->requestAutoGainRestore(4.5f);
    const Trace off = run(*engine, 3, [](int, ParameterSnapshot&) {}, s);
    EXPECT_GT(off.gainDb.front(), 4.0f);
    EXPECT_EQ(off.gainDb.back(), 0.0f);
}

TEST(AutoGain, PausedPlaybackHoldsTheListeningTime)
{
    auto engine = makeEngine();
    // Amplitude 0 stands for paused playback. After 10 s, far beyond 1.9 s, the engine must still
    // be listening with no correction, so silence may not use up the listening time.
    const Trace t = run(*engine, 10, [](int, ParameterSnapshot&) {}, compressingWithAgc(), 0.0);
    EXPECT_TRUE(t.listening.back());
    EXPECT_EQ(t.gainDb.back(), 0.0f);
}
