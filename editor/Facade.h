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
//
// Without a mouse: Tab and Shift+Tab go through the controls as the eye reads the plate
// (the top row left to right, the glue button in its place, then the four groups below),
// and the control the keyboard is on wears a ring, only while the keyboard is in use. A
// screen reader finds every control, the meter, the lamps and the status line, in that
// order, and hears the glue's summary when it has decided.
class VeskEditor::Facade : public juce::Component,
                           public juce::TooltipClient,
                           public accessible::FocusRingHost,
                           private juce::FocusChangeListener,
                           private juce::KeyListener
{
public:
    explicit Facade (VeskProcessor&);
    ~Facade() override;

    void resized() override;
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void parentHierarchyChanged() override;

    void setKeyboardInUse (bool inUse) override;
    bool isKeyboardInUse() const noexcept { return keyboardInUse; }
    // The control wearing the focus ring, if one does.
    juce::Component* getRingedControl() const;

    // Says a text to the screen reader (replaceable, so that tests can listen).
    std::function<void (const juce::String&)> announce;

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
    juce::Component& getStatusReader() noexcept { return statusReader; }
    int getTickCount() const noexcept { return tickCount; }

private:
    void addKnobs();
    void addLevers();
    void setReadingOrder();
    void globalFocusChanged (juce::Component* focused) override;
    bool keyPressed (const juce::KeyPress&, juce::Component*) override;
    void describeIndicators();
    void retitleMeter();

    // The status line as a screen reader reads it: an element over the strip, taking no clicks.
    class StatusReader : public juce::Component
    {
    public:
        explicit StatusReader (const StatusLine& line);
        std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    private:
        const StatusLine& line;
    };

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
    StatusReader statusReader { statusLine };
    int tickCount = 0;
    int shownGlueState = 0;
    int titledMeterMode = -1;
    bool keyboardInUse = false;
    juce::Component::SafePointer<juce::Component> ringedArea;
    juce::Component::SafePointer<juce::Component> firstInReadingOrder;   // MODEL
    juce::Component::SafePointer<juce::Component> keyWindow;             // the window it listens to
    float glowState = 0.4f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Facade)
};
