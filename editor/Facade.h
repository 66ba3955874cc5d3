#pragma once
#include "BoutonAuto.h"
#include "Bouton.h"
#include "Hublot.h"
#include "Levier.h"
#include "Plaque.h"
#include "StatusLine.h"
#include "VeskEditor.h"
#include "Voyant.h"
#include "VuMetre.h"
#include <memory>
#include <vector>

// Everything the window shows, at the design size of 1280 × 494: the plate, the controls
// attached to their parameters, the meters, the lamps, the glue button and the status
// strip. It is laid out once; the editor only scales it.
class VeskEditor::Facade : public juce::Component, public juce::TooltipClient
{
public:
    explicit Facade (VeskProcessor&);
    ~Facade() override;

    void resized() override;
    void paint (juce::Graphics&) override;

    // One timer tick: inactive controls, needle, lamps, valve glow, glue button, status line.
    void refresh();

    // The lamps' texts where a lamp lies over nothing that takes clicks (the lamps
    // themselves let every click through to what lies beneath).
    juce::String getTooltip() override;
    juce::String tooltipAt (juce::Point<int> position);

    Bouton* getKnob (const juce::String& parameterId) const;
    Levier* getLever (const juce::String& parameterId) const;
    Plaque& getPlate() noexcept { return plate; }
    Voyant& getInLamp() noexcept { return inLamp; }
    Voyant& getAutoGainLamp() noexcept { return autoGainLamp; }
    VuMetre& getVuMeter() noexcept { return vuMeter; }
    Hublot& getValveWindow() noexcept { return valveWindow; }
    BoutonAuto& getGlueButton() noexcept { return glueButton; }
    const juce::String& getDisplayedStatus() const noexcept { return statusLine.getDisplayedStatus(); }
    int getTickCount() const noexcept { return tickCount; }

private:
    void addKnobs();
    void addLevers();

    VeskProcessor& processor;
    Plaque plate;
    Voyant inLamp, autoGainLamp;
    VuMetre vuMeter;
    Hublot valveWindow;
    BoutonAuto glueButton;
    std::vector<std::pair<juce::String, std::unique_ptr<Bouton>>> knobs;
    std::vector<std::pair<juce::String, std::unique_ptr<Levier>>> levers;
    Bouton* attackKnob = nullptr;
    Bouton* recoveryKnob = nullptr;
    Levier* channelLever = nullptr;

    // Read once per tick; atomics that the host and the audio thread may change at any time.
    std::atomic<float>* bypassValue;
    std::atomic<float>* timingValue;
    std::atomic<float>* agcValue;
    std::atomic<float>* meterValue;
    std::atomic<float>* driveValue;

    StatusLine statusLine;
    int tickCount = 0;
    float glowState = 0.4f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Facade)
};
