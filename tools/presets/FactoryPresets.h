#pragma once
#include "PresetSource.h"
#include <juce_audio_processors/juce_audio_processors.h>

namespace vesk::presets
{
// The factory presets, read from the source text built into the program.
const std::vector<Preset>& factory();

// Puts every parameter at its default, then at the preset's values, each as if typed into a
// host. Returns an empty string, or what in the preset this plug-in cannot read (nothing is
// changed then).
juce::String apply (const Preset& preset, juce::AudioProcessorValueTreeState& parameters);
}
