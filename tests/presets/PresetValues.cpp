/*
 * Turns state chunks and source presets into maps from parameter id to value, so that tests can
 * compare them, and builds the paths of the generated preset files.
 */
#include "PresetValues.h"
#include "FactoryPresets.h"
#include "Parameters.h"
#include "VeskProcessor.h"

namespace presettest
{
Values inChunk (const juce::MemoryBlock& chunk)
{
    // Stays empty when the chunk does not decode to XML, so a caller's size check catches it.
    Values values;
    if (auto xml = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), static_cast<int> (chunk.getSize())))
        for (auto* element : xml->getChildWithTagNameIterator ("PARAM"))
            values[element->getStringAttribute ("id")] = element->getDoubleAttribute ("value");
    return values;
}

Values expected (const vesk::presets::Preset& preset)
{
    VeskProcessor processor;
    Values values;
    // A preset that cannot be applied gives an empty map rather than the defaults.
    if (vesk::presets::apply (preset, processor.valueTree).isNotEmpty())
        return values;
    for (const char* id : vesk::params::ids)
        values[id] = processor.valueTree.getRawParameterValue (id)->load();
    return values;
}

juce::File vst3Preset (const vesk::presets::Preset& preset)
{
    return juce::File (VESK_PRESETS_DIR).getChildFile ("vst3").getChildFile (juce::String::fromUTF8 (preset.name.c_str()) + ".vstpreset");
}

juce::File lv2PresetBundle() { return juce::File (VESK_PRESETS_DIR).getChildFile ("lv2").getChildFile ("Vesk-presets.lv2"); }
}
