/*
 * Translates between the host's CLAP parameter calls and JUCE's parameters, and carries changes
 * both ways. A host event sets its parameter at once and raises a flag, which a later timer tick
 * or a save clears while telling the listeners. Edits on the message thread arrive through the
 * processor's listener callbacks, pass a filter that drops echoes of host changes and restored
 * states, and wait in a ring buffer until the host collects them.
 */
#include "ClapParameters.h"
#include <cmath>

namespace
{
// A position as the faceplate shows it: the shortest decimal that the parameter takes to the
// same position. A default kept as a position reads back as 9.99999905 where the faceplate
// says 10; hosts would show users the former.
double plainAsShown (const juce::RangedAudioParameter& p, float normalised)
{
    const double plain = p.convertFrom0to1 (normalised);
    // Tries whole numbers first, then one more decimal each time, up to eleven. A plain 2.5 is
    // tried as 3, which fails if 3 has a position of its own, and then as 2.5. If no rounding
    // leads back to exactly the same float position, the unrounded value is returned.
    for (int places = 0; places < 12; ++places)
    {
        const double scale = std::pow (10.0, places);
        const double shown = std::round (plain * scale) / scale;
        if (p.convertTo0to1 ((float) shown) == normalised)
            return shown;
    }
    return plain;
}
} // namespace

ClapParameters::ClapParameters (juce::AudioProcessor& owner, juce::AudioProcessorValueTreeState& state)
    : processor (owner)
{
    for (size_t i = 0; i < parameters.size(); ++i)
    {
        // An unknown ID gives null here; find hands that null on, and its callers treat it like an
        // ID out of range.
        parameters[i] = state.getParameter (vesk::params::ids[i]);
        jassert (parameters[i] != nullptr);
    }
    processor.addListener (this);
    startTimer (20);
}

ClapParameters::~ClapParameters()
{
    // Both sources of callbacks are cut before the members go. The processor must still be alive
    // here, so its owner destroys this object first.
    stopTimer();
    processor.removeListener (this);
}

juce::RangedAudioParameter* ClapParameters::find (clap_id id) const noexcept
{
    // The ID is unsigned, so this one comparison also turns away CLAP_INVALID_ID, the largest
    // value.
    return id < parameters.size() ? parameters[id] : nullptr;
}

bool ClapParameters::info (uint32_t index, clap_param_info& out) const
{
    const auto* p = find (index);
    if (p == nullptr)
        return false;
    out = {};
    out.id = index;
    out.flags = CLAP_PARAM_IS_AUTOMATABLE;
    if (dynamic_cast<const juce::AudioParameterChoice*> (p) != nullptr)
        out.flags |= CLAP_PARAM_IS_STEPPED | CLAP_PARAM_IS_ENUM;
    if (dynamic_cast<const juce::AudioParameterBool*> (p) != nullptr)
        out.flags |= CLAP_PARAM_IS_STEPPED;
    if (p == processor.getBypassParameter())
        out.flags |= CLAP_PARAM_IS_BYPASS;
    p->getName (CLAP_NAME_SIZE).copyToUTF8 (out.name, CLAP_NAME_SIZE);
    const auto& range = p->getNormalisableRange();
    out.min_value = range.start;
    out.max_value = range.end;
    // The same rounding as in value(), so a parameter at its default reports exactly this number.
    out.default_value = plainAsShown (*p, p->getDefaultValue());
    return true;
}

bool ClapParameters::value (clap_id id, double& out) const
{
    const auto* p = find (id);
    if (p == nullptr)
        return false;
    out = plainAsShown (*p, p->getValue());
    return true;
}

bool ClapParameters::valueToText (clap_id id, double plain, char* out, uint32_t capacity) const
{
    const auto* p = find (id);
    if (p == nullptr || out == nullptr || capacity == 0 || ! std::isfinite (plain))
        return false;
    const auto& range = p->getNormalisableRange();
    const auto normalised = p->convertTo0to1 (juce::jlimit (range.start, range.end, (float) plain));
    // getText counts characters but the buffer counts bytes: the copy's own limit keeps multi-byte
    // text inside it, terminator included.
    p->getText (normalised, (int) capacity).copyToUTF8 (out, capacity);
    return true;
}

bool ClapParameters::textToValue (clap_id id, const char* text, double& out) const
{
    const auto* p = find (id);
    if (p == nullptr || text == nullptr)
        return false;
    const auto typed = juce::String::fromUTF8 (text).trim();
    // A choice is named by one of its own texts; anything else is not a value of it.
    if (auto* choice = dynamic_cast<const juce::AudioParameterChoice*> (p); choice != nullptr && ! choice->choices.contains (typed))
        return false;
    // getValueForText answers with a position from 0 to 1, while the host expects the plain
    // number.
    out = p->convertFrom0to1 (p->getValueForText (typed));
    return true;
}

void ClapParameters::takeEvent (const clap_event_header& event) noexcept
{
    if (event.space_id != CLAP_CORE_EVENT_SPACE_ID || event.type != CLAP_EVENT_PARAM_VALUE
        || event.size < sizeof (clap_event_param_value))
        return;
    const auto& change = reinterpret_cast<const clap_event_param_value&> (event);
    auto* p = find (change.param_id);
    if (p == nullptr)
        return;
    // Out of range is clamped and snapped as the parameter does; a non-finite value means the default.
    const auto& range = p->getNormalisableRange();
    const float normalised = std::isfinite (change.value)
                                 ? p->convertTo0to1 (juce::jlimit (range.start, range.end, (float) change.value))
                                 : p->getDefaultValue();
    if (p->getValue() == normalised)
        return;
    // setValue calls no listeners, so none of their work runs on this thread. The flag must follow
    // the value: raised first, it could be cleared while the old value was still in place, and the
    // new one would go unannounced.
    p->setValue (normalised);
    unannounced[change.param_id].store (true, std::memory_order_release);
}

void ClapParameters::announceHostChanges()
{
    // Announcing also calls this object's own listener callback before it returns; the flag keeps
    // the host's value from being queued back to the host.
    const juce::ScopedValueSetter<bool> hostChange (announcingHostChange, true);
    // Each flag is cleared before its value is read, so a change arriving in between raises it
    // again for the next tick. Three host values within one tick give one announcement, of the
    // latest.
    for (size_t i = 0; i < parameters.size(); ++i)
        if (unannounced[i].exchange (false, std::memory_order_acq_rel))
            parameters[i]->sendValueChangedMessageToListeners (parameters[i]->getValue());
}

bool ClapParameters::fromFaceplateOrGlue (int index) const
{
    // The thread first: only the message thread reads the flag it writes.
    return juce::MessageManager::existsAndIsCurrentThread() && juce::isPositiveAndBelow (index, (int) vesk::params::count)
        && ! announcingHostChange && ! silenced.load();
}

void ClapParameters::audioProcessorParameterChanged (juce::AudioProcessor*, int index, float normalised)
{
    // The index is the parameter's place in the processor and is used as its CLAP ID, so the
    // processor's order must match vesk::params::ids.
    if (fromFaceplateOrGlue (index))
        send ({ CLAP_EVENT_PARAM_VALUE, (clap_id) index, parameters[(size_t) index]->convertFrom0to1 (normalised) });
}

void ClapParameters::audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index)
{
    if (fromFaceplateOrGlue (index))
        send ({ CLAP_EVENT_PARAM_GESTURE_BEGIN, (clap_id) index, 0.0 });
}

void ClapParameters::audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index)
{
    if (fromFaceplateOrGlue (index))
        send ({ CLAP_EVENT_PARAM_GESTURE_END, (clap_id) index, 0.0 });
}

void ClapParameters::send (Change change)
{
    // Only the message thread writes. A host that does not call for a long time loses the
    // newest changes, never the order of those it gets.
    {
        // The slot becomes visible to the reader when scope is destroyed, so the change is stored
        // inside this block and the flush requested after it. AbstractFifo keeps one slot free:
        // 512 slots hold 511 waiting changes.
        const auto scope = queue.write (1);
        if (scope.blockSize1 + scope.blockSize2 == 0)
            return;
        changes[(size_t) (scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)] = change;
    }
    if (requestFlush)
        requestFlush();
}

void ClapParameters::sendWaitingChanges (const clap_output_events* out) noexcept
{
    if (out == nullptr || out->try_push == nullptr)
        return;
    while (queue.getNumReady() > 0)
    {
        int start1, size1, start2, size2;
        queue.prepareToRead (1, start1, size1, start2, size2);
        const auto& change = changes[(size_t) (size1 > 0 ? start1 : start2)];
        bool taken;
        if (change.type == CLAP_EVENT_PARAM_VALUE)
        {
            clap_event_param_value event {};
            // Time 0 puts the event at the start of the block.
            event.header = { sizeof (event), 0, CLAP_CORE_EVENT_SPACE_ID, change.type, 0 };
            event.param_id = change.id;
            // In CLAP, -1 is the wildcard: the value applies to the whole parameter, not to one
            // note, port, channel or key.
            event.note_id = -1;
            event.port_index = event.channel = event.key = -1;
            event.value = change.value;
            taken = out->try_push (out, &event.header);
        }
        else
        {
            clap_event_param_gesture event {};
            event.header = { sizeof (event), 0, CLAP_CORE_EVENT_SPACE_ID, change.type, 0 };
            event.param_id = change.id;
            taken = out->try_push (out, &event.header);
        }
        if (! taken)
            return;   // the host's list is full: the rest goes with the next call
        // The slot is released only once the host has taken the event; until then the writer
        // cannot reuse it and a refused change stays first in line.
        queue.finishedRead (1);
    }
}
