#pragma once
#include <juce_core/juce_core.h>

// How Vesk writes and reads numbers: French decimal comma, the true minus sign (U+2212),
// and never a negative zero. Shared by the parameters, tooltips, status line and the
// glue's summary so that every number on screen reads the same.
namespace numtext
{
// x with d decimals (d = 0: shortest form, up to six significant digits).
juce::String fixed(double x, int decimals);
// "+" or "−" followed by fixed(|x|, 1); values below 0.05 in size show as plain 0,0.
juce::String withSign(double x);
// Reads the number in a typed text: accepts "−" and ",", ignores letters, units and
// spaces; gives 0 when nothing readable is left.
double parse(const juce::String& text);

const juce::String& minusSign();
}
