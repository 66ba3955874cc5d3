/*
 * Drives the periodic refresh by hand and checks what each tick changes on the faceplate, and what
 * it leaves alone. Tests write parameters through hostSets() or store readings straight into the
 * processor, then call ticks() and look at lamps, knobs, needle and status text. Most of these
 * changes show only after a tick, so the order write, tick, check matters. Repaint counters go on
 * after the display has settled, otherwise they would count the work of opening.
 */
#include "EditorHarness.h"
#include "StatusLine.h"

class Refresh : public testing::Test, protected EditorHarness
{
};

TEST_F (Refresh, AutoGainLampBlinksEightByEightWhileListeningAndIsSteadyAfter)
{
    hostSets ("agc", 1.0f);
    processor.engine.autoGainListening.store (true);
    // 48 ticks cover three full blinks of 16.
    for (int i = 0; i < 48; ++i)
    {
        ticks (1);
        const int tick = facade().getTickCount();
        // The phase comes from the facade's own tick count, not from i, so ticks already run
        // before the loop do not shift it. Ticks 8 to 15 are bright, 16 to 23 dim, and so on.
        EXPECT_FLOAT_EQ (facade().getAutoGainLamp().getLevel(), (tick / 8) % 2 == 1 ? 1.0f : 0.25f) << tick;
    }
    processor.engine.autoGainListening.store (false);
    // 20 ticks are longer than one blink, so a lamp that kept blinking would be caught in its dim
    // half.
    for (int i = 0; i < 20; ++i)
    {
        ticks (1);
        EXPECT_FLOAT_EQ (facade().getAutoGainLamp().getLevel(), 1.0f);
    }
    hostSets ("bypass", 1.0f);   // the auto gain lamp does not depend on the bypass
    ticks (1);
    EXPECT_FLOAT_EQ (facade().getAutoGainLamp().getLevel(), 1.0f);
    hostSets ("agc", 0.0f);
    ticks (1);
    EXPECT_FLOAT_EQ (facade().getAutoGainLamp().getLevel(), 0.0f);
}

TEST_F (Refresh, TimingVarAndThreeToggleAttackAndRecoveryOnTheNextTick)
{
    // 6 is VAR, the one position here that leaves both knobs active. The list switches back and
    // forth so that the return to active is checked too.
    for (auto [timing, inactive] : { std::pair { 6.0f, false }, { 2.0f, true }, { 6.0f, false }, { 0.0f, true } })
    {
        hostSets ("timing", timing);
        ticks (1);
        EXPECT_EQ (facade().getKnob ("attack")->isInactive(), inactive) << timing;
        EXPECT_EQ (facade().getKnob ("recovery")->isInactive(), inactive) << timing;
        EXPECT_FALSE (facade().getKnob ("compress")->isInactive());
    }
}

TEST_F (Refresh, MonoInputMakesChannelInactiveAndLetsClicksThrough)
{
    auto& channel = *facade().getLever ("channel");
    processor.monoInput.store (true);
    ticks (1);
    EXPECT_TRUE (channel.isInactive());
    // An inactive lever drops out of hit testing, so the point at its centre falls through to the
    // facade.
    EXPECT_EQ (facade().getComponentAt (channel.getBounds().getCentre()), &facade());
    processor.monoInput.store (false);
    ticks (1);
    EXPECT_FALSE (channel.isInactive());
    EXPECT_EQ (facade().getComponentAt (channel.getBounds().getCentre()), &channel);
}

TEST_F (Refresh, BypassDarkensTheInLampAndRewritesTheStatus)
{
    EXPECT_FLOAT_EQ (facade().getInLamp().getLevel(), 1.0f);
    hostSets ("bypass", 1.0f);
    ticks (1);
    EXPECT_FLOAT_EQ (facade().getInLamp().getLevel(), 0.0f);
    EXPECT_FALSE (facade().getVuMeter().isActive());
    EXPECT_TRUE (facade().getDisplayedStatus().startsWith (utf8 ("OUT : la piste telle quelle")));
}

TEST_F (Refresh, NothingChangingRepaintsNothingButTheValveFlicker)
{
    // Lets the changes that follow opening settle before counting starts.
    ticks (5);
    std::vector<RepaintCounter*> counters;
    for (auto* id : { "compress", "makeup", "model", "meter", "cal", "timing", "attack", "recovery", "ratio", "punch",
                      "drive", "tone", "schpf", "mix" })
        counters.push_back (&RepaintCounter::installOn (*facade().getKnob (id)));
    for (auto* id : { "density", "xfmr", "bypass", "agc", "channel" })
        counters.push_back (&RepaintCounter::installOn (*facade().getLever (id)));
    counters.push_back (&RepaintCounter::installOn (facade().getInLamp()));
    counters.push_back (&RepaintCounter::installOn (facade().getAutoGainLamp()));
    counters.push_back (&RepaintCounter::installOn (facade().getVuMeter()));
    auto& glue = RepaintCounter::installOn (facade().getGlueButton());
    auto& valve = RepaintCounter::installOn (facade().getValveWindow());
    // The status strip is not a child component, so its repaints are counted on the facade and
    // limited to the strip's area; repaints of the valve can reach the facade too and must not be
    // mixed in.
    auto& whole = RepaintCounter::installOn (facade());

    ticks (100);
    for (size_t i = 0; i < counters.size(); ++i)
        EXPECT_EQ (counters[i]->count(), 0) << i;
    EXPECT_EQ (glue.count(), 0);
    EXPECT_EQ (whole.countIn (StatusLine::area()), 0);
    EXPECT_GT (valve.count(), 50);   // the heater flickers

    // A new reading repaints the strip once, and only the strip.
    processor.engine.grDb.store (4.0f);
    ticks (1);
    EXPECT_EQ (whole.countIn (StatusLine::area()), 1);
    EXPECT_TRUE (facade().getDisplayedStatus().startsWith (utf8 ("Réduction 4,0 dB")));
}

TEST_F (Refresh, OpeningPutsTheNeedleOnTheCurrentReadingWithoutASwing)
{
    processor.engine.inputDb.store (0.0f);
    hostSets ("meter", 1.0f);   // IN
    // The old editor goes before the new one is built, so two never share the processor.
    // References taken from the old facade are dead from here on.
    editor.reset();
    editor = std::make_unique<VeskEditor> (processor);
    // No tick has run yet, so the needle must already be in place when the editor is constructed.
    EXPECT_NEAR (facade().getVuMeter().getNeedle(), VuMetre::positionOf (0.0f), 1e-6);
}

TEST_F (Refresh, AGlueMessageSetBeforeOpeningIsShown)
{
    processor.glue.setStatus (utf8 ("Auto arrêté."));
    editor.reset();
    editor = std::make_unique<VeskEditor> (processor);
    EXPECT_EQ (facade().getDisplayedStatus(), utf8 ("Auto arrêté."));
    // Opening already counts as the first showing: 1 + 298 = 299, the full hold. The next tick
    // brings the normal line back.
    ticks (298);
    EXPECT_EQ (facade().getDisplayedStatus(), utf8 ("Auto arrêté."));
    ticks (1);
    EXPECT_TRUE (facade().getDisplayedStatus().startsWith (utf8 ("Réduction")));
}

// In silence the needle rests on its stop and never repaints by itself; the dial's legend
// must still follow METER on the next tick.
TEST_F (Refresh, AMeterModeChangeRepaintsTheDialOnTheNextTickEvenWithTheNeedleAtRest)
{
    // Both levels are equally low, so switching between IN and OUT gives the needle no reason to
    // move; any repaint then comes from the mode change.
    processor.engine.inputDb.store (-100.0f);
    processor.engine.outputDb.store (-100.0f);
    for (auto [from, to] : { std::pair { 1.0f, 2.0f }, { 2.0f, 1.0f } })
    {
        hostSets ("meter", from);
        // Long enough for the needle to fall back to its stop, which the next 30 ticks confirm.
        ticks (300);
        auto& vu = RepaintCounter::installOn (facade().getVuMeter());
        ticks (30);
        ASSERT_EQ (vu.count(), 0) << "the needle should be at rest";
        hostSets ("meter", to);
        ticks (1);
        EXPECT_GE (vu.count(), 1) << from << " -> " << to;
        vu.clear();
        ticks (30);
        EXPECT_EQ (vu.count(), 0) << "one repaint for the change, not one per tick";
        // Takes the cached image off the meter before the next pass installs a counter again; vu
        // is not used after this.
        facade().getVuMeter().setCachedComponentImage (nullptr);
    }
}
