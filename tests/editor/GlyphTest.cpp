// Every character the faceplate can show must come from the typefaces compiled into the
// plug-in: a character the embedded face lacks would be taken from whatever system font
// the machine has (or drawn as a box), and the plate would not look the same everywhere.
#include "BoutonAuto.h"
#include "EditorHarness.h"
#include "FaceplateLayout.h"
#include "Fonts.h"
#include "JuceCompat.h"
#include "GlueDecision.h"
#include "GlueTexts.h"
#include "HelpTexts.h"
#include "StatusLine.h"
#include "TooltipLook.h"

namespace
{
using corvale::autoreglage::Auto;
namespace glueTexts = corvale::autoreglage::texts;

// Texts and the font they are drawn in.
struct Shown
{
    juce::Font font;
    juce::String what;
    juce::StringArray texts;
};

// Every text a parameter can write for itself, sampled finely over its range.
juce::StringArray valueTexts (juce::RangedAudioParameter& p)
{
    juce::StringArray texts;
    // A parameter with few positions is read at each of them, the others at 2001 points: 2
    // positions give the samples 0 and 1, 400 give 400 samples, 401 or more give 2001. The lower
    // limit of 1 keeps the loop from dividing by zero.
    const int steps = juce::jmax (1, p.getNumSteps() - 1 < 400 ? p.getNumSteps() - 1 : 2000);
    for (int i = 0; i <= steps; ++i)
        texts.addIfNotAlreadyThere (p.getText ((float) i / (float) steps, 1024));
    return texts;
}

// What the glue can say: its reasons and summaries with every remark.
juce::StringArray glueMessages()
{
    juce::StringArray messages { glueTexts::stopped(), glueTexts::restored() };
    for (auto& reason : { glueTexts::notReady(), glueTexts::heardTooLittle(), glueTexts::nothingToAnalyse(),
                          glueTexts::computationFailed() })
        messages.add (glueTexts::failure (reason));
    // One decision is reused: the innermost loop sets its fields again in each of the 3 x 3 x 2 x
    // 5 = 90 rounds, and messages that come out alike are kept once.
    corvale::autoreglage::Decision d;
    for (double level : { -3.0, -14.0, -30.0 })
        for (double compress : { 0.0, 4.2, 10.0 })
            for (int scHpf : { 2, 3 })
                for (double makeup : { -12.0, -0.04, 0.0, 3.7, 24.0 })
                {
                    d.musicLevelDb = level;
                    // The three levels lie above, inside and below the range: -3 gives -6, -14
                    // stays as it is, -30 gives -24.
                    d.cal = juce::jlimit (-24.0, -6.0, level);
                    d.compress = compress;
                    d.reductionDb = compress > 9.0 ? 1.2 : 2.1;
                    d.scHpfChoice = scHpf;
                    // Among these, -0.04 is negative but rounds to zero at one decimal.
                    d.makeupDb = makeup;
                    messages.addIfNotAlreadyThere (corvale::autoreglage::summaryText (d));
                }
    return messages;
}
} // namespace

class Glyphs : public testing::Test, protected EditorHarness
{
protected:
    // Gathers the texts in groups of one font each, from the layout tables, the live plate, the
    // text functions and a few literals. A text that is in no group is not checked, so new
    // faceplate text that comes from elsewhere has to be added here.
    std::vector<Shown> everythingShown()
    {
        const auto din = fontDinCondensed (12.0f);
        std::vector<Shown> shown;

        auto& plate = facade().getPlate();
        // The last two texts are written out here, not read from the plate, so a change of
        // engraving has to be made here as well.
        Shown engraved { din, "plate", { Plaque::engravedProductName ("Vesk"), "VARIABLE-MU VESK COMPRESSOR", "MIX  /  MASTER" } };
        for (auto& c : plate.getCaptions()) engraved.texts.add (c.text);
        for (auto& s : plate.getSections()) engraved.texts.add (s.title);
        for (auto& l : plate.getLabels()) engraved.texts.add (l.text);
        shown.push_back (engraved);

        Shown legends { fontDinAlternate (12.0f), "knob legends and readouts", {} };
        for (auto& k : layout::knobs())
        {
            for (auto& l : k.settings.labels)
                legends.texts.add (l.text);
            legends.texts.addArray (valueTexts (parameter (k.parameterId)));
        }
        shown.push_back (legends);

        Shown words { din, "lever words", {} };
        for (auto& l : layout::levers())
        {
            words.texts.add (l.upperLabel);
            words.texts.add (l.lowerLabel);
        }
        shown.push_back (words);

        // The digits come from the numbers 0 to 20; the minus is the typographic one, not the
        // ASCII hyphen, so it is listed by itself.
        Shown dial { din, "VU dial", { utf8 ("−"), "+" } };
        for (int db = 0; db <= 20; ++db)
            dial.texts.add (juce::String (db));
        for (int mode = 0; mode <= 4; ++mode)
            dial.texts.add (VuMetre::legendFor (mode));
        shown.push_back (dial);
        shown.push_back ({ fontFutura (12.0f), "maker and VU", { "CORVALE", "VU" } });

        // The amount written runs from 0 to a full 600 in steps of 25, so the labels for nothing
        // heard yet, for the countdown and for a full capture all come up.
        Shown glue { din, "glue button", {} };
        for (int state : { Auto::Idle, Auto::Listening, Auto::Computing, Auto::Applied, Auto::Failed })
            for (int written = 0; written <= 600; written += 25)
                glue.texts.addIfNotAlreadyThere (BoutonAuto::labelFor (state, written, 600));
        shown.push_back (glue);

        Shown status { fontAvenirNext (11.5f, juce::Font::bold), "status line", glueMessages() };
        for (bool active : { true, false })
            for (bool agc : { true, false })
                for (bool listening : { true, false })
                    for (float db : { 0.0f, 0.04f, 3.24f, 12.96f, 30.0f, -0.03f, -1.26f, -18.0f })
                        status.texts.addIfNotAlreadyThere (StatusLine::compose ({ active, agc, db, db, listening }));
        shown.push_back (status);

        // Tooltips: every help text with every value it can show, the glue's with every
        // message, and whatever the live faceplate's components say right now.
        Shown tips { TooltipLook::font(), "tooltips", { helptext::inLamp(), helptext::autoGainLamp() } };
        for (auto& k : layout::knobs())
            for (auto& value : valueTexts (parameter (k.parameterId)))
                for (bool inactive : { false, true })
                    tips.texts.add (helptext::knobTooltip (helptext::forParameter (k.parameterId), value, inactive));
        for (auto& l : layout::levers())
            for (auto* word : { l.upperLabel, l.lowerLabel })
                tips.texts.add (helptext::leverTooltip (helptext::forParameter (l.parameterId), word));
        tips.texts.add (BoutonAuto::helpText());
        for (auto& message : glueMessages())
            tips.texts.add (BoutonAuto::helpText() + utf8 ("\n→ ") + message);
        // Only direct children are asked, in the state of a newly opened editor; the cast passes
        // over those that offer no tooltip.
        for (auto* child : facade().getChildren())
            if (auto* client = dynamic_cast<juce::TooltipClient*> (child))
                tips.texts.add (client->getTooltip());
        shown.push_back (tips);
        return shown;
    }
};

TEST_F (Glyphs, EveryCharacterTheFaceplateCanShowIsInItsEmbeddedFace)
{
    // Counts texts, not characters. With empty tables the loop would find nothing missing and
    // pass; the lower bound of 1000 after it catches that.
    int checked = 0;
    for (const auto& group : everythingShown())
    {
        // Each missing character is kept once per group, so one that occurs in a thousand texts
        // still gives a single entry.
        juce::String missing;
        for (const auto& text : group.texts)
            for (auto c : charactersMissingFrom (group.font, text))
                if (! missing.containsChar (c))
                    missing += juce::String::charToString (c);
        checked += group.texts.size();
        // Spells out each character by number, since it may be invisible or look like another: a
        // typographic minus reads U+2212, an A reads U+0041.
        juce::String codes;
        for (auto c : missing)
            codes << "U+" << juce::String::toHexString ((int) c).toUpperCase().paddedLeft ('0', 4) << " ";
        EXPECT_TRUE (missing.isEmpty()) << group.what << ": " << missing << " (" << codes << ")";
    }
    EXPECT_GT (checked, 1000);
}

// The check itself: a font that is not embedded lacks everything, and the drawn minus,
// middle dot and ellipsis of the DIN face are there.
TEST (GlyphCheck, KnowsWhatEachFaceDraws)
{
    // Shows that the check can report something: a function that returned an empty string for
    // every text would pass the large test above.
    EXPECT_EQ (charactersMissingFrom (vesk::compat::defaultFont (13.0f, juce::Font::bold), "AB"), "AB");
    // The line break at the end must not count as missing, as the button's tooltips have one
    // before their arrow.
    EXPECT_EQ (charactersMissingFrom (fontDinCondensed (12.0f), utf8 ("−12 · CALCUL…\n")), "");
    EXPECT_EQ (charactersMissingFrom (fontDinCondensed (12.0f), utf8 ("漢")), utf8 ("漢"));
    EXPECT_EQ (charactersMissingFrom (fontAvenirNext (11.5f, juce::Font::bold), utf8 ("Réduction −1,3 dB  ·  →…")), "");
    EXPECT_EQ (charactersMissingFrom (fontAvenirNext (11.5f, juce::Font::bold), utf8 ("漢")), utf8 ("漢"));
}
