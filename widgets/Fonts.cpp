#include "Fonts.h"
#include "VeskFontData.h"
#include <ft2build.h>
#include FT_FREETYPE_H

namespace
{
juce::Typeface::Ptr loadFace (const char* data, int size)
{
    return juce::Typeface::createSystemTypefaceFor (data, static_cast<size_t> (size));
}

juce::Path outlineOf (juce::Typeface& face, juce::juce_wchar c)
{
    juce::Array<int> glyphIndexes;
    juce::Array<float> offsets;
    face.getGlyphPositions (juce::String::charToString (c), glyphIndexes, offsets);
    juce::Path p;
    if (! glyphIndexes.isEmpty())
        face.getOutlineForGlyph (glyphIndexes.getFirst(), p);
    return p;
}

// The characters a font file maps to a glyph of its own, read from its character map.
// (Asked for a character it lacks, a face read from a file answers with its "missing
// glyph", which may be empty like a space: the map is the only sure answer.)
class FileFaceCoverage
{
public:
    FileFaceCoverage (const char* data, int size)
    {
        FT_Library library = nullptr;
        if (FT_Init_FreeType (&library) != 0)
            return;
        FT_Face face = nullptr;
        if (FT_New_Memory_Face (library, reinterpret_cast<const FT_Byte*> (data), (FT_Long) size, 0, &face) == 0)
        {
            FT_UInt glyph = 0;
            for (auto c = FT_Get_First_Char (face, &glyph); glyph != 0; c = FT_Get_Next_Char (face, c, &glyph))
                mapped.add ((juce::juce_wchar) c);
            FT_Done_Face (face);
        }
        FT_Done_FreeType (library);
    }

    bool has (juce::juce_wchar c) const { return mapped.contains (c); }

private:
    juce::SortedSet<juce::juce_wchar> mapped;
};

// OSP-DIN lacks the minus sign, the middle dot and the ellipsis that the scales, section
// titles and the glue button use. Rather than let the renderer fall back to another family,
// this face copies OSP-DIN's glyphs (with their kerning) and draws the missing ones from
// its own strokes.
class PatchedDin : public juce::CustomTypeface
{
public:
    PatchedDin (juce::Typeface& source, const FileFaceCoverage& sourceHas)
    {
        setCharacteristics (source.getName(), source.getStyle(), source.getAscent(), L' ');

        juce::Array<juce::juce_wchar> copied;
        for (juce::juce_wchar c = 0x20; c <= 0xFF; ++c)
            if ((c < 0x7F || c >= 0xA0) && c != middleDot && sourceHas.has (c))
                if (copyGlyph (source, c))
                    copied.add (c);

        for (auto first : copied)
            for (auto second : copied)
                addKerningPair (first, second, kerningBetween (source, first, second));

        addDrawnGlyphs (source);
    }

    // Whether this face draws the character itself (no system font is asked for it).
    bool has (juce::juce_wchar c) const { return drawn.contains (c); }

private:
    static constexpr juce::juce_wchar minusSign = 0x2212;
    static constexpr juce::juce_wchar middleDot = 0x00B7;
    static constexpr juce::juce_wchar horizontalEllipsis = 0x2026;

    static float advanceOf (juce::Typeface& face, const juce::String& text)
    {
        juce::Array<int> glyphIndexes;
        juce::Array<float> offsets;
        face.getGlyphPositions (text, glyphIndexes, offsets);
        return offsets.isEmpty() ? 0.0f : offsets.getLast();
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
        addOwnGlyph (c, p, offsets[1]);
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

    void addDrawnGlyphs (juce::Typeface& source)
    {
        // The minus is the plus sign's bar: same width, same height, the hyphen's weight.
        const auto plus = outlineOf (source, '+').getBounds();
        const auto hyphen = outlineOf (source, '-').getBounds();
        juce::Path minus;
        minus.addRectangle (plus.getX(), plus.getCentreY() - hyphen.getHeight() * 0.5f,
                            plus.getWidth(), hyphen.getHeight());
        addOwnGlyph (minusSign, minus, advanceOf (source, "+"));

        // The middle dot is the full stop raised to the height of the plus sign's bar.
        auto dot = outlineOf (source, '.');
        dot.applyTransform (juce::AffineTransform::translation (0.0f, plus.getCentreY() - dot.getBounds().getCentreY()));
        addOwnGlyph (middleDot, dot, advanceOf (source, "."));

        // The ellipsis is three of the face's own full stops, each on its usual advance.
        const float period = advanceOf (source, ".");
        const auto stop = outlineOf (source, '.');
        juce::Path ellipsis;
        for (int i = 0; i < 3; ++i)
            ellipsis.addPath (stop, juce::AffineTransform::translation (period * (float) i, 0.0f));
        addOwnGlyph (horizontalEllipsis, ellipsis, 3.0f * period);
    }

    void addOwnGlyph (juce::juce_wchar c, const juce::Path& outline, float advance)
    {
        addGlyph (c, outline, advance);
        drawn.add (c);
    }

    juce::SortedSet<juce::juce_wchar> drawn;
};

struct Faces
{
    juce::Typeface::Ptr avenirRegular = loadFace (VeskFontData::LatoRegular_ttf, VeskFontData::LatoRegular_ttfSize);
    juce::Typeface::Ptr avenirBold = loadFace (VeskFontData::LatoBold_ttf, VeskFontData::LatoBold_ttfSize);
    juce::Typeface::Ptr futura = loadFace (VeskFontData::LeagueSpartanBold_otf, VeskFontData::LeagueSpartanBold_otfSize);
    juce::Typeface::Ptr din = makeDin();
    const FileFaceCoverage avenirRegularHas { VeskFontData::LatoRegular_ttf, VeskFontData::LatoRegular_ttfSize };
    const FileFaceCoverage avenirBoldHas { VeskFontData::LatoBold_ttf, VeskFontData::LatoBold_ttfSize };
    const FileFaceCoverage futuraHas { VeskFontData::LeagueSpartanBold_otf, VeskFontData::LeagueSpartanBold_otfSize };

    static juce::Typeface::Ptr makeDin()
    {
        auto source = loadFace (VeskFontData::OSPDIN_ttf, VeskFontData::OSPDIN_ttfSize);
        return new PatchedDin (*source, FileFaceCoverage (VeskFontData::OSPDIN_ttf, VeskFontData::OSPDIN_ttfSize));
    }

    // Whether the embedded face behind a font draws c itself; false for any other font.
    bool has (const juce::Font& font, juce::juce_wchar c) const
    {
        auto* face = font.getTypefacePtr().get();
        if (face == din.get())
            return static_cast<const PatchedDin*> (face)->has (c);
        if (face == avenirRegular.get())
            return avenirRegularHas.has (c);
        if (face == avenirBold.get())
            return avenirBoldHas.has (c);
        if (face == futura.get())
            return futuraHas.has (c);
        return false;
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

juce::String charactersMissingFrom (const juce::Font& font, const juce::String& text)
{
    juce::String missing;
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        if (c >= 0x20 && c != 0x7F && ! missing.containsChar (c) && ! faces().has (font, c))
            missing += juce::String::charToString (c);
    }
    return missing;
}
