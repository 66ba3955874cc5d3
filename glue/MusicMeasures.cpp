#include "MusicMeasures.h"
#include "FiniteSample.h"
#include <algorithm>
#include <cmath>

namespace corvale::autoreglage
{
namespace
{
int channelsOf (const juce::AudioBuffer<float>& audio) { return juce::jlimit (1, 2, audio.getNumChannels()); }

bool readable (const juce::AudioBuffer<float>& audio)
{
    return audio.getNumChannels() > 0 && audio.getNumSamples() > 0 && ! audio.hasBeenCleared();
}

// 2nd-order Butterworth low-pass at 120 Hz, transposed direct form II.
struct LowPass120
{
    double b0, b1, b2, a1, a2;
    double s1 = 0.0, s2 = 0.0;

    explicit LowPass120 (double sampleRate)
    {
        const double k = std::tan (2.0 * juce::MathConstants<double>::pi * 60.0 / sampleRate);
        const double q = 1.0 / (1.0 + std::sqrt (2.0) * k + k * k);
        b0 = k * k * q;
        b1 = 2.0 * b0;
        b2 = b0;
        a1 = 2.0 * (k * k - 1.0) * q;
        a2 = (1.0 - std::sqrt (2.0) * k + k * k) * q;
    }

    double step (double x) noexcept
    {
        const double y = b0 * x + s1;
        s1 = b1 * x - a1 * y + s2;
        s2 = b2 * x - a2 * y;
        return y;
    }
};
} // namespace

std::vector<double> windowLevels (const juce::AudioBuffer<float>& audio, double sampleRate)
{
    std::vector<double> levels;
    const int n = channelsOf (audio);
    const int length = audio.getNumSamples();
    const int windowLength = std::max (64, static_cast<int> (std::lround (0.3 * sampleRate)));
    if (audio.getNumChannels() < 1 || length < windowLength / 3)
        return levels;

    const bool silent = ! readable (audio);
    for (int start = 0;; start += windowLength)
    {
        const int count = std::min (windowLength, length - start);
        double energy = 0.0;
        if (! silent)
            for (int c = 0; c < n; ++c)
            {
                const float* x = audio.getReadPointer (c, start);
                for (int i = 0; i < count; ++i)
                {
                    const double v = finiteOrZero (x[i]);
                    energy += v * v;
                }
            }
        levels.push_back (10.0 * std::log10 (energy / (static_cast<double> (n) * count) + 1.0e-30));

        // Another window only if it would hold at least a third of a window.
        if (static_cast<long long> (length) < static_cast<long long> (start) + windowLength + windowLength / 3)
            break;
    }
    return levels;
}

double loudestLevel (const std::vector<double>& levels)
{
    return levels.empty() ? -200.0 : *std::max_element (levels.begin(), levels.end());
}

double musicLevel (const std::vector<double>& levels)
{
    const double top = loudestLevel (levels);
    double sum = 0.0;
    int count = 0;
    for (double level : levels)
        if (level >= top - 12.0)
        {
            sum += level;
            ++count;
        }
    return count > 0 ? sum / count : top;
}

double lowFrequencyShare (const juce::AudioBuffer<float>& audio, double sampleRate)
{
    if (! readable (audio) || ! (sampleRate > 0.0))
        return 0.0;

    double inputEnergy = 0.0, lowEnergy = 0.0;
    for (int c = 0; c < channelsOf (audio); ++c)
    {
        LowPass120 first (sampleRate), second (sampleRate);   // 24 dB per octave together
        const float* x = audio.getReadPointer (c);
        for (int i = 0; i < audio.getNumSamples(); ++i)
        {
            const double v = finiteOrZero (x[i]);
            const double low = second.step (first.step (v));
            inputEnergy += v * v;
            lowEnergy += low * low;
        }
    }
    if (! (inputEnergy > 1.0e-20))
        return 0.0;
    return juce::jlimit (0.0, 1.0, lowEnergy / inputEnergy);
}
} // namespace corvale::autoreglage
