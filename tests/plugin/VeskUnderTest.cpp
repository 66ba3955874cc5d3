/*
 * Wraps one processor, created directly or loaded through the host, and drives both kinds through
 * the same juce::AudioProcessor pointer. The constructor sets the bus layout and prepares
 * playback, so blocks can run at once. Values are converted between plain units and 0..1 with a
 * separate processor's ranges, while the 0..1 value itself is read from and written to the wrapped
 * instance.
 */
#include "VeskUnderTest.h"
#include <gtest/gtest.h>

VeskUnderTest::VeskUnderTest (Kind kind, int channels, double sampleRate, int blockSize)
    : numChannels (channels)
{
    if (kind == Kind::direct)
    {
        auto p = std::make_unique<VeskProcessor>();
        // Taken before the move empties p; it stays null for the hosted kind, which is how
        // isHosted() tells them apart.
        direct = p.get();
        instance = std::move (p);
    }
    else
    {
        instance = hosted::load (sampleRate, blockSize);
    }
    if (instance == nullptr)
        throw std::runtime_error ("Vesk could not be loaded");

    const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    EXPECT_TRUE (instance->setBusesLayout (layout));
    instance->prepareToPlay (sampleRate, blockSize);
}

juce::RangedAudioParameter& VeskUnderTest::reference (int index)
{
    // Never destroyed: it must not outlive the message manager's shutdown.
    static auto* processor = new VeskProcessor();
    // The index counts through vesk::params::ids here but through the instance's own list in
    // parameter(), so both must keep the same order.
    return *processor->valueTree.getParameter (vesk::params::ids[(size_t) index]);
}

float VeskUnderTest::value (int index)
{
    return reference (index).convertFrom0to1 (parameter (index).getValue());
}

void VeskUnderTest::set (int index, float plainValue)
{
    auto& p = parameter (index);
    p.beginChangeGesture();
    p.setValueNotifyingHost (reference (index).convertTo0to1 (plainValue));
    p.endChangeGesture();
}

juce::MemoryBlock VeskUnderTest::save()
{
    if (isHosted())
        return hosted::pluginChunk (dynamic_cast<juce::AudioPluginInstance&> (*instance));
    juce::MemoryBlock block;
    instance->getStateInformation (block);
    return block;
}

void VeskUnderTest::restore (const juce::MemoryBlock& chunk)
{
    if (isHosted())
        hosted::restorePluginChunk (dynamic_cast<juce::AudioPluginInstance&> (*instance), chunk);
    else
        instance->setStateInformation (chunk.getData(), (int) chunk.getSize());
}

void VeskUnderTest::runBlock (int samples)
{
    juce::AudioBuffer<float> buffer (numChannels, samples);
    // Samples lie between -0.05 and 0.05: a nextFloat() of 0.9 becomes 0.1 * 0.4 = 0.04.
    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (c, i, 0.1f * (random.nextFloat() - 0.5f));
    juce::MidiBuffer midi;
    instance->processBlock (buffer, midi);
}

const char* kindName (VeskUnderTest::Kind kind) { return kind == VeskUnderTest::Kind::direct ? "direct" : "hosted"; }
