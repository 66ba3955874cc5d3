#pragma once
#include "ThemePalette.h"
#include <juce_graphics/juce_graphics.h>

// The one line of text under the plate: the gain reduction or the bypass, what the auto
// gain is doing, the latency; or, for a while, what the one-click glue has to say.
class StatusLine
{
public:
    struct Reading
    {
        bool active = true;             // IN / OUT stands at IN
        bool autoGainOn = false;
        float grDb = 0.0f;
        float autoGainDb = 0.0f;
        bool autoGainListening = false;
    };

    // The strip in design pixels, below the plate.
    static juce::Rectangle<int> area() { return { 0, 460, 1280, 34 }; }
    // The latency the processor always reports, whatever the rate.
    static constexpr int latencySamples = 47;
    // A new glue message stays for this many ticks, counting the one that brings it (~9.9 s).
    static constexpr int glueMessageTicks = 299;

    // The composed line, without the glue's message.
    static juce::String compose (const Reading&);

    // One timer tick: takes the glue's current message and state, recomposes the line.
    // Returns true when the displayed text changed and the strip needs a repaint.
    bool update (const Reading&, const juce::String& glueMessage, bool glueFailed);

    const juce::String& getDisplayedStatus() const noexcept { return displayedStatus; }

    // Gradient, shadow band (light theme), seam and text, in design pixels.
    void paint (juce::Graphics&, const corvale::theme::ThemePalette&) const;

private:
    juce::String displayedStatus;
    juce::String lastGlueMessage;
    int messageTicks = 0;
};
