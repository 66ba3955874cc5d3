#pragma once
#include "GestureGuard.h"
#include "KnobSettings.h"
#include <juce_audio_processors/juce_audio_processors.h>

// A rotary knob bound to one parameter. Every change goes through its gesture guard, so a
// drag is one host gesture (ended even if the release never comes), and wheel moves and
// double-clicks are complete gestures.
class Bouton : public juce::Component, public juce::SettableTooltipClient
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

    // A drag is the guard's open gesture; a value sent outside a drag is a complete gesture,
    // and one sent during a drag (a double-click) joins it so that gestures never nest.
    GestureGuard gesture { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Bouton)
};
