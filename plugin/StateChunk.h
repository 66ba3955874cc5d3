#pragma once
#include <juce_audio_processors/juce_audio_processors.h>

class CompressorEngine;

// The saved state: the parameter tree as XML ("CORVALEVESK", "version", "agcDb" and one
// "PARAM" per parameter) in JUCE's binary wrapping, so that a reopened project plays
// with the same settings and at the same auto gain level at once.
namespace vesk::state
{
inline constexpr int kFormatVersion = 1;
inline constexpr double kAutoGainLimitDb = 24.0;   // the most the auto gain ever corrects

void save (juce::AudioProcessorValueTreeState& parameters, const CompressorEngine& engine, juce::MemoryBlock& destination);
// Anything that is not a valid chunk of ours is ignored and changes nothing; returns whether
// the chunk was taken.
bool restore (juce::AudioProcessorValueTreeState& parameters, CompressorEngine& engine, const void* data, int sizeInBytes);
}
