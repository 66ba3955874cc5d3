#pragma once
#include "KnobSettings.h"
#include "Plaque.h"
#include <vector>

// What the faceplate is made of at its 1280 × 494 design size: which knob and lever
// stands where, how each knob is scaled, and what is engraved on the plate.
namespace faceplate
{
struct Knob
{
    const char* parameterId;
    KnobSettings settings;
    juce::Rectangle<int> bounds;
};

struct Lever
{
    const char* parameterId;
    juce::String upperLabel, lowerLabel;
    bool upperState;
    juce::Rectangle<int> bounds;
};

std::vector<Knob> knobs();      // in the order they are created
std::vector<Lever> levers();

inline const juce::Rectangle<int> plateBounds { 0, 0, 1280, 460 };
inline const juce::Rectangle<int> vuMeterBounds { 520, 20, 260, 176 };
inline const juce::Rectangle<int> valveWindowBounds { 996, 24, 108, 108 };
inline const juce::Rectangle<int> inLampBounds { 997, 211, 30, 30 };
inline const juce::Rectangle<int> autoGainLampBounds { 1101, 147, 30, 30 };
inline const juce::Colour inLampColour { 0xFFE8463A };
inline const juce::Colour autoGainLampColour { 0xFFE2A54C };

// Captions, labels and section frames.
void engrave (Plaque& plate);
}
