// Where the host's blocks begin, and where the settings settle (a sub-block boundary), leave
// no trace in the output: long streams, every stage with memory in play, bit for bit.
#include "EngineHarness.h"
#include <gtest/gtest.h>
#include <cmath>
#include <random>

using namespace harness;

namespace
{
// A 70 Hz tone whose level swings between 0.1 and 0.5 at 1.3 Hz, over low noise, keeps the
// signal's level moving through the whole stream. The generator is reseeded on each call, so one
// seed gives the same samples in every render.
Signal material(int length, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> noise(-0.05f, 0.05f);
    Signal s(static_cast<size_t>(length));
    for (int n = 0; n < length; ++n)
    {
        const double t = n / 48000.0;
        s[static_cast<size_t>(n)] = noise(rng) + static_cast<float>((0.6 + 0.4 * std::sin(2 * M_PI * 1.3 * t))
                                                                    * 0.5 * std::sin(2 * M_PI * 70 * t));
    }
    return s;
}

// Each call needs a new engine and new input, because process works in place and the engine
// carries state from block to block. The last block takes what is left: with blocks of 7, 13714
// full ones cover 95998 samples and 2 remain.
std::pair<Signal, Signal> render(const ParameterSnapshot& s, int blockSize)
{
    auto engine = makeEngine();
    Signal l = material(96000, 3), r = material(96000, 4);
    for (int offset = 0; offset < static_cast<int>(l.size()); offset += blockSize)
    {
        const int n = std::min(blockSize, static_cast<int>(l.size()) - offset);
        float* p[2] = { l.data() + offset, r.data() + offset };
        engine->process(p, 2, n, s);
    }
    return { l, r };
}
} // namespace

TEST(StreamSplit, BlockSizesGiveTheSameBitsOverLongStreams)
{
    struct Case { float punch, tone, drive; int schpf, timing; bool xfmr; };
    const Case cases[] = {
        { 60, 3, 3, 3, 6, false },
        { 0, 3, 3, 0, 6, false },
        { 100, -5, 10, 6, 3, true },
        { 30, -2, 0, 2, 0, false },
    };
    for (const Case& c : cases)
    {
        ParameterSnapshot s;
        s.compress = 7;
        s.punch = c.punch;
        s.tone = c.tone;
        s.drive = c.drive;
        s.schpf = c.schpf;
        s.timing = c.timing;
        s.xfmr = c.xfmr;
        const auto reference = render(s, 32);
        // Blocks of 7 drift against the reference's 32-sample boundaries, while one block of 512
        // spans sixteen of them.
        for (int size : { 1, 7, 512 })
            EXPECT_EQ(render(s, size), reference) << "punch " << c.punch << ", tone " << c.tone << ", block " << size;
    }
}
