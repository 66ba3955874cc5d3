#pragma once
#include <juce_audio_basics/juce_audio_basics.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>

// What the real-time soak tests share: how many calls to make, host-like block sizes and a
// music-like input.
namespace hostlike
{
// A million by default; VESK_RT_CALLS sets another number.
inline long callsToRun()
{
    if (const char* env = std::getenv ("VESK_RT_CALLS"))
        return std::max (1L, std::atol (env));
    return 1000000;
}

// Mostly small blocks, with a tail up to the largest, so a million calls stay affordable.
inline int randomBlockSize (std::mt19937& rng, int largest)
{
    std::uniform_real_distribution<double> u (0.0, 1.0);
    if (u (rng) < 0.85)
        return 1 + static_cast<int> (rng() % 64);
    return std::min (largest, 1 + static_cast<int> (std::exp (u (rng) * std::log (double (largest)))));
}

// A slow sine with noise on every channel, continuing from phase.
inline void fillMusicLike (juce::AudioBuffer<float>& b, int n, std::mt19937& rng, long& phase)
{
    std::uniform_real_distribution<float> noise (-0.1f, 0.1f);
    for (int c = 0; c < b.getNumChannels(); ++c)
        for (int i = 0; i < n; ++i)
            b.setSample (c, i, 0.5f * std::sin (0.01f * static_cast<float> (phase + i)) + noise (rng));
    phase += n;
}
} // namespace hostlike
