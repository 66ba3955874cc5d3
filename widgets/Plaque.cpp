#include "Plaque.h"
#include "Drawing.h"
#include "Fonts.h"
#include "JuceCompat.h"
#include "PlateGrain.h"
#include <cmath>

namespace
{
const juce::Colour black (0xFF000000);
const juce::Colour white (0xFFFFFFFF);
const juce::Colour sand (0xFFBFB197);
const juce::Colour amber (0xFFE2A54C);
using drawing::ivory;

// The maker's mark: a bold open "C" around a small valve-like disc.
juce::Path makersMark (juce::Rectangle<float> square)
{
    const auto c = square.getCentre();
    const float outer = square.getWidth() * 0.5f;
    const float inner = outer * 0.58f;
    const float from = 0.25f * juce::MathConstants<float>::pi;   // opening to the right
    const float to = 1.75f * juce::MathConstants<float>::pi;
    juce::Path p;
    p.addCentredArc (c.x, c.y, outer, outer, 0.0f, from + juce::MathConstants<float>::halfPi, to + juce::MathConstants<float>::halfPi, true);
    p.addCentredArc (c.x, c.y, inner, inner, 0.0f, to + juce::MathConstants<float>::halfPi, from + juce::MathConstants<float>::halfPi, false);
    p.closeSubPath();
    const float dot = outer * 0.26f;
    p.addEllipse (c.x - dot, c.y - dot, 2.0f * dot, 2.0f * dot);
    return p;
}
} // namespace

Plaque::Plaque()
{
    // Thousands of shapes of grain: draw them once and keep the picture.
    setBufferedToImage (true);
    setInterceptsMouseClicks (false, false);
}

void Plaque::addCaption (Caption caption) { captions.push_back (std::move (caption)); repaint(); }
void Plaque::addSection (Section section) { sections.push_back (std::move (section)); repaint(); }
void Plaque::addLabel (Label label) { labels.push_back (std::move (label)); repaint(); }

juce::String Plaque::engravedProductName (const juce::String& productName)
{
    auto name = productName.toUpperCase();
    if (name.startsWith ("CORVALE "))
        name = name.fromFirstOccurrenceOf (" ", false, false);
    return name;
}

void Plaque::paint (juce::Graphics& g)
{
    const float w = (float) getWidth();
    const float h = (float) getHeight();

    paintMetal (g, w, h);
    paintRackAndRules (g, w, h);
    for (const auto& section : sections)
        paintSection (g, section);
    paintBadge (g);
    paintNames (g);

    for (const auto& caption : captions)
        drawShadowedText (g, caption.text,
                          { caption.x - 70.0f, caption.y - (caption.fontHeight + 3.0f) * 0.5f, 140.0f, caption.fontHeight + 3.0f },
                          ivory, fontDinCondensed (caption.fontHeight), juce::Justification::centred, 0.6f);

    const auto labelFont = fontDinCondensed (10.5f).withExtraKerningFactor (0.1f);
    for (const auto& label : labels)
        drawShadowedText (g, label.text, { label.x - 45.0f, label.y - 6.0f, 90.0f, 12.0f },
                          sand, labelFont, juce::Justification::centred, 0.6f);
}

void Plaque::paintMetal (juce::Graphics& g, float w, float h) const
{
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF4B3D31), 0.0f, 0.0f, juce::Colour (0xFF2C231C), 0.0f, h, false));
    g.fillRect (0.0f, 0.0f, w, h);

    // Blotches and the glow fade to their own colour made transparent, not to transparent
    // black: JUCE 8 blends a gradient's colours before premultiplying them and would carry
    // the black into their rims; JUCE 7 blends premultiplied ones, where both are the same.
    // A fresh generator on every paint: the grain never depends on time or earlier paints.
    juce::Random random (plategrain::seed);
    for (int i = 0; i < plategrain::blotchCount; ++i)
    {
        const auto b = plategrain::nextBlotch (random, w, h);
        const auto colour = (b.white ? white : black).withAlpha (b.alpha);
        g.setGradientFill (juce::ColourGradient (colour, b.x - 0.3f * b.radius, b.y - 0.3f * b.radius,
                                                 colour.withAlpha (0.0f), b.x + 0.5f * b.radius, b.y + 0.5f * b.radius, true));
        g.fillEllipse (b.x - b.radius, b.y - b.radius, 2.0f * b.radius, 2.0f * b.radius);
    }
    for (int i = 0; i < plategrain::speckCount; ++i)
    {
        const auto s = plategrain::nextSpeck (random, w, h);
        g.setColour ((s.white ? white : black).withAlpha (s.alpha));
        g.fillRect (s.x, s.y, 1.0f, 1.0f);
    }

    const auto glow = juce::Colour (0x18FFCF86);
    g.setGradientFill (juce::ColourGradient (glow, 0.5f * w, 0.35f * h, glow.withAlpha (0.0f), 0.05f * w, h, true));
    g.fillRect (0.0f, 0.0f, w, h);
}

void Plaque::paintRackAndRules (juce::Graphics& g, float w, float h) const
{
    g.setColour (white.withAlpha (0.13f));
    g.drawLine (0.0f, 1.0f, w, 1.0f, 1.4f);
    g.setColour (black.withAlpha (0.8f));
    g.drawLine (0.0f, h - 1.0f, w, h - 1.0f, 2.0f);

    for (float x : { 52.0f, w - 52.0f })
    {
        g.setColour (black.withAlpha (0.35f));
        g.drawLine (x, 0.0f, x, h, 1.2f);
        g.setColour (white.withAlpha (0.06f));
        g.drawLine (x + 1.2f, 0.0f, x + 1.2f, h, 1.0f);
    }

    for (auto p : { juce::Point<float> (26.0f, 66.0f), juce::Point<float> (w - 26.0f, 66.0f),
                    juce::Point<float> (26.0f, h - 66.0f), juce::Point<float> (w - 26.0f, h - 66.0f) })
    {
        const auto slot = juce::Rectangle<float> (15.0f, 30.0f).withCentre (p);
        g.setColour (juce::Colour (0xFF0A0806));
        g.fillRoundedRectangle (slot, 7.5f);
        g.setColour (white.withAlpha ((juce::uint8) 0x14));
        g.drawRoundedRectangle (slot.translated (0.0f, 0.8f), 7.5f, 0.8f);
        drawScrewHead (g, p, 16.0f);
    }

    g.setColour (black.withAlpha (0.35f));
    g.drawLine (66.0f, 296.0f, w - 66.0f, 296.0f, 1.2f);
    g.setColour (ivory.withAlpha (0.12f));
    g.drawLine (66.0f, 297.2f, w - 66.0f, 297.2f, 0.8f);
}

void Plaque::paintSection (juce::Graphics& g, const Section& s) const
{
    // The frame leaves its top edge open where the title is engraved.
    const float gap = std::ceil (vesk::compat::textWidth (fontDinCondensed (14.0f), s.title)) + 20.0f;
    const float m = s.x + s.width * 0.5f;
    const float right = s.x + s.width;
    const float bottom = s.y + s.height;

    juce::Path frame;
    frame.startNewSubPath (m - gap * 0.5f, s.y);
    frame.lineTo (s.x + 6.0f, s.y);
    frame.quadraticTo (s.x, s.y, s.x, s.y + 6.0f);
    frame.lineTo (s.x, bottom - 6.0f);
    frame.quadraticTo (s.x, bottom, s.x + 6.0f, bottom);
    frame.lineTo (right - 6.0f, bottom);
    frame.quadraticTo (right, bottom, right, bottom - 6.0f);
    frame.lineTo (right, s.y + 6.0f);
    frame.quadraticTo (right, s.y, right - 6.0f, s.y);
    frame.lineTo (m + gap * 0.5f, s.y);

    g.setColour (black.withAlpha ((juce::uint8) 0x66));
    g.strokePath (frame, juce::PathStrokeType (1.1f), juce::AffineTransform::translation (0.0f, 0.9f));
    g.setColour (ivory.withAlpha ((juce::uint8) 0x50));
    g.strokePath (frame, juce::PathStrokeType (1.1f));

    drawShadowedText (g, s.title, { m - gap * 0.5f, s.y - 7.5f, gap, 16.0f }, amber, fontDinCondensed (14.5f),
                      juce::Justification::centred, 0.6f);
}

void Plaque::paintBadge (juce::Graphics& g) const
{
    g.setColour (black.withAlpha (0.13f));
    for (int n = 3; n >= 1; --n)
    {
        const float e = 0.432f * (float) n;
        g.fillRoundedRectangle (80.0f - e, 22.84f - e, 24.0f + 2.0f * e, 24.0f + 2.0f * e, 5.25f + e);
    }

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xFFC6C9CE), 80.0f, 22.0f, juce::Colour (0xFF3C3F44), 80.0f, 46.0f, false));
    g.fillRoundedRectangle (80.0f, 22.0f, 24.0f, 24.0f, 5.25f);

    const juce::Rectangle<float> inset (81.08f, 23.08f, 21.84f, 21.84f);
    g.setColour (juce::Colour (0xFF0A0A0A));
    g.fillRoundedRectangle (inset, 4.17f);
    g.setGradientFill (juce::ColourGradient (white.withAlpha (0.1f), inset.getX(), inset.getY(),
                                             white.withAlpha (0.0f), inset.getX(), inset.getY() + 0.55f * inset.getHeight(), false));
    g.fillRoundedRectangle (inset, 4.17f);

    g.setColour (white);
    g.fillPath (makersMark ({ 83.12f, 25.12f, 17.76f, 17.76f }));
}

void Plaque::paintNames (juce::Graphics& g) const
{
    drawShadowedText (g, "CORVALE", { 114.0f, 22.0f, 230.0f, 24.0f }, ivory, fontFutura (18.0f),
                      juce::Justification::centredLeft, 0.6f);

    g.setColour (black.withAlpha ((juce::uint8) 0x80));
    g.fillRect (80.0f, 51.8f, 30.0f, 2.0f);
    g.setColour (amber);
    g.fillRect (80.0f, 51.0f, 30.0f, 2.0f);

    drawShadowedText (g, engravedProductName ("Vesk"), { 76.0f, 62.0f, 240.0f, 56.0f }, amber,
                      fontDinCondensed (60.0f).withExtraKerningFactor (0.04f), juce::Justification::centredLeft, 0.7f);

    const auto subtitleFont = fontDinCondensed (12.5f).withExtraKerningFactor (0.14f);
    drawShadowedText (g, "VARIABLE-MU VESK COMPRESSOR", { 80.0f, 114.0f, 240.0f, 13.0f }, sand, subtitleFont,
                      juce::Justification::centredLeft, 0.6f);
    drawShadowedText (g, "MIX  /  MASTER", { 80.0f, 129.0f, 240.0f, 13.0f }, sand, subtitleFont,
                      juce::Justification::centredLeft, 0.6f);
}
