#include "ClapHost.h"
#include "Parameters.h"
#include <gtest/gtest.h>
#include <chrono>
#include <memory>
#include <random>
#include <thread>

// A session opens and closes plug-ins all the time (a track deleted, a rate changed, an undo).
// Vesk.clap runs JUCE's message loop on a thread of its own, where the processor's timers tell
// the faceplate and the value tree what the host's events did: an instance destroyed by the
// host must never be freed under one of those callbacks, and the last one to go takes the
// runtime with it, for the next to start again.
TEST (ClapLifetime, InstancesComeAndGoWhileTheirTimersRun)
{
    claptest::Module module (VESK_CLAP_FILE);
    std::mt19937 rng (20270104);
    std::vector<std::vector<float>> audio (2, std::vector<float> (64, 0.1f));
    std::unique_ptr<claptest::Plugin> older;

    for (int i = 0; i < 200; ++i)
    {
        auto vesk = std::make_unique<claptest::Plugin> (module);
        ASSERT_TRUE (vesk->valid());
        ASSERT_TRUE (vesk->activate (48000.0, 64));
        // New values for the knobs, so each timer tick has listeners to tell.
        std::vector<claptest::Change> changes;
        for (clap_id id : { vesk::params::compress, vesk::params::drive, vesk::params::mix, vesk::params::cal })
            changes.push_back ({ 0, id, double (rng() % 5) - 20.0 * (id == vesk::params::cal) });
        vesk->process (audio, { 64 }, changes);
        std::this_thread::sleep_for (std::chrono::microseconds (rng() % 25000));
        // Sometimes two live at once and go in either order.
        if (rng() % 3 == 0)
            std::swap (older, vesk);
    }
}
