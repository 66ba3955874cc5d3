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
    setWantsKeyboardFocus (true);
}

Levier::~Levier() = default;

void Levier::valueArrived (float newValue)
{
    on = newValue > 0.5f;
    setTooltip (helpText + juce::String (juce::CharPointer_UTF8 ("\n\xe2\x86\x92 "))
                + (isPointingUp() ? upperLabel : lowerLabel));
    repaint();
    accessible::notifyValueChanged (*this);
}

void Levier::setInactive (bool shouldBeInactive)
{
    if (inactive == shouldBeInactive)
        return;
    inactive = shouldBeInactive;
    setInterceptsMouseClicks (! inactive, false);
    repaint();
}

void Levier::point (bool up)
{
    if (up == isPointingUp())
        return;
    // The lever itself moves when the parameter's change comes back through the attachment.
    const auto& range = parameter.getNormalisableRange();
    gesture.setValue (on ? range.start : range.end);
}

void Levier::mouseDown (const juce::MouseEvent& e)
{
    accessible::noteInput (*this, false);
    if (e.mods.isRightButtonDown())
        return;
    flip();
}

bool Levier::keyPressed (const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    if (code == juce::KeyPress::upKey)
        point (true);
    else if (code == juce::KeyPress::downKey)
        point (false);
    else if (code == juce::KeyPress::returnKey)
        flip();
    else
        return false;
    accessible::noteInput (*this, true);
    return true;
}

void Levier::focusGained (FocusChangeType cause) { accessible::noteFocus (*this, cause); }

juce::Path Levier::focusRing() const
{
    juce::Path ring;
    ring.addRoundedRectangle (getLocalBounds().toFloat().reduced (6.0f, 2.0f), 8.0f);
    return ring;
}

namespace
{
// The lever's state as its two words say it; either word sets it.
class LeverValue : public juce::AccessibilityTextValueInterface
{
public:
    LeverValue (Levier& l, juce::String upper, juce::String lower) : lever (l), upperWord (std::move (upper)), lowerWord (std::move (lower)) {}

    bool isReadOnly() const override { return false; }
    juce::String getCurrentValueAsString() const override { return lever.wordInForce(); }
    void setValueAsString (const juce::String& text) override
    {
        if (text.trim().equalsIgnoreCase (upperWord))
            lever.point (true);
        else if (text.trim().equalsIgnoreCase (lowerWord))
            lever.point (false);
    }

private:
    Levier& lever;
    const juce::String upperWord, lowerWord;
};

class LeverHandler : public accessible::Handler
{
public:
    LeverHandler (Levier& l, juce::String upper, juce::String lower)
        : accessible::Handler (l, l, juce::AccessibilityRole::toggleButton,
                           juce::AccessibilityActions().addAction (juce::AccessibilityActionType::press, [&l] { l.flip(); })
                                                       .addAction (juce::AccessibilityActionType::toggle, [&l] { l.flip(); }),
                           Interfaces { std::make_unique<LeverValue> (l, std::move (upper), std::move (lower)) }),
          lever (l)
    {
    }

    juce::AccessibleState getCurrentState() const override
    {
        auto state = accessible::Handler::getCurrentState().withCheckable();
        return lever.isPointingUp() ? state.withChecked() : state;
    }

private:
    Levier& lever;
};
} // namespace

std::unique_ptr<juce::AccessibilityHandler> Levier::createAccessibilityHandler()
{
    return std::make_unique<LeverHandler> (*this, upperLabel, lowerLabel);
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
