#pragma once
#include <juce_audio_basics/juce_audio_basics.h>

// Synthetic music of known level and spectrum for the glue's tests. Every signal is scaled
// so that its RMS over all channels is levelDb dBFS.
namespace testmusic
{
inline constexpr double kRate = 48000.0;

// A steady A minor chord (three notes, four harmonics each) over a soft 55 Hz bass.
juce::AudioBuffer<float> chord (double levelDb, double seconds, int channels, double rate = kRate);

// Mostly bass: 50 and 65 Hz with a faint chord on top.
juce::AudioBuffer<float> bassHeavy (double levelDb, double seconds, int channels, double rate = kRate);

// Plucked notes (eighths at 120 BPM, each decaying) over a quiet pad: a level that moves
// like music does.
juce::AudioBuffer<float> riff (double levelDb, double seconds, int channels, double rate = kRate);

// RMS over all channels and samples, dBFS.
double rmsDb (const juce::AudioBuffer<float>& audio, int fromSample = 0);
} // namespace testmusic
