#pragma once
#include <juce_audio_basics/juce_audio_basics.h>

namespace vesk::render
{
// A short stereo groove made from scratch (kick, bass, chords, hats) with a quiet verse
// and a loud chorus, so that the compressor has something musical to work on.
juce::AudioBuffer<float> makeDemoClip (double sampleRate, double seconds);
}
