// The three characters OSP-DIN lacks are glyphs of its own data, drawn from its own strokes.
#include "Fonts.h"
#include "JuceCompat.h"
#include <gtest/gtest.h>

namespace
{
// Made when first asked for: the fonts need JUCE running, which the test program starts.
juce::Font din() { return fontDinAlternate (100.0f); }

juce::Rectangle<float> inkOf (const juce::String& text)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (din(), text, 0.0f, 0.0f);
    juce::Path outline;
    glyphs.createPath (outline);
    return outline.getBounds();
}

float advanceOf (const char* utf8) { return vesk::compat::textWidth (din(), juce::String::fromUTF8 (utf8)); }

constexpr float unit = 100.0f / 1000.0f;   // well above one font unit at this size, well below a stroke
} // namespace

TEST (DinGlyphs, TheMinusIsThePlusBarWithTheHyphensWeight)
{
    const auto minus = inkOf (juce::String::fromUTF8 ("\xe2\x88\x92"));
    const auto plus = inkOf ("+"), hyphen = inkOf ("-");
    ASSERT_FALSE (minus.isEmpty());
    EXPECT_NEAR (minus.getX(), plus.getX(), unit);
    EXPECT_NEAR (minus.getWidth(), plus.getWidth(), unit);
    EXPECT_NEAR (minus.getCentreY(), plus.getCentreY(), unit);
    EXPECT_NEAR (minus.getHeight(), hyphen.getHeight(), unit);
    EXPECT_NEAR (advanceOf ("\xe2\x88\x92"), advanceOf ("+"), unit);
}

TEST (DinGlyphs, TheMiddleDotIsTheFullStopRaisedToThePlusBar)
{
    const auto dot = inkOf (juce::String::fromUTF8 ("\xc2\xb7"));
    const auto stop = inkOf ("."), plus = inkOf ("+");
    ASSERT_FALSE (dot.isEmpty());
    EXPECT_NEAR (dot.getWidth(), stop.getWidth(), unit);
    EXPECT_NEAR (dot.getHeight(), stop.getHeight(), unit);
    EXPECT_NEAR (dot.getCentreY(), plus.getCentreY(), unit);
    EXPECT_NEAR (advanceOf ("\xc2\xb7"), advanceOf ("."), unit);
}

TEST (DinGlyphs, TheEllipsisIsThreeFullStopsOnTheirAdvance)
{
    const auto ellipsis = inkOf (juce::String::fromUTF8 ("\xe2\x80\xa6"));
    const auto stop = inkOf (".");
    const float period = advanceOf (".");
    ASSERT_FALSE (ellipsis.isEmpty());
    EXPECT_NEAR (ellipsis.getWidth(), 2.0f * period + stop.getWidth(), unit);
    EXPECT_NEAR (ellipsis.getCentreY(), stop.getCentreY(), unit);
    EXPECT_NEAR (advanceOf ("\xe2\x80\xa6"), 3.0f * period, unit);
}

// Adding the three takes nothing away: the face still maps every character it had.
TEST (DinGlyphs, TheFaceKeepsItsOwnCharacters)
{
    const juce::String kept ("0123456789 ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz +-.,:/%");
    EXPECT_EQ (charactersMissingFrom (din(), kept), "");
}
