#pragma once
#include "LoudnessMeter.h"
#include <juce_core/juce_core.h>
#include <optional>
#include <string>

namespace vesk::render
{
// RMS and sample peak, in dBFS (−120 for silence).
struct Levels
{
    double rmsDb = -120.0, peakDb = -120.0;
};

// What happened to one input: its figures before and after, or why it was not rendered.
struct FileReport
{
    enum class Status { waiting, rendered, failed, interrupted };

    juce::File input, output;
    Status status = Status::waiting;
    std::string error;              // why it failed, for the user

    double seconds = 0.0, sampleRate = 0.0;
    int channels = 0;
    Levels inputLevels, outputLevels;
    Loudness inputLoudness, outputLoudness;
    double meanGainReductionDb = 0.0, maxGainReductionDb = 0.0;
    double autoGainDb = 0.0;
    bool autoGainOn = false;

    // NaN and infinite input samples, which Vesk hears (and the meters measure) as silence.
    juce::int64 nonFiniteSamples = 0;
    // A damaged input: what is wrong with it and how much can be read; with --partial the
    // readable part is what was rendered.
    std::string damage;
    double readableSeconds = 0.0, nominalSeconds = 0.0;
    bool partial = false;
};

const char* statusName (FileReport::Status status);
} // namespace vesk::render
