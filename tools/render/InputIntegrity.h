#pragma once
#include <juce_audio_formats/juce_audio_formats.h>
#include <string>

namespace vesk::render
{
// Whether an input holds what its header promises. Audio readers fill whatever they cannot
// read with silence and report success, so a truncated copy or a damaged stream would
// otherwise be rendered to its nominal length with silence in place of the missing music.
struct Integrity
{
    juce::int64 nominalFrames = 0;    // what the header promises
    juce::int64 readableFrames = 0;   // what can be read of it, from the start, before any fault
    std::string problem;              // what is wrong, for the user; empty for a whole file

    bool damaged() const { return ! problem.empty(); }
};

// Reads through the file where its format needs it (FLAC and Ogg Vorbis decode it all; WAV
// and AIFF need only its size). `reader` is an open reader of the same file.
Integrity checkIntegrity (const juce::File& file, const juce::AudioFormatReader& reader);

// "the file is damaged: <problem>; 12,3 s of 2604,0 s can be read"
std::string damageText (const Integrity& integrity, double sampleRate);
} // namespace vesk::render
