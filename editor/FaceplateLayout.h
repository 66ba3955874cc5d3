#pragma once
#include "KnobSettings.h"
#include "Plaque.h"
#include <juce_graphics/juce_graphics.h>
#include <vector>

// Where everything sits on the 1280 × 494 design faceplate and how every knob is scaled.
// The facade is laid out once from these tables and only ever scaled afterwards.
namespace layout
{
inline constexpr int designWidth = 1280;
inline constexpr int designHeight = 494;
inline constexpr int plateHeight = 460;   // the status strip takes the rows below

struct KnobSpec
{
    const char* parameterId;
    KnobSettings settings;
    juce::Rectangle<int> bounds;
};

struct LeverSpec
{
    const char* parameterId;
    const char* upperLabel;
    const char* lowerLabel;
    bool upperState;              // the parameter state the upper word stands for
    juce::Rectangle<int> bounds;
};

// In the order of construction (and so of the z-order among them).
std::vector<KnobSpec> knobs();
std::vector<LeverSpec> levers();

inline const juce::Rectangle<int> plateBounds { 0, 0, designWidth, plateHeight };
inline const juce::Rectangle<int> vuMeterBounds { 520, 20, 260, 176 };
inline const juce::Rectangle<int> valveWindowBounds { 996, 24, 108, 108 };
inline const juce::Rectangle<int> glueButtonBounds { 1107, 48, 118, 44 };
inline const juce::Rectangle<int> inLampBounds { 997, 211, 30, 30 };
inline const juce::Rectangle<int> autoGainLampBounds { 1101, 147, 30, 30 };

inline constexpr juce::uint32 inLampColour = 0xFFE8463A;
inline constexpr juce::uint32 autoGainLampColour = 0xFFE2A54C;

std::vector<Plaque::Caption> captions();
// The word engraved under a control (a parameter ID, or "glue" for the glue button): its
// name to a screen reader too.
juce::String captionFor (const juce::String& id);
std::vector<Plaque::Label> labels();
std::vector<Plaque::Section> sections();
// Engraves every caption, label and section above onto the plate.
void engrave (Plaque& plate);
} // namespace layout
