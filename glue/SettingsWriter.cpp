/*
 * Moves settings between plain values and the parameters' normalised 0..1 positions, in both
 * directions. For an undo, currentValues has to be called before applySettings, since it reads
 * whatever the parameters hold at that moment.
 */
#include "SettingsWriter.h"
#include <cmath>

namespace corvale::autoreglage
{
void applySettings (juce::AudioProcessorValueTreeState& state, const SettingsList& settings)
{
    for (const auto& [id, value] : settings)
    {
        auto* parameter = state.getParameter (id);
        if (parameter == nullptr || ! std::isfinite (value))
            continue;

        const auto& range = parameter->getNormalisableRange();
        parameter->beginChangeGesture();
        // The host receives a normalised position, so the value is made legal in its own unit
        // first: 12.0 on a range of 0 to 10 becomes 10.0, then 1.0.
        const float legal = range.snapToLegalValue (juce::jlimit (range.start, range.end, value));
        parameter->setValueNotifyingHost (range.convertTo0to1 (legal));
        parameter->endChangeGesture();
    }
}

SettingsList currentValues (const juce::AudioProcessorValueTreeState& state, const SettingsList& settings)
{
    SettingsList values;
    for (const auto& entry : settings)
    {
        const auto* parameter = state.getParameter (entry.first);
        if (parameter == nullptr)
            continue;
        const auto& range = parameter->getNormalisableRange();
        const float normalised = juce::jlimit (0.0f, 1.0f, parameter->getValue());
        values.emplace_back (entry.first, range.snapToLegalValue (range.convertFrom0to1 (normalised)));
    }
    return values;
}
} // namespace corvale::autoreglage
