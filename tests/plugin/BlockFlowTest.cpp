// The processor's part of every audio block: channel housekeeping, empty blocks, the
// mono flag and robustness against non-finite input.
#include "VeskUnderTest.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <limits>

using Kind = VeskUnderTest::Kind;

namespace
{
void fillNoise (juce::AudioBuffer<float>& buffer, juce::Random& random, float level = 0.5f)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (c, i, level * (2.0f * random.nextFloat() - 1.0f));
}

struct Meters
{
    float gr, in, out, agc;
    bool operator== (const Meters& o) const { return gr == o.gr && in == o.in && out == o.out && agc == o.agc; }
};

Meters metersOf (const VeskProcessor& p)
{
    return { p.engine.grDb.load(), p.engine.inputDb.load(), p.engine.outputDb.load(), p.engine.autoGainDb.load() };
}
} // namespace

TEST (BlockFlow, ChannelsBeyondTheInputsAreCleared)
{
    const struct { int layoutChannels, bufferChannels; } cases[] = { { 1, 2 }, { 2, 4 }, { 1, 3 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.layoutChannels) + " inputs, buffer of " + juce::String (c.bufferChannels));
        VeskUnderTest vesk (Kind::direct, c.layoutChannels);
        juce::AudioBuffer<float> buffer (c.bufferChannels, 128);
        juce::Random random (1);
        fillNoise (buffer, random);
        juce::MidiBuffer midi;
        vesk.processor().processBlock (buffer, midi);
        for (int ch = c.layoutChannels; ch < c.bufferChannels; ++ch)
            EXPECT_EQ (buffer.getMagnitude (ch, 0, 128), 0.0f) << "channel " << ch;
        EXPECT_GT (buffer.getMagnitude (0, 0, 128), 0.0f) << "the processed channel carries sound";
    }
}

TEST (BlockFlow, ZeroSampleBlockChangesNothing)
{
    VeskUnderTest withEmpty (Kind::direct), without (Kind::direct);
    for (auto* v : { &withEmpty, &without })
        v->set (vesk::params::compress, 8.0f);

    juce::Random random (5);
    juce::MidiBuffer midi;
    for (int b = 0; b < 20; ++b)
    {
        juce::AudioBuffer<float> a (2, 100);
        fillNoise (a, random);
        juce::AudioBuffer<float> copy (a);

        if (b == 10)
        {
            const auto metersBefore = metersOf (*withEmpty.directProcessor());
            juce::AudioBuffer<float> empty (2, 0);
            withEmpty.processor().processBlock (empty, midi);
            EXPECT_TRUE (metersOf (*withEmpty.directProcessor()) == metersBefore);
        }
        withEmpty.processor().processBlock (a, midi);
        without.processor().processBlock (copy, midi);
        for (int c = 0; c < 2; ++c)
            ASSERT_EQ (std::memcmp (a.getReadPointer (c), copy.getReadPointer (c), 100 * sizeof (float)), 0)
                << "block " << b << " channel " << c;
    }
}

TEST (BlockFlow, PrepareWithOneInputChannelSetsTheMonoFlag)
{
    VeskProcessor p;
    EXPECT_FALSE (p.monoInput.load());
    for (int channels : { 1, 2, 1, 2 })
    {
        const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        ASSERT_TRUE (p.setBusesLayout ({ { set }, { set } }));
        p.prepareToPlay (44100.0, 256);
        EXPECT_EQ (p.monoInput.load(), channels == 1) << channels << " input channel(s)";
    }
}

TEST (BlockFlow, NonFiniteInputGivesFiniteOutput)
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    const float poison[] = { std::numeric_limits<float>::quiet_NaN(), inf, -inf };
    for (int channels : { 1, 2 })
    {
        VeskUnderTest vesk (Kind::direct, channels);
        vesk.set (vesk::params::compress, 10.0f);
        vesk.set (vesk::params::agc, 1.0f);
        juce::Random random (3);
        juce::MidiBuffer midi;
        for (int b = 0; b < 40; ++b)
        {
            juce::AudioBuffer<float> buffer (channels, 96);
            fillNoise (buffer, random);
            if (b < 20)
                for (int k = 0; k < 8; ++k)
                    buffer.setSample (random.nextInt (channels), random.nextInt (96), poison[random.nextInt (3)]);
            vesk.processor().processBlock (buffer, midi);
            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < 96; ++i)
                    ASSERT_TRUE (std::isfinite (buffer.getSample (c, i))) << "block " << b << " sample " << i;
        }
        const auto m = metersOf (*vesk.directProcessor());
        EXPECT_TRUE (std::isfinite (m.gr) && std::isfinite (m.in) && std::isfinite (m.out) && std::isfinite (m.agc));
        EXPECT_GT (m.out, -60.0f) << "the engine still passes sound after the poison";
    }
}
