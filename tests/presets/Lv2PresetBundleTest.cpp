/*
 * Applies each preset that lilv relates to the plug-in to one running instance and collects the
 * values each gives under the preset's label. The collected map is then checked, in count and
 * content, against the values the processor itself reaches from the same source preset.
 */
#include "FactoryPresets.h"
#include "Lv2Host.h"
#include "PresetValues.h"
#include <gtest/gtest.h>

// The LV2 preset bundle the build made, found beside Vesk.lv2 and applied through lilv's own
// state API, as LV2 hosts list and load presets: each sets exactly its nineteen port values.
namespace
{
struct JuceRuntime : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI juce;
};
} // namespace

using Lv2PresetBundle = JuceRuntime;

TEST_F (Lv2PresetBundle, LilvListsEveryPresetAndEachSetsExactlyItsSourceValues)
{
    lv2test::World world ({ VESK_LV2_BUNDLE, presettest::lv2PresetBundle().getFullPathName().toStdString() });
    ASSERT_NE (world.plugin(), nullptr);
    lv2test::Instance instance (world, 48000.0);
    ASSERT_TRUE (instance.valid());

    LilvNode* presetClass = world.uri ("http://lv2plug.in/ns/ext/presets#Preset");
    LilvNodes* presets = lilv_plugin_get_related (world.plugin(), presetClass);
    std::map<std::string, std::map<std::string, float>> applied;
    LILV_FOREACH (nodes, i, presets)
    {
        const LilvNode* node = lilv_nodes_get (presets, i);
        // The related node is only a name: its data must be loaded into the world before a state
        // can be built from it.
        lilv_world_load_resource (world.get(), node);
        LilvState* state = lilv_state_new_from_world (world.get(), world.urids().map(), node);
        ASSERT_NE (state, nullptr) << lilv_node_as_uri (node);
        applied[lilv_state_get_label (state) != nullptr ? lilv_state_get_label (state) : "?"] = instance.apply (state);
        lilv_state_free (state);
    }
    lilv_nodes_free (presets);
    lilv_node_free (presetClass);

    // Two presets with the same label would share one map entry, so this count would fall short.
    EXPECT_EQ (applied.size(), vesk::presets::factory().size());
    for (const auto& preset : vesk::presets::factory())
    {
        SCOPED_TRACE (preset.name);
        const auto found = applied.find (preset.name);
        ASSERT_NE (found, applied.end());
        const auto want = presettest::expected (preset);
        // Equal sizes, together with each wanted id being present, leave no room for an extra port
        // value.
        ASSERT_EQ (found->second.size(), want.size());
        for (const auto& [id, value] : want)
        {
            ASSERT_EQ (found->second.count (id.toStdString()), 1u) << id;
            EXPECT_EQ (found->second.at (id.toStdString()), static_cast<float> (value)) << id;
        }
    }
}
