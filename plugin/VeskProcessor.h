#pragma once
#include "Auto.h"
#include "CompressorEngine.h"
#include "LiveParameter.h"
#include "Parameters.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <array>
#include <atomic>

// The object the host sees: owns the parameters, the compressor engine and the one-click
// glue, and connects them. Signal work happens in the engine.
class VeskProcessor : public juce::AudioProcessor
{
public:
    static constexpr int kLatencySamples = CompressorEngine::kLatency;

    VeskProcessor();
    ~VeskProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;

    using AudioProcessor::processBlock;
    using AudioProcessor::processBlockBypassed;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    void reset() override;
    juce::AudioProcessorParameter* getBypassParameter() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int) override;
    const juce::String getProgramName (int) override;
    void changeProgramName (int, const juce::String&) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    // The current parameters as the engine reads them (audio thread and glue worker).
    ParameterSnapshot readSnapshot() const noexcept;

    juce::AudioProcessorValueTreeState valueTree;
    std::atomic<bool> monoInput { false };
    CompressorEngine engine;

private:
    void runBlock (juce::AudioBuffer<float>& buffer, bool forceBypass) noexcept;

    std::array<LiveParameter, vesk::params::count> liveValues {};
    juce::AudioProcessorParameter* bypassParameter = nullptr;

public:
    // Declared last so that it is destroyed first: its worker thread reads the parameters
    // until it has been joined.
    corvale::autoreglage::Auto glue;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VeskProcessor)
};
