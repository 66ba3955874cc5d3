#pragma once
#include "HostedVesk.h"
#include "VeskProcessor.h"
#include <memory>

// One Vesk instance, either the processor itself or the built VST3 through JUCE's host,
// driven the same way: parameters by index in their own units, state chunks, blocks.
class VeskUnderTest
{
public:
    enum class Kind { direct, hosted };

    explicit VeskUnderTest (Kind kind, int channels = 2, double sampleRate = 48000.0, int blockSize = 512);

    juce::AudioProcessor& processor() { return *instance; }
    juce::AudioProcessorParameter& parameter (int index) { return *processor().getParameters()[index]; }
    bool isHosted() const { return direct == nullptr; }
    VeskProcessor* directProcessor() { return direct; }

    // Parameter values in their own units (dB, ms, index...), converted with Vesk's ranges.
    float value (int index);
    void set (int index, float plainValue);

    // The plug-in's own chunk (taken out of the host's wrapping when hosted).
    juce::MemoryBlock save();
    void restore (const juce::MemoryBlock& chunk);

    // One block of quiet noise through processBlock.
    void runBlock (int samples = 64);

    // The ranges Vesk gives its parameters (one reference processor for all tests).
    static juce::RangedAudioParameter& reference (int index);

private:
    std::unique_ptr<juce::AudioProcessor> instance;
    VeskProcessor* direct = nullptr;
    int numChannels;
    juce::Random random { 7 };
};

const char* kindName (VeskUnderTest::Kind);
