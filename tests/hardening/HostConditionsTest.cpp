#include "VeskEditor.h"
#include "VeskProcessor.h"
#include <gtest/gtest.h>
#include <random>
#include <thread>

// What real hosts do that a plug-in must survive: odd call orders, odd buffers, many
// instances, and projects moved between sample rates.
namespace
{
struct Runtime : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI juceRuntime;
};

void fill (juce::AudioBuffer<float>& b, int seed)
{
    juce::Random r (seed);
    for (int c = 0; c < b.getNumChannels(); ++c)
        for (int i = 0; i < b.getNumSamples(); ++i)
            b.setSample (c, i, 0.6f * std::sin (0.013f * static_cast<float> (i + 100 * c)) + 0.1f * (r.nextFloat() - 0.5f));
}

bool allFinite (const juce::AudioBuffer<float>& b)
{
    for (int c = 0; c < b.getNumChannels(); ++c)
        for (int i = 0; i < b.getNumSamples(); ++i)
            if (! std::isfinite (b.getSample (c, i)))
                return false;
    return true;
}

void setLayout (VeskProcessor& p, int channels)
{
    const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    ASSERT_TRUE (p.setBusesLayout (layout));
}

float parameterValue (VeskProcessor& p, const char* id) { return p.valueTree.getRawParameterValue (id)->load(); }
} // namespace

TEST_F (Runtime, AHostThatNeverPreparesStillGetsProcessedAudio)
{
    VeskProcessor p;
    juce::AudioBuffer<float> b (2, 4096);
    juce::MidiBuffer midi;
    fill (b, 1);
    p.processBlock (b, midi);
    EXPECT_TRUE (allFinite (b));
    EXPECT_GT (b.getRMSLevel (0, 1000, 3000), 0.1f);
    EXPECT_EQ (p.getLatencySamples(), 47);
}

TEST_F (Runtime, SurplusChannelsAreClearedAndZeroLengthBlocksAreHarmless)
{
    VeskProcessor p;
    setLayout (p, 2);
    p.prepareToPlay (48000, 512);
    juce::AudioBuffer<float> wide (6, 512);
    juce::MidiBuffer midi;
    fill (wide, 2);
    p.processBlock (wide, midi);
    for (int c = 2; c < 6; ++c)
        EXPECT_EQ (wide.getMagnitude (c, 0, 512), 0.0f) << c;
    EXPECT_TRUE (allFinite (wide));

    juce::AudioBuffer<float> empty (2, 0);
    const float gr = p.engine.grDb.load();
    p.processBlock (empty, midi);
    juce::AudioBuffer<float> noChannels (0, 512);
    p.processBlock (noChannels, midi);
    EXPECT_EQ (p.engine.grDb.load(), gr);
}

TEST_F (Runtime, RepreparingAtEveryRateAndLayoutAndResettingBetweenBlocks)
{
    VeskProcessor p;
    juce::MidiBuffer midi;
    int seed = 0;
    for (double rate : { 8000.0, 384000.0, 44100.0, 11025.0, 192000.0, 48000.0 })
        for (int channels : { 2, 1 })
        {
            setLayout (p, channels);
            p.prepareToPlay (rate, 1024);
            EXPECT_EQ (p.monoInput.load(), channels == 1);
            juce::AudioBuffer<float> b (channels, 1024);
            for (int block = 0; block < 8; ++block)
            {
                fill (b, ++seed);
                if (block == 4)
                    p.reset();
                p.processBlock (b, midi);
                ASSERT_TRUE (allFinite (b)) << rate << " " << channels;
            }
            EXPECT_EQ (p.getLatencySamples(), 47);
        }
}

TEST_F (Runtime, StateSavedAtOneRateRestoresAtAnotherWithNothingLost)
{
    VeskProcessor a;
    a.prepareToPlay (44100, 512);
    for (auto* param : a.getParameters())
        param->setValueNotifyingHost (0.37f);
    juce::MemoryBlock chunk;
    a.getStateInformation (chunk);

    VeskProcessor b;
    b.prepareToPlay (96000, 256);
    b.setStateInformation (chunk.getData(), static_cast<int> (chunk.getSize()));
    for (const char* id : vesk::params::ids)
        EXPECT_EQ (parameterValue (a, id), parameterValue (b, id)) << id;
    juce::AudioBuffer<float> buffer (2, 2048);
    juce::MidiBuffer midi;
    fill (buffer, 3);
    b.processBlock (buffer, midi);
    EXPECT_TRUE (allFinite (buffer));
}

TEST_F (Runtime, TenInstancesSideBySideKeepTheirOwnSettings)
{
    std::vector<std::unique_ptr<VeskProcessor>> instances;
    for (int i = 0; i < 10; ++i)
    {
        instances.push_back (std::make_unique<VeskProcessor>());
        instances.back()->prepareToPlay (48000, 256);
        instances.back()->getParameters()[1]->setValueNotifyingHost (static_cast<float> (i) / 10.0f);
    }
    juce::MidiBuffer midi;
    for (int i = 0; i < 10; ++i)
    {
        juce::AudioBuffer<float> b (2, 256);
        fill (b, i);
        instances[static_cast<size_t> (i)]->processBlock (b, midi);
        EXPECT_TRUE (allFinite (b));
        EXPECT_NEAR (parameterValue (*instances[static_cast<size_t> (i)], "compress"), i, 1e-4);
    }
}

TEST_F (Runtime, EditorOpenedAndClosedAHundredTimesWhileAudioRuns)
{
    VeskProcessor p;
    p.prepareToPlay (48000, 256);
    std::atomic<bool> running { true };
    std::atomic<bool> finite { true };
    std::thread audio ([&] {
        juce::AudioBuffer<float> b (2, 256);
        juce::MidiBuffer midi;
        int seed = 0;
        while (running.load())
        {
            fill (b, ++seed);
            p.processBlock (b, midi);
            if (! allFinite (b))
                finite = false;
        }
    });
    for (int i = 0; i < 100; ++i)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (p.createEditorIfNeeded());
        ASSERT_NE (dynamic_cast<VeskEditor*> (editor.get()), nullptr);
        for (int tick = 0; tick < 3; ++tick)
            static_cast<VeskEditor*> (editor.get())->timerCallback();
        p.editorBeingDeleted (editor.get());
    }
    running = false;
    audio.join();
    EXPECT_TRUE (finite.load());
    EXPECT_EQ (p.getActiveEditor(), nullptr);
}

TEST_F (Runtime, TwoAndTenInstancesWithEditorsShareThePaletteAndOutliveEachOther)
{
    for (int count : { 2, 10 })
    {
        std::vector<std::unique_ptr<VeskProcessor>> instances;
        std::vector<std::unique_ptr<juce::AudioProcessorEditor>> editors;
        for (int i = 0; i < count; ++i)
        {
            instances.push_back (std::make_unique<VeskProcessor>());
            editors.emplace_back (instances.back()->createEditorIfNeeded());
        }
        // Themes switched from different editors; then instances close in a scrambled order.
        for (int i = 0; i < count; ++i)
            static_cast<VeskEditor*> (editors[(size_t) i].get())->applyTheme (i % 2 == 0);
        for (int i = count - 1; i >= 0; i -= 2)
        {
            instances[(size_t) i]->editorBeingDeleted (editors[(size_t) i].get());
            editors[(size_t) i].reset();
            instances[(size_t) i].reset();
        }
        for (auto& e : editors)
            if (e != nullptr)
                static_cast<VeskEditor*> (e.get())->timerCallback();   // the survivors keep working
        for (size_t i = 0; i < editors.size(); ++i)
            if (editors[i] != nullptr)
            {
                instances[i]->editorBeingDeleted (editors[i].get());
                editors[i].reset();
            }
    }
}

TEST_F (Runtime, SaveRestoreSaveGivesTheSameChunk)
{
    VeskProcessor p;
    juce::MemoryBlock first, second;
    p.getStateInformation (first);
    p.setStateInformation (first.getData(), static_cast<int> (first.getSize()));
    p.getStateInformation (second);
    EXPECT_EQ (first, second);
}
