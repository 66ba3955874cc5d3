#include "Voyant.h"
#include "Drawing.h"

Voyant::Voyant (juce::Colour c) : colour (c)
{
    setInterceptsMouseClicks (false, false);
}

void Voyant::setLevel (float newLevel)
{
    level = newLevel;
    repaint();
    accessible::notifyValueChanged (*this);
}

std::unique_ptr<juce::AccessibilityHandler> Voyant::createAccessibilityHandler()
{
    return accessible::indicatorHandler (*this, *this, juce::AccessibilityRole::image,
                                         [this] { return description ? description() : juce::String(); });
}

void Voyant::paint (juce::Graphics& g)
{
    // Radius 8 whatever the bounds: the halo is allowed to be cut at the edges.
    drawLamp (g, getLocalBounds().toFloat().getCentre(), 8.0f, colour, level);
}
