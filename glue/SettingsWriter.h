#pragma once
#include "Resultat.h"
#include <juce_audio_processors/juce_audio_processors.h>

// Writing the glue's settings the way a user's edit would reach the host (message thread).
namespace corvale::autoreglage
{
// Each value clamped to its parameter's range, snapped to a legal value and set through
// the host-notifying path inside its own change gesture. Unknown IDs and values that are
// not finite are skipped.
void applySettings (juce::AudioProcessorValueTreeState& state, const SettingsList& settings);

// The current values of the listed parameters, snapped to legal values, in list order;
// unknown IDs are left out. This is what an undo puts back.
SettingsList currentValues (const juce::AudioProcessorValueTreeState& state, const SettingsList& settings);
} // namespace corvale::autoreglage
