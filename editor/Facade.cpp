/*
 * Builds the window's contents from the layout tables, then keeps them current one timer tick at a
 * time. The constructor creates the knobs and levers, places everything, engraves the plate and
 * runs refresh() once. On each tick refresh() loads the parameter and engine atomics and hands the
 * values to the needle, lamps, valve glow, glue button and status line. The facade paints only the
 * status strip itself; the rest is drawn by its child components.
 */
#include "Facade.h"
#include "FaceplateLayout.h"
#include "HelpTexts.h"
#include "ThemePalette.h"
#include <cmath>

using corvale::autoreglage::Auto;

VeskEditor::Facade::Facade (VeskProcessor& p)
    : processor (p),
      inLamp (juce::Colour (layout::inLampColour)),
      autoGainLamp (juce::Colour (layout::autoGainLampColour)),
      glueButton (p),
      bypassValue (p.valueTree.getRawParameterValue ("bypass")),
      timingValue (p.valueTree.getRawParameterValue ("timing")),
      agcValue (p.valueTree.getRawParameterValue ("agc")),
      meterValue (p.valueTree.getRawParameterValue ("meter")),
      driveValue (p.valueTree.getRawParameterValue ("drive"))
{
    // The plate never changes: drawn once into a cached image, and it lets clicks through.
    plate.setBufferedToImage (true);
    plate.setInterceptsMouseClicks (false, false);
    vuMeter.setInterceptsMouseClicks (false, false);
    valveWindow.setInterceptsMouseClicks (false, false);

    // Both must run before refresh(), which uses attackKnob, recoveryKnob and channelLever without
    // a null check.
    addKnobs();
    addLevers();

    inLamp.setTooltip (helptext::inLamp());
    autoGainLamp.setTooltip (helptext::autoGainLamp());
    addAndMakeVisible (inLamp);
    addAndMakeVisible (autoGainLamp);

    addAndMakeVisible (vuMeter);
    addAndMakeVisible (valveWindow);
    addAndMakeVisible (glueButton);
    addAndMakeVisible (plate);
    // Added last, the plate would cover the controls; at the back it is painted first and they
    // appear on top of it.
    plate.toBack();

    // A fresh table, since addKnobs() moved the settings out of its own copy. The IDs are the
    // same, so getKnob() finds a knob for each.
    for (const auto& spec : layout::knobs())
        getKnob (spec.parameterId)->setBounds (spec.bounds);
    for (const auto& spec : layout::levers())
        getLever (spec.parameterId)->setBounds (spec.bounds);
    inLamp.setBounds (layout::inLampBounds);
    autoGainLamp.setBounds (layout::autoGainLampBounds);
    vuMeter.setBounds (layout::vuMeterBounds);
    valveWindow.setBounds (layout::valveWindowBounds);
    glueButton.setBounds (layout::glueButtonBounds);

    layout::engrave (plate);

    // Growing from an empty size to the design size makes JUCE call resized(), which is where the
    // plate gets its bounds.
    setSize (layout::designWidth, layout::designHeight);
    // One tick's work before the first paint, then the needle straight onto that reading:
    // it must not swing in from the end stop when the window opens.
    refresh();
    vuMeter.placeNeedle();
}

VeskEditor::Facade::~Facade() = default;

void VeskEditor::Facade::addKnobs()
{
    for (auto& spec : layout::knobs())
    {
        auto* parameter = processor.valueTree.getParameter (spec.parameterId);
        jassert (parameter != nullptr);
        // The settings can be moved out because the table is a temporary that lives only for this
        // loop; the ID and bounds stay usable.
        auto knob = std::make_unique<Bouton> (*parameter, std::move (spec.settings), helptext::forParameter (spec.parameterId));
        addAndMakeVisible (*knob);
        knobs.emplace_back (spec.parameterId, std::move (knob));
    }
    // Kept so that refresh() needs no string search per tick. These pointers do not own: the
    // unique_ptrs in the vector do, and when the vector grows it moves those, not the knobs.
    attackKnob = getKnob ("attack");
    recoveryKnob = getKnob ("recovery");
}

void VeskEditor::Facade::addLevers()
{
    for (const auto& spec : layout::levers())
    {
        auto* parameter = processor.valueTree.getParameter (spec.parameterId);
        jassert (parameter != nullptr);
        auto lever = std::make_unique<Levier> (*parameter, spec.upperLabel, spec.lowerLabel, spec.upperState,
                                               helptext::forParameter (spec.parameterId));
        addAndMakeVisible (*lever);
        levers.emplace_back (spec.parameterId, std::move (lever));
    }
    channelLever = getLever ("channel");
}

Bouton* VeskEditor::Facade::getKnob (const juce::String& parameterId) const
{
    for (const auto& [id, knob] : knobs)
        if (id == parameterId)
            return knob.get();
    return nullptr;
}

Levier* VeskEditor::Facade::getLever (const juce::String& parameterId) const
{
    for (const auto& [id, lever] : levers)
        if (id == parameterId)
            return lever.get();
    return nullptr;
}

void VeskEditor::Facade::resized() { plate.setBounds (layout::plateBounds); }

void VeskEditor::Facade::paint (juce::Graphics& g) { statusLine.paint (g, corvale::theme::currentPalette()); }

void VeskEditor::Facade::refresh()
{
    const bool active = bypassValue->load() < 0.5f;
    const int timing = (int) std::lrint (timingValue->load());   // halves to even
    const bool autoGainOn = agcValue->load() > 0.5f;
    const bool mono = processor.monoInput.load();
    auto& engine = processor.engine;

    // ATTACK and RECOVERY only act with TIMING on VAR (index 6).
    attackKnob->setInactive (timing != 6);
    recoveryKnob->setInactive (timing != 6);

    if (mono != channelLever->isInactive())
        channelLever->setInactive (mono);

    // Loaded once and reused below, so the needle and the status line show the same reduction
    // within a tick.
    const float grDb = engine.grDb.load();
    const float outputDb = engine.outputDb.load();
    vuMeter.setReading ((int) std::lrint (meterValue->load()), active, grDb, engine.inputDb.load(), outputDb);
    vuMeter.advanceNeedle();

    const float inLevel = active ? 1.0f : 0.0f;
    if (std::abs (inLevel - inLamp.getLevel()) > 0.01f)
        inLamp.setLevel (inLevel);

    ++tickCount;

    // Steady while the auto gain is on and settled; while it listens, 8 ticks bright and 8 at a quarter.
    const bool listening = engine.autoGainListening.load();
    // Integer division makes the blocks: ticks 8 to 15 give 1, odd, so full level; ticks 16 to 23
    // give 2, even, so 0.25. With the auto gain off the lamp is dark whatever the engine reports.
    const float autoGainLevel = ! autoGainOn ? 0.0f : ! listening ? 1.0f : ((tickCount / 8) % 2 == 1 ? 1.0f : 0.25f);
    if (std::abs (autoGainLevel - autoGainLamp.getLevel()) > 0.01f)
        autoGainLamp.setLevel (autoGainLevel);

    valveWindow.advanceGlow (driveValue->load(), outputDb, active, tickCount, glowState);

    glueButton.refresh();

    StatusLine::Reading reading;
    reading.active = active;
    reading.autoGainOn = autoGainOn;
    reading.grDb = grDb;
    reading.autoGainDb = engine.autoGainDb.load();
    reading.autoGainListening = listening;
    // update() has to run on each tick because it also counts down the glue message. Only a
    // changed text causes a repaint, and then only of the strip.
    if (statusLine.update (reading, processor.glue.getStatus(), processor.glue.state.load() == Auto::Failed))
        repaint (StatusLine::area().getIntersection (getLocalBounds()));
}

// The position is in the facade's coordinates, like the lamps' bounds. Away from both lamps the
// result is empty.
juce::String VeskEditor::Facade::tooltipAt (juce::Point<int> position)
{
    if (inLamp.getBounds().contains (position))
        return inLamp.getTooltip();
    if (autoGainLamp.getBounds().contains (position))
        return autoGainLamp.getTooltip();
    return {};
}

juce::String VeskEditor::Facade::getTooltip() { return tooltipAt (getMouseXYRelative()); }
