#pragma once
#include "Accessible.h"
#include "VeskProcessor.h"
#include <juce_gui_basics/juce_gui_basics.h>

// The one-click glue button: a click starts listening, another stops it; once a result is
// applied a click puts the previous settings back. It counts down while it listens, glows
// amber while busy or while a result is in force, and its tooltip ends with the glue's
// latest message. Return presses it from the keyboard; to a screen reader it is a button
// whose name says what a press will do.
class BoutonAuto : public juce::Component, public juce::SettableTooltipClient, public accessible::Focusable
{
public:
    explicit BoutonAuto (VeskProcessor& processor);

    // One editor tick: label, glow and tooltip from the glue's state.
    void refresh();

    // What a click does: listen, stop listening, or put the earlier settings back (and
    // nothing while the analysis is on its way).
    void press();

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void focusGained (FocusChangeType) override;
    void paint (juce::Graphics&) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
    juce::Path focusRing() const override;

    // The button's name to a screen reader in a glue state: what a press will do.
    static juce::String accessibleTitleFor (int glueState, bool calculating);

    const juce::String& getLabel() const noexcept { return label; }
    float getShownProgress() const noexcept { return shownProgress; }
    bool isPressed() const noexcept { return pressed; }

    // What the button says in a glue state, given how much of the capture is filled.
    static juce::String labelFor (int glueState, int writePosition, int captureLength);
    // Whether a label is the one shown while the analysis is on its way (clicks wait).
    static bool showsCalcul (const juce::String& text);
    // Long labels are set smaller so that they fit on the cap.
    static float fontHeightFor (const juce::String& text);
    // The fixed first part of the tooltip.
    static juce::String helpText();

private:
    float glowAmount() const;

    VeskProcessor& processor;
    juce::String label;
    juce::String shownMessage { "-" };   // never a real message: the first refresh sets the tooltip
    int shownState = 0;
    float shownProgress = 0.0f;
    bool pressed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BoutonAuto)
};
