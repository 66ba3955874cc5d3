#include "PortParameters.h"
#include <cmath>
#include <cstring>

PortParameters::PortParameters (juce::AudioProcessorValueTreeState& state)
{
    for (size_t i = 0; i < parameters.size(); ++i)
    {
        parameters[i] = state.getParameter (vesk::params::ids[i]);
        jassert (parameters[i] != nullptr);
    }
    startTimer (20);
}

PortParameters::~PortParameters()
{
    stopTimer();
}

float PortParameters::normalisedFor (int index, float plainValue) const noexcept
{
    const auto& p = *parameters[(size_t) index];
    const auto& range = p.getNormalisableRange();
    // A host may send anything: out of range is clamped, a non-finite value means the default.
    if (! std::isfinite (plainValue))
        return p.getDefaultValue();
    return p.convertTo0to1 (juce::jlimit (range.start, range.end, plainValue));
}

void PortParameters::takePortValue (int index, float plainValue) noexcept
{
    const auto i = (size_t) index;
    // Compared bit for bit, so that a NaN the host keeps sending counts as one change.
    if (portSeen[i] && std::memcmp (&lastPortValue[i], &plainValue, sizeof (float)) == 0)
        return;
    portSeen[i] = true;
    lastPortValue[i] = plainValue;

    auto& p = *parameters[i];
    const float normalised = normalisedFor (index, plainValue);
    if (p.getValue() == normalised)
        return;
    p.setValue (normalised);
    pending[i].store (true, std::memory_order_release);
}

void PortParameters::takeHostValue (int index, float plainValue)
{
    auto& p = *parameters[(size_t) index];
    const float normalised = normalisedFor (index, plainValue);
    if (p.getValue() != normalised)
    {
        p.setValue (normalised);
        pending[(size_t) index].store (true, std::memory_order_release);
    }
    flush();
}

void PortParameters::flush()
{
    const juce::ScopedValueSetter<bool> hostChange (announcingHostChange, true);
    for (size_t i = 0; i < parameters.size(); ++i)
        if (pending[i].exchange (false, std::memory_order_acq_rel))
            parameters[i]->sendValueChangedMessageToListeners (parameters[i]->getValue());
}
