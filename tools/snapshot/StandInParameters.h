#pragma once
#include <juce_audio_processors/juce_audio_processors.h>

// A silent processor that owns parameters shaped like the plug-in's (same IDs, ranges,
// skews, choices and defaults), so the widgets can be drawn attached to something real
// without building the plug-in itself.
class StandInParameters : public juce::AudioProcessor
{
public:
    StandInParameters();

    juce::RangedAudioParameter& get (const juce::String& id);
    // Moves a parameter, in its own units, as a host would.
    void set (const juce::String& id, float value);

    const juce::String getName() const override { return "Vesk snapshot"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

private:
    juce::AudioProcessorValueTreeState state;
};
