/*
 * Turns mouse, wheel, keyboard and screen reader input into changes of one parameter, and draws
 * the knob at the value that results. The input paths compute a legal target in parameter units
 * and hand it to the gesture guard; the new value comes back through valueArrived, which stores it
 * and refreshes tooltip, picture and screen reader. Mouse drags and held keys share the guard's
 * single open gesture, and keyGesture records whether the keyboard opened it. Choice parameters
 * move by whole indices, the others by proportions of their range.
 */
#include "Bouton.h"
#include "Drawing.h"
#include "Fonts.h"
#include "JuceCompat.h"
#include <cmath>

namespace
{
constexpr float inactiveOpacity = 0.4f;
// Drag distances in pixels: 60 px turn a continuous knob by a quarter of its range, or by a
// twentieth with Shift.
constexpr float pixelsForWholeRange = 240.0f;
constexpr float pixelsForWholeRangeFine = 1200.0f;
constexpr float wheelThresholdStepped = 0.11f;

bool isChoice (juce::RangedAudioParameter& p)
{
    // Only a choice parameter counts as stepped; a parameter of another type with an interval is
    // handled as continuous and snapped to that interval.
    return dynamic_cast<juce::AudioParameterChoice*> (&p) != nullptr;
}
} // namespace

// Members are initialised in the order the class declares them, and range, rangeStart, rangeEnd,
// stepped and stepCount each feed later ones, so that order must stay. A choice running from 0 to
// 3 gets a stepCount of 4; a continuous parameter gets 0.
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
    // The readout shows while a gesture is open, so a gesture that ends without a mouseUp needs
    // this repaint to remove it.
    gesture.onGestureLost = [this] { repaint(); };
    gesture.sendInitialUpdate();
    setTitle (parameter.getName (40));
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setWantsKeyboardFocus (true);
}

Bouton::~Bouton() = default;

void Bouton::valueArrived (float newValue)
{
    // This is the one place that assigns value after construction; input code sends its target to
    // the guard and leaves value alone.
    value = newValue;
    rebuildTooltip();
    repaint();
    accessible::notifyValueChanged (*this);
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
    // The escaped bytes are UTF-8, which juce::String must be told through CharPointer_UTF8, since
    // its plain char constructor expects ASCII.
    auto text = helpText + juce::String (juce::CharPointer_UTF8 ("\n\xe2\x86\x92 ")) + parameter.getCurrentValueAsText();
    if (inactive)
        text << juce::String (juce::CharPointer_UTF8 ("  (sans effet dans ce r\xc3\xa9glage)"));
    setTooltip (text);
    accessible::notifyValueChanged (*this);   // the description follows the tooltip
}

float Bouton::proportionOf (float parameterValue) const
{
    return range.convertTo0to1 (range.snapToLegalValue (parameterValue));
}

float Bouton::legalValueAt (float proportion) const
{
    // The clamp lets callers pass a proportion beyond either end, as a long drag or a wheel move
    // near a stop does.
    return range.snapToLegalValue (range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, proportion)));
}

float Bouton::angleFor (float parameterValue) const
{
    // Proportion 0.5 stands straight up. With a halfSweep of 150, proportion 0.25 gives (0.5 - 1)
    // * 150 = -75 degrees, to the left of the top.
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
    accessible::noteInput (*this, false);
    // The right button opens no gesture, so it starts no drag; it still counts as mouse use for
    // the focus ring.
    if (e.mods.isRightButtonDown())
        return;
    // A drag is measured from these starting points and not from the previous event, so snapping
    // errors do not add up along the way.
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
    // Screen y grows downwards, so an upward move gives a negative dy, and subtracting it below
    // adds to the turn.
    const int dy = juce::roundToInt (e.position.y - e.mouseDownPosition.y);
    const int d = dx - dy;

    if (stepped)
    {
        // The cast cuts towards zero, so a full step of travel is needed in either direction: with
        // 20 pixels per step, 19 and -19 stay on the starting choice and 20 moves to the next.
        const int k = (int) ((float) d / settings.pixelsPerStep);
        const int index = juce::jlimit (0, juce::jmax (0, stepCount - 1), stepAtDown + k);
        const float target = rangeStart + (float) index;
        // Choices lie 1 apart, so a quarter is enough to tell them apart; the same choice is not
        // sent again at every mouse move.
        if (std::abs (target - value) > 0.25f)
            gesture.setValue (target);
        return;
    }

    const float travel = e.mods.isShiftDown() ? pixelsForWholeRangeFine : pixelsForWholeRange;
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
    // getDefaultValue is a proportion from 0 to 1, not a value in parameter units, hence the
    // conversion.
    gesture.setValue (legalValueAt (parameter.getDefaultValue()));
}

void Bouton::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    wheelAccumulator += wheel.deltaX + (wheel.isReversed ? -wheel.deltaY : wheel.deltaY);

    if (stepped)
    {
        // Trackpads send many tiny deltas: collect them into whole steps, one per event.
        if (std::abs (wheelAccumulator) < wheelThresholdStepped)
            return;
        const int index = juce::jlimit (0, juce::jmax (0, stepCount - 1),
                                        juce::roundToInt (value - rangeStart) + (wheelAccumulator > 0.0f ? 1 : -1));
        // Travel beyond the threshold is dropped with the rest, so one strong event of 0.5 moves
        // one choice, just as 0.12 does.
        wheelAccumulator = 0.0f;
        gesture.setValue (rangeStart + (float) index);
        return;
    }

    // A wheel travel of 1.0 turns the knob by 5 % of its range, or by 1 % with Shift.
    const float perUnit = e.mods.isShiftDown() ? 0.01f : 0.05f;
    const float target = legalValueAt (proportionOf (value) + perUnit * wheelAccumulator);
    wheelAccumulator = 0.0f;
    gesture.setValue (target);
}

float Bouton::valueAfterSteps (int steps, bool fine) const
{
    // Choices have no finer step, so fine makes no difference here; moves past an end stop at the
    // first or last choice.
    if (stepped)
        return rangeStart + (float) juce::jlimit (0, juce::jmax (0, stepCount - 1), juce::roundToInt (value - rangeStart) + steps);
    // A range without an interval gets a thousandth of its span as its step: 0.01 for a range of 0
    // to 10.
    const float interval = range.interval > 0.0f ? range.interval : (rangeEnd - rangeStart) / 1000.0f;
    const auto byIntervals = [&] { return juce::jlimit (rangeStart, rangeEnd, range.snapToLegalValue (value + (float) steps * interval)); };
    if (fine)
        return byIntervals();
    // For a linear range of 0 to 10 with interval 0.5, one step from 5.0 aims at 5.1, which snaps
    // back to 5.0; the fallback then gives 5.5. At an end the fallback is clamped too, and the
    // value stays.
    const float target = legalValueAt (proportionOf (value) + 0.01f * (float) steps);
    // Where a hundredth of the travel is less than the parameter's own step, one step of it.
    return target != value ? target : byIntervals();
}

void Bouton::setValueFromOutside (float parameterValue)
{
    const float target = range.snapToLegalValue (juce::jlimit (rangeStart, rangeEnd, parameterValue));
    // An unchanged value is not sent, so the host gets no gesture without a change.
    if (target != value)
        gesture.setValue (target);
}

bool Bouton::keyPressed (const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    const bool fine = key.getModifiers().isShiftDown();
    float target = value;
    if (code == juce::KeyPress::upKey || code == juce::KeyPress::rightKey)
        target = valueAfterSteps (1, fine);
    else if (code == juce::KeyPress::downKey || code == juce::KeyPress::leftKey)
        target = valueAfterSteps (-1, fine);
    else if (code == juce::KeyPress::pageUpKey)
        target = valueAfterSteps (10, false);
    else if (code == juce::KeyPress::pageDownKey)
        target = valueAfterSteps (-10, false);
    else if (code == juce::KeyPress::homeKey)
        target = legalValueAt (0.0f);
    else if (code == juce::KeyPress::endKey)
        target = legalValueAt (1.0f);
    else if (code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey)
        target = legalValueAt (parameter.getDefaultValue());
    else
        return false;   // the host's (the space bar above all)

    // Reached only for keys the knob handles, so a key passed on to the host does not bring up the
    // ring.
    accessible::noteInput (*this, true);
    // The first press opens the gesture and its repeats find it open. During a mouse drag the
    // key's change joins the drag's gesture, and keyGesture stays false so that releasing the key
    // does not end the drag.
    if (! gesture.isGestureOpen())
    {
        gesture.beginGesture();
        keyGesture = true;
    }
    if (target != value)
        gesture.setValue (target);
    repaint();
    return true;
}

bool Bouton::keyStateChanged (bool isKeyDown)
{
    using K = juce::KeyPress;
    // Several of these keys can be down together: releasing Up while Right is still held must
    // leave the gesture open, so the whole set is checked.
    if (! isKeyDown && keyGesture)
    {
        bool held = false;
        for (const int code : { K::upKey, K::downKey, K::leftKey, K::rightKey, K::pageUpKey, K::pageDownKey,
                                K::homeKey, K::endKey, K::deleteKey, K::backspaceKey })
            held = held || K::isKeyCurrentlyDown (code);
        if (! held)
            endKeyGesture();
    }
    // The event is never consumed, so other components can still react to the key's state.
    return false;
}

void Bouton::endKeyGesture()
{
    // Both a key release and a loss of focus lead here; the flag makes a second call harmless and
    // leaves a mouse drag's gesture alone.
    if (! keyGesture)
        return;
    keyGesture = false;
    gesture.endGesture();
    repaint();
}

void Bouton::focusGained (FocusChangeType cause) { accessible::noteFocus (*this, cause); }
// Once focus has gone, the key's release is reported elsewhere, so a held key's gesture must end
// here or it would stay open.
void Bouton::focusLost (FocusChangeType) { endKeyGesture(); }

juce::Path Bouton::focusRing() const
{
    juce::Path ring;
    // The ring lies 5 px outside the knob's edge: a diameter of 60 gives a radius of 35.
    const float r = settings.diameter * 0.5f + 5.0f;
    const auto c = getLocalBounds().toFloat().getCentre();
    ring.addEllipse (c.x - r, c.y - r, 2.0f * r, 2.0f * r);
    return ring;
}

namespace
{
// The knob to a screen reader: the plain value in its own units, its range and step, and
// the parameter's own text ("6,2", "+3,0 dB", "400 ms", "VARI"); a number or a text typed as
// in a host sets it.
class KnobValue : public juce::AccessibilityValueInterface
{
public:
    KnobValue (Bouton& k, juce::RangedAudioParameter& p) : knob (k), parameter (p) {}

    bool isReadOnly() const override { return false; }
    double getCurrentValue() const override { return knob.getValue(); }
    juce::String getCurrentValueAsString() const override { return parameter.getCurrentValueAsText(); }
    void setValue (double newValue) override { knob.setValueFromOutside ((float) newValue); }
    void setValueAsString (const juce::String& text) override
    {
        // getValueForText returns a proportion from 0 to 1, while setValueFromOutside expects
        // parameter units.
        knob.setValueFromOutside (parameter.convertFrom0to1 (parameter.getValueForText (text)));
    }
    AccessibleValueRange getRange() const override
    {
        const auto& r = parameter.getNormalisableRange();
        return { { r.start, r.end }, r.interval > 0.0f ? (double) r.interval : 0.0 };
    }

private:
    Bouton& knob;
    juce::RangedAudioParameter& parameter;
};
} // namespace

std::unique_ptr<juce::AccessibilityHandler> Bouton::createAccessibilityHandler()
{
    // The knob is passed twice, once as the component and once as the owner of the tooltip.
    return std::make_unique<accessible::Handler> (*this, *this, juce::AccessibilityRole::slider, juce::AccessibilityActions(),
                                              juce::AccessibilityHandler::Interfaces { std::make_unique<KnobValue> (*this, parameter) });
}

bool Bouton::hitTest (int x, int y)
{
    const auto centre = getLocalBounds().toFloat().getCentre();
    // The sensitive area is a circle 8 px larger than the knob, so the corners of the bounds leave
    // the mouse to whatever lies behind.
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

    // Drawn last, so the readout covers any scale labels it overlaps.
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
        const float width = vesk::compat::textWidth (font, label.text);
        const float a = angleFor (label.value);
        const float radians = a * 0.017453292f;
        // Moves the label's centre out by about half its extent along the radius. With a width of
        // 20 and h of 12, a label at 90 degrees sits 10 px beyond base, and one at 0 degrees 5.04
        // px.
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
    // setGradientFill replaces the whole fill, its opacity included, so the dimming has to be set
    // after it.
    g.setOpacity (o);
    g.fillEllipse (body);
    g.setOpacity (1.0f);

    g.setColour (juce::Colours::black.withAlpha (0.6f * o));
    g.drawEllipse (body, 0.8f);

    juce::Path slot;
    slot.addRoundedRectangle (juce::Rectangle<float> (1.7f * r, 3.0f).withCentre (c), juce::jmin (0.85f * r, 1.0f));
    g.setColour (juce::Colour (0xFF2A1E0E).withAlpha (o));
    // The slot is built lying flat, while angle 0 points up; the extra 90 degrees stand it upright
    // at theta 0.
    g.fillPath (slot, juce::AffineTransform::rotation ((theta + 90.0f) * 0.017453292f, c.x, c.y));
}

void Bouton::paintReadout (juce::Graphics& g, juce::Point<float> c, float r) const
{
    const float top = c.y + r + (settings.style == 0 ? 21.0f : 7.0f);
    const juce::Rectangle<float> box (c.x - 39.0f, top, 78.0f, 18.0f);
    g.setColour (juce::Colour (0xE8100D0A));
    g.fillRoundedRectangle (box, 4.0f);
    g.setColour (juce::Colour (0xFFE2A54C).withAlpha ((juce::uint8) 0x99));
    g.drawRoundedRectangle (box, 4.0f, 0.8f);
    drawShadowedText (g, parameter.getCurrentValueAsText(), box, juce::Colour (0xFFFFCF86),
                      fontDinAlternate (12.5f), juce::Justification::centred, 0.0f);
}
