// The yardstick for a plug-in's fixed cost in a host: a JUCE processor with nineteen
// value-tree parameters (as many as Vesk has) that only applies a gain. It is built with the
// same JUCE modules, definitions and wrapper options as Vesk, so what it costs per block is
// what the host and the JUCE wrapper cost before any signal work.
#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
juce::AudioProcessorValueTreeState::ParameterLayout layout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout l;
    l.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "gain", 1 }, "Gain",
                                                        juce::NormalisableRange<float> (-24.0f, 24.0f), 0.0f));
    for (int i = 2; i <= 19; ++i)
        l.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "p" + juce::String (i), 1 },
                                                            "P" + juce::String (i),
                                                            juce::NormalisableRange<float> (0.0f, 10.0f), 3.0f));
    return l;
}
} // namespace

class NothingProcessor : public juce::AudioProcessor
{
public:
    NothingProcessor()
        : AudioProcessor (BusesProperties().withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                           .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
          valueTree (*this, nullptr, "NOTHING", layout()),
          gainDb (valueTree.getRawParameterValue ("gain"))
    {
    }

    const juce::String getName() const override { return "Vesk Bench Nothing"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        juce::ScopedNoDenormals noDenormals;
        const float db = gainDb->load (std::memory_order_relaxed);
        if (db != lastDb)
        {
            lastDb = db;
            gain = juce::Decibels::decibelsToGain (db);
        }
        buffer.applyGain (gain);
    }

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

    void getStateInformation (juce::MemoryBlock& data) override
    {
        if (auto xml = valueTree.copyState().createXml())
            copyXmlToBinary (*xml, data);
    }
    void setStateInformation (const void* data, int size) override
    {
        if (auto xml = getXmlFromBinary (data, size))
            valueTree.replaceState (juce::ValueTree::fromXml (*xml));
    }

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override
    {
        return layouts.getMainInputChannelSet() == layouts.getMainOutputChannelSet()
            && ! layouts.getMainInputChannelSet().isDisabled();
    }

private:
    juce::AudioProcessorValueTreeState valueTree;
    std::atomic<float>* gainDb;
    float lastDb = 0.0f, gain = 1.0f;
};

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new NothingProcessor(); }
