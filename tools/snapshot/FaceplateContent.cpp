#include "FaceplateContent.h"

namespace faceplate
{
namespace
{
const juce::String minus = juce::String (juce::CharPointer_UTF8 ("\xe2\x88\x92"));

KnobSettings knob (int style, float diameter, float halfSweep, float labelFontHeight, float pixelsPerStep = 18.0f)
{
    KnobSettings s;
    s.style = style;
    s.diameter = diameter;
    s.halfSweep = halfSweep;
    s.labelFontHeight = labelFontHeight;
    s.pixelsPerStep = pixelsPerStep;
    return s;
}

KnobSettings withScale (KnobSettings s, std::vector<float> major, std::vector<float> minor,
                        std::vector<KnobSettings::Label> labels)
{
    s.majorTicks = std::move (major);
    s.minorTicks = std::move (minor);
    s.labels = std::move (labels);
    return s;
}

KnobSettings compressScale()
{
    auto s = knob (0, 116, 135, 13);
    for (int i = 0; i <= 10; ++i)
    {
        (i % 2 == 0 ? s.majorTicks : s.minorTicks).push_back ((float) i);
        if (i % 2 == 0)
            s.labels.push_back ({ (float) i, juce::String (i) });
    }
    return s;
}

KnobSettings makeUpScale()
{
    auto s = knob (0, 116, 135, 13);
    for (int v = -12; v <= 24; v += 3)
    {
        const bool major = v % 6 == 0;
        (major ? s.majorTicks : s.minorTicks).push_back ((float) v);
        if (major)
            s.labels.push_back ({ (float) v, v < 0 ? minus + juce::String (-v) : v == 0 ? juce::String ("0") : "+" + juce::String (v) });
    }
    return s;
}
} // namespace

std::vector<Knob> knobs()
{
    std::vector<Knob> k;
    k.push_back ({ "compress", compressScale(), { 285, 33, 230, 230 } });
    k.push_back ({ "makeup", makeUpScale(), { 785, 33, 230, 230 } });
    k.push_back ({ "model", withScale (knob (2, 60, 50, 16, 26), {}, {}, { { 0, "I" }, { 1, "II" }, { 2, "III" } }),
                   { 105, 159, 150, 150 } });
    k.push_back ({ "meter", withScale (knob (2, 34, 60, 10.5f, 20), {}, {},
                                       { { 0, "GR" }, { 1, "IN" }, { 2, "OUT" }, { 3, "O" + minus + "I" } }),
                   { 546, 200, 100, 100 } });
    k.push_back ({ "cal", withScale (knob (3, 20, 135, 10), { -24, -18, -12, -6 }, {},
                                     { { -24, "24" }, { -18, "18" }, { -12, "12" }, { -6, "6" } }),
                   { 664, 210, 80, 80 } });
    k.push_back ({ "timing", withScale (knob (2, 44, 135, 12), {}, {},
                                        { { 0, "1" }, { 1, "2" }, { 2, "3" }, { 3, "4" }, { 4, "5" }, { 5, "6" }, { 6, "VAR" } }),
                   { 68, 306, 116, 116 } });
    k.push_back ({ "attack", withScale (knob (1, 42, 135, 11.5f), { 0.4f, 1, 3, 10, 35 }, { 0.6f, 2, 5, 20 },
                                        { { 0.4f, ",4" }, { 1, "1" }, { 3, "3" }, { 10, "10" }, { 35, "35" } }),
                   { 178, 306, 116, 116 } });
    k.push_back ({ "recovery", withScale (knob (1, 42, 135, 11.5f), { 0.02f, 0.1f, 0.3f, 1, 3.6f }, { 0.05f, 0.2f, 0.6f, 2 },
                                          { { 0.02f, ",02" }, { 0.1f, ",1" }, { 0.3f, ",3" }, { 1, "1" }, { 3.6f, "3,6" } }),
                   { 286, 306, 116, 116 } });
    k.push_back ({ "ratio", withScale (knob (2, 44, 100, 11.5f), {}, {},
                                       { { 0, "VARI" }, { 1, "2" }, { 2, "4" }, { 3, "8" }, { 4, "LIM" } }),
                   { 410, 306, 116, 116 } });
    k.push_back ({ "punch", withScale (knob (1, 42, 135, 11.5f), { 0, 50, 100 }, { 25, 75 },
                                       { { 0, "0" }, { 50, "5" }, { 100, "10" } }),
                   { 656, 306, 116, 116 } });
    k.push_back ({ "drive", withScale (knob (1, 42, 135, 10.5f), { 0, 2, 4, 6, 8, 10 }, { 1, 3, 5, 7, 9 },
                                       { { 0, "CLEAN" }, { 2, "2" }, { 4, "4" }, { 6, "6" }, { 8, "8" }, { 10, "10" } }),
                   { 780, 306, 116, 116 } });
    k.push_back ({ "tone", withScale (knob (1, 42, 135, 11.5f), { -5, 0, 5 }, { -4, -3, -2, -1, 1, 2, 3, 4 },
                                      { { -5, minus + "5" }, { 0, "0" }, { 5, "+5" } }),
                   { 888, 306, 116, 116 } });
    k.push_back ({ "schpf", withScale (knob (2, 44, 135, 11), {}, {},
                                       { { 0, "OFF" }, { 1, "40" }, { 2, "60" }, { 3, "90" }, { 4, "120" }, { 5, "150" }, { 6, "220" } }),
                   { 994, 306, 116, 116 } });
    k.push_back ({ "mix", withScale (knob (1, 42, 135, 10.5f), { 0, 50, 100 }, { 25, 75 },
                                     { { 0, "DRY" }, { 50, "50" }, { 100, "WET" } }),
                   { 1102, 306, 116, 116 } });
    return k;
}

std::vector<Lever> levers()
{
    return {
        { "density", "ON", "OFF", true, { 521, 316, 70, 96 } },
        { "xfmr", "ON", "OFF", true, { 589, 316, 70, 96 } },
        { "bypass", "IN", "OUT", false, { 1008, 178, 80, 96 } },
        { "agc", "ON", "OFF", true, { 1076, 178, 80, 96 } },
        { "channel", "STEREO", "DUAL", false, { 1144, 178, 80, 96 } },
    };
}

void engrave (Plaque& plate)
{
    const std::initializer_list<Plaque::Caption> captions {
        { 180, 284, "MODEL", 16 },      { 400, 262, "COMPRESS", 19 },   { 900, 262, "MAKE-UP", 19 },
        { 596, 282, "METER", 13 },      { 704, 282, "CAL", 13 },        { 1116, 282, "AUTO GAIN", 13 },
        { 1166, 108, "ONE-CLICK GLUE", 12 }, { 1048, 282, "ENGAGE", 13 }, { 1184, 282, "CHANNEL", 13 },
        { 126, 430, "TIMING", 14 },     { 236, 430, "ATTACK", 14 },     { 344, 430, "RECOVERY", 14 },
        { 468, 430, "RATIO", 14 },      { 556, 430, "DENSITY", 14 },    { 624, 430, "XFMR", 14 },
        { 714, 430, "PUNCH", 14 },      { 838, 430, "DRIVE", 14 },      { 946, 430, "TONE", 14 },
        { 1052, 430, "SC HPF", 14 },    { 1160, 430, "MIX", 14 },
    };
    for (const auto& c : captions)
        plate.addCaption (c);

    plate.addLabel ({ 110, 212, "VINTAGE" });
    plate.addLabel ({ 180, 160, "FORWARD" });
    plate.addLabel ({ 250, 212, "MODERN" });

    plate.addSection ({ 72, 312, 328, 134, "RESPONSE" });
    plate.addSection ({ 412, 312, 356, 134, "CHARACTER" });
    plate.addSection ({ 780, 312, 220, 134, "COLOUR" });
    plate.addSection ({ 1008, 312, 200, 134, juce::String (juce::CharPointer_UTF8 ("SIDECHAIN  \xc2\xb7  BLEND")) });
}
}
