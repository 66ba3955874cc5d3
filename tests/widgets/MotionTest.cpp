#include "Hublot.h"
#include "VuMetre.h"
#include <gtest/gtest.h>
#include <cmath>

namespace
{
TEST (VuScale, PositionsOfTheMarks)
{
    struct Case { float db, position; };
    const Case cases[] = { { -20, 0.0f }, { 0, 0.6857f }, { 3, 1.0f }, { -40, -0.0686f }, { -60, -0.0686f }, { 6, 1.444f } };
    for (const auto& c : cases)
        EXPECT_NEAR (VuMetre::positionOf (c.db), c.position, 5.0e-4f) << c.db;
}

// Needle stepped from rest on one input level to another; positions after each tick.
std::vector<float> stepResponse (float fromDb, float toDb, int ticks)
{
    VuMetre meter;
    meter.setReading (1, true, 0, fromDb, 0);
    meter.placeNeedle();
    meter.setReading (1, true, 0, toDb, 0);
    std::vector<float> positions { meter.getNeedle() };
    for (int i = 0; i < ticks; ++i)
    {
        meter.advanceNeedle();
        positions.push_back (meter.getNeedle());
    }
    return positions;
}

TEST (VuNeedle, SwingsPastZeroOnTheTenthTickAndSettles)
{
    const float zero = VuMetre::positionOf (0);
    const auto p = stepResponse (-20, 0, 90);

    int firstPast = 0;
    while (p[(size_t) firstPast] < zero)
        ++firstPast;
    EXPECT_EQ (firstPast, 10);

    const auto peak = std::max_element (p.begin(), p.end());
    EXPECT_EQ (peak - p.begin(), 12);
    EXPECT_NEAR (*peak - zero, 0.007f, 0.0005f);

    for (size_t tick = 15; tick < p.size(); ++tick)
        EXPECT_LT (std::abs (p[tick] - zero), 0.005f) << tick;
}

TEST (VuNeedle, RestsOnTheScaleOrOnItsStops)
{
    struct Case { float db, rest; };
    const Case cases[] = { { -60, -0.0686f }, { 6, 1.06f }, { 20, 1.06f } };
    for (const auto& c : cases)
        EXPECT_NEAR (stepResponse (-20, c.db, 120).back(), c.rest, 5.0e-4f) << c.db;
}

TEST (VuNeedle, PlacedWithinTheStops)
{
    VuMetre meter;
    meter.setReading (2, true, 0, 0, 12);
    meter.placeNeedle();
    EXPECT_FLOAT_EQ (meter.getNeedle(), 1.06f);
}

TEST (VuNeedle, TinyMovesAreNotRedrawn)
{
    VuMetre meter;
    meter.setReading (1, true, 0, -10, 0);
    meter.placeNeedle();
    const float painted = meter.getPaintedNeedle();
    meter.setReading (1, true, 0, -9.999f, 0);
    for (int i = 0; i < 30; ++i)
        meter.advanceNeedle();
    EXPECT_EQ (meter.getPaintedNeedle(), painted);
}

TEST (VuReading, ByMode)
{
    struct Case { int mode; bool active; float gr, in, out, reading; };
    const Case cases[] = {
        { 0, true, 6, -10, -16, -6 }, { 0, false, 6, -10, -16, 0 }, { 1, true, 6, -10, -16, -10 },
        { 2, true, 6, -10, -16, -16 }, { 3, true, 0, -10, -35, -20 }, { 5, true, 0, -10, -8, 2 },
    };
    for (const auto& c : cases)
    {
        VuMetre meter;
        meter.setReading (c.mode, c.active, c.gr, c.in, c.out);
        EXPECT_FLOAT_EQ (meter.getReading(), c.reading) << c.mode;
    }
}

TEST (ValveGlow, IdleHeaterSettlesAtAQuarterAndFlickersSlightly)
{
    Hublot valve;
    float glowState = 0.4f;
    for (int tick = 1; tick <= 200; ++tick)
        valve.advanceGlow (0.0f, -40.0f, false, tick, glowState);
    EXPECT_NEAR (glowState, 0.25f, 1.0e-5f);

    float lowest = 1, highest = 0;
    for (int tick = 201; tick <= 400; ++tick)
    {
        valve.advanceGlow (0.0f, -24.0f, false, tick, glowState);
        lowest = std::min (lowest, valve.getGlow());
        highest = std::max (highest, valve.getGlow());
    }
    EXPECT_GE (lowest, 0.25f - 0.012f - 1.0e-6f);
    EXPECT_LE (highest, 0.25f + 0.012f + 1.0e-6f);
    EXPECT_GT (highest - lowest, 0.012f);   // it does flicker
}

TEST (ValveGlow, DriveAndLevelWarmTheHeater)
{
    Hublot valve;
    float glowState = 0.4f;
    for (int tick = 1; tick <= 200; ++tick)
        valve.advanceGlow (10.0f, 6.0f, true, tick, glowState);
    EXPECT_NEAR (glowState, 0.25f + 0.4f + 0.45f, 1.0e-4f);
    EXPECT_FLOAT_EQ (valve.getGlow(), 1.0f);
}
} // namespace
