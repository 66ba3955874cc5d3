#pragma once
#include "AlbumGlue.h"
#include "FileReport.h"
#include <optional>
#include <vector>

namespace vesk::render
{
// A parameter as it was set for the render: its plain value (the index for a choice) and
// the text the faceplate shows.
struct ParameterValue
{
    juce::String id, name, text;
    double value = 0.0;
    double step = 0.0;   // the faceplate's step (1 for a choice or a switch)
    float normalised = 0.0f;   // the host's 0..1 value, exactly as the parameter holds it
};

// Everything one run did, for the printed summary and the JSON report.
struct RunRecord
{
    bool batch = false;
    int blockSize = 512, bits = 32;
    bool dither = true;   // TPDF dither on integer outputs
    std::vector<ParameterValue> parameters;
    std::optional<AlbumDecision> glue;
    std::vector<FileReport> files;
    Loudness albumInput, albumOutput;   // all rendered files as one programme
    bool interrupted = false;
};
} // namespace vesk::render
