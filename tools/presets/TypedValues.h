#pragma once
#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

// Parameter values as a user types them into a host or on vesk-render's command line.
namespace vesk::tools
{
// The parameter's normalised value for a typed text, or nothing when the text cannot be read
// as a value of that parameter (no number, unknown choice).
std::optional<float> readTypedValue (juce::RangedAudioParameter& parameter, const juce::String& text);

// Sets the parameter from a typed text, as one host gesture. Returns false, changing nothing,
// when the text cannot be read.
bool setFromText (juce::RangedAudioParameter& parameter, const juce::String& text);

// One line per parameter: ID, name, range or choices, current text.
juce::String describeParameters (juce::AudioProcessorValueTreeState& parameters);
}
