#pragma once
#include "Resultat.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <array>
#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

namespace corvale::autoreglage
{
// The one-click glue: listens to six seconds of sound on the audio thread, analyses a copy
// of it on a worker thread, applies the result as host-visible parameter changes and can
// put the replaced values back. A 100 ms timer on the message thread drives it.
class Auto : public juce::Timer
{
public:
    enum State : int { Idle = 0, Listening = 1, Computing = 2, Applied = 3, Failed = 4 };

    using Analysis = std::function<Resultat (const juce::AudioBuffer<float>&, double sampleRate)>;

    Auto();
    ~Auto() override;   // stops the timer and waits for a running analysis

    // Message thread, not while the host processes: six seconds for this rate and layout.
    // A capture in progress survives a prepare with the same rate and layout.
    void prepareCapture (double sampleRate, int numInputChannels);

    // Audio thread: appends the block's sound while listening. Blocks quieter than
    // −60 dBFS (or marked silent) are skipped, so pauses do not count. No lock, no allocation.
    void captureBlock (const float* const* channels, int numChannels, int numSamples, bool blockIsSilent) noexcept;

    // Message thread; the button drives these.
    void start();
    void stop();
    void restore();
    void fail (const juce::String& reason);

    void setStatus (const juce::String& text);
    juce::String getStatus() const;

    void timerCallback() override;

    // Set by the processor at construction; runs on the worker thread.
    Analysis analyse;
    // Where parameters are read and written; the button points it at the processor's state.
    juce::AudioProcessorValueTreeState* valueTree = nullptr;
    // Monotonic milliseconds for the 25 s limit; replaceable so tests need not wait.
    std::function<double()> nowMs;
    // Whether settings written now reach the host (message thread). Unset, they always do. A
    // plug-in whose host hears of changes only through an open window (LV2) says so here:
    // without one, the glue keeps its decision and applies it when a window opens, so that
    // the sound never differs from what the host shows and saves.
    std::function<bool()> hostHearsSettings;

    // Read by the button and the status line without a lock.
    std::atomic<int> state { Idle };
    std::atomic<int> writePosition { 0 };
    std::atomic<int> captureLength { 0 };
    std::atomic<int> captureChannels { 0 };

    // What the last applied result replaced (message thread).
    SettingsList previousSettings;

    // Guards the status text and the capture buffer's re-allocation; never taken on the
    // audio thread.
    mutable std::mutex messageLock;

private:
    void finishListening();
    void takeResult();
    void runWorker (Analysis analysis, double sampleRate);
    void joinWorker();

    juce::String statusMessage;

    juce::AudioBuffer<float> capture;
    std::array<float*, 2> captureData {};   // the audio thread writes through these
    juce::AudioBuffer<float> analysisCopy;
    double captureSampleRate = 0.0;
    double listenStartMs = 0.0;
    std::atomic<bool> capturing { false };

    std::thread worker;
    Resultat result;
    std::atomic<bool> resultReady { false };

    JUCE_DECLARE_NON_COPYABLE (Auto)
};
} // namespace corvale::autoreglage
