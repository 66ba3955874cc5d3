/*
 * Builds each piece of hardware as a stack of shapes painted back to front: shadow, body, edge,
 * then highlights and markings. Small local helpers turn a centre and radius into ellipse bounds,
 * an angle into line ends and colour pairs into gradients, and the public routines combine them.
 * The order of calls inside a routine is therefore the stacking order. Opacity is multiplied into
 * the alpha of single colours, while opaque gradients are faded through withGradient. A routine
 * leaves its last fill or font set on the Graphics, so callers must set their own before drawing.
 */
#include "Drawing.h"
#include <cmath>

namespace drawing
{
// Sine moves x and cosine is subtracted from y, because y grows downwards on screen; this puts 0
// at the top and turns clockwise. From centre (0, 0), distance 10 at 90 degrees gives about (10,
// 0).
juce::Point<float> pointAt (juce::Point<float> centre, float distance, float angleDegrees)
{
    // Degrees to radians (pi / 180), as std::sin and std::cos expect.
    const float a = angleDegrees * 0.017453292f;
    return { centre.x + distance * std::sin (a), centre.y - distance * std::cos (a) };
}
}

namespace
{
using drawing::pointAt;
const juce::Colour black { 0xFF000000 };
const juce::Colour white { 0xFFFFFFFF };

juce::Rectangle<float> circle (juce::Point<float> centre, float radius)
{
    return { centre.x - radius, centre.y - radius, 2.0f * radius, 2.0f * radius };
}

void fillCircle (juce::Graphics& g, juce::Point<float> centre, float radius)
{
    g.fillEllipse (circle (centre, radius));
}

// The stroke straddles the radius, so the ring reaches half the thickness beyond it.
void outlineCircle (juce::Graphics& g, juce::Point<float> centre, float radius, float thickness)
{
    g.drawEllipse (circle (centre, radius), thickness);
}

// Both from and to are distances from the centre along the same ray.
void radialLine (juce::Graphics& g, juce::Point<float> centre, float angle, float from, float to, float thickness)
{
    g.drawLine ({ pointAt (centre, from, angle), pointAt (centre, to, angle) }, thickness);
}

juce::ColourGradient linear (juce::Colour c1, float x1, float y1, juce::Colour c2, float x2, float y2)
{
    return juce::ColourGradient (c1, x1, y1, c2, x2, y2, false);
}

// The first point is the centre and holds c1; only its distance to the second point matters, as
// the radius at which c2 is reached.
juce::ColourGradient radial (juce::Colour c1, float x1, float y1, juce::Colour c2, float x2, float y2)
{
    return juce::ColourGradient (c1, x1, y1, c2, x2, y2, true);
}

// A gradient fill faded as a whole by the knob's or lever's opacity.
template <typename Fill>
void withGradient (juce::Graphics& g, const juce::ColourGradient& gradient, float opacity, Fill&& fill)
{
    // The opacity must follow the gradient, since it applies to the current fill and setting a new
    // fill replaces it.
    g.setGradientFill (gradient);
    g.setOpacity (opacity);
    fill();
    g.setOpacity (1.0f);
}
} // namespace

void drawDropShadow (juce::Graphics& g, juce::Point<float> c, float r, float s, float drop)
{
    // Five discs of equal faint alpha overlap, with radii from r + 7 down to r + 1.4. At s = 1 the
    // middle gets all five, about 0.41 black (1 - 0.9^5), and the outermost band only one, 0.1,
    // which makes the edge look soft.
    g.setColour (black.withAlpha (0.1f * s));
    for (int n = 5; n >= 1; --n)
        fillCircle (g, { c.x + 0.8f, c.y + drop }, r + 1.4f * (float) n);
}

void drawLamp (juce::Graphics& g, juce::Point<float> c, float r, juce::Colour k, float v)
{
    // The halo uses the same stacking, out to r + 12. The bezel painted later covers its middle,
    // so only the part beyond r + 2.5 stays visible.
    if (v > 0.02f)
    {
        g.setColour (k.withAlpha (0.06f * v));
        for (int n = 4; n >= 1; --n)
            fillCircle (g, c, r + 3.0f * (float) n);
    }

    drawDropShadow (g, c, r + 2.5f, 1.0f, 2.0f);

    g.setGradientFill (linear (juce::Colour (0xFFF2F0EB), c.x - r, c.y - r, juce::Colour (0xFF5E5B56), c.x + r, c.y + r));
    fillCircle (g, c, r + 2.5f);
    g.setColour (black.withAlpha ((juce::uint8) 153));
    outlineCircle (g, c, r + 2.5f, 0.7f);

    const auto unlit = k.darker (2.4f);
    const auto lit = k.brighter (0.25f);
    // Level 0 gives the unlit shade and 1 the lit one; the bright spot of the gradient below gains
    // strength with the level too, from 0.35 to 0.95.
    const auto glass = unlit.interpolatedWith (lit, v);
    g.setGradientFill (radial (glass.brighter (0.6f * v + 0.35f), c.x - 0.2f * r, c.y - 0.3f * r,
                               glass.darker (0.5f), c.x + r, c.y));
    fillCircle (g, c, r);

    g.setColour (black.withAlpha ((juce::uint8) 0x2E));
    // Eight ribs, 45 degrees apart. The half step of 22.5 keeps them off the vertical and
    // horizontal axes.
    for (int i = 0; i < 8; ++i)
        radialLine (g, c, 45.0f * (float) i + 22.5f, 0.45f * r, 0.98f * r, 0.6f);

    g.setColour (white.withAlpha (0.2f * v + 0.1f));
    outlineCircle (g, c, 0.45f * r, 0.6f);

    g.setColour (white.withAlpha ((juce::uint8) 0x8C));
    g.fillEllipse (juce::Rectangle<float> (0.55f * r, 0.35f * r).withCentre ({ c.x - 0.3f * r, c.y - 0.42f * r }));
}

// All dimensions are fixed pixels, so the lever does not scale. The ball reaches 27 px from the
// pivot, and its shadow 30 px below the pivot when the bat points down; the caller's area needs
// that room.
void drawToggleLever (juce::Graphics& g, juce::Point<float> p, bool up, float o)
{
    g.setColour (black.withAlpha (0.35f * o));
    fillCircle (g, { p.x + 0.6f, p.y + 2.0f }, 13.0f);

    juce::Path nut;
    for (int i = 0; i < 6; ++i)
    {
        // Corners fall at 30, 90, 150 degrees and so on, which gives the nut flat edges at top and
        // bottom. Closing the path draws the sixth side.
        const auto corner = pointAt (p, 11.0f, 60.0f * (float) i + 30.0f);
        if (i == 0)
            nut.startNewSubPath (corner);
        else
            nut.lineTo (corner);
    }
    nut.closeSubPath();

    auto nutGradient = linear (juce::Colour (0xFFF4F2EE), p.x - 10.0f, p.y - 10.0f, juce::Colour (0xFF6B6863), p.x + 10.0f, p.y + 10.0f);
    nutGradient.addColour (0.5, juce::Colour (0xFFB7B4AE));
    withGradient (g, nutGradient, o, [&] { g.fillPath (nut); });

    g.setColour (black.withAlpha (0.6f * o));
    g.strokePath (nut, juce::PathStrokeType (0.8f));

    // This disc is wider than the root of the bat (radius 4.5 against a half width of 3.4), so a
    // dark rim shows around it.
    g.setColour (juce::Colour (0xFF2A2826).withAlpha (o));
    fillCircle (g, p, 4.5f);

    // Up is negative because y grows downwards: with p.y = 50 the tip lies at 27 when up and 73
    // when down.
    const float d = up ? -1.0f : 1.0f;
    const float tipY = p.y + 23.0f * d;
    juce::Path bat;
    bat.startNewSubPath (p.x - 3.4f, p.y);
    bat.lineTo (p.x - 2.2f, tipY);
    bat.lineTo (p.x + 2.2f, tipY);
    bat.lineTo (p.x + 3.4f, p.y);
    bat.closeSubPath();

    g.setColour (black.withAlpha (0.35f * o));
    g.fillPath (bat, juce::AffineTransform::translation (2.5f, 4.0f));

    // The gradient runs across the bat, not along it, with its bright stop left of the middle, so
    // the bat looks round in both positions.
    auto batGradient = linear (juce::Colour (0xFF7D7A75), p.x - 3.5f, p.y, juce::Colour (0xFF59564F), p.x + 3.5f, p.y);
    batGradient.addColour (0.35, juce::Colour (0xFFF7F5F1));
    withGradient (g, batGradient, o, [&] { g.fillPath (bat); });

    // Centred on the tip and painted after the bat, so that it hides the bat's flat end.
    const juce::Rectangle<float> ball (p.x - 4.0f, tipY - 4.0f, 8.0f, 8.0f);
    g.setColour (black.withAlpha (0.35f * o));
    fillCircle (g, { p.x + 2.0f, tipY + 3.0f }, 4.0f);
    withGradient (g, radial (white, p.x - 2.0f, tipY - 2.5f, juce::Colour (0xFF6A6762), p.x + 4.0f, tipY + 4.0f), o,
                  [&] { g.fillEllipse (ball); });
    g.setColour (black.withAlpha (0.45f * o));
    g.drawEllipse (ball, 0.6f);
}

void drawPointerKnob (juce::Graphics& g, juce::Point<float> c, float r, float theta, float o)
{
    // The outline is built around the origin with its nose at (0, -r), so one path serves shadow,
    // body and edges through different transforms. The right half mirrors the left: a changed
    // control point needs the same change on the other side, with x negated.
    juce::Path outline;
    outline.startNewSubPath (0.0f, -r);
    outline.quadraticTo (-0.16f * r, -0.72f * r, -0.34f * r, -0.26f * r);
    outline.cubicTo (-0.74f * r, 0.02f * r, -0.58f * r, 0.64f * r, 0.0f, 0.66f * r);
    outline.cubicTo (0.58f * r, 0.64f * r, 0.74f * r, 0.02f * r, 0.34f * r, -0.26f * r);
    outline.quadraticTo (0.16f * r, -0.72f * r, 0.0f, -r);
    outline.closeSubPath();

    const float radians = theta * 0.017453292f;
    // Rotation comes first, while the path is still centred on the origin; after the move it would
    // swing the knob around the origin instead.
    const auto placed = juce::AffineTransform::rotation (radians).translated (c.x, c.y);

    // The offset is added after the rotation, so the shadow falls the same way at every angle.
    g.setColour (black.withAlpha (0.12f * o));
    for (int n = 4; n >= 1; --n)
        g.fillPath (outline, juce::AffineTransform::scale (1.0f + 0.04f * (float) n)
                                 .rotated (radians)
                                 .translated (c.x + 0.8f, c.y + 3.0f));

    g.setColour (juce::Colour (0xFF0B0A09).withAlpha (o));
    fillCircle (g, c, 0.6f * r);

    // The gradient is given in the caller's coordinates and does not turn with the path, so the
    // light stays at the upper left.
    withGradient (g, linear (juce::Colour (0xFF3B3733), c.x - 0.5f * r, c.y - 0.7f * r,
                             juce::Colour (0xFF050404), c.x + 0.5f * r, c.y + 0.6f * r),
                  o, [&] { g.fillPath (outline, placed); });

    // Shifted up and left and painted before the dark edge, which leaves just a thin light sliver
    // beside it.
    g.setColour (white.withAlpha (0.16f * o));
    g.strokePath (outline, juce::PathStrokeType (0.9f), placed.translated (-0.3f, -0.5f));

    g.setColour (black.withAlpha (0.85f * o));
    g.strokePath (outline, juce::PathStrokeType (0.8f), placed);

    withGradient (g, linear (juce::Colour (0xFF36322E), c.x - 0.2f * r, c.y - 0.25f * r,
                             juce::Colour (0xFF0A0908), c.x + 0.2f * r, c.y + 0.3f * r),
                  o, [&] { fillCircle (g, c, 0.31f * r); });

    g.setColour (drawing::ivory.withAlpha (o));
    // Starts outside the hub's 0.31 * r and uses the same angle as the path, so it ends on the
    // nose.
    radialLine (g, c, theta, 0.36f * r, 0.9f * r, 2.0f);
}

// The body, face and ridge loop are shared; capped changes the shadow drop, the ridge count and
// width, and everything painted on top. Only the ridges and markers follow theta, while the
// gradients stay still like fixed lighting.
void drawKnurledKnob (juce::Graphics& g, juce::Point<float> c, float r, float theta, float o, bool capped)
{
    drawDropShadow (g, c, r, o, capped ? 5.0f : 3.0f);

    withGradient (g, linear (juce::Colour (0xFF3A3632), c.x - r, c.y - r, juce::Colour (0xFF050404), c.x + 0.6f * r, c.y + r),
                  o, [&] { fillCircle (g, c, r); });
    g.setColour (black.withAlpha (0.9f * o));
    outlineCircle (g, c, r, 1.0f);

    const float face = 0.86f * r;
    withGradient (g, linear (juce::Colour (0xFF2F2C29), c.x - face, c.y - face, juce::Colour (0xFF080707), c.x + 0.7f * face, c.y + face),
                  o, [&] { fillCircle (g, c, face); });

    // The knurling turns with the knob; its ridges catch a light from the upper left.
    const int ridges = capped ? 40 : 24;
    for (int i = 0; i < ridges; ++i)
    {
        // Ridges are 9 degrees apart when capped and 15 otherwise; the dark groove drawn below
        // lies half a step further on.
        const float phi = 360.0f * (float) i / (float) ridges + theta;
        // Ranges from 0.03 to 0.12, with the peak at phi = -45 (315 degrees, upper left). Cosine
        // repeats, so phi needs no wrapping.
        const float shine = 0.03f + 0.09f * (0.5f + 0.5f * std::cos ((phi + 45.0f) * 0.017453292f));
        g.setColour (white.withAlpha (o * shine));
        radialLine (g, c, phi, 0.8f * face, face - 0.8f, capped ? 1.6f : 1.3f);
        g.setColour (black.withAlpha (0.55f * o));
        radialLine (g, c, phi + 180.0f / (float) ridges, 0.8f * face, face - 0.8f, 1.0f);
    }

    // For r = 50 the face is 43 and the cap about 33.5, just inside the ridges, which start at 0.8
    // * face.
    const float cap = 0.78f * face;
    if (capped)
    {
        g.setColour (black.withAlpha (o));
        fillCircle (g, c, cap + 1.5f);

        auto metal = linear (juce::Colour (0xFFE9E7E2), c.x - cap, c.y - cap, juce::Colour (0xFF8D8A84), c.x + cap, c.y + cap);
        metal.addColour (0.45, juce::Colour (0xFFCFCCC6));
        withGradient (g, metal, o, [&] { fillCircle (g, c, cap); });

        // Lathe rings, alternating light and dark like a machined face.
        for (float rho = 2.0f; cap > rho; rho += 1.6f)
        {
            // Truncation makes the pattern irregular: radius 2.0 gives 14 and 3.6 gives 25, both
            // dark, while 5.2 gives 36, a multiple of 3, so light.
            const bool light = ((int) (7.0f * rho)) % 3 == 0;
            g.setColour ((light ? white : black).withAlpha (0.045f * o));
            outlineCircle (g, c, rho, 0.7f);
        }

        g.setGradientFill (radial (white.withAlpha (0.55f * o), c.x - 0.4f * cap, c.y - 0.5f * cap,
                                   white.withAlpha (0.0f), c.x + 0.3f * cap, c.y + 0.3f * cap));
        fillCircle (g, c, cap);

        g.setColour (juce::Colour (0xFF1A1816).withAlpha (o));
        radialLine (g, c, theta, 0.25f * cap, 0.93f * cap, 3.0f);
        g.setColour (white.withAlpha (0.5f * o));
        // Added in pixels to both ends, so the glint lies to the lower right of the line at every
        // angle.
        const juce::Point<float> glint (0.6f, 0.8f);
        g.drawLine ({ pointAt (c, 0.25f * cap, theta) + glint, pointAt (c, 0.93f * cap, theta) + glint }, 0.7f);

        // 0.93 * r is halfway between the face's edge at 0.86 * r and the rim.
        const auto dot = pointAt (c, 0.93f * r, theta);
        g.setColour (black.withAlpha (0.6f * o));
        g.fillEllipse (juce::Rectangle<float> (6.5f, 6.5f).withCentre (dot));
        g.setColour (drawing::paleIvory.withAlpha (o));
        g.fillEllipse (juce::Rectangle<float> (4.6f, 4.6f).withCentre (dot));
    }
    else
    {
        withGradient (g, linear (juce::Colour (0xFF292624), c.x, c.y - cap, juce::Colour (0xFF0E0D0C), c.x, c.y + cap),
                      o, [&] { fillCircle (g, c, cap); });

        g.setGradientFill (radial (white.withAlpha (0.18f * o), c.x - 0.35f * cap, c.y - 0.55f * cap,
                                   white.withAlpha (0.0f), c.x + 0.4f * cap, c.y));
        fillCircle (g, c, cap);

        g.setColour (white.withAlpha (0.09f * o));
        outlineCircle (g, { c.x, c.y - 0.4f }, cap, 0.8f);

        // The wider dark line goes first and leaves a 0.7 px border on each side of the ivory one.
        g.setColour (black.withAlpha (0.6f * o));
        radialLine (g, c, theta, 0.18f * cap, 0.97f * r, 3.4f);
        g.setColour (drawing::ivory.withAlpha (o));
        radialLine (g, c, theta, 0.18f * cap, 0.97f * r, 2.0f);
    }
}

void drawScrewHead (juce::Graphics& g, juce::Point<float> c, float diameter)
{
    // The shadow is 0.6 px larger all round and lowered by 1.4, so it shows 2 px below the head
    // and is hidden above it.
    const float shadow = juce::jmax (0.0f, diameter + 1.2f);
    g.setColour (black.withAlpha ((juce::uint8) 0x8C));
    g.fillEllipse (juce::Rectangle<float> (shadow, shadow).withCentre ({ c.x, c.y + 1.4f }));

    const auto head = juce::Rectangle<float> (diameter, diameter).withCentre (c);
    const float half = 0.5f * diameter;
    g.setGradientFill (linear (juce::Colour (0xFFE6E3DC), c.x - half, c.y - half, juce::Colour (0xFF66625B), c.x + half, c.y + half));
    g.fillEllipse (head);
    g.setColour (black.withAlpha ((juce::uint8) 0x80));
    g.drawEllipse (head, 0.7f);

    // The bars overlap in the middle; the path's default non-zero winding keeps that square
    // filled. The cross is turned by 0.5 radians, about 29 degrees, around c.
    juce::Path cross;
    cross.addRectangle (juce::Rectangle<float> (0.62f * diameter, 0.13f * diameter).withCentre (c));
    cross.addRectangle (juce::Rectangle<float> (0.13f * diameter, 0.62f * diameter).withCentre (c));
    g.setColour (juce::Colour (0xFF2B2925));
    g.fillPath (cross, juce::AffineTransform::rotation (0.5f, c.x, c.y));
}

void drawShadowedText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                       juce::Colour colour, const juce::Font& font, juce::Justification justification,
                       float shadowAlpha)
{
    g.setFont (font);
    // Besides saving a draw, the test keeps negative values away from withAlpha, which expects 0
    // to 1.
    if (shadowAlpha > 0.0f)
    {
        g.setColour (black.withAlpha (shadowAlpha));
        g.drawText (text, area.translated (0.0f, 0.9f), justification, false);
    }
    g.setColour (colour);
    g.drawText (text, area, justification, false);
}
