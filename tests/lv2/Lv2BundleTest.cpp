#include "Parameters.h"
#include "VeskProcessor.h"
#include <gtest/gtest.h>
#include <lilv/lilv.h>
#include <cmath>
#include <map>

// What an LV2 host learns from Vesk.lv2's TTL must agree with the plug-in: each choice and
// switch lists its values as the same plain numbers its range uses, labelled with the
// plug-in's own texts, and the plug-in says it is a compressor.
namespace
{
const std::string pluginUri = "https://corvale.audio/plugins/vesk";
const std::string lv2 = "http://lv2plug.in/ns/lv2core#";
const std::string rdf = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";
const std::string rdfs = "http://www.w3.org/2000/01/rdf-schema#";

struct ScalePoint
{
    float value;
    std::string label;
};

struct DescribedParameter
{
    float minimum = NAN, maximum = NAN, defaultValue = NAN;
    std::vector<ScalePoint> scalePoints;
};

// The bundle read once through lilv, as hosts read it.
class Bundle
{
public:
    Bundle() : world (lilv_world_new())
    {
        const std::string folder = juce::File (VESK_LV2_BUNDLE).getFullPathName().toStdString() + "/";
        LilvNode* bundleUri = lilv_new_file_uri (world, nullptr, folder.c_str());
        lilv_world_load_bundle (world, bundleUri);
        lilv_node_free (bundleUri);
        LilvNode* uri = lilv_new_uri (world, pluginUri.c_str());
        plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uri);
        lilv_world_load_resource (world, uri);
        lilv_node_free (uri);
    }
    ~Bundle() { lilv_world_free (world); }

    const LilvPlugin* get() const { return plugin; }

    // Every class the bundle declares the plug-in to be.
    std::vector<std::string> pluginTypes() const
    {
        std::vector<std::string> types;
        LilvNode* subject = lilv_new_uri (world, pluginUri.c_str());
        LilvNode* type = lilv_new_uri (world, (rdf + "type").c_str());
        LilvNodes* found = lilv_world_find_nodes (world, subject, type, nullptr);
        LILV_FOREACH (nodes, i, found)
            types.push_back (lilv_node_as_uri (lilv_nodes_get (found, i)));
        lilv_nodes_free (found);
        lilv_node_free (type);
        lilv_node_free (subject);
        return types;
    }

    DescribedParameter parameter (const juce::String& id) const
    {
        DescribedParameter p;
        LilvNode* subject = lilv_new_uri (world, (pluginUri + ":" + id.toStdString()).c_str());
        p.minimum = number (subject, lv2 + "minimum");
        p.maximum = number (subject, lv2 + "maximum");
        p.defaultValue = number (subject, lv2 + "default");
        LilvNode* scalePoint = lilv_new_uri (world, (lv2 + "scalePoint").c_str());
        LilvNodes* points = lilv_world_find_nodes (world, subject, scalePoint, nullptr);
        LILV_FOREACH (nodes, i, points)
        {
            const LilvNode* point = lilv_nodes_get (points, i);
            p.scalePoints.push_back ({ number (point, rdf + "value"), text (point, rdfs + "label") });
        }
        std::sort (p.scalePoints.begin(), p.scalePoints.end(), [] (auto& a, auto& b) { return a.value < b.value; });
        lilv_nodes_free (points);
        lilv_node_free (scalePoint);
        lilv_node_free (subject);
        return p;
    }

private:
    LilvNode* value (const LilvNode* subject, const std::string& predicate) const
    {
        LilvNode* p = lilv_new_uri (world, predicate.c_str());
        LilvNode* v = lilv_world_get (world, subject, p, nullptr);
        lilv_node_free (p);
        return v;
    }
    float number (const LilvNode* subject, const std::string& predicate) const
    {
        LilvNode* v = value (subject, predicate);
        const float f = v != nullptr && lilv_node_is_float (v) ? lilv_node_as_float (v)
                      : v != nullptr && lilv_node_is_int (v)   ? float (lilv_node_as_int (v))
                                                               : NAN;
        lilv_node_free (v);
        return f;
    }
    std::string text (const LilvNode* subject, const std::string& predicate) const
    {
        LilvNode* v = value (subject, predicate);
        std::string s = v != nullptr ? lilv_node_as_string (v) : "";
        lilv_node_free (v);
        return s;
    }

    LilvWorld* world;
    const LilvPlugin* plugin = nullptr;
};

struct JuceRuntime : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI juce;
};
} // namespace

using Lv2Bundle = JuceRuntime;

TEST_F (Lv2Bundle, IsACompressor)
{
    const Bundle bundle;
    ASSERT_NE (bundle.get(), nullptr);
    const auto types = bundle.pluginTypes();
    EXPECT_NE (std::find (types.begin(), types.end(), lv2 + "CompressorPlugin"), types.end());
}

TEST_F (Lv2Bundle, ChoicesAndSwitchesListPlainValuesWithThePluginsTexts)
{
    const Bundle bundle;
    ASSERT_NE (bundle.get(), nullptr);
    VeskProcessor processor;
    int checked = 0;
    for (const char* id : vesk::params::ids)
    {
        auto* parameter = processor.valueTree.getParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        const auto described = bundle.parameter (id);
        const auto& range = parameter->getNormalisableRange();
        EXPECT_EQ (described.minimum, range.start) << id;
        EXPECT_EQ (described.maximum, range.end) << id;
        if (! parameter->isDiscrete() || parameter->getNumSteps() >= 1000)
        {
            EXPECT_TRUE (described.scalePoints.empty()) << id;
            continue;
        }
        SCOPED_TRACE (id);
        ++checked;
        ASSERT_EQ ((int) described.scalePoints.size(), parameter->getNumSteps());
        EXPECT_GE (described.defaultValue, described.minimum);
        EXPECT_LE (described.defaultValue, described.maximum);
        for (size_t i = 0; i < described.scalePoints.size(); ++i)
        {
            const auto& point = described.scalePoints[i];
            // Every step of the range, from its start to its end.
            EXPECT_EQ (point.value, range.start + float (i) * range.interval);
            EXPECT_EQ (point.label, parameter->getText (parameter->convertTo0to1 (point.value), 1024).toStdString());
        }
        EXPECT_EQ (described.scalePoints.back().value, range.end);
    }
    EXPECT_GE (checked, 8);   // MODEL, TIMING, RATIO, DENSITY, XFMR, DRIVE, CHANNEL, METER and the switches
}

// A host's generic control for TIMING offers the TTL's scale points; picking "VAR" sends
// its value, and the plug-in must then be at VAR.
TEST_F (Lv2Bundle, AChoicePickedByItsScalePointReachesThePlugin)
{
    const Bundle bundle;
    const auto timing = bundle.parameter ("timing");
    const auto var = std::find_if (timing.scalePoints.begin(), timing.scalePoints.end(),
                                   [] (const ScalePoint& p) { return p.label == "VAR"; });
    ASSERT_NE (var, timing.scalePoints.end());

    juce::LV2PluginFormat format;
    format.searchPathsForPlugins (juce::FileSearchPath (juce::File (VESK_LV2_BUNDLE).getParentDirectory().getFullPathName()), false);
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, pluginUri);
    ASSERT_FALSE (types.isEmpty());
    juce::String error;
    auto instance = format.createInstanceFromDescription (*types[0], 48000.0, 512, error);
    ASSERT_NE (instance, nullptr) << error;
    instance->prepareToPlay (48000.0, 512);

    juce::AudioProcessorParameter* hostTiming = nullptr;
    for (auto* p : instance->getParameters())
        if (p->getName (64) == "Timing")
            hostTiming = p;
    ASSERT_NE (hostTiming, nullptr);
    // The host's control spans the TTL's range; the scale point's value is where it goes.
    hostTiming->setValue ((var->value - timing.minimum) / (timing.maximum - timing.minimum));

    juce::AudioBuffer<float> buffer (2, 512);
    buffer.clear();
    juce::MidiBuffer midi;
    instance->processBlock (buffer, midi);

    // The plug-in's own saved state says where TIMING is.
    juce::MemoryBlock hostState;
    instance->getStateInformation (hostState);
    const auto ttl = hostState.toString();
    const auto afterKey = ttl.fromFirstOccurrenceOf ("StateString>", false, false);
    const auto base64 = afterKey.fromFirstOccurrenceOf ("\"", false, false).upToFirstOccurrenceOf ("\"", false, false);
    juce::MemoryBlock chunk;
    ASSERT_TRUE (chunk.fromBase64Encoding (base64)) << ttl;
    const auto xml = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
    ASSERT_NE (xml, nullptr);
    const juce::XmlElement* saved = nullptr;
    for (auto* child : xml->getChildIterator())
        if (child->getStringAttribute ("id") == "timing")
            saved = child;
    ASSERT_NE (saved, nullptr) << xml->toString();
    EXPECT_EQ (saved->getDoubleAttribute ("value"), 6.0);   // VAR, the seventh choice
    instance->releaseResources();
}
