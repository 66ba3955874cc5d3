#include "AudioThreadGuard.h"
#include "HostLikeRun.h"
#include "VeskProcessor.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <random>
#include <thread>

// Drives VeskProcessor like a busy host: random block sizes from 1 to 8192, mono and
// stereo, every rate from 8 kHz to 384 kHz, parameters automated between blocks, and the
// state saved and restored from another thread, the glue listening, analysing and applying,
// while counting every allocation, lock and system call made inside processBlock.

TEST (RealtimeSafety, GuardSeesWhatItMustCatch)
{
    audioguard::resetCounts();
    {
        audioguard::ScopedAudioCall inside;
        std::unique_ptr<int> p (new int (3));
        std::mutex m;
        m.lock();
        m.unlock();
    }
    const auto c = audioguard::counts();
    EXPECT_GE (c.allocations, 2);
    EXPECT_GE (c.locks, 1);
}

TEST (RealtimeSafety, ProcessBlockNeverAllocatesLocksOrCallsTheSystem)
{
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    VeskProcessor processor;
    std::mt19937 rng (20261214);
    const double rates[] = { 8000, 11025, 22050, 44100, 48000, 88200, 96000, 176400, 192000, 384000 };
    const long calls = hostlike::callsToRun();
    const int runs = 20;

    std::atomic<bool> running { true };
    std::thread stateThread ([&] {
        juce::MemoryBlock chunk;
        while (running.load())
        {
            processor.getStateInformation (chunk);
            processor.setStateInformation (chunk.getData(), static_cast<int> (chunk.getSize()));
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    });

    juce::AudioBuffer<float> buffer (2, 8192);
    juce::MidiBuffer midi;
    auto& parameters = processor.getParameters();
    long phase = 0, done = 0, samples = 0;
    audioguard::resetCounts();

    for (int run = 0; run < runs; ++run)
    {
        const int channels = 1 + static_cast<int> (rng() % 2);
        const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (set);
        layout.outputBuses.add (set);
        processor.setBusesLayout (layout);
        processor.prepareToPlay (rates[rng() % std::size (rates)], 8192);
        processor.glue.valueTree = &processor.valueTree;
        if (processor.glue.state.load() != corvale::autoreglage::Auto::Computing)
            processor.glue.start();   // the capture runs inside processBlock from here on

        const long callsThisRun = calls / runs + (run == runs - 1 ? calls % runs : 0);
        for (long i = 0; i < callsThisRun; ++i)
        {
            const int n = hostlike::randomBlockSize (rng, 8192);
            buffer.setSize (channels, n, false, false, true);
            hostlike::fillMusicLike (buffer, n, rng, phase);
            if (i % 2000 == 1999)   // the glue's timer: finishes listening, analyses, applies
                processor.glue.timerCallback();
            if (rng() % 4 == 0)   // host automation between blocks
                parameters[static_cast<int> (rng() % static_cast<unsigned> (parameters.size()))]->setValue (
                    std::uniform_real_distribution<float> (0.0f, 1.0f) (rng));
            {
                audioguard::ScopedAudioCall audioThread;
                if (rng() % 16 == 0)
                    processor.processBlockBypassed (buffer, midi);
                else
                    processor.processBlock (buffer, midi);
            }
            for (int c = 0; c < channels; ++c)
                for (int s = 0; s < n; ++s)
                    ASSERT_TRUE (std::isfinite (buffer.getSample (c, s)));
            samples += n;
            ++done;
        }
    }
    running = false;
    stateThread.join();

    const auto c = audioguard::counts();
    std::printf ("processBlock calls: %ld, samples: %ld, allocations: %ld, locks: %ld, system calls: %ld\n",
                 done, samples, c.allocations, c.locks, c.systemCalls);
    EXPECT_EQ (done, calls);
    EXPECT_EQ (c.allocations, 0);
    EXPECT_EQ (c.locks, 0);
    EXPECT_EQ (c.systemCalls, 0);
}
