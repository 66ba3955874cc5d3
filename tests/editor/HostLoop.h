#pragma once
#include <juce_audio_processors/juce_audio_processors.h>

// What the hosted-window programs share: the host's message loop with audio running as in a
// session (JUCE's LV2 hosting hands what a UI writes to the plug-in with the next audio
// block), and a helper program run to its end (xdotool).
namespace hostloop
{
inline juce::AudioPluginInstance* hosted = nullptr;   // fed silence while the loop runs

inline void pump (int milliseconds)
{
    juce::AudioBuffer<float> silence (2, 512);
    juce::MidiBuffer midi;
    for (int elapsed = 0; elapsed < milliseconds; elapsed += 10)
    {
        silence.clear();
        if (hosted != nullptr)
            hosted->processBlock (silence, midi);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    }
}

inline bool run (const juce::StringArray& command)
{
    juce::ChildProcess process;
    return process.start (command) && process.waitForProcessToFinish (10000) && process.getExitCode() == 0;
}
} // namespace hostloop
