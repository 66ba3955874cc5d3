#include "VeskEditor.h"
#include "Facade.h"
#include "FaceplateLayout.h"
#include "ThemePalette.h"

VeskEditor::VeskEditor (VeskProcessor& p)
    : juce::AudioProcessorEditor (p),
      tooltipWindow (this, 600),
      themeFollower ([this] (bool dark) { applyTheme (dark); })
{
    // The follower starts from the appearance about to be applied, so the first
    // notification is compared with what is on screen.
    themeFollower.lastDark = themeFollower.isDark();
    juce::Desktop::getInstance().addDarkModeSettingListener (&themeFollower);
    tickCounter = 0;

    facade = std::make_unique<Facade> (p);
    addAndMakeVisible (*facade);

    setResizable (true, true);
    if (auto* sizeLimits = getConstrainer())
        sizeLimits->setFixedAspectRatio ((double) layout::designWidth / (double) layout::designHeight);
    setResizeLimits (853, 329, 2 * layout::designWidth, 2 * layout::designHeight);
    setSize (layout::designWidth, layout::designHeight);

    // Only the tooltips follow the theme; the faceplate keeps the default look-and-feel.
    tooltipWindow.setLookAndFeel (&lookAndFeel);
    applyTheme (themeFollower.lastDark);
    startTimer (timerIntervalMs);
}

VeskEditor::~VeskEditor()
{
    stopTimer();
    tooltipWindow.setLookAndFeel (nullptr);
}

void VeskEditor::resized()
{
    if (facade == nullptr)
        return;
    // The faceplate keeps its design size; only its scale follows the window's width.
    const float scale = (float) getWidth() / (float) layout::designWidth;
    facade->setTransform (juce::AffineTransform::scale (scale, scale));
}

void VeskEditor::applyTheme (bool dark)
{
    corvale::theme::setCurrentPalette (dark);
    if (dark)
    {
        // Resets every colour of this look-and-feel, the tooltip's included.
        lookAndFeel.setColourScheme (juce::LookAndFeel_V4::getDarkColourScheme());
    }
    else
    {
        const auto& light = corvale::theme::lightPalette();
        lookAndFeel.setColour (juce::TooltipWindow::backgroundColourId, light.tooltipFill);
        lookAndFeel.setColour (juce::TooltipWindow::textColourId, light.tooltipText);
        lookAndFeel.setColour (juce::TooltipWindow::outlineColourId, light.tooltipOutline);
    }
    tooltipWindow.sendLookAndFeelChange();
    if (facade != nullptr)   // a theme change cannot arrive before the facade exists, but be safe
        facade->repaint();
    repaint();
}

void VeskEditor::timerCallback()
{
    if (++tickCounter >= themePollTicks)
    {
        tickCounter = 0;
        themeFollower.check();   // for desktops that change their appearance without notifying
    }
    facade->refresh();
}
