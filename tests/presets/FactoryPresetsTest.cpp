#include "FactoryPresets.h"
#include "Parameters.h"
#include "PresetValues.h"
#include "VeskProcessor.h"
#include <gtest/gtest.h>
#include <algorithm>

using vesk::presets::factory;

// Every value in the source is written exactly as the host shows it once set, so what a user
// reads in the file is what the host displays, and a typo cannot slip in as another value.
TEST (FactoryPresets, EveryValueIsWrittenAsTheHostShowsIt)
{
    ASSERT_FALSE (factory().empty());
    for (const auto& preset : factory())
    {
        VeskProcessor processor;
        ASSERT_EQ (vesk::presets::apply (preset, processor.valueTree), "") << preset.name;
        EXPECT_FALSE (preset.about.empty()) << preset.name;
        for (const auto& [id, text] : preset.values)
            EXPECT_EQ (processor.valueTree.getParameter (juce::String (id))->getCurrentValueAsText(),
                       juce::String::fromUTF8 (text.c_str()))
                << preset.name << ": " << id;
    }
}

// A preset is a whole sound: what it does not name goes back to its default, whatever was
// set before; none of them bypasses the device or leaves AUTO GAIN to change its level.
TEST (FactoryPresets, UnnamedParametersTakeTheirDefaults)
{
    for (const auto& preset : factory())
    {
        VeskProcessor processor;
        for (auto* parameter : processor.getParameters())
            parameter->setValueNotifyingHost (0.77f);
        ASSERT_EQ (vesk::presets::apply (preset, processor.valueTree), "");
        for (const char* id : vesk::params::ids)
        {
            const bool named = std::any_of (preset.values.begin(), preset.values.end(),
                                            [id] (const auto& value) { return value.first == id; });
            auto* parameter = processor.valueTree.getParameter (id);
            if (! named)
                EXPECT_EQ (parameter->getValue(), parameter->getDefaultValue()) << preset.name << ": " << id;
        }
        EXPECT_EQ (processor.valueTree.getRawParameterValue ("bypass")->load(), 0.0f) << preset.name;
        EXPECT_EQ (processor.valueTree.getRawParameterValue ("agc")->load(), 0.0f) << preset.name;
    }
}

TEST (FactoryPresets, APresetThatCannotBeReadWholeChangesNothing)
{
    const struct { const char* text; const char* says; } table[] = {
        { "[Bad]\ncompress = 2,0\nloudness = 3\n", "unknown parameter \"loudness\"" },
        { "[Bad]\ncompress = 2,0\nratio = 3:1\n", "\"3:1\" is not a value for ratio" },
        { "[Bad]\ncompress = 2,0\nxfmr = maybe\n", "\"maybe\" is not a value for xfmr" },
    };
    for (const auto& row : table)
    {
        const auto parsed = vesk::presets::parse (row.text);
        ASSERT_EQ (parsed.presets.size(), 1u);
        VeskProcessor processor;
        processor.valueTree.getParameter ("compress")->setValueNotifyingHost (0.9f);
        const auto error = vesk::presets::apply (parsed.presets[0], processor.valueTree);
        EXPECT_TRUE (error.contains (row.says)) << error;
        EXPECT_EQ (processor.valueTree.getParameter ("compress")->getValue(), 0.9f) << row.text;
    }
}
