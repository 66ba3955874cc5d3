#pragma once
#include "Dither.h"
#include <juce_audio_formats/juce_audio_formats.h>
#include <memory>
#include <string>
#include <vector>

namespace vesk::render
{
// A WAV file that appears under its final name only when it is complete: it is written
// under a hidden temporary name in the same folder and renamed at the end, so an
// interrupted run (Ctrl-C, a full disk, a crash) never leaves a truncated file where a
// finished one is expected. A file that is dropped (not committed) is deleted.
class AtomicOutputFile
{
public:
    // Throws std::runtime_error when the temporary file cannot be created.
    AtomicOutputFile (const juce::File& finalFile, double sampleRate, int channels, int bits);
    ~AtomicOutputFile();

    // Integer samples through this dither and rounding from now on (by default the writer's
    // own conversion).
    void setDither (std::unique_ptr<Dither> d) { dither = std::move (d); }

    // Throws std::runtime_error when the disk refuses the data (full, quota, gone).
    void write (const juce::AudioBuffer<float>& block, int start, int count);

    // Finishes the WAV header, then renames over the final name (replacing an older file).
    void commit();

    const juce::File& temporaryFile() const { return temporary; }

    // Where a write went wrong, shared with the stream that the WAV writer owns.
    struct WriteError { std::string message; };

private:
    juce::File finalFile, temporary;
    std::shared_ptr<WriteError> error;
    std::unique_ptr<juce::AudioFormatWriter> writer;
    std::unique_ptr<Dither> dither;
    std::vector<int32_t> quantised[2];
    void throwIfFailed (const char* stage);
};

// Renames over an existing file in one step, also where the system's plain rename will not.
bool replaceFile (const juce::File& from, const juce::File& to, std::string& why);
} // namespace vesk::render
