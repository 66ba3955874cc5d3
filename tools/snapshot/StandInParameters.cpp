/*
 * Builds a processor whose only working part is a parameter tree, filled once from a fixed layout
 * when it is constructed. Small factories make the float, choice and on/off parameters, and the
 * float ones carry a formatter that supplies their display text. Callers look a parameter up by
 * its ID and move it in its own units, which are turned into the 0 to 1 scale that the host
 * notification expects.
 */
#include "StandInParameters.h"

namespace
{
using Range = juce::NormalisableRange<float>;

// The centre value lands at proportion 0.5 and must lie strictly between start and end. Attack
// runs from 0.4 to 35 with 3.75 at half travel, which gives the short times more of the knob.
Range skewed (float start, float end, float interval, float centre)
{
    Range r (start, end, interval);
    r.setSkewForCentre (centre);
    return r;
}

// Decimal comma and the true minus sign, as the faceplate writes numbers.
juce::String french (float v, int decimals, const char* unit)
{
    // Values that would round to zero become a plain 0 first, so -0.04 at one decimal reads "0,0"
    // and not a zero with a minus sign.
    auto text = juce::String (std::abs (v) < 0.5f * std::pow (10.0f, (float) -decimals) ? 0.0f : v, decimals)
                    .replaceCharacter ('.', ',')
                    .replace ("-", juce::String (juce::CharPointer_UTF8 ("\xe2\x88\x92")));
    return juce::String (unit).isEmpty() ? text : text + " " + unit;
}

std::unique_ptr<juce::RangedAudioParameter> number (const char* id, const char* name, Range range, float def,
                                                   int decimals, const char* unit)
{
    // The lambda keeps the bare unit pointer and is called long after this function returns, so
    // the unit has to be a string literal or something else that lives as long as the parameter.
    auto attributes = juce::AudioParameterFloatAttributes().withStringFromValueFunction (
        [decimals, unit] (float v, int) { return french (v, decimals, unit); });
    return std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 1 }, name, range, def, attributes);
}

std::unique_ptr<juce::RangedAudioParameter> choice (const char* id, const char* name, juce::StringArray items, int def)
{
    return std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { id, 1 }, name, items, def);
}

std::unique_ptr<juce::RangedAudioParameter> toggle (const char* id, const char* name)
{
    return std::make_unique<juce::AudioParameterBool> (juce::ParameterID { id, 1 }, name, false);
}

juce::AudioProcessorValueTreeState::ParameterLayout layout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout l;
    // The last argument of a choice is an index from 0, so Timing's default of 1 selects "2". For
    // a number, the default is in its own units, followed by the decimals shown and the unit.
    l.add (choice ("model", "Model", { "I", "II", "III" }, 0),
           number ("compress", "Compress", Range (0.0f, 10.0f, 0.01f), 3.0f, 1, ""),
           number ("makeup", "Make-Up", Range (-12.0f, 24.0f, 0.1f), 0.0f, 1, "dB"),
           choice ("timing", "Timing", { "1", "2", "3", "4", "5", "6", "VAR" }, 1),
           number ("attack", "Attack", skewed (0.4f, 35.0f, 0.01f, 3.75f), 10.0f, 1, "ms"),
           number ("recovery", "Recovery", skewed (0.02f, 3.6f, 0.001f, 0.27f), 0.4f, 2, "s"),
           choice ("ratio", "Ratio", { "VARI", "2:1", "4:1", "8:1", "LIMIT" }, 0),
           toggle ("density", "Density"),
           toggle ("xfmr", "Xfmr"),
           number ("punch", "Punch", Range (0.0f, 100.0f, 1.0f), 0.0f, 0, "%"),
           number ("drive", "Drive", Range (0.0f, 10.0f, 0.01f), 3.0f, 1, ""),
           number ("tone", "Tone", Range (-5.0f, 5.0f, 0.1f), 0.0f, 1, ""),
           choice ("schpf", "SC HPF", { "OFF", "40 Hz", "60 Hz", "90 Hz", "120 Hz", "150 Hz", "220 Hz" }, 0),
           number ("mix", "Mix", Range (0.0f, 100.0f, 1.0f), 100.0f, 0, "%"),
           choice ("channel", "Channel", { "STEREO", "DUAL MONO" }, 0),
           choice ("meter", "Meter", { "GR", "IN", "OUT", juce::String (juce::CharPointer_UTF8 ("OUT\xe2\x88\x92IN")) }, 0),
           number ("cal", "Cal", Range (-24.0f, -6.0f, 0.5f), -18.0f, 1, "dBFS"),
           toggle ("agc", "Auto Gain"),
           toggle ("bypass", "Bypass"));
    return l;
}
} // namespace

StandInParameters::StandInParameters()
    : juce::AudioProcessor (BusesProperties().withInput ("Input", juce::AudioChannelSet::stereo())
                                             .withOutput ("Output", juce::AudioChannelSet::stereo())),
      state (*this, nullptr, "SNAPSHOT", layout())
{
}

// The ID must be one of those in layout(). The processor owns the parameter, so the reference is
// good for as long as this object lives.
juce::RangedAudioParameter& StandInParameters::get (const juce::String& id)
{
    auto* p = state.getParameter (id);
    jassert (p != nullptr);
    return *p;
}

void StandInParameters::set (const juce::String& id, float value)
{
    auto& p = get (id);
    // For a choice the value is its index: 6 on "timing" becomes 6 / 6 = 1.0 and selects VAR.
    p.setValueNotifyingHost (p.convertTo0to1 (value));
}
