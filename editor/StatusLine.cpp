/*
 * Chooses, composes and draws the single line of text under the plate. On each tick update()
 * settles whether the glue's message or the composed reading is shown, and stores the result;
 * paint() only draws that stored text. This lets the caller repaint the strip only when the words
 * have changed.
 */
#include "StatusLine.h"
#include "Fonts.h"
#include "NumberText.h"
#include <cmath>

namespace
{
juce::String utf8 (const char* text) { return juce::String::fromUTF8 (text); }
const juce::String& separator()
{
    static const juce::String dot = utf8 ("  ·  ");
    return dot;
}
} // namespace

juce::String StatusLine::compose (const Reading& r)
{
    juce::String line = r.active ? "R" + utf8 ("é") + "duction " + numtext::fixed (r.grDb, 1) + " dB"
                                 : utf8 ("OUT : la piste telle quelle");
    // While bypassed the auto gain is left out even if it is on: the line reads "OUT : la piste
    // telle quelle  ·  latence 47 échantillons".
    if (r.autoGainOn && r.active)
        line << separator()
             << (r.autoGainListening ? utf8 ("AUTO GAIN : j'écoute…")
                                     : "AUTO GAIN " + numtext::withSign (r.autoGainDb) + " dB");
    line << separator() << "latence " << juce::String (latencySamples) << utf8 (" échantillons");
    return line;
}

bool StatusLine::update (const Reading& reading, const juce::String& glueMessage, bool glueFailed)
{
    // Only a different message starts the countdown, so one that is merely still current is not
    // prolonged. It starts at 300, drops to 299 at once and shows until it reaches 0.
    if (glueMessage != lastGlueMessage)
    {
        lastGlueMessage = glueMessage;
        // One more than shown: the countdown below takes its first step on this same tick.
        messageTicks = glueMessage.isEmpty() ? 0 : glueMessageTicks + 1;
    }
    if (messageTicks > 0)
        --messageTicks;

    // A failure holds its message beyond the countdown, for as long as the state stays failed.
    const juce::String line = (messageTicks > 0 || glueFailed) ? lastGlueMessage : compose (reading);
    if (line == displayedStatus)
        return false;
    displayedStatus = line;
    return true;
}

void StatusLine::paint (juce::Graphics& g, const corvale::theme::ThemePalette& palette) const
{
    const auto strip = area().toFloat();
    g.setGradientFill (juce::ColourGradient (palette.stripTop, 0.0f, strip.getY(),
                                             palette.stripBottom, 0.0f, strip.getBottom(), false));
    g.fillRect (strip);

    if (palette.stripShadowAlpha > 0.0f)
    {
        // Capped at 255 because the cast to 8 bits would wrap a larger value; 0.5 gives 128.
        const auto alpha = palette.stripShadowAlpha >= 1.0f
                               ? 255
                               : (int) std::lround (palette.stripShadowAlpha * 255.0f);
        const auto shadowTop = juce::Colours::black.withAlpha ((juce::uint8) alpha);
        g.setGradientFill (juce::ColourGradient (shadowTop, 0.0f, strip.getY(),
                                                 juce::Colours::transparentBlack, 0.0f, strip.getY() + 9.0f, false));
        g.fillRect (strip.withHeight (9.0f));
    }

    g.setColour (juce::Colours::black);
    g.fillRect (strip.withHeight (1.0f));

    g.setColour (palette.statusText);
    g.setFont (fontAvenirNext (11.5f, juce::Font::bold));
    g.drawText (displayedStatus, juce::Rectangle<int> (60, 468, 1136, 18), juce::Justification::centredLeft, true);
}
