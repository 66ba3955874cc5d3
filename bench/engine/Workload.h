#pragma once
#include "ParameterSnapshot.h"
#include <cmath>
#include <random>
#include <vector>

// The settings and material the engine is measured and profiled with, shared by the
// benchmark, the callgrind workload and the side-by-side test so they all mean the same.
namespace workload
{
constexpr double kRate = 48000;
constexpr int kBlock = 512;

// DRIVE 10, PUNCH 100, SC HPF 220 Hz, TONE +5, DENSITY, XFMR, AUTO GAIN, MIX 50, model II, VAR.
inline ParameterSnapshot everyStageOn()
{
    ParameterSnapshot s;
    s.drive = 10;
    s.punch = 100;
    s.schpf = 6;
    s.tone = 5;
    s.density = true;
    s.xfmr = true;
    s.agc = true;
    s.mix = 50;
    s.model = 1;
    s.timing = 6;
    return s;
}

// Stereo music-like material: a swelling 55 Hz bass, a 440 Hz tone and light noise.
inline void musicLike(int length, std::vector<float> (&channels)[2])
{
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> noise(-0.05f, 0.05f);
    for (auto& c : channels)
        for (int n = 0; n < length; ++n)
            c.push_back(static_cast<float>(0.4 * std::sin(2 * M_PI * 55 * n / kRate) * (0.6 + 0.4 * std::sin(n / kRate * 8))
                                           + 0.2 * std::sin(2 * M_PI * 440 * n / kRate)) + noise(rng));
}
// Uniform white noise at a peak of -18 dBFS on each channel, like the noise generator the
// side-by-side host run feeds every plug-in with.
inline void hostNoise(int length, std::vector<float> (&channels)[2])
{
    std::mt19937 rng(7);
    const float peak = static_cast<float>(std::pow(10.0, -18.0 / 20.0));
    std::uniform_real_distribution<float> noise(-peak, peak);
    for (auto& c : channels)
        for (int n = 0; n < length; ++n)
            c.push_back(noise(rng));
}
} // namespace workload
