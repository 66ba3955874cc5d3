#pragma once
#include "Accessible.h"
#include "GestureGuard.h"
#include "KnobSettings.h"
#include <juce_audio_processors/juce_audio_processors.h>

// A rotary knob bound to one parameter. Every change goes through its gesture guard, so a
// drag is one host gesture (ended even if the release never comes), and wheel moves and
// double-clicks are complete gestures.
//
// From the keyboard, once focused: Up/Right and Down/Left turn it by one step (a hundredth
// of its travel, at least its parameter's own step; one choice on a stepped knob), with
// Shift by its parameter's own step, Page Up/Page Down by ten steps, Home/End to its ends,
// Delete or Backspace back to the default (as a double-click). A key held down, repeats and
// all, is one gesture. To a screen reader it is a slider with its parameter's range and text.
class Bouton : public juce::Component, public juce::SettableTooltipClient, public accessible::Focusable
{
public:
    Bouton (juce::RangedAudioParameter& parameter, KnobSettings settings, juce::String helpText);
    ~Bouton() override;

    // An inactive knob (no effect in the current setting) is dimmed, shows no readout
    // and says so in its tooltip; it still reacts to the mouse.
    void setInactive (bool shouldBeInactive);
    bool isInactive() const noexcept { return inactive; }

    // Tooltip: help text, then the current value, then the inactive note.
    void rebuildTooltip();

    // The dial angle in degrees (0 up, clockwise) at which a value in parameter units stands.
    float angleFor (float parameterValue) const;

    float getValue() const noexcept { return value; }
    bool isShowingReadout() const noexcept { return (hovered || isDragging()) && ! inactive; }

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    bool keyPressed (const juce::KeyPress&) override;
    bool keyStateChanged (bool isKeyDown) override;
    void focusGained (FocusChangeType) override;
    void focusLost (FocusChangeType) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
    juce::Path focusRing() const override;

    // The value a keyboard move of `steps` steps (fine: of the parameter's own step) leads to.
    float valueAfterSteps (int steps, bool fine) const;
    // Sets a value as a screen reader or the keyboard does: snapped, as one gesture (or
    // within the one a held key keeps open).
    void setValueFromOutside (float parameterValue);
    bool hitTest (int x, int y) override;
    void paint (juce::Graphics&) override;

private:
    void valueArrived (float newValue);
    bool isDragging() const noexcept { return gesture.isGestureOpen(); }
    float proportionOf (float parameterValue) const;
    float legalValueAt (float proportion) const;
    void paintScale (juce::Graphics&, juce::Point<float> centre, float radius, float opacity) const;
    void paintTrimScrew (juce::Graphics&, juce::Point<float> centre, float radius, float angle, float opacity) const;
    void paintReadout (juce::Graphics&, juce::Point<float> centre, float radius) const;

    juce::RangedAudioParameter& parameter;
    const KnobSettings settings;
    const juce::String helpText;
    const juce::NormalisableRange<float> range;
    const float rangeStart, rangeEnd;
    const bool stepped;
    const int stepCount;

    float value = 0.0f;
    float normAtDown = 0.0f;
    int stepAtDown = 0;
    float wheelAccumulator = 0.0f;
    bool hovered = false, inactive = false;
    bool keyGesture = false;   // the gesture a held key keeps open
    void endKeyGesture();

    // A drag is the guard's open gesture; a value sent outside a drag is a complete gesture,
    // and one sent during a drag (a double-click) joins it so that gestures never nest.
    GestureGuard gesture { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Bouton)
};
