/*
 * Draws a rotary knob and turns drags, wheel moves and double-clicks into values for one
 * parameter. Input is converted to a legal value and handed to the gesture guard; the knob's own
 * value changes when the guard reports the parameter back through valueArrived, which also
 * refreshes the tooltip and repaints. Choice parameters move in whole steps counted from the range
 * start, while others move along the range's 0 to 1 proportion. That same proportion sets the dial
 * angle, so pointer, ticks and labels agree even on a skewed range.
 */
#include "Bouton.h"
#include "Drawing.h"
#include "Fonts.h"
#include <cmath>

namespace
{
constexpr float inactiveOpacity = 0.4f;
constexpr float pixelsForWholeRange = 240.0f;
constexpr float pixelsForWholeRangeFine = 1200.0f;
// Wheel travel that must be collected before a choice moves by one step.
constexpr float wheelThresholdStepped = 0.11f;

// Other parameter types, on/off ones included, take the continuous path.
bool isChoice (juce::RangedAudioParameter& p)
{
    return dynamic_cast<juce::AudioParameterChoice*> (&p) != nullptr;
}
} // namespace

// Members initialise in the order the header declares them, and the later ones read the earlier:
// the range gives its ends, and those give the step count. A choice with seven items runs from 0
// to 6, so it counts 6 - 0 + 1 = 7 steps. Continuous knobs have a count of 0.
Bouton::Bouton (juce::RangedAudioParameter& p, KnobSettings s, juce::String help)
    : parameter (p),
      settings (std::move (s)),
      helpText (std::move (help)),
      range (p.getNormalisableRange()),
      rangeStart (range.start),
      rangeEnd (range.end),
      stepped (isChoice (p)),
      stepCount (stepped ? juce::roundToInt (rangeEnd - rangeStart) + 1 : 0)
{
    gesture.attach (parameter, [this] (float v) { valueArrived (v); });
    // Losing the gesture changes isDragging(), and with it whether the readout is shown, so the
    // knob has to be redrawn.
    gesture.onGestureLost = [this] { repaint(); };
    // Comes after attach, since the callback installed there receives the starting value and
    // builds the first tooltip.
    gesture.sendInitialUpdate();
    setTitle (parameter.getName (40));
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

Bouton::~Bouton() = default;

void Bouton::valueArrived (float newValue)
{
    value = newValue;
    rebuildTooltip();
    repaint();
}

void Bouton::setInactive (bool shouldBeInactive)
{
    if (inactive == shouldBeInactive)
        return;
    inactive = shouldBeInactive;
    rebuildTooltip();
    repaint();
}

void Bouton::rebuildTooltip()
{
    auto text = helpText + juce::String (juce::CharPointer_UTF8 ("\n\xe2\x86\x92 ")) + parameter.getCurrentValueAsText();
    if (inactive)
        text << juce::String (juce::CharPointer_UTF8 ("  (sans effet dans ce r\xc3\xa9glage)"));
    setTooltip (text);
}

float Bouton::proportionOf (float parameterValue) const
{
    // Snapping first also clamps the value to the range, which convertTo0to1 requires and which
    // keeps angles within the half sweep.
    return range.convertTo0to1 (range.snapToLegalValue (parameterValue));
}

float Bouton::legalValueAt (float proportion) const
{
    return range.snapToLegalValue (range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, proportion)));
}

float Bouton::angleFor (float parameterValue) const
{
    // Proportion 0 gives minus halfSweep, 0.5 points straight up and 1 gives plus halfSweep. With
    // a half sweep of 150, proportion 0.25 stands at -75 degrees.
    return (2.0f * proportionOf (parameterValue) - 1.0f) * settings.halfSweep;
}

void Bouton::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void Bouton::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

void Bouton::mouseDown (const juce::MouseEvent& e)
{
    // No gesture is opened for the right button, so the drag and release that follow return at
    // their isDragging() checks.
    if (e.mods.isRightButtonDown())
        return;
    // The starting point is stored because mouseDrag works from the total distance since the
    // press; snapping errors therefore do not build up from event to event.
    normAtDown = proportionOf (value);
    stepAtDown = juce::roundToInt (value - rangeStart);
    gesture.beginGesture();
    repaint();
}

void Bouton::mouseDrag (const juce::MouseEvent& e)
{
    if (! isDragging())
        return;

    // Right and up both turn the knob clockwise.
    const int dx = juce::roundToInt (e.position.x - e.mouseDownPosition.x);
    const int dy = juce::roundToInt (e.position.y - e.mouseDownPosition.y);
    // Screen y grows downwards, hence the minus: 10 pixels right and 20 up give 10 - (-20) = 30.
    const int d = dx - dy;

    if (stepped)
    {
        // The cast truncates toward zero. At 20 pixels per step, 39 pixels move one step and -39
        // move one step back, while anything under 20 either way stays on the starting choice.
        const int k = (int) ((float) d / settings.pixelsPerStep);
        const int index = juce::jlimit (0, juce::jmax (0, stepCount - 1), stepAtDown + k);
        const float target = rangeStart + (float) index;
        // Choices are a whole unit apart, so this lets real changes through and drops repeats of
        // the current one.
        if (std::abs (target - value) > 0.25f)
            gesture.setValue (target);
        return;
    }

    const float travel = e.mods.isShiftDown() ? pixelsForWholeRangeFine : pixelsForWholeRange;
    // 60 pixels move a quarter of the range, or a twentieth with Shift held. legalValueAt stops
    // the result at the ends.
    gesture.setValue (legalValueAt (normAtDown + (float) d / travel));
}

void Bouton::mouseUp (const juce::MouseEvent&)
{
    if (! isDragging())
        return;
    gesture.endGesture();
    repaint();
}

void Bouton::mouseDoubleClick (const juce::MouseEvent&)
{
    // JUCE gives the default as a 0 to 1 proportion, so it has to be converted to parameter units
    // before it is sent.
    gesture.setValue (legalValueAt (parameter.getDefaultValue()));
}

void Bouton::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // Undoes the system's reversed scrolling for the vertical axis, so the same wheel movement
    // turns the knob the same way under either setting.
    wheelAccumulator += wheel.deltaX + (wheel.isReversed ? -wheel.deltaY : wheel.deltaY);

    if (stepped)
    {
        // Trackpads send many tiny deltas: collect them into whole steps, one per event.
        if (std::abs (wheelAccumulator) < wheelThresholdStepped)
            return;
        const int index = juce::jlimit (0, juce::jmax (0, stepCount - 1),
                                        juce::roundToInt (value - rangeStart) + (wheelAccumulator > 0.0f ? 1 : -1));
        // Drops the surplus too: a single large delta of 0.5 still moves one choice.
        wheelAccumulator = 0.0f;
        gesture.setValue (rangeStart + (float) index);
        return;
    }

    const float perUnit = e.mods.isShiftDown() ? 0.01f : 0.05f;
    // A wheel delta of 0.2 moves 0.05 * 0.2 = 1 % of the range, or 0.2 % with Shift.
    const float target = legalValueAt (proportionOf (value) + perUnit * wheelAccumulator);
    wheelAccumulator = 0.0f;
    gesture.setValue (target);
}

bool Bouton::hitTest (int x, int y)
{
    const auto centre = getLocalBounds().toFloat().getCentre();
    // Accepts a circle 8 pixels wider than the knob's radius: a diameter of 40 reacts within 28
    // pixels of the centre. Mouse events over the scale beyond that circle are not the knob's.
    return centre.getDistanceFrom ({ (float) x, (float) y }) < settings.diameter * 0.5f + 8.0f;
}

void Bouton::paint (juce::Graphics& g)
{
    const float r = settings.diameter * 0.5f;
    const float o = inactive ? inactiveOpacity : 1.0f;
    const auto c = getLocalBounds().toFloat().getCentre();
    const float theta = angleFor (value);

    paintScale (g, c, r, o);

    switch (settings.style)
    {
        case 1:  drawKnurledKnob (g, c, r, theta, o, false); break;
        case 2:  drawPointerKnob (g, c, r, theta, o); break;
        case 3:  paintTrimScrew (g, c, r, theta, o); break;
        default: drawKnurledKnob (g, c, r, theta, o, true); break;
    }

    // Painted last so that it lies on top of any labels under the knob.
    if (isShowingReadout())
        paintReadout (g, c, r);
}

void Bouton::paintScale (juce::Graphics& g, juce::Point<float> c, float r, float o) const
{
    using drawing::pointAt;
    const float t = settings.style == 0 ? r + 7.0f : r + 5.0f;
    const auto tick = [&] (float v, float length, float thickness)
    {
        const float a = angleFor (v);
        g.drawLine ({ pointAt (c, t, a), pointAt (c, t + length, a) }, thickness);
    };

    g.setColour (drawing::ivory.withAlpha (0.6f * o));
    for (auto v : settings.minorTicks)
        tick (v, 5.0f, 1.0f);

    g.setColour (drawing::ivory.withAlpha (0.95f * o));
    for (auto v : settings.majorTicks)
        tick (v, 8.0f, 1.6f);

    // A choice knob without a scale of its own gets one long tick per choice.
    if (stepped && settings.minorTicks.empty() && settings.majorTicks.empty())
        for (int i = 0; i < stepCount; ++i)
            tick (rangeStart + (float) i, 8.0f, 1.6f);

    // Numbers keep the same gap from the ticks whether they stand at the sides (where
    // their width counts) or at the top and bottom (where their height does).
    const float h = settings.labelFontHeight;
    const auto font = fontDinAlternate (h);
    const float base = t + 11.0f;
    for (const auto& label : settings.labels)
    {
        const float width = font.getStringWidthFloat (label.text);
        const float a = angleFor (label.value);
        const float radians = a * 0.017453292f;
        // Adds half the text width at the sides and a share of the font height at the top. A label
        // 20 wide in a font of height 10 is pushed out by 10 at 90 degrees and by 4.2 at 0
        // degrees.
        const float rho = base + std::abs (std::sin (radians)) * width * 0.5f + std::abs (std::cos (radians)) * 0.42f * h;
        const auto box = juce::Rectangle<float> (90.0f, h + 4.0f).withCentre (pointAt (c, rho, a));
        drawShadowedText (g, label.text, box, drawing::ivory.withAlpha (o), font, juce::Justification::centred, 0.6f);
    }
}

void Bouton::paintTrimScrew (juce::Graphics& g, juce::Point<float> c, float r, float theta, float o) const
{
    drawDropShadow (g, c, r, o, 1.5f);

    const auto body = juce::Rectangle<float> (2.0f * r, 2.0f * r).withCentre (c);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xFFFFCF86), c.x - r, c.y - r,
                                             juce::Colour (0xFFE2A54C).darker (0.8f), c.x + r, c.y + r, false));
    // Has to follow setGradientFill, which replaces the current fill together with its opacity.
    g.setOpacity (o);
    g.fillEllipse (body);
    g.setOpacity (1.0f);

    g.setColour (juce::Colours::black.withAlpha (0.6f * o));
    g.drawEllipse (body, 0.8f);

    juce::Path slot;
    slot.addRoundedRectangle (juce::Rectangle<float> (1.7f * r, 3.0f).withCentre (c), juce::jmin (0.85f * r, 1.0f));
    g.setColour (juce::Colour (0xFF2A1E0E).withAlpha (o));
    // The slot is drawn lying flat, so the extra 90 degrees makes it stand upright at angle 0,
    // where the dial points up.
    g.fillPath (slot, juce::AffineTransform::rotation ((theta + 90.0f) * 0.017453292f, c.x, c.y));
}

void Bouton::paintReadout (juce::Graphics& g, juce::Point<float> c, float r) const
{
    const float top = c.y + r + (settings.style == 0 ? 21.0f : 7.0f);
    const juce::Rectangle<float> box (c.x - 39.0f, top, 78.0f, 18.0f);
    g.setColour (juce::Colour (0xE8100D0A));
    g.fillRoundedRectangle (box, 4.0f);
    // The cast selects the 0 to 255 overload of withAlpha, making this 153 / 255 = 0.6; a bare int
    // would be ambiguous between that and the float one.
    g.setColour (juce::Colour (0xFFE2A54C).withAlpha ((juce::uint8) 0x99));
    g.drawRoundedRectangle (box, 4.0f, 0.8f);
    drawShadowedText (g, parameter.getCurrentValueAsText(), box, juce::Colour (0xFFFFCF86),
                      fontDinAlternate (12.5f), juce::Justification::centred, 0.0f);
}
