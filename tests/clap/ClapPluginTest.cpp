/*
 * Puts the built plug-in through a host's calls and compares the answers with fixed values or with
 * a VeskProcessor created in the same program. The first test asks the module and its factory
 * directly; the others each create a claptest::Plugin from the module given by builtVesk() and
 * query it through its extensions. Port configurations are selected while the plug-in is inactive,
 * since the selection is refused once it is activated. Parameter IDs are indices into
 * vesk::params::ids, which lets both sides be compared one by one.
 */
#include "ClapHost.h"
#include "VeskProcessor.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <string>

// Vesk.clap as a CLAP host meets it: the module, its one plug-in, the extensions it offers,
// and the nineteen parameters exactly as the processor's own parameter objects describe them.
namespace
{
// A fixture's members are built before the test body runs and destroyed after it, so JUCE stays
// initialised for as long as a processor made in the body lives.
struct JuceRuntime : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI juce;
};

// The ID is used as an index without a check, and getParameter gives null for a name the tree does
// not know, so callers must keep id below vesk::params::count.
juce::RangedAudioParameter& processorParameter (VeskProcessor& vesk, clap_id id)
{
    return *vesk.valueTree.getParameter (vesk::params::ids[id]);
}
} // namespace

using ClapPlugin = JuceRuntime;

TEST_F (ClapPlugin, TheModuleExportsOnlyItsEntryAndDescribesOnePlugin)
{
    void* library = claptest::loadLibrary (VESK_CLAP_FILE);
    ASSERT_NE (library, nullptr);
    EXPECT_NE (claptest::librarySymbol (library, "clap_entry"), nullptr);
    EXPECT_EQ (claptest::librarySymbol (library, "_ZN4juce6String6toUTF8Ev"), nullptr) << "JUCE is visible to the host";
    claptest::unloadLibrary (library);

    const auto* factory = claptest::builtVesk().factory();
    ASSERT_NE (factory, nullptr);
    EXPECT_EQ (claptest::builtVesk().entry()->get_factory ("clap.something-else"), nullptr);
    ASSERT_EQ (factory->get_plugin_count (factory), 1u);
    // With one plug-in the only valid index is 0, so 1 is the first that must give null.
    EXPECT_EQ (factory->get_plugin_descriptor (factory, 1), nullptr);
    const auto& d = *factory->get_plugin_descriptor (factory, 0);
    EXPECT_EQ (d.clap_version.major, 1u);
    EXPECT_STREQ (d.id, "audio.corvale.vesk");
    EXPECT_STREQ (d.name, "Vesk");
    EXPECT_STREQ (d.vendor, "Corvale");
    EXPECT_STREQ (d.version, "1.0.0");
    EXPECT_STREQ (d.url, "https://corvale.audio");
    std::vector<std::string> features;
    // The feature list carries no count; a null pointer ends it.
    for (auto* f = d.features; *f != nullptr; ++f)
        features.emplace_back (*f);
    EXPECT_EQ (features, (std::vector<std::string> { "audio-effect", "compressor", "stereo", "mono" }));

    clap_host host {};
    host.clap_version = CLAP_VERSION;
    // Each refusal has one cause: here the host is given but the ID is foreign, in the next call
    // the ID is right but there is no host.
    EXPECT_EQ (factory->create_plugin (factory, &host, "audio.corvale.other"), nullptr);
    EXPECT_EQ (factory->create_plugin (factory, nullptr, d.id), nullptr);
}

TEST_F (ClapPlugin, OffersItsExtensionsWithLatencyTailAndRenderModes)
{
    claptest::Plugin vesk (claptest::builtVesk());
    ASSERT_TRUE (vesk.valid());
    for (const char* id : { CLAP_EXT_PARAMS, CLAP_EXT_STATE, CLAP_EXT_AUDIO_PORTS, CLAP_EXT_AUDIO_PORTS_CONFIG, CLAP_EXT_LATENCY,
                            CLAP_EXT_TAIL, CLAP_EXT_RENDER, CLAP_EXT_GUI, CLAP_EXT_TIMER_SUPPORT })
        EXPECT_NE (vesk.extension<void> (id), nullptr) << id;
    EXPECT_EQ (vesk.extension<void> ("clap.note-ports"), nullptr);
    ASSERT_TRUE (vesk.activate (48000.0, 512));

    const auto* latency = vesk.extension<clap_plugin_latency> (CLAP_EXT_LATENCY);
    const auto* tail = vesk.extension<clap_plugin_tail> (CLAP_EXT_TAIL);
    const auto* render = vesk.extension<clap_plugin_render> (CLAP_EXT_RENDER);
    ASSERT_TRUE (latency != nullptr && tail != nullptr && render != nullptr);
    // The bypass test in ClapSoundTest.cpp also counts on 47 samples, so a change of latency has
    // to be made in both places.
    EXPECT_EQ (latency->get (vesk.get()), 47u);
    EXPECT_EQ (tail->get (vesk.get()), 0u);
    EXPECT_FALSE (render->has_hard_realtime_requirement (vesk.get()));
    EXPECT_TRUE (render->set (vesk.get(), CLAP_RENDER_OFFLINE));
    EXPECT_TRUE (render->set (vesk.get(), CLAP_RENDER_REALTIME));
    EXPECT_FALSE (render->set (vesk.get(), 7));
}

TEST_F (ClapPlugin, PortsAreStereoOrMonoAsSelectedWhileInactive)
{
    claptest::Plugin vesk (claptest::builtVesk());
    const auto* ports = vesk.extension<clap_plugin_audio_ports> (CLAP_EXT_AUDIO_PORTS);
    const auto* configs = vesk.extension<clap_plugin_audio_ports_config> (CLAP_EXT_AUDIO_PORTS_CONFIG);
    ASSERT_TRUE (ports != nullptr && configs != nullptr);

    // Asks both directions, since input and output must each follow the selected configuration.
    // Index 1 must fail because there is one port a side.
    auto expectPorts = [&] (uint32_t channels, const char* type) {
        for (bool input : { true, false })
        {
            ASSERT_EQ (ports->count (vesk.get(), input), 1u);
            clap_audio_port_info info {};
            ASSERT_TRUE (ports->get (vesk.get(), 0, input, &info));
            EXPECT_EQ (info.channel_count, channels);
            EXPECT_STREQ (info.port_type, type);
            // The mask leaves the other flags free: only the main bit is required.
            EXPECT_EQ (info.flags & CLAP_AUDIO_PORT_IS_MAIN, (uint32_t) CLAP_AUDIO_PORT_IS_MAIN);
            EXPECT_STREQ (info.name, input ? "Input" : "Output");   // the processor's bus names
            // in_place_pair names the port on the other side that can share the buffer, so
            // equality with the port's own ID means that input and output carry the same ID.
            EXPECT_EQ (info.in_place_pair, info.id);
            EXPECT_FALSE (ports->get (vesk.get(), 1, input, &info));
        }
    };
    expectPorts (2, "stereo");

    ASSERT_EQ (configs->count (vesk.get()), 2u);
    for (uint32_t i = 0; i < 2; ++i)
    {
        clap_audio_ports_config config {};
        ASSERT_TRUE (configs->get (vesk.get(), i, &config));
        EXPECT_EQ (config.main_input_channel_count, config.main_output_channel_count);
        EXPECT_TRUE (config.has_main_input && config.has_main_output);
    }
    EXPECT_FALSE (configs->select (vesk.get(), 5));
    ASSERT_TRUE (configs->select (vesk.get(), 1));
    expectPorts (1, "mono");
    ASSERT_TRUE (vesk.activate (44100.0, 256));
    // The same call must succeed after deactivate, which leaves the active state as the one reason
    // for this refusal.
    EXPECT_FALSE (configs->select (vesk.get(), 0)) << "selected while active";
    vesk.deactivate();
    ASSERT_TRUE (configs->select (vesk.get(), 0));
    expectPorts (2, "stereo");
}

TEST_F (ClapPlugin, ParametersAreTheProcessorsOwnInPlainValues)
{
    VeskProcessor processor;
    claptest::Plugin vesk (claptest::builtVesk());
    ASSERT_TRUE (vesk.valid());
    const auto& params = vesk.params();
    ASSERT_EQ (params.count (vesk.get()), (uint32_t) vesk::params::count);
    clap_param_info info {};
    EXPECT_FALSE (params.get_info (vesk.get(), vesk::params::count, &info));

    for (clap_id id = 0; id < vesk::params::count; ++id)
    {
        SCOPED_TRACE (vesk::params::ids[id]);
        const auto& p = processorParameter (processor, id);
        ASSERT_TRUE (params.get_info (vesk.get(), id, &info));
        EXPECT_EQ (info.id, id);
        EXPECT_EQ (std::string (info.name), p.getName (256).toStdString());
        EXPECT_EQ (info.min_value, p.getNormalisableRange().start);
        EXPECT_EQ (info.max_value, p.getNormalisableRange().end);
        // Defaults are compared in the normalised 0 to 1 form because the plain default is a
        // tidied number and need not equal the float the processor computes.
        EXPECT_EQ (p.convertTo0to1 ((float) info.default_value), p.getDefaultValue());
        EXPECT_EQ (vesk.value (id), info.default_value);

        const bool choice = dynamic_cast<const juce::AudioParameterChoice*> (&p) != nullptr;
        const bool onOff = dynamic_cast<const juce::AudioParameterBool*> (&p) != nullptr;
        clap_param_info_flags expected = CLAP_PARAM_IS_AUTOMATABLE;
        if (choice)
            expected |= CLAP_PARAM_IS_STEPPED | CLAP_PARAM_IS_ENUM;
        if (onOff)
            expected |= CLAP_PARAM_IS_STEPPED;
        if (id == vesk::params::bypass)
            expected |= CLAP_PARAM_IS_BYPASS;
        // Equality and not a mask, so a flag too many fails as well. An on/off parameter that is
        // also the bypass must be automatable, stepped and bypass, without the enum flag.
        EXPECT_EQ (info.flags, expected);

        // Across the range: the parameter's own text, and a text read back gives a value
        // that shows the same text (a stepped one gives the value itself).
        const int steps = choice || onOff ? (int) (info.max_value - info.min_value) : 40;
        for (int s = 0; s <= steps; ++s)
        {
            // A stepped range from 0 to 4 has 4 steps and gives exactly 0, 1, 2, 3 and 4, which is
            // why back can be compared with v by equality below. A continuous range of the same
            // width has 40 steps and moves by about 0.1.
            const double v = info.min_value + (info.max_value - info.min_value) * s / steps;
            const auto text = vesk.text (id, v);
            EXPECT_EQ (text, p.getText (p.convertTo0to1 ((float) v), 256).toStdString()) << v;
            double back = NAN;
            ASSERT_TRUE (params.text_to_value (vesk.get(), id, text.c_str(), &back)) << text;
            // The values themselves cannot be compared here because the text is rounded: 3.75 ms
            // shows as "3,8 ms", and nothing in that text tells that it was 3.75.
            EXPECT_EQ (vesk.text (id, back), text) << v;
            if (choice || onOff)
            {
                EXPECT_EQ (back, v) << text;
            }
        }
    }
}

TEST_F (ClapPlugin, TextsAreFrenchAndTypedValuesAreReadAsOnTheFaceplate)
{
    using namespace vesk::params;
    claptest::Plugin vesk (claptest::builtVesk());
    ASSERT_TRUE (vesk.valid());
    // Plain values as the faceplate shows them (10 ms, not 9.99999905).
    clap_param_info info {};
    for (const auto& [id, shown] : { std::pair { attack, 10.0 }, { recovery, 0.4 }, { cal, -18.0 } })
    {
        ASSERT_TRUE (vesk.params().get_info (vesk.get(), id, &info));
        // The comparison is exact and in double: 0.4 merely widened from a float would be
        // 0.4000000059604645 and fail.
        EXPECT_EQ (info.default_value, shown) << ids[id];
        EXPECT_EQ (vesk.value (id), shown) << ids[id];
    }

    const struct { Index id; double value; const char* text; } shown[] = {
        { compress, 3.0, "3,0" }, { makeup, -2.5, "\u22122,5 dB" }, { makeup, 0.01, "0,0 dB" }, { attack, 3.75, "3,8 ms" },
        { recovery, 0.4, "400 ms" }, { recovery, 1.5, "1,50 s" }, { tone, -1.5, "\u22121,5" }, { cal, -18.0, "\u221218,0 dBFS" },
        { drive, 0.0, "CLEAN" }, { ratio, 4.0, "LIMIT" }, { meter, 3.0, "OUT\u2212IN" }, { schpf, 2.0, "60 Hz" },
    };
    for (const auto& s : shown)
        EXPECT_EQ (vesk.text (s.id, s.value), s.text) << ids[s.id];

    // A typed text may leave out the unit, and then the size decides: recovery reads "2" as 2 s
    // but "500" as 500 ms, which is 0.5. A bare "12" for cal means -12, and "+40 dB" for makeup
    // comes out as 24. A choice gives the index of its name, 6 for "VAR".
    const struct { Index id; const char* text; double value; } typed[] = {
        { recovery, "250 ms", 0.25 }, { recovery, "2", 2.0 }, { recovery, "500", 0.5 }, { drive, "Clean", 0.0 },
        { drive, "4,5", 4.5 }, { cal, "\u221212", -12.0 }, { cal, "12", -12.0 }, { cal, "3", -6.0 }, { makeup, "+40 dB", 24.0 },
        { timing, "VAR", 6.0 }, { channel, "DUAL MONO", 1.0 },
    };
    for (const auto& t : typed)
    {
        // Starting from NaN makes a call fail that returns true without storing a value, since NaN
        // is near nothing.
        double v = NAN;
        ASSERT_TRUE (vesk.params().text_to_value (vesk.get(), t.id, t.text, &v)) << t.text;
        EXPECT_NEAR (v, t.value, 1e-6) << ids[t.id] << " " << t.text;
    }

    // What is no value of a parameter, or of no parameter, is refused.
    double v = 0.0;
    char buffer[8];
    EXPECT_FALSE (vesk.params().text_to_value (vesk.get(), ratio, "16:1", &v));
    EXPECT_FALSE (vesk.params().text_to_value (vesk.get(), 99, "1", &v));
    EXPECT_FALSE (vesk.params().text_to_value (vesk.get(), compress, nullptr, &v));
    EXPECT_FALSE (vesk.params().value_to_text (vesk.get(), 99, 1.0, buffer, sizeof (buffer)));
    EXPECT_FALSE (vesk.params().value_to_text (vesk.get(), compress, NAN, buffer, sizeof (buffer)));
    EXPECT_FALSE (vesk.params().get_value (vesk.get(), 99, &v));
    // A short buffer gets as much of the text as fits, ended.
    ASSERT_TRUE (vesk.params().value_to_text (vesk.get(), cal, -18.0, buffer, 4));
    // The minus sign alone takes three bytes in UTF-8, so together with the ending zero it fills
    // the four bytes granted. The length can therefore be 3 at most.
    EXPECT_LT (std::strlen (buffer), 4u);
}
