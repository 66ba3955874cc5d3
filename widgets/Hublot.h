#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

// A porthole in a screwed bezel showing a glass valve whose heater glows brighter with
// more drive and output level, and flickers faintly. Takes no clicks.
class Hublot : public juce::Component, public juce::SettableTooltipClient
{
public:
    Hublot();

    // One timer tick. drive in the drive parameter's units, outputDb in dB, tick the
    // editor's tick counter; glowState is the editor's smoothed glow, read and updated.
    void advanceGlow (float drive, float outputDb, bool active, int tick, float& glowState);

    void setGlow (float newGlow);
    float getGlow() const noexcept { return glow; }

    void paint (juce::Graphics&) override;

private:
    float glow = 0.5f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Hublot)
};
