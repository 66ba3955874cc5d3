// --widgets: every widget in its states, the bare plate and the assembled faceplate. The
// widgets stand on the editor's own layout and attach to the plug-in's own parameters, so
// scales, legends and value readouts are the ones the user sees.
#include "Bouton.h"
#include "Facade.h"
#include "FaceplateLayout.h"
#include "Hublot.h"
#include "Levier.h"
#include "Plaque.h"
#include "Snapshot.h"
#include "VeskProcessor.h"
#include "Voyant.h"
#include "VuMetre.h"
#include <iostream>

namespace snapshot
{
namespace
{
// Owns everything a picture is made of. Parameters live in banks (one processor each) so
// that the same parameter can be shown at several values side by side.
struct Workshop
{
    // Held by pointer so that a processor keeps its address when the vector grows; widgets made
    // earlier hold references to its parameters.
    std::vector<std::unique_ptr<VeskProcessor>> banks;
    VeskProcessor plateProcessor;   // the assembled faceplate's, left at the defaults
    std::vector<std::unique_ptr<juce::Component>> parts;   // after the processors: destroyed first

    // Creates banks on demand up to the index asked for: index 3 on an empty workshop makes four
    // processors. A new bank stands at its defaults until a value is set. The ID must exist in the
    // processor's value tree.
    juce::RangedAudioParameter& parameter (const juce::String& id, size_t bankIndex)
    {
        while (banks.size() <= bankIndex)
            banks.push_back (std::make_unique<VeskProcessor>());
        auto* p = banks[bankIndex]->valueTree.getParameter (id);
        jassert (p != nullptr);
        return *p;
    }

    template <typename T, typename... Args>
    T& make (Args&&... args)
    {
        auto owned = std::make_unique<T> (std::forward<Args> (args)...);
        auto& ref = *owned;
        // Moves the pointer, not the widget, so the reference taken above stays good until the
        // workshop is destroyed.
        parts.push_back (std::move (owned));
        return ref;
    }

    // The faceplate's knob for this parameter at a value in its own units, sized as on the plate.
    Bouton& knobAt (const juce::String& id, float value, size_t bankIndex)
    {
        auto& p = parameter (id, bankIndex);
        // Set before the knob is built, because the knob's constructor asks for an initial update
        // and takes its value from there. Two widgets on the same parameter and bank would share
        // one value, the last one set.
        setPlainValue (p, value);
        for (auto& spec : layout::knobs())
            if (id == spec.parameterId)
            {
                // The settings are moved out of the spec, which may not be used for them again;
                // the bounds read on the next line are untouched.
                auto& b = make<Bouton> (p, std::move (spec.settings), "");
                b.setSize (spec.bounds.getWidth(), spec.bounds.getHeight());
                return b;
            }
        // Reached when no knob on the plate has this ID. A debug build stops here; otherwise the
        // caller gets a knob with default settings and no size.
        jassertfalse;
        return make<Bouton> (p, KnobSettings {}, "");
    }

    // Works like knobAt, with the labels and the upper state taken from the lever's spec. The
    // value is 0 or 1 for a switch and the choice index for "channel".
    Levier& lever (const juce::String& id, float value, size_t bankIndex)
    {
        auto& p = parameter (id, bankIndex);
        setPlainValue (p, value);
        for (const auto& spec : layout::levers())
            if (id == spec.parameterId)
            {
                auto& lev = make<Levier> (p, spec.upperLabel, spec.lowerLabel, spec.upperState, "");
                lev.setSize (spec.bounds.getWidth(), spec.bounds.getHeight());
                return lev;
            }
        jassertfalse;
        return make<Levier> (p, "", "", true, "");
    }
};

Bouton& hovered (Bouton& b)
{
    // Calls the handler directly, so no real pointer is involved. Nothing sends the matching
    // mouseExit, so the hover flag is still set when the sheet is painted and the readout shows.
    b.mouseEnter (mouseEventAt (b, b.getLocalBounds().toFloat().getCentre()));
    return b;
}

// Dims the knob and suppresses its readout even under the mouse. Combined with hovered(), in
// either order, it gives a dimmed knob without a readout.
Bouton& inactive (Bouton& b)
{
    b.setInactive (true);
    return b;
}

juce::Image knobSheet (Workshop& w, float scale)
{
    // Decoded explicitly because a plain char literal passed to juce::String is expected to be
    // ASCII; the other captions here are.
    const auto minus = juce::String::fromUTF8 ("−");
    // The braces are evaluated from left to right and the knobs all exist before sheet() paints
    // the first one. A parameter shown several times therefore needs a different bank for each
    // value, as "compress" does with 0, 1 and 2. Choice values are indices from 0, so "timing" at
    // 1 is captioned TIMING 2.
    return sheet ({
        { { &w.knobAt ("compress", 0, 0), "COMPRESS 0" }, { &w.knobAt ("compress", 3, 1), "COMPRESS 3" },
          { &w.knobAt ("compress", 10, 2), "COMPRESS 10" }, { &hovered (w.knobAt ("makeup", 2.5f, 3)), "MAKE-UP, mouse over" } },
        { { &w.knobAt ("model", 0, 0), "MODEL I" }, { &w.knobAt ("model", 1, 1), "MODEL II" }, { &w.knobAt ("model", 2, 2), "MODEL III" },
          { &w.knobAt ("meter", 0, 0), "METER GR" }, { &w.knobAt ("meter", 3, 1), "METER O" + minus + "I" },
          { &w.knobAt ("cal", -24, 0), "CAL " + minus + "24" }, { &hovered (w.knobAt ("cal", -18, 1)), "CAL, mouse over" } },
        { { &w.knobAt ("timing", 1, 0), "TIMING 2" }, { &w.knobAt ("timing", 6, 1), "TIMING VAR" },
          { &w.knobAt ("ratio", 0, 0), "RATIO VARI" }, { &w.knobAt ("ratio", 4, 1), "RATIO LIM" },
          { &w.knobAt ("schpf", 0, 0), "SC HPF OFF" }, { &hovered (w.knobAt ("schpf", 6, 1)), "SC HPF 220, mouse over" } },
        { { &w.knobAt ("attack", 0.4f, 0), "ATTACK 0,4 ms" }, { &w.knobAt ("attack", 3.75f, 1), "ATTACK 3,75 (centre)" },
          { &w.knobAt ("attack", 35, 2), "ATTACK 35 ms" }, { &inactive (w.knobAt ("recovery", 0.4f, 0)), "RECOVERY inactive" },
          { &hovered (inactive (w.knobAt ("recovery", 0.27f, 1))), "inactive, mouse over" } },
        { { &w.knobAt ("punch", 50, 0), "PUNCH 50" }, { &w.knobAt ("drive", 0, 0), "DRIVE CLEAN" },
          { &w.knobAt ("tone", -2.5f, 0), "TONE " + minus + "2,5" }, { &w.knobAt ("mix", 100, 0), "MIX WET" },
          { &hovered (w.knobAt ("drive", 7.3f, 1)), "DRIVE, mouse over" } },
    }, scale);
}

juce::Image leverAndLampSheet (Workshop& w, float scale)
{
    // The explicit reference return type matters: a deduced one would drop the reference and try
    // to copy the component. The workshop keeps ownership.
    auto lamp = [&w] (juce::uint32 colour, float level, int size) -> Voyant&
    {
        auto& v = w.make<Voyant> (juce::Colour (colour));
        v.setSize (size, size);
        v.setLevel (level);
        return v;
    };
    // Built ahead of the list so that it can be made inactive before its address goes into a cell.
    // Bank 2 keeps it apart from the DUAL lever, which sets the same parameter to 1 in bank 0.
    auto& mono = w.lever ("channel", 0, 2);
    mono.setInactive (true);

    using layout::autoGainLampColour, layout::inLampColour;
    return sheet ({
        { { &w.lever ("density", 0, 0), "DENSITY off" }, { &w.lever ("density", 1, 1), "DENSITY on" },
          { &w.lever ("bypass", 0, 0), "bypass off" }, { &w.lever ("bypass", 1, 1), "bypass on" },
          { &w.lever ("channel", 1, 0), "DUAL" }, { &mono, "CHANNEL inactive" } },
        { { &lamp (inLampColour, 0, 30), "IN 0" }, { &lamp (inLampColour, 0.25f, 30), "IN 0,25" },
          { &lamp (inLampColour, 1, 30), "IN 1" }, { &lamp (inLampColour, 1, 60), "IN 1 unclipped" },
          { &lamp (autoGainLampColour, 0, 30), "AGC 0" }, { &lamp (autoGainLampColour, 0.25f, 30), "AGC 0,25" },
          { &lamp (autoGainLampColour, 1, 30), "AGC 1" }, { &lamp (autoGainLampColour, 1, 60), "AGC 1 unclipped" } },
    }, scale);
}

juce::Image meterSheet (Workshop& w, float scale)
{
    const auto minus = juce::String::fromUTF8 ("−");
    // Takes the reading directly, with no processor behind it. The needle is placed after the
    // reading is set, the same order assembledFaceplate uses.
    auto meter = [&w] (int mode, bool active, float gr, float in, float out) -> VuMetre&
    {
        auto& m = w.make<VuMetre>();
        m.setSize (layout::vuMeterBounds.getWidth(), layout::vuMeterBounds.getHeight());
        m.setReading (mode, active, gr, in, out);
        m.placeNeedle();
        return m;
    };
    auto valve = [&w] (float glow) -> Hublot&
    {
        auto& h = w.make<Hublot>();
        h.setSize (layout::valveWindowBounds.getWidth(), layout::valveWindowBounds.getHeight());
        h.setGlow (glow);
        return h;
    };
    // Mode 0 is captioned as gain reduction, 1 as input, 2 as output and 3 as output minus input.
    // For the last, an input of -10 and an output of -35 give the captioned -25.
    return sheet ({
        { { &meter (0, true, 6, -10, -16), "GR 6 dB" }, { &meter (1, true, 0, -3, -3), "INPUT " + minus + "3 dB" },
          { &meter (2, true, 0, 0, 8), "OUTPUT +8 dB (stop)" } },
        { { &meter (3, true, 0, -10, -35), "OUTPUT - INPUT at " + minus + "25" },
          { &meter (0, false, 6, -10, -16), "bypassed" }, { &meter (1, true, 0, -60, -60), "silence" } },
        { { &valve (0), "glow 0" }, { &valve (0.25f), "glow 0,25" }, { &valve (0.5f), "glow 0,5" }, { &valve (1), "glow 1" } },
    }, scale);
}

// The editor's own faceplate at its default settings, cut to the plate: every widget at its
// place, ATTACK and RECOVERY dimmed because TIMING stands on a preset. The glue button and
// the status strip are not widgets and stay out of the picture.
juce::Image assembledFaceplate (Workshop& w, float scale)
{
    // Uses a processor of its own, so the values the other sheets set in the banks cannot show up
    // in this picture.
    auto& facade = w.make<VeskEditor::Facade> (w.plateProcessor);
    facade.getGlueButton().setVisible (false);
    facade.getInLamp().setLevel (1.0f);
    auto& vu = facade.getVuMeter();
    // Mode 0 with 4.5 dB of reduction; the input and output levels are passed along as well, since
    // setReading takes the three together.
    vu.setReading (0, true, 4.5f, -12, -16);
    vu.placeNeedle();
    // Snapshots the plate's rectangle within the facade, so the image has the plate's size times
    // the scale.
    return facade.createComponentSnapshot (layout::plateBounds, true, scale);
}

juce::Image barePlate (Workshop& w, float scale)
{
    auto& plate = w.make<Plaque>();
    layout::engrave (plate);
    // The bounds also carry the plate's position on the faceplate, which has no effect here
    // because render() works from the local bounds.
    plate.setBounds (layout::plateBounds);
    return render (plate, scale);
}
} // namespace

bool renderWidgets (const Options& options)
{
    Workshop workshop;
    // The five pictures are rendered in this order before saveAll writes the first file. They
    // share one workshop, so banks made for the knobs are reused by the levers, and widgets from
    // earlier sheets stay attached while later ones are drawn.
    return saveAll (options.outputFolder, {
        { "faceplate.png", assembledFaceplate (workshop, options.scale) },
        { "plate.png", barePlate (workshop, options.scale) },
        { "knobs.png", knobSheet (workshop, options.scale) },
        { "levers-lamps.png", leverAndLampSheet (workshop, options.scale) },
        { "meters.png", meterSheet (workshop, options.scale) },
    });
}
}
