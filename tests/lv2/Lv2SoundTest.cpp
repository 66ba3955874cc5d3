#include "Lv2Host.h"
#include "Parameters.h"
#include "VeskProcessor.h"
#include <gtest/gtest.h>
#include <cmath>
#include <random>
#include <regex>

// Vesk.lv2 driven through its control ports by a plain LV2 host sounds exactly like the
// processor set to the same values, whatever block lengths the host passes; the host's
// bypass is the processor's bypass; the learned auto gain survives a saved session.
namespace
{
constexpr double rate = 48000.0;

struct Stereo
{
    std::vector<float> left, right;
};

// Three seconds of a music-like signal: a bass line, a chord and noise bursts, with a
// loud middle and a quiet end, so that the compressor works and recovers.
Stereo music (double seconds = 3.0)
{
    const auto n = (size_t) (seconds * rate);
    Stereo s { std::vector<float> (n), std::vector<float> (n) };
    std::mt19937 rng (7);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    for (size_t i = 0; i < n; ++i)
    {
        const double t = double (i) / rate;
        const double level = t < 1.0 ? 0.3 : t < 2.0 ? 0.9 : 0.1;
        const double beat = std::exp (-8.0 * std::fmod (t, 0.25));
        const double tone = 0.5 * std::sin (2.0 * M_PI * 55.0 * t) + 0.3 * std::sin (2.0 * M_PI * 220.0 * t);
        s.left[i] = float (level * (tone + 0.4 * beat * noise (rng)));
        s.right[i] = float (level * (0.8 * tone + 0.4 * beat * noise (rng)));
    }
    return s;
}

using Settings = std::vector<std::pair<std::string, float>>;

// The processor in this program, set as a host sets it, in blocks of 256.
Stereo throughProcessor (const Stereo& input, const Settings& settings, bool hostBypass)
{
    VeskProcessor processor;
    for (const auto& [id, value] : settings)
    {
        auto* p = processor.valueTree.getParameter (id);
        const auto& range = p->getNormalisableRange();
        p->setValueNotifyingHost (std::isfinite (value) ? p->convertTo0to1 (juce::jlimit (range.start, range.end, value))
                                                        : p->getDefaultValue());
    }
    processor.setRateAndBufferSizeDetails (rate, 256);
    processor.prepareToPlay (rate, 256);
    Stereo out = input;
    juce::MidiBuffer midi;
    for (size_t done = 0; done < out.left.size(); done += 256)
    {
        const int n = (int) std::min<size_t> (256, out.left.size() - done);
        float* channels[] = { out.left.data() + done, out.right.data() + done };
        juce::AudioBuffer<float> view (channels, 2, n);
        if (hostBypass)
            processor.processBlockBypassed (view, midi);
        else
            processor.processBlock (view, midi);
    }
    return out;
}

Stereo throughLv2 (const Stereo& input, const Settings& settings, bool hostBypass, const std::vector<int>& blocks)
{
    lv2test::World world ({ VESK_LV2_BUNDLE });
    lv2test::Instance instance (world, rate);
    EXPECT_TRUE (instance.valid());
    Stereo out = input;
    if (! instance.valid())
        return out;
    for (const auto& [id, value] : settings)
        instance.set (id, value);
    instance.set ("enabled", hostBypass ? 0.0f : 1.0f);
    instance.process (out.left, out.right, blocks);
    return out;
}

double largestDifference (const Stereo& a, const Stereo& b)
{
    double d = 0.0;
    for (size_t i = 0; i < a.left.size(); ++i)
        d = std::max ({ d, std::abs (double (a.left[i]) - b.left[i]), std::abs (double (a.right[i]) - b.right[i]) });
    return d;
}

struct Case
{
    const char* name;
    Settings settings;
    bool hostBypass = false;
    std::vector<int> blocks;
};

struct JuceRuntime : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI juce;
};
} // namespace

using Lv2Sound = JuceRuntime;

TEST_F (Lv2Sound, PortsSoundLikeTheProcessorAtAnyBlockLength)
{
    const auto input = music();
    const std::vector<Case> cases {
        { "defaults", {} },
        { "hard and driven", { { "compress", 8.0f }, { "drive", 6.0f }, { "ratio", 4.0f }, { "density", 1.0f }, { "model", 2.0f } } },
        { "variable timing and colour", { { "timing", 6.0f }, { "attack", 2.5f }, { "recovery", 1.2f }, { "punch", 40.0f },
                                          { "tone", -2.0f }, { "schpf", 3.0f }, { "mix", 70.0f }, { "channel", 1.0f }, { "xfmr", 1.0f } } },
        { "auto gain", { { "agc", 1.0f }, { "cal", -12.0f }, { "makeup", 3.5f }, { "compress", 6.0f } }, false, { 256 } },
        { "out of range and not a number", { { "compress", 40.0f }, { "attack", -3.0f }, { "ratio", 2.4f }, { "drive", NAN } } },
        { "bypass parameter", { { "compress", 9.0f }, { "bypass", 1.0f } } },
        { "host bypass", { { "compress", 9.0f } }, true },
    };
    // A host may pass anything: one sample, odd lengths, more than the plug-in prepared for.
    // The auto gain measures whole host blocks, so it is compared at the same block length.
    const std::vector<int> anyBlocks { 256, 1, 17, 5000, 64, 333, 0, 4096, 9000, 3 };
    for (const auto& c : cases)
    {
        const auto want = throughProcessor (input, c.settings, c.hostBypass);
        const auto got = throughLv2 (input, c.settings, c.hostBypass, c.blocks.empty() ? anyBlocks : c.blocks);
        const double difference = largestDifference (want, got);
        std::printf ("%s: largest difference %.3g\n", c.name, difference);
        EXPECT_LE (difference, 1e-6) << c.name;
    }
}

TEST_F (Lv2Sound, HostBypassGivesTheInputDelayedByTheReportedLatency)
{
    const auto input = music (1.0);
    const auto got = throughLv2 (input, { { "compress", 9.0f } }, true, { 512 });
    // Once the crossfade to the dry path is over, exactly the input, 47 samples late.
    for (size_t i = 4800; i < input.left.size(); ++i)
    {
        ASSERT_EQ (got.left[i], input.left[i - 47]) << i;
        ASSERT_EQ (got.right[i], input.right[i - 47]) << i;
    }
}

namespace
{
double savedCorrection (const std::string& turtle)
{
    std::smatch m;
    const std::regex pattern ("agcDb>\\s+\"?([-+0-9.eE]+)");
    return std::regex_search (turtle, m, pattern) ? std::stod (m[1]) : NAN;
}
} // namespace

TEST_F (Lv2Sound, TheLearnedAutoGainSurvivesASavedSessionAndDamagedStatesChangeNothing)
{
    lv2test::World world ({ VESK_LV2_BUNDLE });
    const auto input = music (6.0);

    double learned = NAN;
    std::string saved;
    {
        lv2test::Instance instance (world, rate);
        ASSERT_TRUE (instance.valid());
        // Hard compression of a loud signal: the auto gain has a lot to make up.
        instance.set ("agc", 1.0f);
        instance.set ("compress", 10.0f);
        instance.set ("cal", -24.0f);
        auto audio = input;
        instance.process (audio.left, audio.right, { 512 });
        saved = instance.saveState();
        learned = savedCorrection (saved);
    }
    ASSERT_TRUE (std::isfinite (learned)) << saved;
    std::printf ("learned correction %.3f dB\n", learned);
    EXPECT_GT (std::abs (learned), 3.0) << "the auto gain learned nothing";

    lv2test::Instance reopened (world, rate);
    ASSERT_TRUE (reopened.restoreState (saved));
    EXPECT_EQ (reopened.get ("agc"), 1.0f);
    std::vector<float> left (512, 0.0f), right (512, 0.0f);
    reopened.process (left, right, { 512 });
    EXPECT_NEAR (savedCorrection (reopened.saveState()), learned, 1e-4);

    // A damaged correction changes nothing, and none beyond the auto gain's reach is taken.
    const std::string key = "<https://corvale.audio/plugins/vesk#agcDb>";
    const std::vector<std::pair<std::string, double>> damaged {
        { "\"hello\"", learned }, { "\"1e300\"^^xsd:float", learned }, { "\"1e300\"^^xsd:double", 24.0 }
    };
    for (const auto& [value, expected] : damaged)
    {
        std::string text = saved;
        const auto at = text.find (key);
        ASSERT_NE (at, std::string::npos);
        const auto end = text.find ('\n', at);
        text.replace (at + key.size(), end - at - key.size(), " " + value);
        EXPECT_TRUE (reopened.restoreState (text)) << value;
        reopened.process (left, right, { 512 });
        EXPECT_NEAR (savedCorrection (reopened.saveState()), expected, 1e-4) << value;
    }
}
