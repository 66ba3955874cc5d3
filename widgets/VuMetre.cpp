#include "VuMetre.h"
#include "Drawing.h"
#include "Fonts.h"
#include <cmath>

namespace
{
// Needle: natural frequency 13 rad/s, damping ratio 0.8, integrated in six sub-steps per tick.
constexpr float stiffness = 169.0f;
constexpr float damping = 20.8f;
constexpr int subSteps = 6;
constexpr float subStepSeconds = 1.0f / 180.0f;
constexpr float leftStop = -0.09f;
constexpr float rightStop = 1.06f;
constexpr float repaintThreshold = 0.0004f;

const juce::Colour ink (0xFF221C14);
const juce::Colour redInk (0xFFB0221A);

float angleOfPosition (float position) { return 84.0f * position - 42.0f; }
float angleOfLevel (float db) { return angleOfPosition (VuMetre::positionOf (db)); }

juce::Path arc (juce::Point<float> centre, float radius, float fromDegrees, float toDegrees)
{
    juce::Path p;
    p.addCentredArc (centre.x, centre.y, radius, radius, 0.0f,
                     fromDegrees * 0.017453292f, toDegrees * 0.017453292f, true);
    return p;
}
} // namespace

VuMetre::VuMetre()
{
    setInterceptsMouseClicks (false, false);
}

std::unique_ptr<juce::AccessibilityHandler> VuMetre::createAccessibilityHandler()
{
    return accessible::indicatorHandler (*this, *this, juce::AccessibilityRole::progressBar,
                                         [this] { return description ? description() : juce::String(); });
}

juce::String VuMetre::legendFor (int mode)
{
    static const char* const legends[] = { "GAIN REDUCTION", "INPUT", "OUTPUT", "OUTPUT  \xe2\x88\x92  INPUT" };
    return juce::String::fromUTF8 (legends[juce::jlimit (0, 3, mode)]);
}

float VuMetre::positionOf (float levelDb)
{
    const float limited = juce::jlimit (-40.0f, 6.0f, levelDb);
    return (std::pow (10.0f, limited / 20.0f) - 0.1f) / 1.3125f;
}

void VuMetre::setReading (int newMode, bool isActive, float gainReductionDb, float inputDb, float outputDb)
{
    // The legend names the mode: it must change at once, even when the needle rests (in
    // silence it may never move again to bring the change along).
    const bool legendChanges = juce::jlimit (0, 3, newMode) != juce::jlimit (0, 3, mode);
    mode = newMode;
    if (newMode <= 0)
        reading = isActive ? -gainReductionDb : 0.0f;
    else if (newMode == 1)
        reading = inputDb;
    else if (newMode == 2)
        reading = outputDb;
    else
        reading = juce::jlimit (-20.0f, 3.0f, outputDb - inputDb);

    if (active != isActive || legendChanges)
    {
        active = isActive;
        repaint();
    }
}

void VuMetre::advanceNeedle()
{
    const float target = positionOf (reading);
    for (int i = 0; i < subSteps; ++i)
    {
        velocity += subStepSeconds * (stiffness * (target - needle) - damping * velocity);
        needle += subStepSeconds * velocity;
    }
    // The stops hold the needle but not its momentum, like a pin in the movement.
    needle = juce::jlimit (leftStop, rightStop, needle);

    if (std::abs (needle - paintedNeedle) > repaintThreshold)
    {
        paintedNeedle = needle;
        repaint();
    }
}

void VuMetre::placeNeedle()
{
    // Held by the same stops as a moving needle: a loud reading must not start it off the dial.
    needle = juce::jlimit (leftStop, rightStop, positionOf (reading));
    paintedNeedle = needle;
    velocity = 0.0f;
    repaint();
}

void VuMetre::paint (juce::Graphics& g)
{
    using drawing::pointAt;
    const float w = (float) getWidth();
    const float h = (float) getHeight();
    const float dw = juce::jmax (0.0f, w - 22.0f);
    const float dh = juce::jmax (0.0f, h - 20.0f);
    const juce::Rectangle<float> window (11.0f, 10.0f, dw, dh);
    const float centreX = 11.0f + dw * 0.5f;
    const juce::Point<float> pivot (centreX, 10.0f + 1.12f * dh);
    const float e = 0.8f * dh;

    // Case.
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.fillRoundedRectangle (1.0f, 4.0f, w, h, 9.0f);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF2A2725), 0.0f, 0.0f, juce::Colour (0xFF0B0A09), 0.0f, h, false));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 9.0f);
    g.setColour (juce::Colours::white.withAlpha (0.1f));
    g.drawRoundedRectangle (0.5f, 0.5f, juce::jmax (0.0f, w - 1.0f), juce::jmax (0.0f, h - 1.0f), 9.0f, 1.0f);

    // Dial, dimmed while the plug-in is bypassed.
    const float brightness = active ? 1.0f : 0.55f;
    const auto edge = juce::Colour (0xFFCDB98B).withMultipliedBrightness (brightness);
    const auto middle = juce::Colour (0xFFF3E8CB).withMultipliedBrightness (brightness).brighter (0.05f);
    g.setGradientFill (juce::ColourGradient (middle, centreX, 10.0f + 0.55f * dh, edge, 11.0f, 10.0f, true));
    g.fillRoundedRectangle (window, 4.0f);

    // VU scale.
    const float zeroAngle = angleOfLevel (0.0f);
    g.setColour (ink);
    g.strokePath (arc (pivot, e, -42.0f, zeroAngle), juce::PathStrokeType (1.2f));
    g.setColour (juce::Colour (0xFFC8281E));
    g.strokePath (arc (pivot, e + 3.0f, zeroAngle, 42.0f), juce::PathStrokeType (6.0f));

    g.setFont (fontDinAlternate (12.0f));
    for (int db : { -20, -10, -7, -5, -3, -2, -1, 0, 1, 2, 3 })
    {
        const float a = angleOfLevel ((float) db);
        g.setColour (db > 0 ? redInk : ink);
        g.drawLine ({ pointAt (pivot, e, a), pointAt (pivot, e + 11.0f, a) }, 1.4f);
        g.drawText (juce::String (std::abs (db)), juce::Rectangle<float> (30.0f, 14.0f).withCentre (pointAt (pivot, e + 21.0f, a)),
                    juce::Justification::centred, false);
    }
    for (float db : { -15.0f, -8.5f, -6.0f, -4.0f, -2.5f, -1.5f, -0.5f, 0.5f, 1.5f, 2.5f })
    {
        const float a = angleOfLevel (db);
        g.setColour (db > 0.0f ? redInk : ink);
        g.drawLine ({ pointAt (pivot, e, a), pointAt (pivot, e + 6.0f, a) }, 0.9f);
    }

    g.setFont (fontDinAlternate (15.0f));
    g.setColour (ink);
    g.drawText (juce::String (juce::CharPointer_UTF8 ("\xe2\x88\x92")),
                juce::Rectangle<float> (20.0f, 16.0f).withCentre (pointAt (pivot, e - 30.0f, -39.0f)),
                juce::Justification::centred, false);
    g.setColour (redInk);
    g.drawText ("+", juce::Rectangle<float> (20.0f, 16.0f).withCentre (pointAt (pivot, e - 30.0f, 39.0f)),
                juce::Justification::centred, false);

    // Percentage scale; 100 % coincides with 0 VU.
    g.setColour (ink.withAlpha (0.55f));
    g.strokePath (arc (pivot, e - 12.0f, -42.0f, 42.0f), juce::PathStrokeType (0.7f));
    for (int percent = 20; percent <= 100; percent += 20)
    {
        const float a = angleOfPosition (((float) percent / 100.0f - 0.1f) / 1.3125f);
        g.drawLine ({ pointAt (pivot, e - 12.0f, a), pointAt (pivot, e - 17.0f, a) }, 0.8f);
    }

    // Legends.
    g.setColour (ink);
    g.setFont (fontFutura (21.0f).withExtraKerningFactor (0.0f));
    g.drawText ("VU", juce::Rectangle<float> (centreX - 30.0f, 0.56f * dh - 2.0f, 60.0f, 24.0f), juce::Justification::centred, false);

    const juce::Colour faintInk (0xBF221C14);
    g.setColour (faintInk);
    g.setFont (fontDinCondensed (11.5f).withExtraKerningFactor (0.16f));
    g.drawText (legendFor (mode),
                juce::Rectangle<float> (centreX - 100.0f, 0.71f * dh + 3.0f, 200.0f, 14.0f), juce::Justification::centred, false);
    g.setFont (fontFutura (8.5f));
    g.drawText ("CORVALE", juce::Rectangle<float> (-9.0f, dh - 7.0f, 120.0f, 12.0f), juce::Justification::centred, false);

    // Needle, pivot cover and glare live behind the glass.
    {
        juce::Graphics::ScopedSaveState behindGlass (g);
        g.reduceClipRegion (window.toNearestIntEdges());

        const float a = angleOfPosition (paintedNeedle);
        const juce::Line<float> needleLine (pointAt (pivot, 0.32f * e, a), pointAt (pivot, e + 12.0f, a));
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x2E));
        g.drawLine ({ needleLine.getStart() + juce::Point<float> (3.0f, 3.0f), needleLine.getEnd() + juce::Point<float> (3.0f, 3.0f) }, 1.6f);
        g.setColour (juce::Colour (0xFF120E0A));
        g.drawLine (needleLine, 1.5f);

        const float coverRadius = 0.42f * e;
        juce::Path cover;
        cover.addCentredArc (pivot.x, pivot.y, coverRadius, coverRadius, 0.0f,
                             -juce::MathConstants<float>::halfPi, juce::MathConstants<float>::halfPi, true);
        cover.closeSubPath();
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF2C2824), centreX, pivot.y - coverRadius,
                                                 juce::Colour (0xFF0C0A08), pivot.x, pivot.y, false));
        g.fillPath (cover);

        juce::Path glare;
        glare.startNewSubPath (11.0f, 10.0f);
        glare.lineTo (11.0f + 0.62f * dw, 10.0f);
        glare.lineTo (11.0f + 0.3f * dw, 10.0f + dh);
        glare.lineTo (11.0f, 10.0f + dh);
        glare.closeSubPath();
        g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha ((juce::uint8) 0x29), 11.0f, 10.0f,
                                                 juce::Colours::white.withAlpha ((juce::uint8) 0), 11.0f + 0.45f * dw, 10.0f + 0.6f * dh, false));
        g.fillPath (glare);
    }

    g.setColour (juce::Colours::black.withAlpha (0.65f));
    g.drawRoundedRectangle (window, 4.0f, 1.4f);
    g.setColour (juce::Colours::black.withAlpha (0.18f));
    g.drawRoundedRectangle (12.5f, 11.5f, juce::jmax (0.0f, dw - 3.0f), juce::jmax (0.0f, dh - 3.0f), 3.0f, 2.0f);
}
