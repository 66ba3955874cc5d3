#pragma once
#include "Accessible.h"
#include <juce_gui_basics/juce_gui_basics.h>

// An indicator lamp. It never takes clicks: they reach whatever lies beneath it.
class Voyant : public juce::Component, public juce::SettableTooltipClient
{
public:
    explicit Voyant (juce::Colour colour);

    // 0 = dark glass .. 1 = fully lit. The caller decides when a change is worth it.
    void setLevel (float newLevel);
    float getLevel() const noexcept { return level; }

    // What a screen reader reads of the lamp ("allumé", "éteint", ...): its owner words it,
    // when a screen reader asks.
    void describeWith (std::function<juce::String()> describe) { description = std::move (describe); }

    void paint (juce::Graphics&) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    const juce::Colour colour;
    float level = 0.0f;
    std::function<juce::String()> description;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Voyant)
};
