#pragma once
#include "CommandLine.h"
#include "FileReport.h"
#include "LoudnessMeter.h"
#include "Resultat.h"
#include <juce_audio_formats/juce_audio_formats.h>
#include <atomic>
#include <optional>

namespace vesk::render
{
// The two loudness meters of a rendered file, kept for the album's own figures.
struct FileMeters
{
    std::optional<LoudnessMeter> input, output;
};

// Opens an input as Vesk can take it (mono or stereo audio); throws Failure saying why not.
// `stream`, when given, is set to the file stream the reader reads from (and owns), whose
// status tells of a read error that the reader itself would answer with silence.
std::unique_ptr<juce::AudioFormatReader> openReader (const juce::File& input, const juce::FileInputStream** stream = nullptr);

// Renders one input through a fresh processor, streaming block by block, into an output
// that appears only when complete. `progress` counts input samples done (for the batch
// display); `stop` ends the render early (Ctrl-C), leaving nothing under the output name.
// Fills `report` (figures or the reason for a failure); never throws.
void renderFile (const Options& options, const corvale::autoreglage::SettingsList& glueSettings,
                 FileReport& report, FileMeters& meters,
                 std::atomic<long long>& progress, const std::atomic<bool>& stop);
} // namespace vesk::render
