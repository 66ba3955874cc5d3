#include "Lv2Host.h"
#include "Parameters.h"
#include "VeskProcessor.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>

// What an LV2 host learns from Vesk.lv2, read through lilv as hosts read it: every parameter
// is a control port in the VST3's order, with the parameter's own range, default, unit and
// texts, and the plug-in requires nothing of the host.
namespace
{
using lv2test::pluginUri;
const std::string lv2 = "http://lv2plug.in/ns/lv2core#";
const std::string units = "http://lv2plug.in/ns/extensions/units#";

struct Bundle : lv2test::World
{
    Bundle() : World ({ VESK_LV2_BUNDLE }) {}

    std::vector<std::string> all (const LilvNode* subject, const std::string& predicate)
    {
        std::vector<std::string> found;
        LilvNode* p = uri (predicate);
        LilvNodes* nodes = lilv_world_find_nodes (get(), subject, p, nullptr);
        LILV_FOREACH (nodes, i, nodes)
            found.push_back (lilv_node_as_string (lilv_nodes_get (nodes, i)));
        lilv_nodes_free (nodes);
        lilv_node_free (p);
        return found;
    }

    const LilvPort* port (const std::string& symbol)
    {
        LilvNode* s = lilv_new_string (get(), symbol.c_str());
        const LilvPort* found = lilv_plugin_get_port_by_symbol (plugin(), s);
        lilv_node_free (s);
        return found;
    }

    bool is (const LilvPort* p, const std::string& classUri)
    {
        LilvNode* c = uri (classUri);
        const bool yes = lilv_port_is_a (plugin(), p, c);
        lilv_node_free (c);
        return yes;
    }

    bool hasProperty (const LilvPort* p, const std::string& propertyUri)
    {
        LilvNode* c = uri (propertyUri);
        const bool yes = lilv_port_has_property (plugin(), p, c);
        lilv_node_free (c);
        return yes;
    }

    std::string unitOf (const LilvPort* p)
    {
        LilvNode* predicate = uri (units + "unit");
        LilvNodes* found = lilv_port_get_value (plugin(), p, predicate);
        std::string text;
        if (found != nullptr && lilv_nodes_size (found) > 0)
        {
            const LilvNode* unit = lilv_nodes_get_first (found);
            if (lilv_node_is_uri (unit))
                text = lilv_node_as_uri (unit);
            else   // a unit of our own: its symbol
            {
                LilvNode* symbol = uri (units + "symbol");
                LilvNode* s = lilv_world_get (get(), unit, symbol, nullptr);
                text = s != nullptr ? lilv_node_as_string (s) : "?";
                lilv_node_free (s);
                lilv_node_free (symbol);
            }
        }
        lilv_nodes_free (found);
        lilv_node_free (predicate);
        return text;
    }
};

struct JuceRuntime : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI juce;
};
} // namespace

using Lv2Bundle = JuceRuntime;

TEST_F (Lv2Bundle, IsACompressorThatNeedsNothingOfTheHostAndNamesItsMaker)
{
    Bundle bundle;
    ASSERT_NE (bundle.plugin(), nullptr);
    LilvNode* subject = bundle.uri (pluginUri);
    const auto types = bundle.all (subject, "http://www.w3.org/1999/02/22-rdf-syntax-ns#type");
    EXPECT_NE (std::find (types.begin(), types.end(), lv2 + "CompressorPlugin"), types.end());

    LilvNodes* required = lilv_plugin_get_required_features (bundle.plugin());
    std::vector<std::string> requiredUris;
    LILV_FOREACH (nodes, i, required)
        requiredUris.push_back (lilv_node_as_uri (lilv_nodes_get (required, i)));
    lilv_nodes_free (required);
    EXPECT_TRUE (requiredUris.empty());
    const auto optional = bundle.all (subject, lv2 + "optionalFeature");
    EXPECT_NE (std::find (optional.begin(), optional.end(), lv2 + "hardRTCapable"), optional.end());

    LilvNode* name = lilv_plugin_get_name (bundle.plugin());
    EXPECT_STREQ (lilv_node_as_string (name), "Vesk");
    lilv_node_free (name);
    LilvNode* author = lilv_plugin_get_author_name (bundle.plugin());
    ASSERT_NE (author, nullptr);
    EXPECT_STREQ (lilv_node_as_string (author), "Corvale");
    lilv_node_free (author);
    LilvNode* homepage = lilv_plugin_get_author_homepage (bundle.plugin());
    ASSERT_NE (homepage, nullptr);
    EXPECT_STREQ (lilv_node_as_uri (homepage), "https://corvale.audio");
    lilv_node_free (homepage);
    EXPECT_EQ (lilv_plugin_get_author_email (bundle.plugin()), nullptr);

    EXPECT_EQ (bundle.all (subject, lv2 + "minorVersion"), std::vector<std::string> { std::to_string (VESK_VERSION_MINOR) });
    EXPECT_EQ (bundle.all (subject, lv2 + "microVersion"), std::vector<std::string> { std::to_string (VESK_VERSION_MICRO) });
    EXPECT_EQ (bundle.all (subject, "http://usefulinc.com/ns/doap#license"),
               std::vector<std::string> { "https://spdx.org/licenses/GPL-3.0-or-later" });
    lilv_node_free (subject);
}

// Every parameter, as a control port: position, symbol, name, range, default, unit, and for
// choices and switches every step with the plug-in's own text.
TEST_F (Lv2Bundle, EveryParameterIsAControlPortWithItsRangeDefaultUnitAndTexts)
{
    Bundle bundle;
    ASSERT_NE (bundle.plugin(), nullptr);
    VeskProcessor processor;
    const std::map<std::string, std::string> expectedUnits {
        { "makeup", units + "db" }, { "attack", units + "ms" }, { "recovery", units + "s" },
        { "punch", units + "pc" }, { "mix", units + "pc" }, { "cal", "dBFS" }
    };
    const std::map<std::string, std::string> plainDefaults { { "attack", "10.0" }, { "recovery", "0.4" } };

    const auto ports = lilv_plugin_get_num_ports (bundle.plugin());
    std::vector<float> minimum (ports), maximum (ports), defaults (ports);
    lilv_plugin_get_port_ranges_float (bundle.plugin(), minimum.data(), maximum.data(), defaults.data());

    for (int i = 0; i < vesk::params::count; ++i)
    {
        const std::string id = vesk::params::ids[(size_t) i];
        SCOPED_TRACE (id);
        auto* parameter = processor.valueTree.getParameter (id);
        const LilvPort* port = bundle.port (id);
        ASSERT_NE (port, nullptr);
        const auto index = lilv_port_get_index (bundle.plugin(), port);
        EXPECT_EQ (index, (uint32_t) (4 + i));
        EXPECT_TRUE (bundle.is (port, lv2 + "ControlPort") && bundle.is (port, lv2 + "InputPort"));
        LilvNode* name = lilv_port_get_name (bundle.plugin(), port);
        EXPECT_EQ (std::string (lilv_node_as_string (name)), parameter->getName (100).toStdString());
        lilv_node_free (name);

        const auto& range = parameter->getNormalisableRange();
        EXPECT_EQ (minimum[index], range.start);
        EXPECT_EQ (maximum[index], range.end);
        // The default as the faceplate shows it (10 ms, not 9.99999905), at the same position.
        EXPECT_EQ (parameter->convertTo0to1 (defaults[index]), parameter->getDefaultValue());
        LilvNode* defaultKey = bundle.uri (lv2 + "default");
        if (LilvNodes* written = lilv_port_get_value (bundle.plugin(), port, defaultKey))
        {
            const std::string text = lilv_node_as_string (lilv_nodes_get_first (written));
            if (const auto shown = plainDefaults.find (id); shown != plainDefaults.end())
                EXPECT_EQ (text, shown->second);
            lilv_nodes_free (written);
        }
        lilv_node_free (defaultKey);
        EXPECT_FALSE (bundle.hasProperty (port, "http://lv2plug.in/ns/ext/port-props#logarithmic"));
        const auto unit = expectedUnits.find (id);
        EXPECT_EQ (bundle.unitOf (port), unit != expectedUnits.end() ? unit->second : "");

        const bool choice = dynamic_cast<juce::AudioParameterChoice*> (parameter) != nullptr;
        const bool toggle = dynamic_cast<juce::AudioParameterBool*> (parameter) != nullptr;
        EXPECT_EQ (bundle.hasProperty (port, lv2 + "integer"), choice || toggle);
        EXPECT_EQ (bundle.hasProperty (port, lv2 + "enumeration"), choice);
        EXPECT_EQ (bundle.hasProperty (port, lv2 + "toggled"), toggle);

        std::vector<std::pair<float, std::string>> points;
        if (LilvScalePoints* found = lilv_port_get_scale_points (bundle.plugin(), port))
        {
            LILV_FOREACH (scale_points, p, found)
            {
                const LilvScalePoint* point = lilv_scale_points_get (found, p);
                points.emplace_back (lilv_node_as_float (lilv_scale_point_get_value (point)),
                                     lilv_node_as_string (lilv_scale_point_get_label (point)));
            }
            lilv_scale_points_free (found);
        }
        std::sort (points.begin(), points.end());
        if (! choice && ! toggle)
        {
            EXPECT_TRUE (points.empty());
            continue;
        }
        ASSERT_EQ ((int) points.size(), parameter->getNumSteps());
        for (size_t s = 0; s < points.size(); ++s)
        {
            EXPECT_EQ (points[s].first, float (s));
            EXPECT_EQ (points[s].second, parameter->getText (parameter->convertTo0to1 (float (s)), 1024).toStdString());
        }
    }
}

TEST_F (Lv2Bundle, TheHostsPortsReportLatencyBypassAndGainReduction)
{
    Bundle bundle;
    ASSERT_NE (bundle.plugin(), nullptr);
    const auto designated = [&] (const char* designation)
    {
        LilvNode* d = bundle.uri (designation);
        const LilvPort* p = lilv_plugin_get_port_by_designation (bundle.plugin(), nullptr, d);
        lilv_node_free (d);
        return p;
    };
    const LilvPort* enabled = designated ("http://lv2plug.in/ns/lv2core#enabled");
    ASSERT_NE (enabled, nullptr);
    EXPECT_TRUE (bundle.is (enabled, lv2 + "InputPort"));
    EXPECT_TRUE (bundle.hasProperty (enabled, lv2 + "toggled"));
    ASSERT_NE (designated ("http://lv2plug.in/ns/lv2core#freeWheeling"), nullptr);
    const LilvPort* latency = designated ("http://lv2plug.in/ns/lv2core#latency");
    ASSERT_NE (latency, nullptr);
    EXPECT_TRUE (bundle.is (latency, lv2 + "OutputPort"));
    EXPECT_TRUE (bundle.hasProperty (latency, lv2 + "reportsLatency"));
    const LilvPort* gr = bundle.port ("gr");
    ASSERT_NE (gr, nullptr);
    EXPECT_TRUE (bundle.is (gr, lv2 + "OutputPort") && bundle.is (gr, lv2 + "ControlPort"));
    EXPECT_EQ (bundle.unitOf (gr), units + "db");

    lv2test::Instance instance (bundle, 48000.0);
    ASSERT_TRUE (instance.valid());
    std::vector<float> left (64, 0.0f), right (64, 0.0f);
    instance.process (left, right, { 64 });
    EXPECT_EQ (instance.get ("latency"), 47.0f);
}

// The UI is the faceplate, embedded in the host's window, with the plug-in instance itself.
TEST_F (Lv2Bundle, OffersTheFaceplateAsAnEmbeddableUi)
{
    Bundle bundle;
    ASSERT_NE (bundle.plugin(), nullptr);
    LilvUIs* uis = lilv_plugin_get_uis (bundle.plugin());
    ASSERT_EQ (lilv_uis_size (uis), 1u);
    const LilvUI* ui = lilv_uis_get (uis, lilv_uis_begin (uis));
    LilvNode* x11 = bundle.uri ("http://lv2plug.in/ns/extensions/ui#X11UI");
    EXPECT_TRUE (lilv_ui_is_a (ui, x11));
    lilv_node_free (x11);
    const auto required = bundle.all (lilv_ui_get_uri (ui), lv2 + "requiredFeature");
    EXPECT_NE (std::find (required.begin(), required.end(), "http://lv2plug.in/ns/ext/instance-access"), required.end());
    const auto extensions = bundle.all (lilv_ui_get_uri (ui), lv2 + "extensionData");
    EXPECT_NE (std::find (extensions.begin(), extensions.end(), "http://lv2plug.in/ns/extensions/ui#idleInterface"), extensions.end());
    EXPECT_NE (std::find (extensions.begin(), extensions.end(), "http://lv2plug.in/ns/extensions/ui#resize"), extensions.end());
    lilv_uis_free (uis);
}
