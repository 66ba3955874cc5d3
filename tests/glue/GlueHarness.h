#pragma once
#include "Auto.h"
#include <chrono>
#include <thread>

// Drives a glue the way its button and timer would, on a clock the test moves by hand.
struct GlueClock
{
    double ms = 0.0;

    void attach (corvale::autoreglage::Auto& glue) { glue.nowMs = [this] { return ms; }; }

    // Timer ticks until the given time since the start of the test's clock.
    void runUntil (corvale::autoreglage::Auto& glue, double untilMs)
    {
        while (ms + 100.0 <= untilMs + 1.0e-9)
        {
            ms += 100.0;
            glue.timerCallback();
        }
    }
};

// Ticks until the worker has handed over its result (no time limit: the analysis decides).
inline void waitWhileComputing (corvale::autoreglage::Auto& glue)
{
    while (glue.state.load() == corvale::autoreglage::Auto::Computing)
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
        glue.timerCallback();
    }
}
