#pragma once
// Music for the glue to hear, played through the processor on an audio thread of its own.
#include "VeskProcessor.h"
#include <cmath>
#include <thread>

namespace gluemusic
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

// Plucked notes at 120 BPM over a quiet pad, about −20 dBFS: music for the glue to hear.
inline float musicAt (long long n, int channel)
{
    const double t = (double) n / rate;
    const double beat = std::fmod (t, 0.25);
    const double pluck = 0.35 * std::exp (-beat * 14.0) * std::sin (2.0 * juce::MathConstants<double>::pi * 196.0 * t + 0.4 * channel);
    const double pad = 0.05 * std::sin (2.0 * juce::MathConstants<double>::pi * 110.0 * t);
    return (float) (pluck + pad);
}

// Plays music through the processor on a thread of its own, as a host's audio thread would.
class TestAudioThread
{
public:
    explicit TestAudioThread (VeskProcessor& p) : processor (p) {}

    void play (double seconds)
    {
        std::thread audio ([this, seconds]
        {
            juce::AudioBuffer<float> block (2, blockSize);
            juce::MidiBuffer midi;
            long long left = (long long) std::llround (seconds * rate);
            while (left > 0)
            {
                const int n = (int) std::min<long long> (left, blockSize);
                block.setSize (2, n, false, false, true);
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < n; ++i)
                        block.setSample (c, i, musicAt (position + i, c));
                processor.processBlock (block, midi);
                position += n;
                left -= n;
            }
        });
        audio.join();
    }

private:
    VeskProcessor& processor;
    long long position = 0;
};
} // namespace gluemusic
