// --widgets: every widget in its states, the bare plate and the assembled faceplate.
#include "Bouton.h"
#include "FaceplateContent.h"
#include "Hublot.h"
#include "Levier.h"
#include "Plaque.h"
#include "Snapshot.h"
#include "StandInParameters.h"
#include "Voyant.h"
#include "VuMetre.h"
#include <iostream>
#include <map>

namespace snapshot
{
namespace
{
// Owns everything a picture is made of; parameters live in banks so that the same
// parameter can be shown at several values side by side.
struct Workshop
{
    std::vector<std::unique_ptr<StandInParameters>> banks;
    std::vector<std::unique_ptr<juce::Component>> parts;

    StandInParameters& bank (size_t index)
    {
        while (banks.size() <= index)
            banks.push_back (std::make_unique<StandInParameters>());
        return *banks[index];
    }

    template <typename T, typename... Args>
    T& make (Args&&... args)
    {
        auto owned = std::make_unique<T> (std::forward<Args> (args)...);
        auto& ref = *owned;
        parts.push_back (std::move (owned));
        return ref;
    }

    // The knob of the faceplate for this parameter, attached to a bank, sized as on the plate.
    Bouton& knob (const juce::String& id, size_t bankIndex)
    {
        for (auto& k : faceplate::knobs())
            if (id == k.parameterId)
            {
                auto& b = make<Bouton> (bank (bankIndex).get (id), k.settings, "");
                b.setSize (k.bounds.getWidth(), k.bounds.getHeight());
                return b;
            }
        jassertfalse;
        return make<Bouton> (bank (bankIndex).get (id), KnobSettings {}, "");
    }

    Bouton& knobAt (const juce::String& id, float value, size_t bankIndex)
    {
        bank (bankIndex).set (id, value);
        return knob (id, bankIndex);
    }

    Levier& lever (const juce::String& id, float value, size_t bankIndex)
    {
        bank (bankIndex).set (id, value);
        for (auto& l : faceplate::levers())
            if (id == l.parameterId)
            {
                auto& lev = make<Levier> (bank (bankIndex).get (id), l.upperLabel, l.lowerLabel, l.upperState, "");
                lev.setSize (l.bounds.getWidth(), l.bounds.getHeight());
                return lev;
            }
        jassertfalse;
        return make<Levier> (bank (bankIndex).get (id), "", "", true, "");
    }
};

Bouton& hovered (Bouton& b)
{
    b.mouseEnter (mouseEventAt (b, b.getLocalBounds().toFloat().getCentre()));
    return b;
}

Bouton& inactive (Bouton& b)
{
    b.setInactive (true);
    return b;
}

juce::Image knobSheet (Workshop& w, float scale)
{
    const auto minus = juce::String (juce::CharPointer_UTF8 ("\xe2\x88\x92"));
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
    auto lamp = [&w] (juce::Colour colour, float level, int size) -> Voyant&
    {
        auto& v = w.make<Voyant> (colour);
        v.setSize (size, size);
        v.setLevel (level);
        return v;
    };
    auto& mono = w.lever ("channel", 0, 2);
    mono.setInactive (true);

    return sheet ({
        { { &w.lever ("density", 0, 0), "DENSITY off" }, { &w.lever ("density", 1, 1), "DENSITY on" },
          { &w.lever ("bypass", 0, 0), "bypass off" }, { &w.lever ("bypass", 1, 1), "bypass on" },
          { &w.lever ("channel", 1, 0), "DUAL" }, { &mono, "CHANNEL inactive" } },
        { { &lamp (faceplate::inLampColour, 0, 30), "IN 0" }, { &lamp (faceplate::inLampColour, 0.25f, 30), "IN 0,25" },
          { &lamp (faceplate::inLampColour, 1, 30), "IN 1" }, { &lamp (faceplate::inLampColour, 1, 60), "IN 1 unclipped" },
          { &lamp (faceplate::autoGainLampColour, 0, 30), "AGC 0" }, { &lamp (faceplate::autoGainLampColour, 0.25f, 30), "AGC 0,25" },
          { &lamp (faceplate::autoGainLampColour, 1, 30), "AGC 1" }, { &lamp (faceplate::autoGainLampColour, 1, 60), "AGC 1 unclipped" } },
    }, scale);
}

juce::Image meterSheet (Workshop& w, float scale)
{
    auto meter = [&w] (int mode, bool active, float gr, float in, float out) -> VuMetre&
    {
        auto& m = w.make<VuMetre>();
        m.setSize (faceplate::vuMeterBounds.getWidth(), faceplate::vuMeterBounds.getHeight());
        m.setReading (mode, active, gr, in, out);
        m.placeNeedle();
        return m;
    };
    auto valve = [&w] (float glow) -> Hublot&
    {
        auto& h = w.make<Hublot>();
        h.setSize (faceplate::valveWindowBounds.getWidth(), faceplate::valveWindowBounds.getHeight());
        h.setGlow (glow);
        return h;
    };
    return sheet ({
        { { &meter (0, true, 6, -10, -16), "GR 6 dB" }, { &meter (1, true, 0, -3, -3), "INPUT " + juce::String (juce::CharPointer_UTF8 ("\xe2\x88\x92")) + "3 dB" },
          { &meter (2, true, 0, 0, 8), "OUTPUT +8 dB (stop)" } },
        { { &meter (3, true, 0, -10, -35), "OUTPUT - INPUT at " + juce::String (juce::CharPointer_UTF8 ("\xe2\x88\x92")) + "25" },
          { &meter (0, false, 6, -10, -16), "bypassed" }, { &meter (1, true, 0, -60, -60), "silence" } },
        { { &valve (0), "glow 0" }, { &valve (0.25f), "glow 0,25" }, { &valve (0.5f), "glow 0,5" }, { &valve (1), "glow 1" } },
    }, scale);
}

// The plate with every widget at its place, as the editor lays it out (without the glue
// button and the status strip, which are not widgets).
juce::Image assembledFaceplate (Workshop& w, float scale)
{
    auto& panel = w.make<juce::Component>();
    panel.setSize (faceplate::plateBounds.getWidth(), faceplate::plateBounds.getHeight());

    auto& plate = w.make<Plaque>();
    faceplate::engrave (plate);
    plate.setBounds (faceplate::plateBounds);
    panel.addAndMakeVisible (plate);

    auto& params = w.bank (10);
    for (auto& k : faceplate::knobs())
    {
        auto& b = w.make<Bouton> (params.get (k.parameterId), k.settings, "");
        b.setBounds (k.bounds);
        panel.addAndMakeVisible (b);
        if (juce::String (k.parameterId) == "attack" || juce::String (k.parameterId) == "recovery")
            b.setInactive (true);   // TIMING stands on a preset, not VAR
    }
    for (auto& l : faceplate::levers())
    {
        auto& lev = w.make<Levier> (params.get (l.parameterId), l.upperLabel, l.lowerLabel, l.upperState, "");
        lev.setBounds (l.bounds);
        panel.addAndMakeVisible (lev);
    }
    auto& inLamp = w.make<Voyant> (faceplate::inLampColour);
    inLamp.setBounds (faceplate::inLampBounds);
    inLamp.setLevel (1);
    panel.addAndMakeVisible (inLamp);
    auto& agcLamp = w.make<Voyant> (faceplate::autoGainLampColour);
    agcLamp.setBounds (faceplate::autoGainLampBounds);
    panel.addAndMakeVisible (agcLamp);

    auto& vu = w.make<VuMetre>();
    vu.setBounds (faceplate::vuMeterBounds);
    vu.setReading (0, true, 4.5f, -12, -16);
    vu.placeNeedle();
    panel.addAndMakeVisible (vu);
    auto& valve = w.make<Hublot>();
    valve.setBounds (faceplate::valveWindowBounds);
    panel.addAndMakeVisible (valve);

    plate.toBack();
    return render (panel, scale);
}

juce::Image barePlate (Workshop& w, float scale)
{
    auto& plate = w.make<Plaque>();
    faceplate::engrave (plate);
    plate.setBounds (faceplate::plateBounds);
    return render (plate, scale);
}
} // namespace

bool renderWidgets (const Options& options)
{
    Workshop workshop;
    const std::vector<std::pair<const char*, juce::Image>> pictures {
        { "faceplate.png", assembledFaceplate (workshop, options.scale) },
        { "plate.png", barePlate (workshop, options.scale) },
        { "knobs.png", knobSheet (workshop, options.scale) },
        { "levers-lamps.png", leverAndLampSheet (workshop, options.scale) },
        { "meters.png", meterSheet (workshop, options.scale) },
    };

    bool ok = true;
    for (const auto& [name, image] : pictures)
    {
        const auto file = options.outputFolder.getChildFile (name);
        const bool saved = savePng (image, file);
        std::cout << (saved ? "wrote " : "FAILED ") << file.getFullPathName() << "\n";
        ok = ok && saved;
    }
    return ok;
}
}
