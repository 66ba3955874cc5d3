#include "ClapHost.h"
#include <gtest/gtest.h>
#include <array>
#include <atomic>
#include <cmath>
#include <random>
#include <thread>

// A host's two threads at once, as in every session: the audio thread processes with
// parameter events at random samples while the main thread reads the values and their texts
// and saves and restores the state, and the plug-in's message thread tells its listeners. The
// instrumented builds run it to find data races (ThreadSanitizer) and a call on the wrong
// thread (Vesk.clap's thread checks, through the host's clap.thread-check).
TEST (ClapThreads, AudioAndMainThreadRunTogether)
{
    claptest::Module module (VESK_CLAP_FILE);
    claptest::Plugin vesk (module);
    ASSERT_TRUE (vesk.valid());
    ASSERT_TRUE (vesk.activate (48000.0, 512));
    const auto count = vesk.params().count (vesk.get());
    std::vector<clap_param_info> infos (count);
    for (uint32_t i = 0; i < count; ++i)
        ASSERT_TRUE (vesk.params().get_info (vesk.get(), i, &infos[i]));
    const auto saved = vesk.saveState();
    ASSERT_FALSE (saved.empty());

    std::atomic<bool> audioDone { false };
    std::atomic<int> nonFinite { 0 };
    std::thread audio ([&] {
        std::mt19937 rng (20270104);
        std::vector<float> left (512), right (512);
        float* channels[] = { left.data(), right.data() };
        std::array<clap_event_param_value, 3> events {};
        for (int block = 0; block < 3000; ++block)
        {
            const auto n = 1 + (uint32_t) (rng() % 512);
            for (uint32_t s = 0; s < n; ++s)
                left[s] = right[s] = 0.5f * std::sin (0.01f * float (block * 512 + (int) s));
            const auto eventCount = (uint32_t) (rng() % 4);
            for (uint32_t e = 0; e < eventCount; ++e)
            {
                const auto& info = infos[rng() % count];
                events[e] = claptest::Plugin::event (std::min (n - 1, e * n / 3), info.id,
                                                     info.min_value + double (rng() % 1000) / 999.0 * (info.max_value - info.min_value));
            }
            vesk.processBlock (channels, channels, 2, n, events.data(), eventCount);
            for (uint32_t s = 0; s < n; ++s)
                nonFinite += std::isfinite (left[s]) && std::isfinite (right[s]) ? 0 : 1;
        }
        audioDone = true;
    });

    int restores = 0;
    while (! audioDone)
    {
        for (clap_id id = 0; id < count; ++id)
            vesk.text (id, vesk.value (id));
        EXPECT_FALSE (vesk.saveState().empty());
        EXPECT_TRUE (vesk.loadState (saved, 4096));
        ++restores;
    }
    audio.join();
    EXPECT_EQ (nonFinite, 0);
    EXPECT_GT (restores, 0);
    vesk.takeSent();
}

#if VESK_CLAP_THREAD_CHECKS
// Debug and instrumented builds stop a host that calls on the wrong thread, where the host can
// tell which is which: here a process call made on the main thread.
TEST (ClapThreadsDeathTest, AnAudioCallOnTheMainThreadStopsTheProgram)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    claptest::Module module (VESK_CLAP_FILE);
    claptest::Plugin vesk (module);
    ASSERT_TRUE (vesk.valid());
    ASSERT_TRUE (vesk.activate (48000.0, 64));
    clap_process block {};
    EXPECT_DEATH (vesk.get()->process (vesk.get(), &block), "audio thread");
}
#endif
