#include "Auto.h"
#include "FiniteSample.h"
#include "GlueTexts.h"
#include "SettingsWriter.h"
#include <algorithm>
#include <cmath>

namespace corvale::autoreglage
{
namespace
{
constexpr double kCaptureSeconds = 6.0;
constexpr double kMinimumSeconds = 2.0;
constexpr double kListenLimitMs = 25000.0;
constexpr int kTimerMs = 100;
constexpr float kSilencePeak = 0.001f;   // −60 dBFS
constexpr int kMaxCaptureLength = 1 << 26;
} // namespace

Auto::Auto() : nowMs ([] { return juce::Time::getMillisecondCounterHiRes(); }) {}

Auto::~Auto()
{
    stopTimer();
    joinWorker();
}

void Auto::prepareCapture (double sampleRate, int numInputChannels)
{
    const std::lock_guard<std::mutex> lock (messageLock);

    const int channels = juce::jlimit (1, 2, numInputChannels);
    const int length = (std::isfinite (sampleRate) && sampleRate > 0.0)
                           ? static_cast<int> (std::min<double> (std::ceil (kCaptureSeconds * sampleRate), kMaxCaptureLength))
                           : 0;

    if (std::abs (sampleRate - captureSampleRate) <= 0.5 && channels == captureChannels.load()
        && length == captureLength.load())
        return;

    capturing.store (false);
    if (length != captureLength.load() || channels != captureChannels.load())
    {
        capture.setSize (channels, length);
        captureData = { capture.getWritePointer (0), channels > 1 ? capture.getWritePointer (1) : nullptr };
        captureChannels.store (channels);
        captureLength.store (length);
    }
    captureSampleRate = sampleRate;
    writePosition.store (0);
}

void Auto::captureBlock (const float* const* channels, int numChannels, int numSamples, bool blockIsSilent) noexcept
{
    if (! capturing.load (std::memory_order_acquire))
        return;

    const int length = captureLength.load (std::memory_order_relaxed);
    const int position = writePosition.load (std::memory_order_relaxed);
    const int remaining = length - position;
    if (remaining < 1 || numSamples < 1 || numChannels < 1 || channels == nullptr)
        return;

    float peak = 0.0f;
    if (! blockIsSilent)
        for (int c = 0; c < numChannels; ++c)
            if (channels[c] != nullptr)
                for (int i = 0; i < numSamples; ++i)
                    peak = std::max (peak, std::abs (finiteOrZero (channels[c][i])));
    if (peak < kSilencePeak)
        return;

    const int k = std::min (remaining, numSamples);
    const int stored = captureChannels.load (std::memory_order_relaxed);
    for (int j = 0; j < stored; ++j)
    {
        // A mono block fills both channels of a stereo capture.
        const float* source = channels[std::min (j, numChannels - 1)];
        float* destination = captureData[static_cast<size_t> (j)] + position;
        for (int i = 0; i < k; ++i)
            destination[i] = source != nullptr ? finiteOrZero (source[i]) : 0.0f;
    }

    // A block still in flight from a capture that was stopped and restarted must not
    // move the new count.
    int expected = position;
    if (writePosition.compare_exchange_strong (expected, position + k, std::memory_order_release,
                                               std::memory_order_relaxed)
        && position + k >= length)
        capturing.store (false, std::memory_order_relaxed);
}

void Auto::start()
{
    if (captureLength.load() == 0 || ! analyse)
    {
        fail (texts::notReady());
        return;
    }
    writePosition.store (0);
    setStatus ({});
    listenStartMs = nowMs();
    state.store (Listening);
    capturing.store (true, std::memory_order_release);
    startTimer (kTimerMs);
}

void Auto::stop()
{
    capturing.store (false);
    state.store (Idle);
    stopTimer();
    setStatus (texts::stopped());
}

void Auto::restore()
{
    if (valueTree != nullptr)
        applySettings (*valueTree, previousSettings);
    previousSettings.clear();
    state.store (Idle);
    setStatus (texts::restored());
}

void Auto::fail (const juce::String& reason)
{
    capturing.store (false);
    setStatus (texts::failure (reason));
    state.store (Failed);
    stopTimer();
}

void Auto::setStatus (const juce::String& text)
{
    const std::lock_guard<std::mutex> lock (messageLock);
    statusMessage = text;
}

juce::String Auto::getStatus() const
{
    const std::lock_guard<std::mutex> lock (messageLock);
    return statusMessage;
}

void Auto::timerCallback()
{
    switch (state.load())
    {
        case Listening:
            if (writePosition.load (std::memory_order_acquire) < captureLength.load()
                && nowMs() - listenStartMs < kListenLimitMs)
                return;
            finishListening();
            return;

        case Computing:
            if (! resultReady.load (std::memory_order_acquire))
                return;
            joinWorker();
            if (result.error.isNotEmpty())
            {
                resultReady.store (false);
                fail (result.error);
                return;
            }
            if (hostHearsSettings && ! hostHearsSettings())
            {
                if (getStatus() != texts::waitingForWindow())
                    setStatus (texts::waitingForWindow());
                return;   // the decision is kept; the timer asks again
            }
            resultReady.store (false);
            takeResult();
            return;

        default:
            stopTimer();
            return;
    }
}

void Auto::finishListening()
{
    capturing.store (false);
    // Read once: a block still in flight can only add samples beyond this count.
    const int heard = writePosition.load (std::memory_order_acquire);
    if (heard < static_cast<int> (kMinimumSeconds * captureSampleRate))
    {
        fail (texts::heardTooLittle());
        return;
    }

    state.store (Computing);
    // The copy is the worker's input: no earlier worker may still be reading it.
    joinWorker();
    resultReady.store (false);
    const int channels = captureChannels.load();
    analysisCopy.setSize (channels, heard);
    for (int c = 0; c < channels; ++c)
        std::copy (captureData[static_cast<size_t> (c)], captureData[static_cast<size_t> (c)] + heard,
                   analysisCopy.getWritePointer (c));

    try
    {
        worker = std::thread (&Auto::runWorker, this, analyse, captureSampleRate);
    }
    catch (const std::system_error&)
    {
        fail (texts::computationFailed());
    }
}

void Auto::runWorker (Analysis analysis, double sampleRate)
{
    Resultat outcome;
    try
    {
        outcome = analysis (analysisCopy, sampleRate);
    }
    catch (...)
    {
        outcome = Resultat {};
        outcome.error = texts::computationFailed();
    }
    result = std::move (outcome);
    resultReady.store (true, std::memory_order_release);   // only after the result is complete
}

void Auto::takeResult()
{
    previousSettings.clear();
    if (valueTree != nullptr)
    {
        previousSettings = currentValues (*valueTree, result.settings);
        applySettings (*valueTree, result.settings);
    }
    setStatus (result.summary);
    state.store (Applied);
    stopTimer();
}

void Auto::joinWorker()
{
    if (worker.joinable())
        worker.join();
}
} // namespace corvale::autoreglage
