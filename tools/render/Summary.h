#pragma once
#include "RunRecord.h"
#include <ostream>

namespace vesk::render
{
// The human summary, in the words and number format of the plug-in's own texts (decimal
// comma, true minus sign).

// The glue's line(s): "AUTO: " and its summary; for an album also what it heard per track.
void printGlue (std::ostream& out, const AlbumDecision& glue, bool album);

// One rendered file: levels, loudness, gain reduction, auto gain, how it was written, and
// what was wrong with its input.
void printFile (std::ostream& out, const FileReport& file, const juce::String& outputFormat);

// "24-bit WAV, TPDF dither, rounded"
juce::String outputFormatText (int bits, bool dither);

// The batch's loudness table: a row per file and one for the album, input then output.
void printLoudnessTable (std::ostream& out, const RunRecord& run);

// "−16,2 LUFS, LRA 5,1 LU, true peak −1,2 dBTP"
juce::String loudnessText (const Loudness& loudness);
} // namespace vesk::render
