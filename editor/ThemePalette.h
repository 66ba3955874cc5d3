#pragma once
#include <juce_graphics/juce_graphics.h>

namespace corvale::theme
{
// The few colours that follow the desktop's light or dark appearance: the status strip
// and, in the light theme, the tooltips. The faceplate itself never changes colour.
struct ThemePalette
{
    juce::Colour stripTop;
    juce::Colour stripBottom;
    float stripShadowAlpha;      // the plate's shadow on the strip; 0 draws none
    juce::Colour statusText;
    juce::Colour tooltipFill;    // light theme only: the dark theme takes the framework's scheme
    juce::Colour tooltipText;
    juce::Colour tooltipOutline;
    juce::Colour focusRing;      // around the control the keyboard is on, over the plate
};

const ThemePalette& lightPalette();
const ThemePalette& darkPalette();

// The palette every open editor paints with; dark until an editor first chooses.
const ThemePalette& currentPalette();
void setCurrentPalette (bool dark);
} // namespace corvale::theme
