// Plain values, as VST3 hosts that are not built with JUCE ask for them through the edit
// controller: a stepped parameter's plain value is its step index (Qtractor's dialog shows a
// spin box of it, and typing 2 into RATIO's must give 4:1), converting back exactly to the
// normalised value of that step; a continuous parameter's plain value is its normalised one.
// Normalised values, which hosts save (sessions, presets, automation), mean what they meant.
#include "BareVst3Host.h"
#include "HostedVesk.h"
#include "VeskUnderTest.h"
#include <gtest/gtest.h>

using namespace Steinberg;

namespace
{
juce::String textOf (const Vst::String128 text)
{
    return juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (text)));
}

struct Stepped
{
    vesk::params::Index index;
    int steps;
};

// What the table of parameters gives each stepped one: choices, then the two-state switches.
const Stepped stepped[] = {
    { vesk::params::model, 2 },   { vesk::params::timing, 6 },  { vesk::params::ratio, 4 },
    { vesk::params::density, 1 }, { vesk::params::xfmr, 1 },    { vesk::params::schpf, 6 },
    { vesk::params::channel, 1 }, { vesk::params::meter, 3 },   { vesk::params::agc, 1 },
    { vesk::params::bypass, 1 },
};

int expectedSteps (int index)
{
    for (const auto& s : stepped)
        if (s.index == index)
            return s.steps;
    return 0;
}
} // namespace

TEST (PlainValues, EveryStepOfEveryChoiceIsItsIndexBothWaysWithItsText)
{
    bare::Vesk vesk { hosted::bundle(), [] (const char*) {} };
    ASSERT_TRUE (vesk.loaded());
    auto& controller = vesk.controller();
    ASSERT_EQ (controller.getParameterCount(), vesk::params::count);

    for (int i = 0; i < vesk::params::count; ++i)
    {
        Vst::ParameterInfo info {};
        ASSERT_EQ (controller.getParameterInfo (i, info), kResultOk);
        SCOPED_TRACE (textOf (info.title).toStdString());
        ASSERT_EQ (info.stepCount, expectedSteps (i));
        auto& own = VeskUnderTest::reference (i);

        if (info.stepCount == 0)
        {
            for (const double normalised : { 0.0, 0.25, 0.6180339887, 1.0 })
            {
                EXPECT_EQ (controller.normalizedParamToPlain (info.id, normalised), normalised);
                EXPECT_EQ (controller.plainParamToNormalized (info.id, normalised), normalised);
            }
            continue;
        }

        EXPECT_EQ (controller.normalizedParamToPlain (info.id, info.defaultNormalizedValue),
                   own.convertFrom0to1 (own.getDefaultValue()))
            << "the default, as a host that shows plain values shows it";
        for (int step = 0; step <= info.stepCount; ++step)
        {
            const double normalised = controller.plainParamToNormalized (info.id, step);
            EXPECT_EQ (normalised, (double) step / info.stepCount) << "step " << step;
            EXPECT_EQ (controller.normalizedParamToPlain (info.id, normalised), step) << "step " << step;

            // The text the host shows for that plain value, and what the parameter plays there.
            Vst::String128 text {};
            ASSERT_EQ (controller.getParamStringByValue (info.id, normalised, text), kResultOk);
            EXPECT_EQ (textOf (text), own.getText ((float) normalised, 128)) << "step " << step;
            EXPECT_EQ (own.convertFrom0to1 ((float) normalised), (float) step) << "step " << step;
        }

        // Between two steps (an automation curve's), the plain value names the step the
        // processor plays there, the nearest one.
        for (const double normalised : { 0.1, 0.38, 0.74, 0.9 })
            EXPECT_EQ (controller.normalizedParamToPlain (info.id, normalised), std::round (own.convertFrom0to1 ((float) normalised)))
                << "normalised " << normalised;
        // Out of range plain values are the nearest end, never a step that does not exist.
        EXPECT_EQ (controller.plainParamToNormalized (info.id, -3.0), 0.0);
        EXPECT_EQ (controller.plainParamToNormalized (info.id, info.stepCount + 5.0), 1.0);
    }
}

TEST (PlainValues, NormalisedValuesSetByAHostReadBackUnchanged)
{
    bare::Vesk vesk { hosted::bundle(), [] (const char*) {} };
    ASSERT_TRUE (vesk.loaded());
    auto& controller = vesk.controller();
    for (const auto& s : stepped)
    {
        Vst::ParameterInfo info {};
        ASSERT_EQ (controller.getParameterInfo (s.index, info), kResultOk);
        for (int step = 0; step <= s.steps; ++step)
        {
            const double normalised = (double) step / s.steps;
            ASSERT_EQ (controller.setParamNormalized (info.id, normalised), kResultOk);
            EXPECT_EQ (controller.getParamNormalized (info.id), normalised) << s.index << " step " << step;
        }
    }
}
