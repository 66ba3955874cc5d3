#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

// The look of the help-text tooltips: the theme's colours (set by the editor) and the
// status line's embedded face, so that the tooltips read the same on every machine.
// The rest of the faceplate keeps the framework's default look-and-feel.
class TooltipLook : public juce::LookAndFeel_V4
{
public:
    // The face and size of every tooltip.
    static juce::Font font();

    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;
};
