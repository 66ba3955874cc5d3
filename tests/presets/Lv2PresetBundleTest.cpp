#include "FactoryPresets.h"
#include "PresetValues.h"
#include <gtest/gtest.h>

// The LV2 preset bundle the build made, found beside Vesk.lv2 by JUCE's LV2 hosting (lilv),
// which lists an LV2 plug-in's presets as its programs and loads one by restoring its state.
namespace
{
using vesk::presets::factory;

const juce::String pluginUri = "https://corvale.audio/plugins/vesk";

std::unique_ptr<juce::AudioPluginInstance> loadWithPresets (juce::LV2PluginFormat& format)
{
    juce::FileSearchPath path;
    path.add (juce::File (VESK_LV2_BUNDLE).getParentDirectory());
    path.add (presettest::lv2PresetBundle().getParentDirectory());
    format.searchPathsForPlugins (path, false);
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, pluginUri);
    if (types.isEmpty())
        return nullptr;
    juce::String error;
    auto instance = format.createInstanceFromDescription (*types[0], 48000.0, 512, error);
    EXPECT_NE (instance, nullptr) << error;
    return instance;
}

// The plug-in's own chunk inside the LV2 state the host saves (JUCE's LV2 wrapper keeps it
// as one base64 string property).
juce::MemoryBlock pluginChunk (juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock saved;
    instance.getStateInformation (saved);
    const auto turtle = saved.toString();
    const auto text = turtle.fromFirstOccurrenceOf (pluginUri + ":StateString>", false, false)
                          .fromFirstOccurrenceOf ("\"", false, false)
                          .upToFirstOccurrenceOf ("\"", false, false);
    juce::MemoryBlock chunk;
    chunk.fromBase64Encoding (text);
    return chunk;
}
} // namespace

TEST (Lv2PresetBundle, TheHostListsEveryPresetAndEachSetsExactlyItsSourceValues)
{
    juce::LV2PluginFormat format;
    auto instance = loadWithPresets (format);
    ASSERT_NE (instance, nullptr);
    instance->prepareToPlay (48000.0, 512);

    juce::StringArray programs;
    for (int i = 0; i < instance->getNumPrograms(); ++i)
        programs.add (instance->getProgramName (i));

    for (const auto& preset : factory())
    {
        const int index = programs.indexOf (juce::String::fromUTF8 (preset.name.c_str()));
        ASSERT_GE (index, 0) << preset.name << " is not among " << programs.joinIntoString (", ");
        instance->setCurrentProgram (index);
        const auto got = presettest::inChunk (pluginChunk (*instance));
        const auto want = presettest::expected (preset);
        ASSERT_EQ (got.size(), want.size()) << preset.name;
        for (const auto& [id, value] : want)
            EXPECT_EQ (static_cast<float> (got.at (id)), static_cast<float> (value)) << preset.name << ": " << id;
    }
}
