#include "Lv2Host.h"
#include <gtest/gtest.h>
#include <chrono>
#include <random>
#include <thread>

// A session opens and closes plug-ins all the time (a track deleted, a rate changed, an undo).
// Vesk.lv2 runs JUCE's message loop on a thread of its own, where the processor's timers tell
// the faceplate and the value tree what the host's ports did: an instance freed by the host
// must never be freed under one of those callbacks.
TEST (Lv2Lifetime, InstancesComeAndGoWhileTheirTimersRun)
{
    lv2test::World world ({ VESK_LV2_BUNDLE });
    ASSERT_NE (world.plugin(), nullptr);
    std::mt19937 rng (20261215);
    const char* knobs[] = { "compress", "drive", "ratio", "attack", "recovery", "punch", "tone", "mix", "makeup", "cal" };
    std::vector<float> left (64), right (64);

    for (int i = 0; i < 300; ++i)
    {
        lv2test::Instance instance (world, 48000.0);
        ASSERT_TRUE (instance.valid());
        // New values on every port, so each timer tick has listeners to tell.
        for (auto* knob : knobs)
            instance.set (knob, float (rng() % 5));
        instance.process (left, right, { 64 });
        std::this_thread::sleep_for (std::chrono::microseconds (rng() % 25000));
    }
}
