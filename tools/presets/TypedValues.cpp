#include "TypedValues.h"
#include "Parameters.h"
#include <vector>

namespace vesk::tools
{
namespace
{
bool readsAsSwitch (const juce::String& text, bool& on)
{
    const auto t = text.trim().toLowerCase();
    if (t == "on" || t == "1" || t == "true" || t == "yes") { on = true; return true; }
    if (t == "off" || t == "0" || t == "false" || t == "no") { on = false; return true; }
    return false;
}
} // namespace

std::optional<float> readTypedValue (juce::RangedAudioParameter& parameter, const juce::String& text)
{
    float normalised = 0.0f;
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (&parameter))
    {
        int index = choice->choices.indexOf (text.trim(), true);
        if (index < 0 && text.trim().containsOnly ("0123456789") && text.trim().isNotEmpty())
            index = text.trim().getIntValue();
        if (index < 0 || index >= choice->choices.size())
            return std::nullopt;
        normalised = choice->convertTo0to1 (static_cast<float> (index));
    }
    else if (dynamic_cast<juce::AudioParameterBool*> (&parameter) != nullptr)
    {
        bool on = false;
        if (! readsAsSwitch (text, on))
            return std::nullopt;
        normalised = on ? 1.0f : 0.0f;
    }
    else
    {
        // The parameter's own parser, as in a host; it reads any text, so insist on a number
        // (or DRIVE's "clean") to catch typing mistakes on the command line.
        const bool hasNumber = text.containsAnyOf ("0123456789");
        const bool isClean = parameter.paramID == "drive" && text.containsIgnoreCase ("clean");
        if (! hasNumber && ! isClean)
            return std::nullopt;
        normalised = parameter.getValueForText (text);
    }
    return normalised;
}

bool setFromText (juce::RangedAudioParameter& parameter, const juce::String& text)
{
    const auto normalised = readTypedValue (parameter, text);
    if (! normalised.has_value())
        return false;
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (*normalised);
    parameter.endChangeGesture();
    return true;
}

juce::String describeParameters (juce::AudioProcessorValueTreeState& parameters)
{
    struct Row { juce::String id, name, range, value; };
    std::vector<Row> rows;
    for (const char* id : params::ids)
    {
        auto* p = parameters.getParameter (id);
        juce::String range;
        if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (p))
            range = choice->choices.joinIntoString (" | ");
        else if (dynamic_cast<juce::AudioParameterBool*> (p) != nullptr)
            range = "off | on";
        else
            range = p->getText (0.0f, 64) + " … " + p->getText (1.0f, 64);
        rows.push_back ({ id, p->getName (32), range, p->getCurrentValueAsText() });
    }

    // Each column as wide as its longest entry (in characters) and two spaces, so that no
    // row runs into the next column.
    int idWidth = 0, nameWidth = 0, rangeWidth = 0;
    for (const auto& r : rows)
    {
        idWidth = juce::jmax (idWidth, r.id.length());
        nameWidth = juce::jmax (nameWidth, r.name.length());
        rangeWidth = juce::jmax (rangeWidth, r.range.length());
    }
    juce::String text;
    for (const auto& r : rows)
        text << r.id.paddedRight (' ', idWidth + 2) << r.name.paddedRight (' ', nameWidth + 2)
             << r.range.paddedRight (' ', rangeWidth + 2) << "= " << r.value << "\n";
    return text;
}
} // namespace vesk::tools
