/*
 * Checks that the tooltips and the status strip follow the desktop's dark or light setting while
 * the rest of the look stays dark. A change arrives in one of three ways: applyTheme() directly, a
 * notification to the theme follower, or the timer's poll. All of them end in currentPalette(),
 * which the tests compare by address with the dark and light palettes. The strip test paints the
 * whole facade into an image and reads single pixels.
 */
#include "EditorHarness.h"
#include "StatusLine.h"
#include "ThemePalette.h"

using namespace corvale::theme;

class Theme : public testing::Test, protected EditorHarness
{
protected:
    // Plays the desktop: the follower and the timer's poll read this.
    void desktopIs (bool dark)
    {
        // This changes only the answer: nothing on screen moves until the follower is notified,
        // check() is called or the poll comes round.
        desktopDark = dark;
        editor->getThemeFollower().isDark = [this] { return desktopDark; };
    }

    juce::Image paintFacade()
    {
        // The image has the design size and no scaling is applied, so pixel coordinates equal
        // layout coordinates.
        juce::Image image (juce::Image::ARGB, 1280, 494, true);
        juce::Graphics g (image);
        facade().paintEntireComponent (g, true);
        return image;
    }

    bool desktopDark = false;
};

TEST_F (Theme, AfterDarkLightDarkLightTheTooltipsAreLightAndEverythingElseDark)
{
    // Going through each theme twice shows whether colours from one pass survive into the next.
    // The last value is false, so light is what the checks below expect.
    for (bool dark : { true, false, true, false })
        editor->applyTheme (dark);

    auto& lf = editor->getTooltipLookAndFeel();
    const auto& light = lightPalette();
    EXPECT_EQ (lf.findColour (juce::TooltipWindow::backgroundColourId), light.tooltipFill);
    EXPECT_EQ (lf.findColour (juce::TooltipWindow::textColourId), light.tooltipText);
    EXPECT_EQ (lf.findColour (juce::TooltipWindow::outlineColourId), light.tooltipOutline);
    EXPECT_TRUE (lf.getCurrentColourScheme() == juce::LookAndFeel_V4::getDarkColourScheme());

    // A new look-and-feel with the stock dark scheme serves as reference, so the expected colours
    // are not copied by hand.
    juce::LookAndFeel_V4 darkScheme (juce::LookAndFeel_V4::getDarkColourScheme());
    for (int id : { (int) juce::ResizableWindow::backgroundColourId, (int) juce::TextButton::buttonColourId,
                    (int) juce::Label::textColourId, (int) juce::PopupMenu::backgroundColourId,
                    (int) juce::Slider::thumbColourId, (int) juce::ScrollBar::thumbColourId,
                    (int) juce::AlertWindow::backgroundColourId, (int) juce::ComboBox::outlineColourId })
        EXPECT_EQ (lf.findColour (id), darkScheme.findColour (id)) << juce::String::toHexString (id);
    EXPECT_EQ (&currentPalette(), &light);
    // Asks the tooltip window itself, which shows that it really uses this look-and-feel.
    EXPECT_EQ (editor->getTooltipWindow().getLookAndFeel().findColour (juce::TooltipWindow::textColourId), light.tooltipText);
}

TEST_F (Theme, DarkThemeTakesTheFrameworksTooltipColours)
{
    // Light comes first so that the dark theme has to put the stock colours back, not merely leave
    // them untouched.
    editor->applyTheme (false);
    editor->applyTheme (true);
    juce::LookAndFeel_V4 darkScheme (juce::LookAndFeel_V4::getDarkColourScheme());
    for (int id : { (int) juce::TooltipWindow::backgroundColourId, (int) juce::TooltipWindow::textColourId,
                    (int) juce::TooltipWindow::outlineColourId })
        EXPECT_EQ (editor->getTooltipLookAndFeel().findColour (id), darkScheme.findColour (id));
    EXPECT_EQ (&currentPalette(), &darkPalette());
}

TEST_F (Theme, ARepeatedNotificationRepaintsNothing)
{
    desktopIs (true);
    editor->getThemeFollower().darkModeSettingChanged();
    EXPECT_EQ (&currentPalette(), &darkPalette());
    // Installed after the first notification, whose repaints would otherwise be counted.
    auto& whole = RepaintCounter::installOn (facade());
    editor->getThemeFollower().darkModeSettingChanged();
    EXPECT_EQ (whole.count(), 0);

    desktopIs (false);
    editor->getThemeFollower().darkModeSettingChanged();
    EXPECT_EQ (&currentPalette(), &lightPalette());
    EXPECT_GT (whole.countIn (StatusLine::area()), 0);
}

TEST_F (Theme, TheTimerCatchesASilentChangeWithinThirtyTicks)
{
    desktopIs (true);
    editor->getThemeFollower().check();
    ticks (30);   // realign with the poll
    desktopIs (false);
    // No notification is sent here. 29 ticks must leave the old palette in place and the 30th must
    // switch it, which fixes the poll's period exactly.
    ticks (29);
    EXPECT_EQ (&currentPalette(), &darkPalette());
    ticks (1);
    EXPECT_EQ (&currentPalette(), &lightPalette());
}

TEST_F (Theme, StripIsDarkWithIvoryTextOrLightWithAShadowBand)
{
    editor->applyTheme (true);
    auto dark = paintFacade();
    // The strip runs from row 461 to 493, under the seam at 460. Column 1270 is near the right
    // edge, away from the text.
    EXPECT_LE (dark.getPixelAt (1270, 492).getRed(), 0x0A);          // near stripBottom, no text there
    EXPECT_EQ (dark.getPixelAt (1270, 461), dark.getPixelAt (1270, 462)) << "no shadow band";
    EXPECT_EQ (dark.getPixelAt (1270, 460), juce::Colours::black);   // the seam

    editor->applyTheme (false);
    auto light = paintFacade();
    EXPECT_GT (light.getPixelAt (1270, 492).getRed(), 0xE0);
    // The shadow makes the top row darker than row 470 by at least a tenth of the brightness
    // scale.
    EXPECT_LT (light.getPixelAt (1270, 461).getBrightness(), light.getPixelAt (1270, 470).getBrightness() - 0.1f);

    // The text is drawn in the palette's colour: look for its darkest or brightest pixel.
    auto extreme = [] (const juce::Image& image, bool brightest)
    {
        // Starts at the opposite end of the scale so that the first pixel read replaces it.
        // Smoothed glyph edges blend with the background, so only the most extreme pixel comes
        // close to the text colour.
        float best = brightest ? 0.0f : 1.0f;
        for (int y = 468; y < 486; ++y)
            for (int x = 60; x < 400; ++x)
                best = brightest ? juce::jmax (best, image.getPixelAt (x, y).getBrightness())
                                 : juce::jmin (best, image.getPixelAt (x, y).getBrightness());
        return best;
    };
    EXPECT_GT (extreme (dark, true), 0.8f);
    EXPECT_LT (extreme (light, false), 0.2f);
}
