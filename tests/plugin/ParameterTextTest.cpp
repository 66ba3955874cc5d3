// The texts a host shows for parameter values, and the values it gets back for typed
// texts: checked on the processor's own parameters and through the hosted VST3.
#include "VeskUnderTest.h"
#include <gtest/gtest.h>

using namespace vesk::params;
using Kind = VeskUnderTest::Kind;

namespace
{
// U+2212, the typographic minus sign and not the ASCII hyphen. String comparison is exact, so an
// expected text spelled with "-" would fail for every negative value.
const juce::String minus = juce::String::charToString (0x2212);

// The value is in the parameter's own unit (dB, ms, seconds, choice number), not the 0..1 value a
// host sends.
struct ShownCase
{
    Index index;
    float value;
    juce::String text;
};

const ShownCase shownCases[] = {
    { compress, 3.0f, "3,0" },
    { makeup, 2.5f, "+2,5 dB" },
    { makeup, 0.0f, "0,0 dB" },
    { makeup, 0.04f, "0,0 dB" },
    { makeup, -0.04f, "0,0 dB" },
    { makeup, -12.0f, minus + "12,0 dB" },
    { attack, 3.75f, "3,8 ms" },
    { attack, 20.0f, "20 ms" },
    { recovery, 0.4f, "400 ms" },
    { recovery, 1.5f, "1,50 s" },
    { punch, 37.0f, "37 %" },
    { tone, -1.5f, minus + "1,5" },
    { tone, 0.0f, "0" },
    { mix, 100.0f, "100 %" },
    { cal, -18.0f, minus + "18,0 dBFS" },
    { drive, 0.0f, "CLEAN" },
    { drive, 4.5f, "4,5" },
    { model, 2.0f, "III" },
    { timing, 6.0f, "VAR" },
    { ratio, 4.0f, "LIMIT" },
    { schpf, 0.0f, "OFF" },
    { schpf, 6.0f, "220 Hz" },
    { channel, 1.0f, "DUAL MONO" },
    { meter, 3.0f, "OUT" + minus + "IN" },
};

struct TypedCase
{
    Index index;
    juce::String text;
    float value;
};

// Numbers beyond the range end at its nearest limit, so "99 ms" gives 35. The range of cal lies
// below zero, so an unsigned "12" means -12, while "3" ends at the upper limit of -6.
const TypedCase typedCases[] = {
    { recovery, "250 ms", 0.25f },
    { recovery, "2", 2.0f },
    { recovery, "500", 0.5f },       // too long for seconds: read as milliseconds
    { recovery, "1,5 s", 1.5f },
    { drive, "clean", 0.0f },
    { drive, "Clean", 0.0f },
    { drive, "4,5", 4.5f },
    { cal, minus + "12", -12.0f },
    { cal, "12", -12.0f },
    { cal, "3", -6.0f },
    { cal, "dBFS", -6.0f },           // no digits: 0, clamped
    { attack, "fast", 0.4f },
    { attack, "99 ms", 35.0f },
    { compress, "11", 10.0f },
    { compress, minus + "1", 0.0f },
    { makeup, "+2,5 dB", 2.5f },
    { makeup, minus + "30 dB", -12.0f },
    { makeup, "40", 24.0f },
    { tone, minus + "1,5", -1.5f },
    { tone, "+9", 5.0f },
    { punch, "150 %", 100.0f },
    { mix, "42 %", 42.0f },
};

// Relative above 1 and absolute below it: 35 may be off by 0.0035, 0.25 by 0.0001.
float tolerance (float expected) { return 1.0e-4f * std::max (1.0f, std::abs (expected)); }
} // namespace

TEST (ParameterText, ValuesShowAsWritten)
{
    for (auto kind : { Kind::direct, Kind::hosted })
    {
        VeskUnderTest vesk (kind);
        for (const auto& c : shownCases)
        {
            SCOPED_TRACE (juce::String (kindName (kind)) + " " + ids[(size_t) c.index] + " = " + juce::String (c.value));
            // getText takes the 0..1 value, so the table's value goes through the reference
            // parameter's range first.
            const float normalised = VeskUnderTest::reference (c.index).convertTo0to1 (c.value);
            EXPECT_EQ (vesk.parameter (c.index).getText (normalised, 1024), c.text);
        }
    }
}

TEST (ParameterText, FormattingNeverShowsNegativeZeroBetweenGridValues)
{
    // Values a host can send between the 0.1 steps still read as plain zero.
    for (float v : { 0.04f, -0.04f, -0.0f, -0.049f })
    {
        // Calls the formatter directly, so no parameter range can snap the value to a step before
        // it is rounded.
        EXPECT_EQ (valueToText ("makeup", v), "0,0 dB") << v;
        EXPECT_EQ (valueToText ("tone", v), "0") << v;
    }
}

TEST (ParameterText, TypedTextsReadAsWritten)
{
    for (auto kind : { Kind::direct, Kind::hosted })
    {
        VeskUnderTest vesk (kind);
        for (const auto& c : typedCases)
        {
            SCOPED_TRACE (juce::String (kindName (kind)) + " " + ids[(size_t) c.index] + " <- \"" + c.text + "\"");
            const float normalised = vesk.parameter (c.index).getValueForText (c.text);
            EXPECT_NEAR (VeskUnderTest::reference (c.index).convertFrom0to1 (normalised), c.value, tolerance (c.value));
        }
    }
}

TEST (ParameterText, EveryShownTextReadsBackToItsValue)
{
    VeskUnderTest vesk (Kind::direct);
    for (const auto& c : shownCases)
    {
        auto& p = vesk.parameter (c.index);
        // Choice parameters have no number to read back. Values near zero are left out because the
        // tolerance below is relative: 0.04 reads back as 0, but only 0.002 would be allowed.
        if (dynamic_cast<juce::AudioParameterFloat*> (&p) == nullptr || c.text == "CLEAN" || std::abs (c.value) < 0.05f)
            continue;
        SCOPED_TRACE (c.text);
        // Showing a value rounds it: 3.75 ms becomes "3,8" and reads back 0.05 too high, well
        // within the 0.19 allowed here.
        EXPECT_NEAR (VeskUnderTest::reference (c.index).convertFrom0to1 (p.getValueForText (c.text)),
                     c.value, 0.051f * std::abs (c.value));
    }
}
