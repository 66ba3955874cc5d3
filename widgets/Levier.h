#pragma once
#include "Accessible.h"
#include "GestureGuard.h"
#include <juce_audio_processors/juce_audio_processors.h>

// A two-position toggle lever for an on/off or two-way parameter, with a word engraved
// above and below it. A click flips the parameter; the bat points at the word in force.
// From the keyboard: Up and Down put it where they point, Return flips it. To a screen
// reader it is a toggle whose state reads as its two words do.
class Levier : public juce::Component, public juce::SettableTooltipClient, public accessible::Focusable
{
public:
    // upperState: the parameter state (on = value above 0.5) that upperLabel stands for.
    Levier (juce::RangedAudioParameter& parameter, juce::String upperLabel, juce::String lowerLabel,
            bool upperState, juce::String helpText);
    ~Levier() override;

    // An inactive lever is dimmed and lets clicks through to what lies beneath it.
    void setInactive (bool shouldBeInactive);
    bool isInactive() const noexcept { return inactive; }

    bool isOn() const noexcept { return on; }
    bool isPointingUp() const noexcept { return on == upperState; }

    // Puts the bat up or down (one complete gesture; nothing when it is there already).
    void point (bool up);
    void flip() { point (! isPointingUp()); }
    const juce::String& wordInForce() const noexcept { return isPointingUp() ? upperLabel : lowerLabel; }

    void mouseDown (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void focusGained (FocusChangeType) override;
    void paint (juce::Graphics&) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
    juce::Path focusRing() const override;

private:
    void valueArrived (float newValue);

    juce::RangedAudioParameter& parameter;
    const juce::String upperLabel, lowerLabel;
    const bool upperState;
    const juce::String helpText;
    bool on = false;
    bool inactive = false;
    GestureGuard gesture { *this };   // a click is one complete gesture

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Levier)
};
