#pragma once
#include "Parameters.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <array>
#include <atomic>

// The nineteen control ports as the processor's parameters. The host writes plain values
// into the ports; on the audio thread a new value is clamped and snapped as the parameter
// itself would, and taken by the parameter at once (the processor reads it from there). The
// parameter's listeners (the value tree, the faceplate's controls) hear of it on the message
// thread at the next timer tick, so the audio thread never takes their locks.
class PortParameters : private juce::Timer
{
public:
    explicit PortParameters (juce::AudioProcessorValueTreeState& parameters);
    ~PortParameters() override;

    // Audio thread. Takes a port's value if it differs from the last one seen on that port,
    // so that a change made on the faceplate holds until the host sends a different value.
    void takePortValue (int index, float plainValue) noexcept;

    // Message thread: a host's port event, when the faceplate hears of a change before the
    // audio thread does (or the host is not running audio).
    void takeHostValue (int index, float plainValue);

    // Message thread: tells the listeners of every change still pending.
    void flush();

    // True while listeners are told of a change that came from the host, which must not be
    // sent back to it.
    bool isAnnouncingHostChange() const noexcept { return announcingHostChange; }

    juce::RangedAudioParameter& parameter (int index) const noexcept { return *parameters[(size_t) index]; }

private:
    void timerCallback() override { flush(); }
    float normalisedFor (int index, float plainValue) const noexcept;

    std::array<juce::RangedAudioParameter*, vesk::params::count> parameters {};
    std::array<float, vesk::params::count> lastPortValue {};
    std::array<bool, vesk::params::count> portSeen {};
    std::array<std::atomic<bool>, vesk::params::count> pending {};
    bool announcingHostChange = false;
};
