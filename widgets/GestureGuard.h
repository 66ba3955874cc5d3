#pragma once
#include <juce_audio_processors/juce_audio_processors.h>
#include <functional>
#include <memory>

// The parameter attachment of one control, with the guarantee that a change gesture it
// begins is always ended. A host keeps a parameter in "touch" (and overwrites its
// automation) from beginChangeGesture until endChangeGesture, so a gesture must not be
// left open when the press that began it never gets its release: when the control is
// destroyed mid-drag (the host closes the window), when it is attached to something else,
// or when it loses the mouse (hidden, taken off its window, disabled).
//
// The control owns the guard and sends every value through it.
class GestureGuard : private juce::ComponentListener
{
public:
    explicit GestureGuard (juce::Component& owner);
    ~GestureGuard() override;

    // Attaches to a parameter, replacing any earlier attachment (whose open gesture ends
    // first). onValue is called on the message thread with every value the parameter takes,
    // in its own units.
    void attach (juce::RangedAudioParameter& parameter, std::function<void (float)> onValue);
    void sendInitialUpdate();

    // Opens the gesture of a press; a second call while it is open does nothing, so
    // gestures never nest.
    void beginGesture();
    // Ends the open gesture, if any.
    void endGesture();
    bool isGestureOpen() const noexcept { return gestureOpen; }

    // A value inside the open gesture; alone, a complete gesture of its own.
    void setValue (float newValue);

    // Called after the guard has ended a gesture because the control lost its press.
    std::function<void()> onGestureLost;

private:
    void loseGesture();
    void componentVisibilityChanged (juce::Component&) override;
    void componentParentHierarchyChanged (juce::Component&) override;
    void componentEnablementChanged (juce::Component&) override;

    juce::Component& owner;
    std::unique_ptr<juce::ParameterAttachment> attachment;
    bool gestureOpen = false;

    JUCE_DECLARE_NON_COPYABLE (GestureGuard)
};
