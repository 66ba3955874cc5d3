#pragma once
#include "CompressorEngine.h"
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

// Small helpers to run signals through a real engine in the tests.
namespace harness
{
using Signal = std::vector<float>;

inline Signal sine(double frequency, double amplitude, int length, double rate)
{
    Signal s(static_cast<size_t>(length));
    for (int n = 0; n < length; ++n)
        s[static_cast<size_t>(n)] = static_cast<float>(amplitude * std::sin(2.0 * M_PI * frequency * n / rate));
    return s;
}

// Amplitude of a sine whose RMS sits at `dbfs`.
inline double sineAmplitudeForRms(double dbfs) { return std::sqrt(2.0) * std::pow(10.0, dbfs / 20.0); }

inline double rmsDb(const Signal& s, size_t from, size_t to)
{
    double sum = 0;
    for (size_t i = from; i < to; ++i)
        sum += static_cast<double>(s[i]) * s[i];
    return 10.0 * std::log10(sum / static_cast<double>(to - from) + 1e-300);
}

// Heap-allocated: the engine is a large object with all its rings inside.
inline std::unique_ptr<CompressorEngine> makeEngine(double rate = 48000.0)
{
    auto e = std::make_unique<CompressorEngine>();
    e->prepare(rate);
    return e;
}

// Processes the channels in place in blocks of `blockSize`; `perBlock` may change the
// snapshot or read the published values between blocks.
inline void render(CompressorEngine& engine, std::vector<Signal*> channels, ParameterSnapshot snapshot, int blockSize,
                   const std::function<void(int, ParameterSnapshot&)>& perBlock = {})
{
    const int length = static_cast<int>(channels[0]->size());
    for (int offset = 0, block = 0; offset < length; offset += blockSize, ++block)
    {
        if (perBlock)
            perBlock(offset, snapshot);
        const int n = std::min(blockSize, length - offset);
        float* ptrs[2] = { channels[0]->data() + offset, channels.size() > 1 ? channels[1]->data() + offset : nullptr };
        engine.process(ptrs, static_cast<int>(channels.size()), n, snapshot);
    }
}

// A neutral snapshot: no compression, no colour, MIX 100 %.
inline ParameterSnapshot clean()
{
    ParameterSnapshot s;
    s.compress = 0;
    s.drive = 0;
    return s;
}
} // namespace harness
