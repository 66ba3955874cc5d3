// Bypassed, Vesk is a pure 47-sample delay: the host's bypass and the IN/OUT switch
// are one parameter, and the engine keeps running so the latency never changes.
#include "VeskUnderTest.h"
#include <gtest/gtest.h>
#include <cstring>

using Kind = VeskUnderTest::Kind;

namespace
{
enum class Route { hostBypass, bypassParameter };

struct BypassCase
{
    Kind kind;
    int channels;
    Route route;
};

std::string describe (const BypassCase& c)
{
    return std::string (kindName (c.kind)) + (c.channels == 1 ? " mono " : " stereo ")
           + (c.route == Route::hostBypass ? "host bypass" : "bypass parameter");
}

class Bypass : public ::testing::TestWithParam<BypassCase> {};
} // namespace

TEST_P (Bypass, HeldPast20msGivesTheInputDelayedBy47SamplesBitForBit)
{
    const auto c = GetParam();
    constexpr int blockSize = 256, blocks = 12, switchBlock = 2;
    constexpr int settled = (switchBlock + 1) * blockSize + 960;   // 20 ms crossfade at 48 kHz
    constexpr int total = blockSize * blocks;

    VeskUnderTest vesk (c.kind, c.channels, 48000.0, blockSize);
    juce::AudioBuffer<float> input (c.channels, total), output (c.channels, total);
    juce::Random random (42);
    for (int ch = 0; ch < c.channels; ++ch)
        for (int i = 0; i < total; ++i)
            input.setSample (ch, i, random.nextFloat() * 1.8f - 0.9f + 1.0e-3f);

    juce::MidiBuffer midi;
    for (int b = 0; b < blocks; ++b)
    {
        const bool bypassed = b >= switchBlock;
        if (c.route == Route::bypassParameter && b == switchBlock)
            vesk.set (vesk::params::bypass, 1.0f);

        juce::AudioBuffer<float> block (c.channels, blockSize);
        for (int ch = 0; ch < c.channels; ++ch)
            block.copyFrom (ch, 0, input, ch, b * blockSize, blockSize);
        if (bypassed && c.route == Route::hostBypass)
            vesk.processor().processBlockBypassed (block, midi);
        else
            vesk.processor().processBlock (block, midi);
        for (int ch = 0; ch < c.channels; ++ch)
            output.copyFrom (ch, b * blockSize, block, ch, 0, blockSize);
    }

    EXPECT_EQ (vesk.processor().getLatencySamples(), 47);
    for (int ch = 0; ch < c.channels; ++ch)
    {
        const float* in = input.getReadPointer (ch);
        const float* out = output.getReadPointer (ch);
        int mismatches = 0;
        for (int i = settled; i < total; ++i)
        {
            if (std::memcmp (&out[i], &in[i - 47], sizeof (float)) != 0 && mismatches++ < 3)
            {
                ADD_FAILURE() << "channel " << ch << " sample " << i << ": " << out[i] << " != " << in[i - 47];
            }
        }
        EXPECT_EQ (mismatches, 0) << "channel " << ch;
    }

    // Either switch moves the one bypass parameter.
    auto* bypass = vesk.processor().getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    if (c.route == Route::bypassParameter || c.kind == Kind::hosted)
    {
        EXPECT_EQ (bypass->getValue(), 1.0f);
    }
}

INSTANTIATE_TEST_SUITE_P (AllRoutes, Bypass,
    ::testing::Values (BypassCase { Kind::direct, 1, Route::hostBypass },
                       BypassCase { Kind::direct, 2, Route::hostBypass },
                       BypassCase { Kind::direct, 1, Route::bypassParameter },
                       BypassCase { Kind::direct, 2, Route::bypassParameter },
                       BypassCase { Kind::hosted, 1, Route::hostBypass },
                       BypassCase { Kind::hosted, 2, Route::hostBypass },
                       BypassCase { Kind::hosted, 1, Route::bypassParameter },
                       BypassCase { Kind::hosted, 2, Route::bypassParameter }),
    [] (const auto& info) {
        auto name = describe (info.param);
        std::replace (name.begin(), name.end(), ' ', '_');
        return name;
    });
