#pragma once
#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

// What every control of the faceplate needs to be used without a mouse: an accessibility
// handler that gives a screen reader the control's tooltip as its description, read-only
// values for the indicators, and the keyboard's part in the focus ring.
namespace accessible
{
// A control's handler: role, actions and value as the control gives them; its tooltip is
// its description and its help.
class Handler : public juce::AccessibilityHandler
{
public:
    Handler (juce::Component& control, juce::SettableTooltipClient& tooltip, juce::AccessibilityRole controlRole,
             juce::AccessibilityActions controlActions = {}, Interfaces controlInterfaces = {});

    juce::String getDescription() const override;
    juce::String getHelp() const override;

private:
    juce::SettableTooltipClient& tooltip;
};

// A value a screen reader reads and cannot set: a lamp's state, the meter's reading.
class ReadOnlyText : public juce::AccessibilityTextValueInterface
{
public:
    explicit ReadOnlyText (std::function<juce::String()> textIn) : text (std::move (textIn)) {}

    bool isReadOnly() const override { return true; }
    juce::String getCurrentValueAsString() const override { return text(); }
    void setValueAsString (const juce::String&) override {}

private:
    std::function<juce::String()> text;
};

// The handler of an indicator: its role, and a read-only value that `text` gives.
std::unique_ptr<juce::AccessibilityHandler> indicatorHandler (juce::Component& c, juce::SettableTooltipClient& tooltip,
                                                               juce::AccessibilityRole role, std::function<juce::String()> text);

// Tells the screen reader that what a component shows has changed, if one is listening.
void notifyValueChanged (juce::Component&);
void notifyTitleChanged (juce::Component&);

// A control that takes keyboard focus: the outline of its ring, in its own coordinates.
class Focusable
{
public:
    virtual ~Focusable() = default;
    virtual juce::Path focusRing() const = 0;
};

// The component that draws the focus ring (the faceplate): it shows the ring only while the
// keyboard is in use, not after a mouse click.
class FocusRingHost
{
public:
    virtual ~FocusRingHost() = default;
    virtual void setKeyboardInUse (bool inUse) = 0;
};

// From a control: the keyboard (true) or the mouse (false) was just used on it.
void noteInput (juce::Component& control, bool keyboard);
// From a control's focusGained: Tab brings the ring, a click takes it away.
void noteFocus (juce::Component& control, juce::Component::FocusChangeType cause);
} // namespace accessible
