/*
 * Builds the parameter layout and translates the continuous values to and from the text shown to
 * the user. The float parameters carry callbacks that lead to valueToText and textToValue, which
 * pick the format or the limits by parameter ID. Choices and switches use JUCE's own text
 * handling. A new continuous parameter therefore needs an entry in the layout and a branch in both
 * conversion functions.
 */
#include "Parameters.h"
#include "NumberText.h"

namespace vesk::params
{
namespace
{
using Range = juce::NormalisableRange<float>;

float clampTo (double v, float lo, float hi) { return juce::jlimit (lo, hi, static_cast<float> (v)); }

Range skewedRange (float start, float end, float interval, float centre)
{
    Range range (start, end, interval);
    // The centre value lands at normalised position 0.5, so recovery reaches 0.27 s at mid-travel
    // although its range runs to 3.6 s. It must lie strictly between start and end.
    range.setSkewForCentre (centre);
    return range;
}

std::unique_ptr<juce::RangedAudioParameter> floatParameter (const char* id, const char* name, Range range,
                                                             float defaultValue, const char* unit)
{
    const juce::String key (id);
    // The callbacks live as long as the parameter, so they hold their own copy of the ID.
    auto attributes = juce::AudioParameterFloatAttributes()
                          .withLabel (unit)
                          .withStringFromValueFunction ([key] (float v, int) { return valueToText (key, v); })
                          .withValueFromStringFunction ([key] (const juce::String& t) { return textToValue (key, t); });
    return std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 1 }, name, range, defaultValue, attributes);
}

std::unique_ptr<juce::RangedAudioParameter> choiceParameter (const char* id, const char* name,
                                                              const juce::StringArray& choices, int defaultIndex)
{
    return std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { id, 1 }, name, choices, defaultIndex);
}

std::unique_ptr<juce::RangedAudioParameter> switchParameter (const char* id, const char* name)
{
    return std::make_unique<juce::AudioParameterBool> (juce::ParameterID { id, 1 }, name, false);
}

// Labels come from the frequency table so that a choice's index also finds its frequency: index 3
// is "90 Hz". Entry 0 is skipped in the loop because "OFF" already stands for it.
juce::StringArray scHpfChoices()
{
    juce::StringArray choices { "OFF" };
    for (size_t i = 1; i < scHpfFrequencies.size(); ++i)
        choices.add (juce::String (scHpfFrequencies[i]) + " Hz");
    return choices;
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout createLayout()
{
    const juce::String outMinusIn = "OUT" + numtext::minusSign() + "IN";
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    // The order of the labels carries meaning, because a choice is saved and read as its index.
    // "DUAL MONO" has to stay at index 1, which readSnapshot tests for. Defaults are indexes too:
    // timing starts at 1, the label "2".
    layout.add (choiceParameter ("model", "Model", { "I", "II", "III" }, 0),
                floatParameter ("compress", "Compress", Range (0.0f, 10.0f, 0.01f), 3.0f, ""),
                floatParameter ("makeup", "Make-Up", Range (-12.0f, 24.0f, 0.1f), 0.0f, "dB"),
                choiceParameter ("timing", "Timing", { "1", "2", "3", "4", "5", "6", "VAR" }, 1),
                floatParameter ("attack", "Attack", skewedRange (0.4f, 35.0f, 0.01f, 3.75f), 10.0f, "ms"),
                floatParameter ("recovery", "Recovery", skewedRange (0.02f, 3.6f, 0.001f, 0.27f), 0.4f, "s"),
                choiceParameter ("ratio", "Ratio", { "VARI", "2:1", "4:1", "8:1", "LIMIT" }, 0),
                switchParameter ("density", "Density"),
                switchParameter ("xfmr", "Xfmr"),
                floatParameter ("punch", "Punch", Range (0.0f, 100.0f, 1.0f), 0.0f, "%"),
                floatParameter ("drive", "Drive", Range (0.0f, 10.0f, 0.01f), 3.0f, ""),
                floatParameter ("tone", "Tone", Range (-5.0f, 5.0f, 0.1f), 0.0f, ""),
                choiceParameter ("schpf", "SC HPF", scHpfChoices(), 0),
                floatParameter ("mix", "Mix", Range (0.0f, 100.0f, 1.0f), 100.0f, "%"),
                choiceParameter ("channel", "Channel", { "STEREO", "DUAL MONO" }, 0),
                choiceParameter ("meter", "Meter", { "GR", "IN", "OUT", outMinusIn }, 0),
                floatParameter ("cal", "Cal", Range (-24.0f, -6.0f, 0.5f), -18.0f, "dBFS"),
                switchParameter ("agc", "Auto Gain"),
                switchParameter ("bypass", "Bypass"));
    return layout;
}

juce::String valueToText (const juce::String& id, float value)
{
    const double x = value;
    if (id == "compress")  return numtext::fixed (x, 1);
    if (id == "makeup")    return numtext::withSign (x) + " dB";
    // Zero decimals means the shortest form, not a whole number: 12.34 shows as "12,34 ms", while
    // 5.0 shows as "5,0 ms".
    if (id == "attack")    return numtext::fixed (x, x < 10.0 ? 1 : 0) + " ms";
    // 0.4 shows as "400 ms" and 1.5 as "1,50 s". The unit matters when the text is read back,
    // since textToValue looks for "ms".
    if (id == "recovery")  return x < 1.0 ? numtext::fixed (1000.0 * x, 0) + " ms" : numtext::fixed (x, 2) + " s";
    if (id == "punch" || id == "mix") return juce::String (juce::roundToInt (x)) + " %";
    if (id == "drive")     return x < 0.05 ? juce::String ("CLEAN") : numtext::fixed (x, 1);
    if (id == "tone")      return std::abs (x) < 0.05 ? juce::String ("0") : numtext::withSign (x);
    if (id == "cal")       return numtext::withSign (x) + " dBFS";
    return numtext::fixed (x, 2);
}

// The limits repeat the ranges in createLayout and have to change together with them. Unreadable
// text parses as 0 and is then clamped like a number, so it gives 0.4 ms for attack.
float textToValue (const juce::String& id, const juce::String& text)
{
    const double v = numtext::parse (text);
    if (id == "compress")  return clampTo (v, 0.0f, 10.0f);
    if (id == "makeup")    return clampTo (v, -12.0f, 24.0f);
    if (id == "attack")    return clampTo (v, 0.4f, 35.0f);
    if (id == "recovery")
    {
        // "250 ms", or a bare number too large to be seconds, is read as milliseconds.
        const bool millis = text.containsIgnoreCase ("ms") || v > 3.6;
        // "250" becomes 0.25 s and "1,5" stays 1.5 s, while "2 ms" becomes 0.002 and is raised to
        // the minimum of 0.02 s.
        return clampTo (millis ? v / 1000.0 : v, 0.02f, 3.6f);
    }
    if (id == "punch" || id == "mix") return clampTo (v, 0.0f, 100.0f);
    if (id == "drive")     return text.containsIgnoreCase ("clean") ? 0.0f : clampTo (v, 0.0f, 10.0f);
    if (id == "tone")      return clampTo (v, -5.0f, 5.0f);
    // The whole range is negative, so the sign may be left out: "18" and "−18" both give −18.
    if (id == "cal")       return clampTo (-std::abs (v), -24.0f, -6.0f);
    return 0.0f;   // not one of the continuous parameters
}
} // namespace vesk::params
