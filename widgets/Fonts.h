#pragma once
#include <juce_graphics/juce_graphics.h>

// The four type families of the faceplate. Each returns an embedded open-licence face
// (see fonts/README.md), never a system font, so the plate is engraved identically on
// every machine. Sizes are font heights in pixels.

// Status line text; only the bold flag of styleFlags selects a face (regular otherwise).
juce::Font fontAvenirNext (float size, int styleFlags);
// Maker's name and the VU legend; bold, extra kerning 0.32.
juce::Font fontFutura (float size);
// Scale numbers of knobs and meter; bold, no extra kerning.
juce::Font fontDinAlternate (float size);
// Engraved captions, lever words and titles; bold, extra kerning 0.06.
juce::Font fontDinCondensed (float size);

// The characters of text that the embedded face behind font does not draw itself, each
// once and in order; empty when it draws them all. For a font that is none of the four
// above, every character counts as missing. Line breaks are not drawn and never count.
juce::String charactersMissingFrom (const juce::Font& font, const juce::String& text);
