#pragma once
#include <juce_core/juce_core.h>

// The faceplate has no manual: every control carries its own help text, and its tooltip
// adds the control's current value on a line of its own.
namespace helptext
{
// Help text of a knob or lever, by parameter ID ("bypass" for IN / OUT); empty if unknown.
juce::String forParameter (const juce::String& parameterId);

// The lamps' own texts, shown where the lamps lie over nothing that takes clicks.
juce::String inLamp();
juce::String autoGainLamp();

// The line break and arrow that introduce the current value in every tooltip.
juce::String valueIntroducer();
// Appended to a knob's tooltip while it has no effect in the current setting.
juce::String noEffectSuffix();

// helpText, then the current value on a line of its own, then the no-effect note if inactive.
juce::String knobTooltip (const juce::String& helpText, const juce::String& valueText, bool inactive);
// helpText, then the word in force on a line of its own.
juce::String leverTooltip (const juce::String& helpText, const juce::String& wordInForce);
}
