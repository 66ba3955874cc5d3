#pragma once
#include <juce_core/juce_core.h>
#include <vector>

// How one knob looks and moves; the editor fills one per knob and the knob keeps it.
// Tick and label values are in the parameter's own units (dB, ms, choice index...).
struct KnobSettings
{
    struct Label
    {
        float value = 0.0f;
        juce::String text;
    };

    int style = 1;                   // 0 capped knurled, 1 plain knurled, 2 pointer, 3 trim screw
    float diameter = 44.0f;          // knob body, in pixels
    float halfSweep = 135.0f;        // degrees from the top to either end of the travel
    std::vector<Label> labels;       // scale numbers
    std::vector<float> minorTicks;
    std::vector<float> majorTicks;
    float labelFontHeight = 11.5f;
    float pixelsPerStep = 18.0f;     // drag distance per choice, for choice parameters
};
