#include "Levier.h"
#include "Drawing.h"
#include "Fonts.h"

Levier::Levier (juce::RangedAudioParameter& p, juce::String upper, juce::String lower, bool upperStateIn, juce::String help)
    : parameter (p),
      upperLabel (std::move (upper)),
      lowerLabel (std::move (lower)),
      upperState (upperStateIn),
      helpText (std::move (help))
{
    gesture.attach (parameter, [this] (float v) { valueArrived (v); });
    gesture.sendInitialUpdate();
    setTitle (parameter.getName (40));
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

Levier::~Levier() = default;

void Levier::valueArrived (float newValue)
{
    on = newValue > 0.5f;
    setTooltip (helpText + juce::String (juce::CharPointer_UTF8 ("\n\xe2\x86\x92 "))
                + (isPointingUp() ? upperLabel : lowerLabel));
    repaint();
}

void Levier::setInactive (bool shouldBeInactive)
{
    if (inactive == shouldBeInactive)
        return;
    inactive = shouldBeInactive;
    setInterceptsMouseClicks (! inactive, false);
    repaint();
}

void Levier::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
        return;
    // The lever itself moves when the parameter's change comes back through the attachment.
    const auto& range = parameter.getNormalisableRange();
    gesture.setValue (on ? range.start : range.end);
}

void Levier::paint (juce::Graphics& g)
{
    const float o = inactive ? 0.4f : 1.0f;
    const auto c = getLocalBounds().toFloat().getCentre();
    const auto font = fontDinCondensed (12.5f);
    const bool up = isPointingUp();
    const juce::Colour sand (0xFFBFB197);
    const auto inForce = drawing::ivory.withAlpha (o);
    const auto other = sand.withAlpha (o);

    drawShadowedText (g, upperLabel, { c.x - 45.0f, c.y - 41.0f, 90.0f, 14.0f }, up ? inForce : other,
                      font, juce::Justification::centred, 0.6f);
    drawShadowedText (g, lowerLabel, { c.x - 45.0f, c.y + 28.0f, 90.0f, 14.0f }, up ? other : inForce,
                      font, juce::Justification::centred, 0.6f);
    drawToggleLever (g, c, up, o);
}
