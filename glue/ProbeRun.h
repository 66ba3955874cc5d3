#pragma once
#include "ParameterSnapshot.h"
#include <juce_audio_basics/juce_audio_basics.h>

namespace corvale::autoreglage
{
// What the compressor did to the loud part of a capture in one offline pass.
struct ProbeResult
{
    double meanGainReductionDb = 0.0;   // mean of the per-block peak reduction
    int windowsUsed = 0;                // 0: nothing loud enough after the settling time
    double levelDropDb = 0.0;           // how much quieter the output is than the input
};

// Runs the audio (one or two channels) through a fresh engine with these settings, in
// blocks of 64 samples, with auto gain off and the compressor in. Worker thread only.
ProbeResult runProbe (const juce::AudioBuffer<float>& audio, double sampleRate, ParameterSnapshot snapshot);
} // namespace corvale::autoreglage
