#pragma once
#include <juce_audio_processors/juce_audio_processors.h>

namespace vesk::render
{
// Sets a parameter from the text a user would type into a host. Returns false when the
// text cannot be read as a value of that parameter (no number, unknown choice).
bool setFromText (juce::RangedAudioParameter& parameter, const juce::String& text);

// One line per parameter: ID, name, range or choices, current text.
juce::String describeParameters (juce::AudioProcessorValueTreeState& parameters);
}
