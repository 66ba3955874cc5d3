#pragma once
#include <juce_graphics/juce_graphics.h>

// The recurring hardware of the faceplate, each painted by one stateless routine at a
// centre and size in the caller's local pixels. Angles are in degrees, 0 at twelve
// o'clock, clockwise. Where a routine takes an opacity, 0 leaves nothing on the image.
namespace drawing
{
// Fixed engraving colours; they do not follow the light or dark theme.
inline const juce::Colour ivory { 0xFFF0E7D2 };
inline const juce::Colour paleIvory { 0xFFF3E8CB };

// The point at angleDegrees and distance from centre.
juce::Point<float> pointAt (juce::Point<float> centre, float distance, float angleDegrees);
}

// A soft circular shadow under a round object, offset down by drop pixels.
void drawDropShadow (juce::Graphics& g, juce::Point<float> centre, float radius, float strength, float drop);

// An indicator lamp in a metal bezel; level 0 (dark glass) .. 1 (fully lit, with halo).
void drawLamp (juce::Graphics& g, juce::Point<float> centre, float radius, juce::Colour colour, float level);

// A toggle lever on a hexagonal nut with its bat pointing up or down.
void drawToggleLever (juce::Graphics& g, juce::Point<float> pivot, bool up, float opacity);

// A chicken-head pointer knob turned to angleDegrees.
void drawPointerKnob (juce::Graphics& g, juce::Point<float> centre, float radius, float angleDegrees, float opacity);

// A knurled knob: with a machined metal cap and rim dot when capped, else a dark cap and pointer line.
void drawKnurledKnob (juce::Graphics& g, juce::Point<float> centre, float radius, float angleDegrees,
                      float opacity, bool capped);

// A cross-head screw of the given diameter.
void drawScrewHead (juce::Graphics& g, juce::Point<float> centre, float diameter);

// One line of text with a shadow 0.9 px below it (none when shadowAlpha <= 0); never ellipsised.
void drawShadowedText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                       juce::Colour colour, const juce::Font& font, juce::Justification justification,
                       float shadowAlpha);
