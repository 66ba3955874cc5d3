#pragma once
#include "Accessible.h"
#include <juce_gui_basics/juce_gui_basics.h>

// A needle VU meter on a lit parchment dial (−20 .. +3 VU, with a percentage scale).
// The needle is a mass on a spring with damping: it swings, overshoots a little and
// settles. Driven by the editor's timer; takes no clicks.
class VuMetre : public juce::Component, public juce::SettableTooltipClient
{
public:
    VuMetre();

    // mode: 0 gain reduction, 1 input, 2 output, 3 (and above) output minus input.
    // active: the plug-in is engaged; a bypassed meter reads no reduction and is dimmed.
    // Repaints when the dial's look changes (active, or the mode's legend); the needle
    // repaints itself as it moves.
    void setReading (int mode, bool active, float gainReductionDb, float inputDb, float outputDb);
    // One timer tick (1/30 s) of needle motion; repaints only when the needle visibly moves.
    void advanceNeedle();
    // Puts the needle at rest on the current reading (within the end stops), without a swing.
    void placeNeedle();

    // Scale position of a level: 0 at −20 dB, 1 at +3 dB (levels limited to −40 .. +6 dB).
    static float positionOf (float levelDb);
    // The words under "VU" that say what the needle shows in a mode.
    static juce::String legendFor (int mode);

    float getReading() const noexcept { return reading; }
    float getNeedle() const noexcept { return needle; }
    float getPaintedNeedle() const noexcept { return paintedNeedle; }
    bool isActive() const noexcept { return active; }
    int getMode() const noexcept { return mode; }

    // What a screen reader reads of the meter's reading ("−2,3 dB"): its owner words it, when a
    // screen reader asks (the needle moves on every tick; nothing is worded for nobody).
    void describeWith (std::function<juce::String()> describe) { description = std::move (describe); }

    void paint (juce::Graphics&) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    std::function<juce::String()> description;
    int mode = 0;
    float reading = -60.0f;
    bool active = true;
    float needle = 0.0f;
    float velocity = 0.0f;
    float paintedNeedle = -1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VuMetre)
};
