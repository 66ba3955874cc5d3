/*
 * Builds the tables of numbers and words that describe the faceplate: scales and rectangles for
 * the knobs, rectangles and words for the levers, and the engraving of the plate. Each table
 * function returns a freshly built vector and keeps no state between calls, so the order of calls
 * doesn't matter. Parameter IDs tie the tables together: a control's ID also finds its caption
 * through captionFor. Positions are plain design pixels repeated from table to table, so moving a
 * control means changing its rectangle, its caption and possibly its section by hand.
 */
#include "FaceplateLayout.h"

namespace layout
{
namespace
{
// Needed for text outside ASCII, such as the true minus sign: juce::String's plain const char*
// constructor expects ASCII.
juce::String utf8 (const char* text) { return juce::String::fromUTF8 (text); }

// The four floats stand side by side, so two swapped arguments still compile. The vectors are
// taken by value and moved into the settings.
KnobSettings knob (int style, float diameter, float halfSweep, float labelFontHeight, float pixelsPerStep,
                   std::vector<float> majorTicks, std::vector<float> minorTicks,
                   std::vector<KnobSettings::Label> legends)
{
    KnobSettings s;
    s.style = style;
    s.diameter = diameter;
    s.halfSweep = halfSweep;
    s.labelFontHeight = labelFontHeight;
    s.pixelsPerStep = pixelsPerStep;
    s.majorTicks = std::move (majorTicks);
    s.minorTicks = std::move (minorTicks);
    s.labels = std::move (legends);
    return s;
}

// 0..10 dB of compression: every whole dB ticked, the even ones long and numbered.
KnobSettings compressKnob()
{
    // Both tick lists and the legends start empty; the loop fills them.
    auto s = knob (0, 116.0f, 135.0f, 13.0f, 18.0f, {}, {}, {});
    for (int v = 0; v <= 10; ++v)
    {
        if (v % 2 == 0)
        {
            s.majorTicks.push_back ((float) v);
            s.labels.push_back ({ (float) v, juce::String (v) });
        }
        else
        {
            s.minorTicks.push_back ((float) v);
        }
    }
    return s;
}

// −12..+24 dB of make-up: a tick every 3 dB, numbered every 6 with an explicit sign.
KnobSettings makeupKnob()
{
    // Same size and sweep as COMPRESS, so the two large knobs match; only the scale differs.
    auto s = knob (0, 116.0f, 135.0f, 13.0f, 18.0f, {}, {}, {});
    for (int v = -12; v <= 24; v += 3)
    {
        // The remainder keeps the sign of v, so testing against zero also works below 0 dB: -9 % 6
        // is -3, a minor tick, while -12 % 6 is 0, a numbered one.
        if (v % 6 != 0)
        {
            s.minorTicks.push_back ((float) v);
            continue;
        }
        s.majorTicks.push_back ((float) v);
        // The sign is written separately from the digits: -12 becomes the typographic minus
        // followed by "12", 0 stays bare and 6 becomes "+6".
        const juce::String text = v < 0 ? utf8 ("−") + juce::String (-v) : v == 0 ? juce::String ("0") : "+" + juce::String (v);
        s.labels.push_back ({ (float) v, text });
    }
    return s;
}
} // namespace

// Neighbouring rectangles may overlap: TIMING spans x 68 to 184 and ATTACK starts at 178, so the
// order of the entries decides which lies on top there.
std::vector<KnobSpec> knobs()
{
    std::vector<KnobSpec> k;
    k.push_back ({ "compress", compressKnob(), { 285, 33, 230, 230 } });
    k.push_back ({ "makeup", makeupKnob(), { 785, 33, 230, 230 } });
    k.push_back ({ "model", knob (2, 60.0f, 50.0f, 16.0f, 26.0f, {}, {}, { { 0, "I" }, { 1, "II" }, { 2, "III" } }),
                   { 105, 159, 150, 150 } });
    k.push_back ({ "meter", knob (2, 34.0f, 60.0f, 10.5f, 20.0f, {}, {},
                                  { { 0, "GR" }, { 1, "IN" }, { 2, "OUT" }, { 3, utf8 ("O−I") } }),
                   { 546, 200, 100, 100 } });
    // CAL's legends leave out the minus sign: every setting is below 0 dBFS.
    k.push_back ({ "cal", knob (3, 20.0f, 135.0f, 10.0f, 18.0f, { -24, -18, -12, -6 }, {},
                                { { -24, "24" }, { -18, "18" }, { -12, "12" }, { -6, "6" } }),
                   { 664, 210, 80, 80 } });
    // The legends are keyed by position, not by the number shown: value 0 reads "1" and value 6
    // reads "VAR".
    k.push_back ({ "timing", knob (2, 44.0f, 135.0f, 12.0f, 18.0f, {}, {},
                                   { { 0, "1" }, { 1, "2" }, { 2, "3" }, { 3, "4" }, { 4, "5" }, { 5, "6" }, { 6, "VAR" } }),
                   { 68, 306, 116, 116 } });
    // Ticks and legends are given in the knob's own values; only the legend's text uses a decimal
    // comma, so 0.4 reads ",4".
    k.push_back ({ "attack", knob (1, 42.0f, 135.0f, 11.5f, 18.0f, { 0.4f, 1, 3, 10, 35 }, { 0.6f, 2, 5, 20 },
                                   { { 0.4f, ",4" }, { 1, "1" }, { 3, "3" }, { 10, "10" }, { 35, "35" } }),
                   { 178, 306, 116, 116 } });
    k.push_back ({ "recovery", knob (1, 42.0f, 135.0f, 11.5f, 18.0f, { 0.02f, 0.1f, 0.3f, 1, 3.6f }, { 0.05f, 0.2f, 0.6f, 2 },
                                     { { 0.02f, ",02" }, { 0.1f, ",1" }, { 0.3f, ",3" }, { 1, "1" }, { 3.6f, "3,6" } }),
                   { 286, 306, 116, 116 } });
    k.push_back ({ "ratio", knob (2, 44.0f, 100.0f, 11.5f, 18.0f, {}, {},
                                  { { 0, "VARI" }, { 1, "2" }, { 2, "4" }, { 3, "8" }, { 4, "LIM" } }),
                   { 410, 306, 116, 116 } });
    // The legend shows a tenth of the value: 50 reads "5" and 100 reads "10".
    k.push_back ({ "punch", knob (1, 42.0f, 135.0f, 11.5f, 18.0f, { 0, 50, 100 }, { 25, 75 },
                                  { { 0, "0" }, { 50, "5" }, { 100, "10" } }),
                   { 656, 306, 116, 116 } });
    k.push_back ({ "drive", knob (1, 42.0f, 135.0f, 10.5f, 18.0f, { 0, 2, 4, 6, 8, 10 }, { 1, 3, 5, 7, 9 },
                                  { { 0, "CLEAN" }, { 2, "2" }, { 4, "4" }, { 6, "6" }, { 8, "8" }, { 10, "10" } }),
                   { 780, 306, 116, 116 } });
    k.push_back ({ "tone", knob (1, 42.0f, 135.0f, 11.5f, 18.0f, { -5, 0, 5 }, { -4, -3, -2, -1, 1, 2, 3, 4 },
                                 { { -5, utf8 ("−5") }, { 0, "0" }, { 5, "+5" } }),
                   { 888, 306, 116, 116 } });
    k.push_back ({ "schpf", knob (2, 44.0f, 135.0f, 11.0f, 18.0f, {}, {},
                                  { { 0, "OFF" }, { 1, "40" }, { 2, "60" }, { 3, "90" }, { 4, "120" }, { 5, "150" }, { 6, "220" } }),
                   { 994, 306, 116, 116 } });
    k.push_back ({ "mix", knob (1, 42.0f, 135.0f, 10.5f, 18.0f, { 0, 50, 100 }, { 25, 75 },
                                { { 0, "DRY" }, { 50, "50" }, { 100, "WET" } }),
                   { 1102, 306, 116, 116 } });
    return k;
}

// The boolean is the parameter state that the upper word stands for, so the two words and the flag
// must be changed together.
std::vector<LeverSpec> levers()
{
    return {
        { "density", "ON", "OFF", true, { 521, 316, 70, 96 } },
        { "xfmr", "ON", "OFF", true, { 589, 316, 70, 96 } },
        // IN stands for the bypass parameter being off.
        { "bypass", "IN", "OUT", false, { 1008, 178, 80, 96 } },
        { "agc", "ON", "OFF", true, { 1076, 178, 80, 96 } },
        // STEREO is the first choice of the channel parameter.
        { "channel", "STEREO", "DUAL", false, { 1144, 178, 80, 96 } },
    };
}

// Compares the text of the ID with each key in turn. An unknown ID stops a debug build at the
// assertion and otherwise yields an empty caption.
juce::String captionFor (const juce::String& id)
{
    static const std::pair<const char*, const char*> engraved[] = {
        { "model", "MODEL" },     { "compress", "COMPRESS" }, { "makeup", "MAKE-UP" },   { "meter", "METER" },
        { "cal", "CAL" },         { "agc", "AUTO GAIN" },     { "bypass", "ENGAGE" },    { "channel", "CHANNEL" },
        { "timing", "TIMING" },   { "attack", "ATTACK" },     { "recovery", "RECOVERY" }, { "ratio", "RATIO" },
        { "density", "DENSITY" }, { "xfmr", "XFMR" },         { "punch", "PUNCH" },      { "drive", "DRIVE" },
        { "tone", "TONE" },       { "schpf", "SC HPF" },      { "mix", "MIX" },          { "glue", "ONE-CLICK GLUE" },
    };
    for (const auto& [key, caption] : engraved)
        if (id == key)
            return caption;
    jassertfalse;
    return {};
}

std::vector<Plaque::Caption> captions()
{
    // Takes the word from captionFor, so a mistyped ID here would engrave nothing.
    const auto c = [] (float x, float y, const char* id, float size) { return Plaque::Caption { x, y, captionFor (id), size }; };
    // Each x is the horizontal centre of its control: COMPRESS starts at 285 and is 230 wide,
    // giving 285 + 115 = 400.
    return {
        c (180, 284, "model", 16),   c (400, 262, "compress", 19), c (900, 262, "makeup", 19),
        c (596, 282, "meter", 13),   c (704, 282, "cal", 13),      c (1116, 282, "agc", 13),
        c (1166, 108, "glue", 12),                                 c (1048, 282, "bypass", 13),
        c (1184, 282, "channel", 13), c (126, 430, "timing", 14),  c (236, 430, "attack", 14),
        c (344, 430, "recovery", 14), c (468, 430, "ratio", 14),   c (556, 430, "density", 14),
        c (624, 430, "xfmr", 14),     c (714, 430, "punch", 14),   c (838, 430, "drive", 14),
        c (946, 430, "tone", 14),     c (1052, 430, "schpf", 14),  c (1160, 430, "mix", 14),
    };
}

std::vector<Plaque::Label> labels()
{
    // Arranged around the MODEL knob, whose centre is at x = 180: the outer words sit 70 pixels to
    // either side.
    return { { 110, 212, "VINTAGE" }, { 180, 160, "FORWARD" }, { 250, 212, "MODERN" } };
}

std::vector<Plaque::Section> sections()
{
    return {
        { 72, 312, 328, 134, "RESPONSE" },
        { 412, 312, 356, 134, "CHARACTER" },
        { 780, 312, 220, 134, "COLOUR" },
        { 1008, 312, 200, 134, utf8 ("SIDECHAIN  ·  BLEND") },
    };
}

// Each table is a temporary that lives until its loop ends, so its entries can be moved out
// instead of copied.
void engrave (Plaque& plate)
{
    for (auto& caption : captions())
        plate.addCaption (std::move (caption));
    for (auto& label : labels())
        plate.addLabel (std::move (label));
    for (auto& section : sections())
        plate.addSection (std::move (section));
}
} // namespace layout
