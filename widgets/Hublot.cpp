/*
 * Paints a round window with a glowing valve behind it and animates the strength of the glow. Each
 * advanceGlow call moves a state held by the caller towards a target and passes a new level to
 * setGlow only when the change would show; setGlow stores it and asks for a repaint. In paint that
 * level affects just the backdrop and the heater. The layers go from shadow, bezel and screws
 * through the clipped valve to the reflection and rim.
 */
#include "Hublot.h"
#include "Drawing.h"
#include <cmath>

Hublot::Hublot()
{
    // Clicks pass through this component and any children to whatever lies behind.
    setInterceptsMouseClicks (false, false);
}

// The level is stored unclamped, and paint derives alphas from it, so callers must stay within 0
// to 1 as advanceGlow does.
void Hublot::setGlow (float newGlow)
{
    glow = newGlow;
    repaint();
}

void Hublot::advanceGlow (float drive, float outputDb, bool active, int tick, float& glowState)
{
    // The heater warms towards a level set by drive and loudness, and never quite goes dark.
    const float k = juce::jlimit (0.0f, 1.0f, (outputDb + 24.0f) / 30.0f);
    // Loudness counts from -24 dB (k = 0) to 6 dB (k = 1). Drive 5 at 6 dB gives 0.25 + 0.2 + 0.45
    // = 0.9 when active, and 0.585 when not.
    const float target = 0.25f + 0.04f * drive + 0.45f * k * (active ? 1.0f : 0.3f);
    // Each call closes 15 % of the remaining gap, so the warming speed depends on how often this
    // is called: from 0.25 towards 0.9 the first step reaches 0.3475.
    glowState += 0.15f * (target - glowState);

    // The flicker is added to the shown value alone, so it never builds up in glowState.
    const float shown = juce::jlimit (0.0f, 1.0f, glowState + 0.012f * std::sin (1.7f * (float) tick));
    // Compared with the last level set, not the previous call's, so slow drift still adds up to a
    // repaint.
    if (std::abs (shown - glow) > 0.004f)
        setGlow (shown);
}

void Hublot::paint (juce::Graphics& g)
{
    const float w = (float) getWidth();
    const float h = (float) getHeight();
    const juce::Point<float> c (w * 0.5f, h * 0.5f);
    // Width alone sets the size. The bezel adds 6 px to this radius, leaving 2 px at each side: a
    // width of 80 gives 32 for the window and 38 for the bezel.
    const float radius = w * 0.5f - 8.0f;
    const auto windowArea = juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (c);

    drawDropShadow (g, c, radius + 6.0f, 1.0f, 4.0f);

    juce::ColourGradient bezel (juce::Colour (0xFFF3F1EC), c.x - radius, c.y - radius,
                                juce::Colour (0xFF57544F), c.x + radius, c.y + radius, false);
    bezel.addColour (0.5, juce::Colour (0xFFBAB7B1));
    const auto bezelArea = juce::Rectangle<float> (2.0f * (radius + 6.0f), 2.0f * (radius + 6.0f)).withCentre (c);
    g.setGradientFill (bezel);
    g.fillEllipse (bezelArea);
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 153));
    g.drawEllipse (bezelArea, 0.8f);

    // A 6 px head centred at radius + 3 exactly spans the bezel ring.
    for (float angle : { 45.0f, 135.0f, 225.0f, 315.0f })
        drawScrewHead (g, drawing::pointAt (c, radius + 3.0f, angle), 6.0f);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF3A2210).interpolatedWith (juce::Colour (0xFF7A3E12), 0.6f * glow),
                                             c.x, c.y + 0.1f * radius,
                                             juce::Colour (0xFF080504), c.x + radius, c.y + radius, true));
    g.fillEllipse (windowArea);

    {
        // The clip lasts until the closing brace. The rim drawn afterwards straddles the window's
        // edge and would lose its outer half inside it.
        juce::Graphics::ScopedSaveState clip (g);
        juce::Path window;
        window.addEllipse (windowArea);
        g.reduceClipRegion (window);

        const float valveWidth = 0.62f * radius;
        const float valveHeight = 1.55f * radius;
        const float left = c.x - valveWidth * 0.5f;
        const float top = c.y - 0.52f * valveHeight;

        g.setColour (juce::Colour (0xFF0D0C0B));
        g.fillRoundedRectangle (juce::Rectangle<float> (1.1f * valveWidth, 0.4f * radius)
                                    .withCentre ({ c.x, top + valveHeight + 0.12f * radius }), 3.0f);

        const auto anode = juce::Rectangle<float> (0.64f * valveWidth, 0.46f * valveHeight)
                               .withCentre ({ c.x, c.y + 0.02f * valveHeight });
        g.setColour (juce::Colour (0xFF3D3B38));
        g.fillRect (anode);
        g.setColour (juce::Colour (0xFF1C1B19));
        g.fillRect (juce::Rectangle<float> (0.12f * valveWidth, anode.getHeight()).withCentre (anode.getCentre()));

        const float spacerWidth = 0.82f * valveWidth;
        g.setColour (juce::Colour (0xFFCFC9BB).withAlpha ((juce::uint8) 0x8C));
        g.fillRect (c.x - spacerWidth * 0.5f, anode.getY() - 4.0f, spacerWidth, 2.0f);
        g.fillRect (c.x - spacerWidth * 0.5f, anode.getBottom() + 2.0f, spacerWidth, 2.0f);

        // Runs from 0.35 to 1, so the heater still shows at glow 0. The five ellipses overlap most
        // at the centre, where the orange is strongest.
        const float a = 0.65f * glow + 0.35f;
        g.setColour (juce::Colour (0xFFFF8A2A).withAlpha (0.07f * a));
        for (int n = 5; n >= 1; --n)
            g.fillEllipse (juce::Rectangle<float> (0.16f * valveWidth * (float) n,
                                                   (0.14f * (float) n + 0.4f) * anode.getHeight())
                               .withCentre (anode.getCentre()));
        g.setColour (juce::Colour (0xFFFFB35C).withAlpha (0.45f * a + 0.55f));
        g.fillRoundedRectangle (juce::Rectangle<float> (0.055f * valveWidth, 0.82f * anode.getHeight())
                                    .withCentre (anode.getCentre()), 1.0f);

        juce::Path glass;
        glass.addRoundedRectangle (left, top, valveWidth, valveHeight, 0.45f * valveWidth, 0.45f * valveWidth);
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x0F));
        g.fillPath (glass);
        const juce::Colour silver (0xFFC9CCD1);
        // Fully clear from 20 % of the height downwards, so filling the whole glass silvers just
        // its top.
        g.setGradientFill (juce::ColourGradient (silver.withAlpha ((juce::uint8) 0xBF), c.x, top,
                                                 silver.withAlpha ((juce::uint8) 0), c.x, top + 0.2f * valveHeight, false));
        g.fillPath (glass);
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x47));
        g.strokePath (glass, juce::PathStrokeType (1.0f));

        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x59));
        g.fillRoundedRectangle (juce::Rectangle<float> (0.09f * valveWidth, 0.6f * valveHeight)
                                    .withCentre ({ left + 0.2f * valveWidth, c.y - 0.02f * valveHeight }), 2.0f);
    }

    // The bright point lies on the window's upper left edge, exactly one radius from c (0.6 and
    // 0.8), so the reflection fades out at the centre.
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha ((juce::uint8) 0x38), c.x - 0.6f * radius, c.y - 0.8f * radius,
                                             juce::Colours::white.withAlpha ((juce::uint8) 0), c.x, c.y, true));
    g.fillEllipse (windowArea);
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0xB2));
    g.drawEllipse (windowArea, 1.4f);
}
