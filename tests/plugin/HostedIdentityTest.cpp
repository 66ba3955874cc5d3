// What a host learns about Vesk when it loads the module: identity, layouts, the
// parameter list and the latency.
#include "VeskUnderTest.h"
#include <gtest/gtest.h>

using Kind = VeskUnderTest::Kind;

TEST (HostedIdentity, ModulePublishesOneEffectByCorvale)
{
    ASSERT_TRUE (hosted::bundle().isDirectory()) << hosted::bundle().getFullPathName();
    EXPECT_EQ (hosted::bundle().getFileName(), "Vesk.vst3");

    const auto types = hosted::describe();
    ASSERT_EQ (types.size(), 1);
    const auto& d = *types[0];
    EXPECT_EQ (d.pluginFormatName, "VST3");
    EXPECT_EQ (d.name, "Vesk");
    EXPECT_EQ (d.manufacturerName, "Corvale");
    EXPECT_EQ (d.version, "1.0.0");
    EXPECT_TRUE (d.category.contains ("Fx")) << d.category;
    EXPECT_TRUE (d.category.contains ("Dynamics")) << d.category;
    EXPECT_FALSE (d.isInstrument);
}

TEST (HostedIdentity, InstanceTakesNoMidiAndHasNoTail)
{
    for (auto kind : { Kind::direct, Kind::hosted })
    {
        SCOPED_TRACE (kindName (kind));
        VeskUnderTest vesk (kind);
        auto& p = vesk.processor();
        EXPECT_EQ (p.getName(), "Vesk");
        EXPECT_FALSE (p.acceptsMidi());
        EXPECT_FALSE (p.producesMidi());
        EXPECT_FALSE (p.isMidiEffect());
        EXPECT_EQ (p.getTailLengthSeconds(), 0.0);
        EXPECT_TRUE (p.hasEditor());
    }
}

// One program, named: a host that lists programs (and Steinberg's validator) finds no
// nameless entry. The program is the whole state; the parameter list has no program
// parameter (the nineteen-parameter test below pins the list).
TEST (HostedIdentity, OneProgramNamedDefault)
{
    for (auto kind : { Kind::direct, Kind::hosted })
    {
        SCOPED_TRACE (kindName (kind));
        VeskUnderTest vesk (kind);
        auto& p = vesk.processor();
        EXPECT_EQ (p.getCurrentProgram(), 0);
        if (! vesk.isHosted())
        {
            EXPECT_EQ (p.getNumPrograms(), 1);
            EXPECT_EQ (p.getProgramName (0), "Default");
        }
    }

    // What a VST3 host reads from the built module's program list.
    auto instance = hosted::load();
    ASSERT_NE (instance, nullptr);
    const auto names = hosted::vst3ProgramNames (*instance);
    ASSERT_EQ (names.size(), 1);
    EXPECT_EQ (names[0], "Default");
}

TEST (HostedIdentity, DirectBusesAreInputAndOutput)
{
    VeskProcessor p;
    EXPECT_EQ (p.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Output");
}

struct LayoutCase
{
    const char* name;
    juce::AudioChannelSet in, out;
    bool accepted;
};

TEST (HostedIdentity, RunsMonoToMonoAndStereoToStereoOnly)
{
    using S = juce::AudioChannelSet;
    const LayoutCase cases[] = {
        { "stereo/stereo", S::stereo(), S::stereo(), true },
        { "mono/mono", S::mono(), S::mono(), true },
        { "5.1/5.1", S::create5point1(), S::create5point1(), false },
        { "mono/stereo", S::mono(), S::stereo(), false },
        { "stereo/mono", S::stereo(), S::mono(), false },
    };
    // JUCE's host asks the plug-in only while it is inactive: a fresh, unprepared instance.
    VeskProcessor direct;
    auto hostedInstance = hosted::load();
    ASSERT_NE (hostedInstance, nullptr);
    for (juce::AudioProcessor* p : { (juce::AudioProcessor*) &direct, (juce::AudioProcessor*) hostedInstance.get() })
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (p == &direct ? "direct " : "hosted ") + c.name);
            juce::AudioProcessor::BusesLayout layout;
            layout.inputBuses.add (c.in);
            layout.outputBuses.add (c.out);
            EXPECT_EQ (p->checkBusesLayoutSupported (layout), c.accepted);
        }
}

TEST (HostedIdentity, NineteenParametersInOrderWithTheirOwnBypass)
{
    const char* names[] = { "Model", "Compress", "Make-Up", "Timing", "Attack", "Recovery", "Ratio",
                            "Density", "Xfmr", "Punch", "Drive", "Tone", "SC HPF", "Mix", "Channel",
                            "Meter", "Cal", "Auto Gain", "Bypass" };
    for (auto kind : { Kind::direct, Kind::hosted })
    {
        SCOPED_TRACE (kindName (kind));
        VeskUnderTest vesk (kind);
        const auto& parameters = vesk.processor().getParameters();
        ASSERT_EQ (parameters.size(), 19) << "a wrapper-made bypass would make it twenty";
        for (int i = 0; i < 19; ++i)
            EXPECT_EQ (parameters[i]->getName (100), names[i]) << "parameter " << i;
        EXPECT_EQ (vesk.processor().getBypassParameter(), parameters[vesk::params::bypass]);
    }
}

TEST (HostedIdentity, DirectParameterIdsAreTheStateKeys)
{
    VeskProcessor p;
    const auto& parameters = p.getParameters();
    ASSERT_EQ (parameters.size(), (int) vesk::params::ids.size());
    for (int i = 0; i < parameters.size(); ++i)
    {
        auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameters[i]);
        ASSERT_NE (withId, nullptr);
        EXPECT_EQ (withId->getParameterID(), vesk::params::ids[(size_t) i]);
        EXPECT_EQ (withId->getVersionHint(), 1);
    }
}

TEST (HostedIdentity, LatencyIs47FromConstructionAtEveryRate)
{
    // JUCE's host reads the plug-in's latency only when preparing: before that, only the
    // processor itself can tell.
    EXPECT_EQ (VeskProcessor().getLatencySamples(), 47);

    for (auto kind : { Kind::direct, Kind::hosted })
    {
        VeskUnderTest vesk (kind);
        for (double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
        {
            SCOPED_TRACE (juce::String (kindName (kind)) + " at " + juce::String (rate));
            vesk.processor().releaseResources();
            vesk.processor().prepareToPlay (rate, 512);
            EXPECT_EQ (vesk.processor().getLatencySamples(), 47);
        }
    }
}
