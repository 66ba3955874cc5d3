/*
 * Links the controls to screen readers and to the focus ring. A handler reads its description and
 * help from the tooltip at each request, so it keeps no copy to go stale. Events go down to the
 * component's own handler, while input notes climb the parent chain to the nearest FocusRingHost;
 * where there is no receiver, both do nothing.
 */
#include "Accessible.h"

namespace accessible
{
Handler::Handler (juce::Component& control, juce::SettableTooltipClient& t, juce::AccessibilityRole controlRole,
                  juce::AccessibilityActions controlActions, Interfaces controlInterfaces)
    : juce::AccessibilityHandler (control, controlRole, std::move (controlActions), std::move (controlInterfaces)), tooltip (t)
{
}

juce::String Handler::getDescription() const { return tooltip.getTooltip(); }
juce::String Handler::getHelp() const { return tooltip.getTooltip(); }

std::unique_ptr<juce::AccessibilityHandler> indicatorHandler (juce::Component& c, juce::SettableTooltipClient& tooltip,
                                                               juce::AccessibilityRole role, std::function<juce::String()> text)
{
    // The value calls text afresh at each read, so whatever text captures must live as long as the
    // handler.
    return std::make_unique<Handler> (c, tooltip, role, juce::AccessibilityActions(),
                                      juce::AccessibilityHandler::Interfaces { std::make_unique<ReadOnlyText> (std::move (text)) });
}

void notifyValueChanged (juce::Component& c)
{
    if (auto* handler = c.getAccessibilityHandler())
        handler->notifyAccessibilityEvent (juce::AccessibilityEvent::valueChanged);
}

void notifyTitleChanged (juce::Component& c)
{
    if (auto* handler = c.getAccessibilityHandler())
        handler->notifyAccessibilityEvent (juce::AccessibilityEvent::titleChanged);
}

void noteInput (juce::Component& control, bool keyboard)
{
    if (auto* host = control.findParentComponentOfClass<FocusRingHost>())
        host->setKeyboardInUse (keyboard);
}

void noteFocus (juce::Component& control, juce::Component::FocusChangeType cause)
{
    // Any other cause, such as focus grabbed by code, leaves the ring's state as it was.
    if (cause == juce::Component::focusChangedByTabKey)
        noteInput (control, true);
    else if (cause == juce::Component::focusChangedByMouseClick)
        noteInput (control, false);
}
} // namespace accessible
