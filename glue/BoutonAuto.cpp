#include "BoutonAuto.h"
#include "Fonts.h"
#include <cmath>

using corvale::autoreglage::Auto;

namespace
{
juce::String utf8 (const char* text) { return juce::String::fromUTF8 (text); }

// Shown from a full capture until the result is in.
const juce::String& calcul()
{
    static const juce::String text = utf8 ("CALCUL…");
    return text;
}

float progressOf (int writePosition, int captureLength)
{
    return captureLength > 0 ? (float) writePosition / (float) captureLength : 0.0f;
}
} // namespace

BoutonAuto::BoutonAuto (VeskProcessor& p) : processor (p)
{
    setTitle (accessibleTitleFor (Auto::Idle, false));
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setWantsKeyboardFocus (true);
    refresh();
}

juce::String BoutonAuto::accessibleTitleFor (int glueState, bool calculating)
{
    if (calculating)
        return utf8 ("AUTO : calcul en cours, un appui attend le résultat");
    switch (glueState)
    {
        case Auto::Listening: return utf8 ("AUTO : arrêter l'écoute");
        case Auto::Applied: return utf8 ("AUTO : annuler la glue, revenir aux réglages d'avant");
        default: return utf8 ("AUTO : écouter la musique et régler le compresseur");
    }
}

juce::String BoutonAuto::helpText()
{
    return utf8 ("AUTO — la glue en un clic : lance la lecture et clique. Il écoute ta musique 6 secondes, puis règle\n"
                 "CAL (ta musique à 0 VU), COMPRESS (~2 dB de réduction), TIMING 5, VARI, SC HPF, et monte le MAKE-UP de ce que\n"
                 "la compression a retiré (même volume ; AUTO GAIN éteint pour ne pas compenser deux fois).\n"
                 "MODEL, DRIVE, TONE, MIX… restent les tiens. Clique encore pour revenir aux réglages d'avant.");
}

juce::String BoutonAuto::labelFor (int glueState, int writePosition, int captureLength)
{
    switch (glueState)
    {
        case Auto::Listening:
        {
            const double done = captureLength > 0 ? (double) writePosition / (double) captureLength : 0.0;
            const int secondsLeft = (int) std::ceil ((1.0 - done) * 6.0);
            if (secondsLeft <= 0)
                return calcul();   // full, the glue's next tick starts the analysis
            if (writePosition == 0)
                return utf8 ("LANCE LA LECTURE…");
            return utf8 ("ÉCOUTE… ") + juce::String (secondsLeft) + " s";
        }
        case Auto::Computing: return calcul();
        case Auto::Applied: return "ANNULER L'AUTO";
        default: return "AUTO";
    }
}

float BoutonAuto::fontHeightFor (const juce::String& text)
{
    return text.length() > 8 ? 13.0f : 16.0f;   // length() counts characters, not bytes
}

void BoutonAuto::refresh()
{
    auto& glue = processor.glue;
    const int state = glue.state.load();
    const int written = glue.writePosition.load();
    const int length = glue.captureLength.load();
    const juce::String newLabel = labelFor (state, written, length);
    const float progress = progressOf (written, length);
    const juce::String message = glue.getStatus();

    const bool busy = state == Auto::Listening || state == Auto::Computing;
    const bool unchanged = newLabel == label && state == shownState
                           && std::abs (progress - shownProgress) <= 0.004f;
    // While busy the glow pulses, so the button repaints on every tick.
    if (newLabel != label || state != shownState)
    {
        // What a press will do changes only with the state and the label (CALCUL… waits).
        setTitle (accessibleTitleFor (state, showsCalcul (newLabel)));
        accessible::notifyTitleChanged (*this);
    }
    if (! unchanged || busy)
    {
        label = newLabel;
        shownState = state;
        shownProgress = progress;
        repaint();
    }

    if (message != shownMessage)
    {
        shownMessage = message;
        setTooltip (message.isEmpty() ? helpText() : helpText() + utf8 ("\n→ ") + message);
    }
}

void BoutonAuto::mouseDown (const juce::MouseEvent& e)
{
    accessible::noteInput (*this, false);
    if (e.mods.isRightButtonDown())
        return;
    pressed = true;
    repaint();
}

void BoutonAuto::mouseUp (const juce::MouseEvent& e)
{
    if (! pressed)
        return;
    pressed = false;
    repaint();

    // Dragging off the button cancels the click.
    const auto at = e.getPosition();
    if (at.x < 0 || at.y < 0 || at.x >= getWidth() || at.y >= getHeight())
        return;
    press();
}

bool BoutonAuto::keyPressed (const juce::KeyPress& key)
{
    if (key.getKeyCode() != juce::KeyPress::returnKey)
        return false;   // the space bar is the host's transport
    accessible::noteInput (*this, true);
    press();
    return true;
}

void BoutonAuto::focusGained (FocusChangeType cause) { accessible::noteFocus (*this, cause); }

juce::Path BoutonAuto::focusRing() const
{
    juce::Path ring;
    ring.addRoundedRectangle (getLocalBounds().toFloat().expanded (3.0f), 9.0f);
    return ring;
}

std::unique_ptr<juce::AccessibilityHandler> BoutonAuto::createAccessibilityHandler()
{
    return std::make_unique<accessible::Handler> (*this, *this, juce::AccessibilityRole::button,
                                              juce::AccessibilityActions().addAction (juce::AccessibilityActionType::press, [this] { press(); }));
}

void BoutonAuto::press()
{
    auto& glue = processor.glue;
    glue.valueTree = &processor.valueTree;
    // While CALCUL… is shown (or would be at this moment: the capture is full but the glue's
    // timer has not yet handed it to the analysis) a click waits for the result. Stopping
    // here would throw away six seconds of listening the user is waiting on.
    const int state = glue.state.load();
    if (showsCalcul (label) || showsCalcul (labelFor (state, glue.writePosition.load(), glue.captureLength.load())))
    {
        refresh();
        return;
    }
    switch (state)
    {
        case Auto::Idle:
        case Auto::Failed: glue.start(); break;
        case Auto::Listening: glue.stop(); break;
        case Auto::Applied: glue.restore(); break;
        default: break;
    }
    refresh();
}

bool BoutonAuto::showsCalcul (const juce::String& text)
{
    return text == calcul();
}

float BoutonAuto::glowAmount() const
{
    if (shownState == Auto::Applied)
        return 1.0f;
    if (shownState == Auto::Listening || shownState == Auto::Computing)
    {
        // About one pulse a second, between 0.45 and 0.95.
        const double t = juce::Time::getMillisecondCounterHiRes();
        return (float) ((0.5 * std::sin (6.0 * t / 1000.0) + 0.5) * 0.5 + 0.45);
    }
    return 0.0f;
}

void BoutonAuto::paint (juce::Graphics& g)
{
    const float w = juce::jmax (0.0f, (float) getWidth() - 6.0f);
    const float h = juce::jmax (0.0f, (float) getHeight() - 6.0f);
    const float p = pressed ? 1.0f : 0.0f;
    const float glow = glowAmount();
    const juce::Colour amber (0xFFE2A54C);

    // Halo: four overlapping translucent layers make a soft glow.
    if (glow > 0.02f)
    {
        g.setColour (amber.withAlpha ((juce::uint8) juce::roundToInt (glow * 0.05f * 255.0f)));
        for (int n = 4; n >= 1; --n)
        {
            const float grow = 5.0f * (float) n;
            g.fillRoundedRectangle (3.0f - 2.5f * (float) n, 3.0f - 2.5f * (float) n,
                                    juce::jmax (0.0f, w + grow), juce::jmax (0.0f, h + grow), 7.0f + 2.0f * (float) n);
        }
    }

    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 115));
    g.fillRoundedRectangle (3.8f, 6.0f, w, h, 7.0f);

    juce::ColourGradient body (juce::Colour (0xFFF2F0EB), 3.0f, 3.0f, juce::Colour (0xFF5E5B56), 3.0f + w, 3.0f + h, false);
    body.addColour (0.5, juce::Colour (0xFFB9B6B0));
    g.setGradientFill (body);
    g.fillRoundedRectangle (3.0f, 3.0f, w, h, 7.0f);
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 153));
    g.drawRoundedRectangle (3.0f, 3.0f, w, h, 7.0f, 0.8f);

    // The lit key cap; it sinks by a pixel while pressed.
    const float w9 = juce::jmax (0.0f, w - 9.0f);
    const float h9 = juce::jmax (0.0f, h - 9.0f);
    const float top = 7.5f + p;
    const auto cap = juce::Colour (0xFF3B2A14).interpolatedWith (juce::Colour (0xFFFFC46A), glow);
    g.setGradientFill (juce::ColourGradient (cap.brighter (0.25f + 0.3f * glow), 7.5f + 0.5f * w9, top + 0.35f * h9,
                                             cap.darker (0.55f), 7.5f, top + h9, true));
    g.fillRoundedRectangle (7.5f, top, w9, h9, 4.0f);
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 140));
    g.drawRoundedRectangle (7.5f, top, w9, h9, 4.0f, 1.0f);

    juce::Colour text = glow > 0.5f ? juce::Colour (0xFF2A1A08) : juce::Colour (0xFFFFCF86).withAlpha ((juce::uint8) 235);
    if (shownState == Auto::Failed)
        text = juce::Colour (0xFFE8463A).brighter (0.3f);
    g.setColour (text);
    g.setFont (fontDinCondensed (fontHeightFor (label)).withExtraKerningFactor (0.1f));
    g.drawFittedText (label,
                      juce::Rectangle<int> (12, juce::roundToInt (top + 2.0f), juce::roundToInt (juce::jmax (0.0f, w9 - 10.0f)),
                                            juce::roundToInt (juce::jmax (0.0f, h9 - 4.0f))),
                      juce::Justification::centred, 1, 0.75f);

    if (shownState == Auto::Listening)
    {
        const float trackWidth = w9 - 12.0f;
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 89));
        g.fillRoundedRectangle (13.5f, top + h9 - 5.0f, trackWidth, 2.2f, 1.1f);
        g.setColour (juce::Colour (0xCC2A1A08));
        g.fillRoundedRectangle (13.5f, top + h9 - 5.0f, juce::jmax (0.0f, juce::jlimit (0.0f, 1.0f, shownProgress) * trackWidth),
                                2.2f, 1.1f);
    }

    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha ((juce::uint8) 56), 7.5f, top,
                                             juce::Colours::white.withAlpha ((juce::uint8) 0), 7.5f, top + 0.5f * h9, false));
    g.fillRoundedRectangle (9.5f, top + 1.0f, juce::jmax (0.0f, w9 - 4.0f), juce::jmax (0.0f, 0.5f * h9 - 2.0f), 3.0f);
}
