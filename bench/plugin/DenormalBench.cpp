// After a loud burst, the filters, envelopes and smoothers decay toward zero through the
// range where denormal numbers would make every operation crawl. processBlock flushes
// them; this compares a block of silence after a burst with a block of music (the two
// should cost about the same, and certainly within 2x).
#include "VeskProcessor.h"
#include <benchmark/benchmark.h>

namespace
{
constexpr int kBlock = 512;

void fillMusic (juce::AudioBuffer<float>& b, long& phase)
{
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < kBlock; ++i)
            b.setSample (c, i, 0.5f * std::sin (0.02f * static_cast<float> (phase + i)) * std::sin (0.0003f * static_cast<float> (phase + i)));
    phase += kBlock;
}

void processBlocks (benchmark::State& state, bool silenceAfterBurst)
{
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    VeskProcessor processor;
    processor.prepareToPlay (48000, kBlock);
    processor.getParameters()[vesk::params::punch]->setValueNotifyingHost (1.0f);
    processor.getParameters()[vesk::params::tone]->setValueNotifyingHost (0.9f);
    juce::AudioBuffer<float> buffer (2, kBlock);
    juce::MidiBuffer midi;
    long phase = 0;
    for (int i = 0; i < 200; ++i)   // the burst (or the music's first seconds)
    {
        fillMusic (buffer, phase);
        buffer.applyGain (4.0f);
        processor.processBlock (buffer, midi);
    }
    // Let the tails run down into the denormal range before timing silence.
    if (silenceAfterBurst)
        for (int i = 0; i < 2000; ++i)
        {
            buffer.clear();
            processor.processBlock (buffer, midi);
        }

    for (auto _ : state)
    {
        if (silenceAfterBurst)
            buffer.clear();
        else
            fillMusic (buffer, phase);
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
}

void music (benchmark::State& state) { processBlocks (state, false); }
void silenceAfterBurst (benchmark::State& state) { processBlocks (state, true); }
} // namespace

BENCHMARK (music)->Name ("processBlock/stereo48k_block512/music")->Unit (benchmark::kMicrosecond);
BENCHMARK (silenceAfterBurst)->Name ("processBlock/stereo48k_block512/silence_after_burst")->Unit (benchmark::kMicrosecond);
BENCHMARK_MAIN();
