#include "VeskEditor.h"
#include "VeskProcessor.h"
#include <gtest/gtest.h>
#include <thread>

// Everything that may happen at once in a session, for a fixed number of rounds: the audio
// thread processing, a host thread saving and restoring the state, and the message thread
// driving the glue (start, listen, analyse, apply, restore, stop) while editors are
// created, refreshed tick by tick and destroyed. Run under ThreadSanitizer
// by scripts/sanitize.sh thread.
namespace
{
constexpr int kRounds = 40;

struct Session
{
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    VeskProcessor processor;
    std::atomic<bool> running { true };
    std::atomic<long> blocks { 0 };
};
} // namespace

TEST (Concurrency, AudioStateAndGlueAllAtOnce)
{
    Session s;
    auto& p = s.processor;
    p.prepareToPlay (48000, 256);
    p.glue.valueTree = &p.valueTree;

    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        long phase = 0;
        while (s.running.load())
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 256; ++i)
                    buffer.setSample (c, i, 0.4f * std::sin (0.03f * static_cast<float> (phase + i)));
            phase += 256;
            p.processBlock (buffer, midi);
            s.blocks.fetch_add (1);
        }
    });
    std::thread host ([&] {
        juce::MemoryBlock chunk;
        while (s.running.load())
        {
            p.getStateInformation (chunk);
            p.setStateInformation (chunk.getData(), static_cast<int> (chunk.getSize()));
            std::this_thread::sleep_for (std::chrono::milliseconds (3));
        }
    });

    using corvale::autoreglage::Auto;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    for (int round = 0; round < kRounds; ++round)
    {
        if (round % 3 == 0)
            editor.reset (p.createEditorIfNeeded());
        else if (round % 3 == 2)
        {
            p.editorBeingDeleted (editor.get());
            editor.reset();
        }
        if (p.glue.state.load() == Auto::Idle || p.glue.state.load() == Auto::Failed)
            p.glue.start();
        else if (p.glue.state.load() == Auto::Applied)
            p.glue.restore();
        for (int tick = 0; tick < 10; ++tick)
        {
            p.glue.timerCallback();
            if (auto* vesk = dynamic_cast<VeskEditor*> (editor.get()))
                vesk->timerCallback();
            (void) p.glue.getStatus();
            (void) p.engine.grDb.load();
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
        if (round % 7 == 6)
            p.glue.stop();
    }
    if (editor != nullptr)
        p.editorBeingDeleted (editor.get());
    editor.reset();
    s.running = false;
    audio.join();
    host.join();
    EXPECT_GT (s.blocks.load(), 0);
}
