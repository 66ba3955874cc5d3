/*
 * Sends the same signal and timed changes through the built plug-in with throughClap and through
 * the processor with throughProcessor, and accepts a largest difference of 1e-6. Two tests do
 * without that reference: bypass is compared with the delayed input itself, and the last test
 * takes one plug-in instance through a fixed order of unusual calls, checking return values,
 * samples and parameters. Each throughClap call creates a new Plugin, so no parameter or signal
 * state carries over between cases.
 */
#include "ClapReference.h"
#include "VeskProcessor.h"
#include <gtest/gtest.h>
#include <cmath>

// Vesk.clap sounds exactly like the processor: whatever blocks the host passes, with each of
// the host's parameter events taking effect at its own sample, at every rate and in mono.
namespace
{
using namespace claptest;
using namespace vesk::params;

struct JuceRuntime : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI juce;
};

// Processes its own copy of the audio, so the caller can use the same input again for the
// reference. Failures are recorded with EXPECT because ASSERT cannot be used in a function that
// returns a value.
Audio throughClap (Audio audio, double rate, const std::vector<Change>& changes, const std::vector<int>& blocks,
                   uint32_t maxFrames = 4096)
{
    Plugin vesk (builtVesk());
    EXPECT_TRUE (vesk.valid());
    if (audio.size() == 1)
    {
        // Configuration 1 is mono, and it has to be chosen before activate because an active
        // plug-in refuses the selection.
        EXPECT_TRUE (vesk.extension<clap_plugin_audio_ports_config> (CLAP_EXT_AUDIO_PORTS_CONFIG)->select (vesk.get(), 1));
    }
    EXPECT_TRUE (vesk.activate (rate, maxFrames));
    vesk.process (audio, blocks, changes);
    return audio;
}

// Puts all settings at one sample, in the order given. At sample 0 they are in force before any
// audio is processed.
std::vector<Change> at (uint32_t sample, const std::vector<std::pair<Index, double>>& settings)
{
    std::vector<Change> changes;
    for (const auto& [id, value] : settings)
        changes.push_back ({ sample, (clap_id) id, value });
    return changes;
}
} // namespace

using ClapSound = JuceRuntime;

TEST_F (ClapSound, SoundsLikeTheProcessorAtAnyBlockLength)
{
    constexpr double rate = 48000.0;
    const auto input = music (2.0, rate);
    // For compress at 40, throughProcessor limits the value to the end of the range, so the
    // plug-in has to limit an event's value in the same way to match.
    const struct Case
    {
        const char* name;
        std::vector<Change> changes;
    } cases[] = {
        { "defaults", {} },
        { "hard and driven", at (0, { { compress, 8.0 }, { drive, 6.0 }, { ratio, 4.0 }, { density, 1.0 }, { model, 2.0 } }) },
        { "variable timing and colour", at (0, { { timing, 6.0 }, { attack, 2.5 }, { recovery, 1.2 }, { punch, 40.0 }, { tone, -2.0 },
                                                 { schpf, 3.0 }, { mix, 70.0 }, { channel, 1.0 }, { xfmr, 1.0 } }) },
        { "out of range and not a number", at (0, { { compress, 40.0 }, { attack, -3.0 }, { ratio, 2.4 }, { drive, NAN } }) },
        { "bypassed", at (0, { { compress, 9.0 }, { bypass, 1.0 } }) },
    };
    // One sample, odd lengths, an empty block, more than the plug-in was activated for.
    const std::vector<int> anyBlocks { 256, 1, 17, 5000, 64, 333, 0, 4096, 9000, 3 };
    for (const auto& c : cases)
    {
        const double difference = largestDifference (throughProcessor (input, rate, c.changes),
                                                     throughClap (input, rate, c.changes, anyBlocks));
        std::printf ("%s: largest difference %.3g\n", c.name, difference);
        EXPECT_LE (difference, 1e-6) << c.name;
    }
}

TEST_F (ClapSound, BypassedGivesTheInputDelayedByTheReportedLatency)
{
    constexpr double rate = 44100.0;
    const auto input = music (0.5, rate);
    // compress is set as well, so any compressed signal left in the output would break the
    // equality. The check starts at 4410, which is 0.1 s at this rate and keeps i - 47 above zero.
    const auto got = throughClap (input, rate, at (0, { { compress, 9.0 }, { bypass, 1.0 } }), { 512 });
    // Once the crossfade to the dry path is over, exactly the input, 47 samples late.
    for (size_t i = 4410; i < input[0].size(); ++i)
        for (size_t c = 0; c < 2; ++c)
            ASSERT_EQ (got[c][i], input[c][i - 47]) << i;
}

TEST_F (ClapSound, ParameterEventsLandOnTheirSampleInsideABlock)
{
    constexpr double rate = 48000.0;
    // A loud, working compressor, then one block of 2048 with the events at their offsets.
    auto input = music (0.3, rate);
    // 0.3 s are 14400 samples, so the block starts at 12352 and an event at offset 37 falls on
    // sample 12389 of the signal.
    const uint32_t blockStart = (uint32_t) input[0].size() - 2048;
    const struct Case
    {
        const char* name;
        std::vector<Change> changes;   // offsets inside the block
    } cases[] = {
        { "compress at 37", at (37, { { compress, 9.5 } }) },
        { "mix to dry at 200", at (200, { { mix, 0.0 } }) },
        { "bypass at the first sample", at (0, { { bypass, 1.0 } }) },
        { "ratio at the last sample", at (2047, { { ratio, 4.0 } }) },
        { "three at one sample, more later", { { 700, compress, 1.0 }, { 700, makeup, 12.0 }, { 700, drive, 9.0 },
                                                { 701, tone, 4.0 }, { 1500, model, 1.0 } } },
    };
    const auto settings = at (0, { { compress, 7.0 }, { mix, 100.0 } });
    for (const auto& c : cases)
    {
        // Both lists begin with the settings at sample 0 and get the later changes appended, which
        // keeps them sorted as throughProcessor needs.
        auto changes = settings, oneLater = settings;
        for (const auto& change : c.changes)
        {
            changes.push_back ({ blockStart + change.sample, change.id, change.value });
            oneLater.push_back ({ blockStart + change.sample + 1, change.id, change.value });
        }
        // The signal is split exactly at blockStart, so the events under test arrive in one host
        // block with the offsets listed in the case.
        const auto got = throughClap (input, rate, changes, { (int) blockStart, 2048 });
        const double difference = largestDifference (throughProcessor (input, rate, changes), got);
        // Shows that the comparison above is sharp enough: if a change one sample later gave the
        // same sound, a match would say nothing about the event's exact position.
        const double oneSampleOff = largestDifference (throughProcessor (input, rate, oneLater), got);
        std::printf ("%s: largest difference %.3g (one sample later: %.3g)\n", c.name, difference, oneSampleOff);
        EXPECT_LE (difference, 1e-6) << c.name;
        // An event at offset 2047 moved one sample later lands on 14400, the end of the signal.
        // throughProcessor then applies it after the last piece, where it changes no sample, so no
        // difference is demanded for that case.
        if (c.changes.back().sample < 2047)
        {
            EXPECT_GT (oneSampleOff, 1e-6) << c.name << ": the same sound with the change one sample later";
        }
    }
}

TEST_F (ClapSound, EveryRateAndMonoSoundLikeTheProcessor)
{
    const auto settings = at (0, { { compress, 8.0 }, { timing, 6.0 }, { attack, 1.0 }, { punch, 30.0 } });
    for (double rate : { 8000.0, 11025.0, 44100.0, 96000.0, 192000.0, 384000.0 })
        for (int channels : { 1, 2 })
        {
            const auto input = music (0.25, rate, channels);
            // All three block lengths fit into the 1024 samples activated here, so this test
            // varies the rate and the channels and leaves oversized blocks to the first test.
            const double difference = largestDifference (throughProcessor (input, rate, settings),
                                                         throughClap (input, rate, settings, { 480, 1, 1000 }, 1024));
            EXPECT_LE (difference, 1e-6) << rate << " Hz, " << channels << " channels";
        }
}

TEST_F (ClapSound, AwkwardHostsGetASoundAnswer)
{
    Plugin vesk (builtVesk());
    ASSERT_TRUE (vesk.valid());
    // A refused activation must leave the instance usable, since the same one is activated right
    // after.
    EXPECT_FALSE (vesk.activate (0.0, 512));
    EXPECT_FALSE (vesk.activate (NAN, 512));
    ASSERT_TRUE (vesk.activate (48000.0, 0));   // no longest block: one sample at a time

    // Not a number in, numbers out; an event past the block's end takes effect at its end.
    std::vector<float> left (300, NAN), right (300, INFINITY);
    // Input and output are the same arrays, so the loop below reads what the plug-in wrote over
    // the NaN and the infinity.
    float* channels[] = { left.data(), right.data() };
    const auto events = std::vector { Plugin::event (5000, compress, 9.0) };
    EXPECT_EQ (vesk.processBlock (channels, channels, 2, 300, events.data(), 1), CLAP_PROCESS_CONTINUE);
    for (size_t i = 0; i < left.size(); ++i)
        ASSERT_TRUE (std::isfinite (left[i]) && std::isfinite (right[i])) << i;
    // The event at 5000 in a block of 300 must not be lost. The check of ignored events further
    // down relies on this 9.
    EXPECT_EQ (vesk.value (compress), 9.0);

    // No audio at all, an empty block: the events still count.
    const auto moreEvents = std::vector { Plugin::event (0, mix, 50.0) };
    EXPECT_EQ (vesk.processBlock (nullptr, nullptr, 0, 0, moreEvents.data(), 1), CLAP_PROCESS_CONTINUE);
    EXPECT_EQ (vesk.value (mix), 50.0);
    float* none[] = { nullptr, nullptr };
    // Two channels of 64 samples are announced while both channel pointers are null, and
    // processing must still continue.
    EXPECT_EQ (vesk.processBlock (none, none, 2, 64, nullptr, 0), CLAP_PROCESS_CONTINUE);

    // Events of other kinds, of other parameters, or too short to be what they say, are ignored.
    auto wrongKind = Plugin::event (0, compress, 1.0);
    wrongKind.header.type = CLAP_EVENT_PARAM_MOD;
    auto tooShort = Plugin::event (0, compress, 1.0);
    // The type still says parameter value, but a size of the bare header leaves no room for the ID
    // and the value.
    tooShort.header.size = sizeof (clap_event_header);
    auto otherSpace = Plugin::event (0, compress, 1.0);
    otherSpace.header.space_id = 3;
    const std::vector ignored { wrongKind, tooShort, otherSpace, Plugin::event (0, 77, 1.0) };
    EXPECT_EQ (vesk.processBlock (channels, channels, 2, 16, ignored.data(), (uint32_t) ignored.size()), CLAP_PROCESS_CONTINUE);
    EXPECT_EQ (vesk.value (compress), 9.0);

    // Not processing: the host flushes the parameters instead.
    vesk.deactivate();
    vesk.flush ({ { 0, ratio, 3.0 }, { 0, bypass, 1.0 } });
    EXPECT_EQ (vesk.value (ratio), 3.0);
    EXPECT_EQ (vesk.value (bypass), 1.0);
}
