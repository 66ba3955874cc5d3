#include "TestMusic.h"
#include <cmath>
#include <vector>

namespace testmusic
{
namespace
{
constexpr double twoPi = 2.0 * juce::MathConstants<double>::pi;

struct Partial
{
    double hz;
    double amplitude;
};

std::vector<Partial> chordPartials (double gain)
{
    std::vector<Partial> partials;
    for (double note : { 220.0, 261.63, 329.63 })
        for (int h = 1; h <= 4; ++h)
            partials.push_back ({ note * h, gain / h });
    return partials;
}

juce::AudioBuffer<float> render (const std::vector<Partial>& partials, double seconds, int channels, double rate)
{
    juce::AudioBuffer<float> audio (channels, static_cast<int> (std::lround (seconds * rate)));
    for (int c = 0; c < channels; ++c)
    {
        auto* x = audio.getWritePointer (c);
        for (int i = 0; i < audio.getNumSamples(); ++i)
        {
            double v = 0.0;
            for (size_t p = 0; p < partials.size(); ++p)   // the right channel a little out of phase
                v += partials[p].amplitude * std::sin (twoPi * partials[p].hz * i / rate + 0.7 * c * (p + 1));
            x[i] = static_cast<float> (v);
        }
    }
    return audio;
}

juce::AudioBuffer<float> scaledTo (juce::AudioBuffer<float> audio, double levelDb)
{
    const double gain = std::pow (10.0, (levelDb - rmsDb (audio)) / 20.0);
    audio.applyGain (static_cast<float> (gain));
    return audio;
}
} // namespace

double rmsDb (const juce::AudioBuffer<float>& audio, int fromSample)
{
    double energy = 0.0;
    long long count = 0;
    for (int c = 0; c < audio.getNumChannels(); ++c)
        for (int i = fromSample; i < audio.getNumSamples(); ++i, ++count)
            energy += static_cast<double> (audio.getSample (c, i)) * audio.getSample (c, i);
    return 10.0 * std::log10 (energy / static_cast<double> (std::max (1LL, count)) + 1.0e-30);
}

juce::AudioBuffer<float> chord (double levelDb, double seconds, int channels, double rate)
{
    auto partials = chordPartials (1.0);
    partials.push_back ({ 55.0, 0.5 });
    return scaledTo (render (partials, seconds, channels, rate), levelDb);
}

juce::AudioBuffer<float> bassHeavy (double levelDb, double seconds, int channels, double rate)
{
    auto partials = chordPartials (0.15);
    partials.push_back ({ 50.0, 1.0 });
    partials.push_back ({ 65.0, 0.7 });
    return scaledTo (render (partials, seconds, channels, rate), levelDb);
}

juce::AudioBuffer<float> riff (double levelDb, double seconds, int channels, double rate)
{
    auto audio = render (chordPartials (0.25), seconds, channels, rate);   // the pad
    const double notes[] = { 110.0, 220.0, 164.81, 261.63, 196.0, 329.63, 146.83, 246.94 };
    const int noteLength = static_cast<int> (0.25 * rate);
    for (int c = 0; c < channels; ++c)
    {
        auto* x = audio.getWritePointer (c);
        for (int i = 0; i < audio.getNumSamples(); ++i)
        {
            const int index = i / noteLength;
            const double t = (i % noteLength) / rate;
            const double hz = notes[index % 8];
            const double envelope = std::min (1.0, t / 0.004) * std::exp (-t / 0.12);
            double v = 0.0;
            for (int h = 1; h <= 5; ++h)
                v += std::sin (twoPi * hz * h * t + 0.4 * c) / h;
            x[i] += static_cast<float> (1.5 * envelope * v);
        }
    }
    return scaledTo (std::move (audio), levelDb);
}
} // namespace testmusic
