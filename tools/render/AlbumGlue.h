#pragma once
#include "CommandLine.h"
#include "ParameterSnapshot.h"
#include "Resultat.h"
#include <juce_audio_formats/juce_audio_formats.h>
#include <string>
#include <vector>

namespace vesk::render
{
// What the glue heard of one track.
struct HeardTrack
{
    juce::File file;
    double secondsHeard = 0.0;   // of sound, at most six
    double musicLevelDb = -200.0; // the glue's level of the loud part of what it heard
    std::string error;           // the track could not be read; it takes no part
};

// One glue decision for a whole album.
struct AlbumDecision
{
    corvale::autoreglage::Resultat result;   // settings and summary, or the error
    std::vector<HeardTrack> tracks;          // in the order given
};

// What the glue would hear if the file played through the plug-in: the first six seconds
// of sound, host block by host block, skipping blocks quieter than −60 dBFS.
juce::AudioBuffer<float> captureLikeTheGlue (juce::AudioFormatReader& reader, int blockSize);

// The glue over several tracks at once. Each track is heard as it would be alone (its first
// six seconds of sound, so that every track weighs the same however long it is); the
// captures are joined, in an order set by their sound alone, into one programme, and the
// glue decides for that programme by its usual rules. With one track this is exactly the
// decision for that track alone. The snapshot carries the user's character settings.
AlbumDecision decideForAlbum (const std::vector<juce::File>& inputs, int blockSize, const ParameterSnapshot& snapshot);
} // namespace vesk::render
