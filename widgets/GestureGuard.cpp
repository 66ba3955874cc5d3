/*
 * Tracks one open change gesture with a flag and passes values to the attachment either inside it
 * or as gestures of their own. The owner's visibility, parent and enablement callbacks all lead to
 * loseGesture, which ends the gesture before it tells the control.
 */
#include "GestureGuard.h"

GestureGuard::GestureGuard (juce::Component& c) : owner (c)
{
    owner.addComponentListener (this);
}

GestureGuard::~GestureGuard()
{
    owner.removeComponentListener (this);
    endGesture();
}

void GestureGuard::attach (juce::RangedAudioParameter& parameter, std::function<void (float)> onValue)
{
    // Must come before the reset, because ending the gesture needs the old attachment.
    endGesture();
    attachment.reset();
    attachment = std::make_unique<juce::ParameterAttachment> (parameter, std::move (onValue));
}

void GestureGuard::sendInitialUpdate()
{
    if (attachment != nullptr)
        attachment->sendInitialUpdate();
}

void GestureGuard::beginGesture()
{
    if (gestureOpen || attachment == nullptr)
        return;
    gestureOpen = true;
    attachment->beginGesture();
}

void GestureGuard::endGesture()
{
    if (! gestureOpen)
        return;
    // Cleared before calling out, so that a nested endGesture finds nothing open and returns.
    gestureOpen = false;
    if (attachment != nullptr)
        attachment->endGesture();
}

void GestureGuard::setValue (float newValue)
{
    if (attachment == nullptr)
        return;
    if (gestureOpen)
        attachment->setValueAsPartOfGesture (newValue);
    else
        attachment->setValueAsCompleteGesture (newValue);
}

void GestureGuard::loseGesture()
{
    if (! gestureOpen)
        return;
    endGesture();
    if (onGestureLost != nullptr)
        onGestureLost();
}

void GestureGuard::componentVisibilityChanged (juce::Component& c)
{
    if (! c.isVisible())
        loseGesture();
}

void GestureGuard::componentParentHierarchyChanged (juce::Component&)
{
    // Taken off its window or moved to another: the press cannot come back to it.
    loseGesture();
}

void GestureGuard::componentEnablementChanged (juce::Component& c)
{
    if (! c.isEnabled())
        loseGesture();
}
