#include "AudioThreadGuard.h"
#include "ClapHost.h"
#include "HostLikeRun.h"
#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <cmath>
#include <random>
#include <string>
#include <thread>

// The built Vesk.clap driven like a busy session: random block sizes up to the activated
// longest, rates from 8 kHz to 384 kHz, mono and stereo, parameter events at random samples
// of every block, and the state saved and loaded on the main thread while audio runs. The
// guard counts what the audio thread does inside the plug-in's module: the wrapper, the
// processor and the library code they call.
TEST (ClapRealtime, AudioThreadNeverAllocatesLocksOrCallsTheSystem)
{
    claptest::Module module (VESK_CLAP_FILE);
    claptest::Plugin vesk (module);
    ASSERT_TRUE (vesk.valid());
    const auto* configs = vesk.extension<clap_plugin_audio_ports_config> (CLAP_EXT_AUDIO_PORTS_CONFIG);
    std::vector<clap_param_info> infos (vesk.params().count (vesk.get()));
    for (uint32_t i = 0; i < infos.size(); ++i)
        ASSERT_TRUE (vesk.params().get_info (vesk.get(), i, &infos[i]));

    // The guard sees what the module does: saving a state allocates inside it.
    ASSERT_TRUE (audioguard::onlyCallsFrom ("Vesk.clap"));
    {
        audioguard::ScopedAudioCall notAudio;
        vesk.saveState();
    }
    ASSERT_GT (audioguard::counts().allocations, 0);
    audioguard::countEveryCall();

    constexpr uint32_t longest = 4096;
    const double rates[] = { 8000, 11025, 22050, 44100, 48000, 96000, 192000, 384000 };
    const int runs = 16;
    const long calls = hostlike::callsToRun() / 4;   // each call carries up to three events
    std::mt19937 rng (20270104);
    audioguard::Counts total;
    long processCalls = 0;
    std::string firstStack;

    for (int run = 0; run < runs; ++run)
    {
        vesk.deactivate();
        const uint32_t channels = rng() % 2 == 0 ? 1 : 2;
        ASSERT_TRUE (configs->select (vesk.get(), channels == 1 ? 1 : 0));
        ASSERT_TRUE (vesk.activate (rates[rng() % std::size (rates)], longest));
        ASSERT_TRUE (audioguard::onlyCallsFrom ("Vesk.clap"));
        audioguard::resetCounts();

        const long callsThisRun = calls / runs;
        std::atomic<bool> audioDone { false };
        std::atomic<long> nonFinite { 0 };
        const unsigned seed = rng();
        std::thread audioThread ([&] {
            std::mt19937 audioRng (seed);
            std::vector<std::vector<float>> buffers (channels, std::vector<float> (longest));
            float* pointers[2] = { buffers[0].data(), buffers[channels - 1].data() };
            std::array<clap_event_param_value, 3> events {};
            std::uniform_real_distribution<double> unit (0.0, 1.0);
            std::normal_distribution<float> noise (0.0f, 0.2f);
            long phase = 0;
            for (long i = 0; i < callsThisRun; ++i)
            {
                const auto n = (uint32_t) hostlike::randomBlockSize (audioRng, (int) longest);
                for (auto& b : buffers)
                    for (uint32_t s = 0; s < n; ++s)
                        b[s] = 0.5f * std::sin (0.01f * float (phase + s)) + noise (audioRng);
                phase += n;

                // Host automation, in time order, anywhere in the block.
                const auto eventCount = (uint32_t) (audioRng() % 4);
                uint32_t time = 0;
                for (uint32_t e = 0; e < eventCount; ++e)
                {
                    time = std::min (n - 1, time + (uint32_t) (audioRng() % (n / 2 + 1)));
                    const auto& info = infos[audioRng() % infos.size()];
                    events[e] = claptest::Plugin::event (time, info.id, info.min_value + unit (audioRng) * (info.max_value - info.min_value));
                }
                {
                    audioguard::ScopedAudioCall audioCall;
                    vesk.processBlock (pointers, pointers, channels, n, events.data(), eventCount);
                    // Now and then the host clears the plug-in, or flushes without audio.
                    if (audioRng() % 1000 == 0)
                        vesk.get()->reset (vesk.get());
                    if (audioRng() % 1000 == 0)
                        vesk.params().flush (vesk.get(), nullptr, nullptr);
                }
                for (auto& b : buffers)
                    for (uint32_t s = 0; s < n; ++s)
                        if (! std::isfinite (b[s]))
                            ++nonFinite;
            }
            audioDone = true;
        });

        // The main thread saves and restores the state, as a host does for undo and autosave.
        while (! audioDone.load())
        {
            const auto chunk = vesk.saveState();
            EXPECT_TRUE (vesk.loadState (chunk, 4096));
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
        audioThread.join();
        EXPECT_EQ (nonFinite.load(), 0) << "run " << run;

        const auto c = audioguard::counts();
        total.allocations += c.allocations;
        total.locks += c.locks;
        total.systemCalls += c.systemCalls;
        if (firstStack.empty() && c.total() > 0)
            firstStack = audioguard::describeFirstEventStack();
        processCalls += callsThisRun;
    }
    vesk.deactivate();
    audioguard::countEveryCall();

    std::printf ("CLAP: %ld process calls; inside the plug-in on the audio thread: %ld allocations or frees, "
                 "%ld locks, %ld system calls\n", processCalls, total.allocations, total.locks, total.systemCalls);
    EXPECT_EQ (total.allocations, 0) << "the first from:\n" << firstStack;
    EXPECT_EQ (total.locks, 0) << firstStack;
    EXPECT_EQ (total.systemCalls, 0) << "the first from:\n" << firstStack;
}
