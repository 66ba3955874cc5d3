#pragma once
#include "PresetSource.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <map>

// The nineteen values a state chunk holds, in the plug-in's own units, and the values a
// factory preset asks for, as the plug-in itself takes them from the preset's texts.
namespace presettest
{
using Values = std::map<juce::String, double>;

Values inChunk (const juce::MemoryBlock& chunk);
Values expected (const vesk::presets::Preset& preset);

// Where the build put the preset files.
juce::File vst3Preset (const vesk::presets::Preset& preset);
juce::File lv2PresetBundle();
}
