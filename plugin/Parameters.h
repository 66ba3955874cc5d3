#pragma once
#include <juce_audio_processors/juce_audio_processors.h>
#include <array>

// The nineteen host-automatable parameters, in the order the host sees them. Their IDs
// are also the keys of the saved state and of the editor's attachments: never change them.
namespace vesk::params
{
inline constexpr std::array<const char*, 19> ids {
    "model", "compress", "makeup", "timing", "attack", "recovery", "ratio", "density", "xfmr", "punch",
    "drive", "tone", "schpf", "mix", "channel", "meter", "cal", "agc", "bypass"
};

// Position of each ID in `ids` (and in the processor's raw-value table).
enum Index
{
    model, compress, makeup, timing, attack, recovery, ratio, density, xfmr, punch,
    drive, tone, schpf, mix, channel, meter, cal, agc, bypass, count
};

// SC HPF corner frequencies by choice index (0 = OFF).
inline constexpr std::array<int, 7> scHpfFrequencies { 0, 40, 60, 90, 120, 150, 220 };

juce::AudioProcessorValueTreeState::ParameterLayout createLayout();

// Value-to-text and text-to-value of the continuous parameters, by ID.
juce::String valueToText (const juce::String& id, float value);
float textToValue (const juce::String& id, const juce::String& text);
}
