/*
 * Plays captured audio offline through a private compressor engine and averages, over the loud
 * windows, how much the gain was reduced and how far the level fell. Each 64-sample block adds its
 * energies to the window in which it starts. Once all blocks are through, one pass finds the
 * window levels and the loudest of them, and another sums the windows that qualify. These passes
 * cannot be merged, because the threshold depends on the loudest window of the whole capture.
 */
#include "ProbeRun.h"
#include "CompressorEngine.h"
#include "FiniteSample.h"
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace corvale::autoreglage
{
namespace
{
constexpr int kChunk = 64;

// One loudness window (about 300 ms) of the probe run.
struct ProbeWindow
{
    double inputEnergy = 0.0;
    long long sampleCount = 0;       // channels × samples
    double settledInputEnergy = 0.0;  // only blocks after the settling time
    double settledOutputEnergy = 0.0;
    double reductionSum = 0.0;
    int settledBlocks = 0;
    double levelDb = -200.0;
};
} // namespace

ProbeResult runProbe (const juce::AudioBuffer<float>& audio, double sampleRate, ParameterSnapshot snapshot)
{
    ProbeResult result;
    const int n = juce::jlimit (1, 2, audio.getNumChannels());
    const int length = audio.getNumSamples();
    if (length < 1 || ! (sampleRate > 0.0) || audio.getNumChannels() < 1)
        return result;

    // Auto gain would undo the level drop being measured; bypass would hide the compression.
    snapshot.agc = false;
    snapshot.active = true;

    auto engine = std::make_unique<CompressorEngine>();
    engine->prepare (sampleRate);

    // At 48 kHz this is 14400 samples, or 225 blocks. The floor of one block keeps the window
    // divisor above zero at very low rates.
    const int windowLength = std::max (kChunk, static_cast<int> (std::lround (0.3 * sampleRate)));
    const int settle = static_cast<int> (std::lround (0.5 * sampleRate));
    std::vector<ProbeWindow> windows (static_cast<size_t> (length / windowLength + 1));

    float work[2][kChunk] = {};
    float* const workChannels[2] = { work[0], work[1] };
    const bool silent = audio.hasBeenCleared();

    for (int p = 0; p < length; p += kChunk)
    {
        const int k = std::min (kChunk, length - p);
        auto& window = windows[static_cast<size_t> (p / windowLength)];   // the block belongs where it starts

        double inputEnergy = 0.0;
        for (int c = 0; c < n; ++c)
        {
            const float* source = audio.getReadPointer (c, p);
            for (int i = 0; i < k; ++i)
            {
                const float x = silent ? 0.0f : finiteOrZero (source[i]);
                work[c][i] = x;
                inputEnergy += static_cast<double> (x) * x;
            }
        }
        window.inputEnergy += inputEnergy;
        window.sampleCount += static_cast<long long> (n) * k;

        engine->process (workChannels, n, k, snapshot);

        // Earlier blocks still drive the engine, but its start from rest stays out of the
        // averages. At 48 kHz counting begins at sample 24000, inside the second window.
        if (p >= settle)
        {
            double outputEnergy = 0.0;
            for (int c = 0; c < n; ++c)
                for (int i = 0; i < k; ++i)
                    outputEnergy += static_cast<double> (work[c][i]) * work[c][i];
            window.settledInputEnergy += inputEnergy;
            window.settledOutputEnergy += outputEnergy;
            window.reductionSum += engine->grDb.load (std::memory_order_relaxed);
            ++window.settledBlocks;
        }
    }

    double top = -200.0;
    for (auto& window : windows)
    {
        // A shorter remainder keeps its −200 dB and so fails the −60 dB test below. For stereo at
        // 48 kHz the limit is 9600 samples, both channels counted.
        if (window.sampleCount * 3 >= static_cast<long long> (windowLength) * n)
        {
            window.levelDb = 10.0 * std::log10 (window.inputEnergy / static_cast<double> (window.sampleCount) + 1.0e-30);
            top = std::max (top, window.levelDb);
        }
    }

    // Only the loud part of the music counts: quiet intros and tails would dilute the reduction.
    double reductionSum = 0.0, inputEnergy = 0.0, outputEnergy = 0.0;
    long long blocks = 0;
    for (const auto& window : windows)
    {
        // With the loudest window at −10 dB, windows under −30 dB are left out.
        if (window.settledBlocks < 1 || window.levelDb < -60.0 || window.levelDb < top - 20.0)
            continue;
        ++result.windowsUsed;
        reductionSum += window.reductionSum;
        blocks += window.settledBlocks;
        inputEnergy += window.settledInputEnergy;
        outputEnergy += window.settledOutputEnergy;
    }

    if (blocks > 0)
        result.meanGainReductionDb = reductionSum / static_cast<double> (blocks);
    // Both sums cover the same samples, so their ratio needs no division by a count. Twice as much
    // energy in as out gives about +3 dB; near silence on either side leaves 0.
    if (inputEnergy > 1.0e-20 && outputEnergy > 1.0e-20)
        result.levelDropDb = 10.0 * std::log10 (inputEnergy / outputEnergy);
    return result;
}
} // namespace corvale::autoreglage
