#pragma once
#include <juce_audio_basics/juce_audio_basics.h>
#include <vector>

// What the glue measures on the captured music before any probe run.
namespace corvale::autoreglage
{
// Levels in dB of consecutive windows of about 300 ms (one or two channels together).
// The last window holds at least a third of a window; shorter audio has no window.
std::vector<double> windowLevels (const juce::AudioBuffer<float>& audio, double sampleRate);

// The loudest window level, −200 when there is none.
double loudestLevel (const std::vector<double>& levels);

// The mean level of the windows within 12 dB of the loudest: the music's own level,
// ignoring quiet intros and breaks.
double musicLevel (const std::vector<double>& levels);

// Share (0..1) of the energy below about 120 Hz (two 2nd-order Butterworth low-passes).
double lowFrequencyShare (const juce::AudioBuffer<float>& audio, double sampleRate);
} // namespace corvale::autoreglage
