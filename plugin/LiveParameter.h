#pragma once
#include <juce_audio_processors/juce_audio_processors.h>

// A parameter's plain value, read from the parameter itself: lock-free, on any thread. A
// host's change reaches the parameter before anything that listens to it (the value tree's
// copy may hear of it a moment later, on the message thread), so the audio thread reads
// here. Holds no value of its own.
class LiveParameter
{
public:
    LiveParameter() = default;
    explicit LiveParameter (juce::RangedAudioParameter* parameter) noexcept
        : asFloat (dynamic_cast<juce::AudioParameterFloat*> (parameter)),
          asChoice (dynamic_cast<juce::AudioParameterChoice*> (parameter)),
          asBool (dynamic_cast<juce::AudioParameterBool*> (parameter))
    {
    }

    // The plain value: the number, a choice's index, a switch's 0 or 1; fallback if none.
    float plain (float fallback) const noexcept
    {
        if (asFloat != nullptr)
            return asFloat->get();
        if (asChoice != nullptr)
            return static_cast<float> (asChoice->getIndex());
        if (asBool != nullptr)
            return asBool->get() ? 1.0f : 0.0f;
        return fallback;
    }

private:
    const juce::AudioParameterFloat* asFloat = nullptr;
    const juce::AudioParameterChoice* asChoice = nullptr;
    const juce::AudioParameterBool* asBool = nullptr;
};
