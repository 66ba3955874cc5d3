#include "ThemePalette.h"

namespace corvale::theme
{
namespace
{
// The focus rings are the faceplate's own amber: deep in the light theme, pale in the dark.
const ThemePalette light { juce::Colour (0xFFF4F3F8), juce::Colour (0xFFEBE9F1), 0.22f, juce::Colour (0xFF17151F),
                           juce::Colour (0xFFFFFFFF), juce::Colour (0xFF17151F), juce::Colour (0xFFC6C3D3),
                           juce::Colour (0xFFE2A54C) };

// The dark status text is the ivory of the engravings. Its tooltip colours are unused.
const ThemePalette dark { juce::Colour (0xFF100E0C), juce::Colour (0xFF080706), 0.0f, juce::Colour (0xFFF0E7D2),
                          juce::Colour (0xFFFFFFFF), juce::Colour (0xFF17151F), juce::Colour (0xFFC6C3D3),
                          juce::Colour (0xFFFFCF86) };

// Process-wide and message-thread only: every editor sets it from the same desktop setting.
const ThemePalette* current = &dark;
} // namespace

const ThemePalette& lightPalette() { return light; }
const ThemePalette& darkPalette() { return dark; }
const ThemePalette& currentPalette() { return *current; }
void setCurrentPalette (bool isDark) { current = isDark ? &dark : &light; }
} // namespace corvale::theme
