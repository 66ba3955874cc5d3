#pragma once
#include "Suivi.h"
#include "TooltipLook.h"
#include "VeskProcessor.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <memory>

// The plug-in's window: one drawn faceplate laid out once at 1280 × 494 and scaled to the
// window, the tooltip window for the help texts, the light/dark follower, and the 33 ms
// timer that animates everything.
class VeskEditor : public juce::AudioProcessorEditor, private juce::Timer
{
public:
    class Facade;

    explicit VeskEditor (VeskProcessor&);
    ~VeskEditor() override;

    void resized() override;

    // Switches the status strip's palette and the tooltips' colours.
    void applyTheme (bool dark);

    // One tick of the 33 ms timer: the theme every 30th tick, the faceplate every tick.
    void timerCallback() override;

    Facade& getFacade() noexcept { return *facade; }
    juce::LookAndFeel_V4& getTooltipLookAndFeel() noexcept { return lookAndFeel; }
    juce::TooltipWindow& getTooltipWindow() noexcept { return tooltipWindow; }
    corvale::theme::Suivi& getThemeFollower() noexcept { return themeFollower; }

    static constexpr int timerIntervalMs = 33;
    static constexpr int themePollTicks = 30;

private:
    std::unique_ptr<Facade> facade;
    TooltipLook lookAndFeel;   // the tooltip window's only
    juce::TooltipWindow tooltipWindow;
    corvale::theme::Suivi themeFollower;
    int tickCounter = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VeskEditor)
};
