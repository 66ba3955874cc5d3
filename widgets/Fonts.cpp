#include "Fonts.h"
#include "VeskFontData.h"

namespace
{
juce::Typeface::Ptr loadFace (const char* data, int size)
{
    return juce::Typeface::createSystemTypefaceFor (data, static_cast<size_t> (size));
}

// OSP-DIN lacks the minus sign and the middle dot that the scales and section titles use.
// Rather than let the renderer fall back to another family, this face copies OSP-DIN's
// glyphs (with their kerning) and draws the two missing ones from its own strokes.
class PatchedDin : public juce::CustomTypeface
{
public:
    explicit PatchedDin (juce::Typeface& source)
    {
        setCharacteristics (source.getName(), source.getStyle(), source.getAscent(), L' ');

        juce::Array<juce::juce_wchar> copied;
        for (juce::juce_wchar c = 0x20; c <= 0xFF; ++c)
            if ((c < 0x7F || c >= 0xA0) && c != middleDot)
                if (copyGlyph (source, c))
                    copied.add (c);

        for (auto first : copied)
            for (auto second : copied)
                addKerningPair (first, second, kerningBetween (source, first, second));

        addMinusAndDot (source);
    }

private:
    static constexpr juce::juce_wchar minusSign = 0x2212;
    static constexpr juce::juce_wchar middleDot = 0x00B7;

    static float advanceOf (juce::Typeface& face, const juce::String& text)
    {
        juce::Array<int> glyphIndexes;
        juce::Array<float> offsets;
        face.getGlyphPositions (text, glyphIndexes, offsets);
        return offsets.isEmpty() ? 0.0f : offsets.getLast();
    }

    static juce::Path outlineOf (juce::Typeface& face, juce::juce_wchar c)
    {
        juce::Array<int> glyphIndexes;
        juce::Array<float> offsets;
        face.getGlyphPositions (juce::String::charToString (c), glyphIndexes, offsets);
        juce::Path p;
        if (! glyphIndexes.isEmpty())
            face.getOutlineForGlyph (glyphIndexes.getFirst(), p);
        return p;
    }

    bool copyGlyph (juce::Typeface& source, juce::juce_wchar c)
    {
        const auto text = juce::String::charToString (c);
        juce::Array<int> glyphIndexes;
        juce::Array<float> offsets;
        source.getGlyphPositions (text, glyphIndexes, offsets);
        if (glyphIndexes.isEmpty() || glyphIndexes.getFirst() < 0)
            return false;

        juce::Path p;
        source.getOutlineForGlyph (glyphIndexes.getFirst(), p);
        addGlyph (c, p, offsets[1]);
        return true;
    }

    static float kerningBetween (juce::Typeface& source, juce::juce_wchar first, juce::juce_wchar second)
    {
        const auto pair = juce::String::charToString (first) + juce::String::charToString (second);
        juce::Array<int> glyphIndexes;
        juce::Array<float> offsets;
        source.getGlyphPositions (pair, glyphIndexes, offsets);
        if (offsets.size() < 2)
            return 0.0f;
        return offsets[1] - advanceOf (source, juce::String::charToString (first));
    }

    void addMinusAndDot (juce::Typeface& source)
    {
        // The minus is the plus sign's bar: same width, same height, the hyphen's weight.
        const auto plus = outlineOf (source, '+').getBounds();
        const auto hyphen = outlineOf (source, '-').getBounds();
        juce::Path minus;
        minus.addRectangle (plus.getX(), plus.getCentreY() - hyphen.getHeight() * 0.5f,
                            plus.getWidth(), hyphen.getHeight());
        addGlyph (minusSign, minus, advanceOf (source, "+"));

        // The middle dot is the full stop raised to the height of the plus sign's bar.
        auto dot = outlineOf (source, '.');
        dot.applyTransform (juce::AffineTransform::translation (0.0f, plus.getCentreY() - dot.getBounds().getCentreY()));
        addGlyph (middleDot, dot, advanceOf (source, "."));
    }
};

struct Faces
{
    juce::Typeface::Ptr avenirRegular = loadFace (VeskFontData::LatoRegular_ttf, VeskFontData::LatoRegular_ttfSize);
    juce::Typeface::Ptr avenirBold = loadFace (VeskFontData::LatoBold_ttf, VeskFontData::LatoBold_ttfSize);
    juce::Typeface::Ptr futura = loadFace (VeskFontData::LeagueSpartanBold_otf, VeskFontData::LeagueSpartanBold_otfSize);
    juce::Typeface::Ptr din = makeDin();

    static juce::Typeface::Ptr makeDin()
    {
        auto source = loadFace (VeskFontData::OSPDIN_ttf, VeskFontData::OSPDIN_ttfSize);
        return new PatchedDin (*source);
    }
};

const Faces& faces()
{
    static const Faces instance;
    return instance;
}

// The style flags stay those of the face: changing them on a font made from a typeface
// would drop the face and send JUCE looking for the family among the system fonts.
juce::Font fontFrom (const juce::Typeface::Ptr& face, float size)
{
    return juce::Font (face).withHeight (size);
}
} // namespace

juce::Font fontAvenirNext (float size, int styleFlags)
{
    const bool bold = (styleFlags & juce::Font::bold) != 0;
    return fontFrom (bold ? faces().avenirBold : faces().avenirRegular, size);
}

juce::Font fontFutura (float size)
{
    return fontFrom (faces().futura, size).withExtraKerningFactor (0.32f);
}

juce::Font fontDinAlternate (float size)
{
    return fontFrom (faces().din, size);
}

juce::Font fontDinCondensed (float size)
{
    return fontFrom (faces().din, size).withExtraKerningFactor (0.06f);
}
