#include "Drawing.h"
#include "Fonts.h"
#include "Plaque.h"
#include "PlateGrain.h"
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

namespace
{
juce::Image paintedPlate (int w, int h)
{
    Plaque plate;
    plate.addSection ({ 72, 312, 328, 134, "RESPONSE" });
    plate.addCaption ({ 400, 262, "COMPRESS", 19 });
    plate.addLabel ({ 110, 212, "VINTAGE" });
    plate.setSize (w, h);
    juce::Image image (juce::Image::ARGB, w, h, true);
    juce::Graphics g (image);
    plate.paint (g);
    return image;
}

bool samePixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

TEST (PlateImage, TwoPaintsAreIdentical)
{
    EXPECT_TRUE (samePixels (paintedPlate (1280, 460), paintedPlate (1280, 460)));
}

TEST (PlateImage, NarrowPlateStillPaints)
{
    EXPECT_TRUE (samePixels (paintedPlate (90, 200), paintedPlate (90, 200)));
}

TEST (PlateGrain, FirstBlotchIsFixedBySeed)
{
    juce::Random random (plategrain::seed);
    const float w = 1280, h = 460;
    const auto b = plategrain::nextBlotch (random, w, h);
    EXPECT_NEAR (b.x / w, 0.1754f, 5.0e-5f);
    EXPECT_NEAR (b.y / h, 0.2359f, 5.0e-5f);
    EXPECT_NEAR (b.radius, 3.811f, 5.0e-4f);
    EXPECT_FALSE (b.white);
    EXPECT_NEAR (b.alpha, 0.0711f, 5.0e-5f);
}

juce::Image drawn (std::function<void (juce::Graphics&)> paint, int size = 80)
{
    juce::Image image (juce::Image::ARGB, size, size, true);
    juce::Graphics g (image);
    paint (g);
    return image;
}

// Largest red, green or blue value among pixels farther than radius from the centre.
int colourOutside (const juce::Image& image, juce::Point<float> centre, float radius)
{
    int most = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (centre.getDistanceFrom ({ x + 0.5f, y + 0.5f }) > radius)
            {
                const auto p = image.getPixelAt (x, y);
                most = std::max ({ most, (int) p.getRed(), (int) p.getGreen(), (int) p.getBlue() });
            }
    return most;
}

TEST (LampImage, UnlitLampHasNoHaloLitLampHasOne)
{
    const juce::Point<float> c (40, 40);
    const float bezelEdge = 8.0f + 2.5f + 1.0f;   // bezel plus its outline and antialiasing
    const juce::Colour red (0xFFE8463A);

    EXPECT_EQ (colourOutside (drawn ([&] (juce::Graphics& g) { drawLamp (g, c, 8, red, 0.0f); }), c, bezelEdge), 0);
    EXPECT_EQ (colourOutside (drawn ([&] (juce::Graphics& g) { drawLamp (g, c, 8, red, 0.02f); }), c, bezelEdge), 0);
    EXPECT_GT (colourOutside (drawn ([&] (juce::Graphics& g) { drawLamp (g, c, 8, red, 1.0f); }), c, bezelEdge), 0);
}

TEST (KnobImage, ZeroOpacityLeavesTheImageUntouched)
{
    const juce::Point<float> c (40, 40);
    const std::function<void (juce::Graphics&)> painters[] = {
        [&] (juce::Graphics& g) { drawKnurledKnob (g, c, 20, 30, 0.0f, true); },
        [&] (juce::Graphics& g) { drawKnurledKnob (g, c, 20, -60, 0.0f, false); },
        [&] (juce::Graphics& g) { drawPointerKnob (g, c, 20, 45, 0.0f); },
        [&] (juce::Graphics& g) { drawToggleLever (g, c, true, 0.0f); },
    };
    const auto blank = drawn ([] (juce::Graphics&) {});
    for (const auto& paint : painters)
        EXPECT_TRUE (samePixels (drawn (paint), blank));

    // The same knob at full opacity does draw.
    EXPECT_FALSE (samePixels (drawn ([&] (juce::Graphics& g) { drawKnurledKnob (g, c, 20, 30, 1.0f, true); }), blank));
}

TEST (TextImage, ZeroShadowDrawsTheTextOnce)
{
    const juce::Rectangle<float> box (0, 20, 80, 20);
    const auto font = fontDinAlternate (14.0f);
    const auto withShadow = drawn ([&] (juce::Graphics& g) { drawShadowedText (g, "VU", box, juce::Colours::white, font, juce::Justification::centred, 0.6f); });
    const auto without = drawn ([&] (juce::Graphics& g) { drawShadowedText (g, "VU", box, juce::Colours::white, font, juce::Justification::centred, 0.0f); });
    const auto once = drawn ([&] (juce::Graphics& g) { g.setFont (font); g.setColour (juce::Colours::white); g.drawText ("VU", box, juce::Justification::centred, false); });
    EXPECT_TRUE (samePixels (without, once));
    EXPECT_FALSE (samePixels (withShadow, once));
}
} // namespace
