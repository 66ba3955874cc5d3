/*
 * Holds the expected wording of tooltips, status line and glue button, and compares it with what
 * the code produces. The help texts are repeated here in full, so a change of wording has to be
 * made in both places. Tooltip tests go through a live editor and join help text, arrow and
 * current value, with a suffix when the control has no effect. The status line and button tests
 * need no editor: they feed plain values to compose(), update() and labelFor(). Text with accents
 * or typographic signs passes through utf8(), since JUCE expects plain ASCII in a bare char
 * pointer.
 */
#include "BoutonAuto.h"
#include "EditorHarness.h"
#include "HelpTexts.h"
#include "StatusLine.h"

namespace
{
// The help texts as the faceplate must show them, character for character.
const std::vector<std::pair<const char*, const char*>> helpTexts {
    { "compress", "COMPRESS — la quantité de compression : plus on tourne, plus la lampe se polarise (genou très doux, le ratio grandit avec le niveau).\nRègle d'abord le CAL pour que ta musique tourne autour de 0 VU en entrée." },
    { "makeup", "MAKE-UP — le gain de sortie (−12 … +24 dB) pour retrouver le volume perdu par la compression.\nAvec AUTO GAIN : un réglage fin par-dessus." },
    { "model", "MODEL — le circuit :\nI : les années 50, le plus coloré, épais, très doux ;\nII : les années 60, plus en avant, plus d'harmoniques, attaque qui suit la musique ;\nIII : moderne, symétrique, presque sans distorsion, le plus hi-fi." },
    { "meter", "METER — ce que montre l'aiguille : la réduction de gain (GR), le niveau d'entrée (IN), de sortie (OUT),\nou la différence sortie − entrée (OUT−IN)." },
    { "cal", "CAL — le niveau (dBFS efficaces) qui fait 0 VU (−18 par défaut). Il règle l'aiguille ET tout l'appareil :\nun son à 0 VU attaque toujours les lampes de la même façon. Plus bas = l'appareil reçoit plus fort." },
    { "timing", "TIMING — les temps de la lampe :\n1 : attaque rapide, retour rapide ;\n2 : attaque lente, retour moyen ;\n3 : attaque lente, retour assez long ;\n4 : attaque lente, retour long ;\n5 : attaque lente, retour rapide qui suit la musique ;\n6 : attaque rapide, retour long qui suit la musique ;\nVAR : les boutons ATTACK et RECOVERY (eux aussi suivent la musique)." },
    { "attack", "ATTACK (en VAR) — de 0,4 à 35 ms ; plus le son saute haut, plus la lampe réagit vite." },
    { "recovery", "RECOVERY (en VAR) — le retour, de 20 ms à 3,6 s ; une compression qui dure revient plus lentement (jusqu'à 6 fois)." },
    { "ratio", "RATIO — VARI : la courbe naturelle de la lampe (le ratio grandit avec le niveau, jusqu'à ≈ 6:1).\n2:1, 4:1, 8:1 : un ratio visé, genou doux ; LIM : en limiteur." },
    { "punch", "PUNCH — vers la droite : la compression laisse passer l'attaque (plus de punch)\net lit moins chaque onde du grave (moins de distorsion sur la basse avec des temps rapides)." },
    { "drive", "DRIVE — la saturation des lampes d'entrée et de sortie (et du transfo de sortie), au même volume.\nCLEAN : seule la lampe de compression reste." },
    { "tone", "TONE — la couleur des étages à lampe :\n−5 : le médium en avant, les aigus atténués (sombre) ;\n0 : neutre ;\n+5 : la courbe en sourire (hi-fi)." },
    { "schpf", "SC HPF — un filtre passe-haut sur ce que la lampe écoute (pas sur le son) :\nle kick et la basse ne déclenchent plus toute la compression." },
    { "mix", "MIX — compression parallèle : le son direct mélangé au son compressé (le direct est recalé au poil : aucun filtre en peigne)." },
    { "density", "DENSITY — une deuxième lampe vari-mu : une compression plus dense, un ratio plus fort, des temps moins dépendants de la musique." },
    { "xfmr", "XFMR — le transfo interétage : une compression plus nette et plus claire, moins de distorsion." },
    { "bypass", "IN / OUT — OUT : la piste telle quelle, au bit près (avec la même latence, pour comparer sans décalage)." },
    { "agc", "AUTO GAIN — après chaque changement de la compression, l'appareil écoute ~2 s de son\net remet la sortie au niveau de l'entrée (le voyant clignote pendant l'écoute), puis l'affine en silence. MAKE-UP reste un réglage fin." },
    { "channel", "STEREO : une seule réduction pour les deux côtés (l'image ne bouge pas).\nDUAL : gauche et droite compressées chacune de leur côté." },
};

// Separates the help text from the current value and starts a new line, so the value stands alone
// at the bottom of each tooltip.
const juce::String arrow = juce::String::fromUTF8 ("\n→ ");
// Comes after the value, and only while the knob is inactive.
const juce::String noEffect = juce::String::fromUTF8 ("  (sans effet dans ce réglage)");
} // namespace

class TextTables : public testing::Test, protected EditorHarness
{
};

TEST_F (TextTables, KnobTooltipsAreHelpTextArrowAndCurrentValue)
{
    hostSets ("timing", 6.0f);   // VAR: no knob is inactive
    // Knobs become active or inactive on a tick, not when TIMING is written. Without this one,
    // attack and recovery could still carry the no-effect suffix.
    ticks (1);
    int knobs = 0;
    // The table mixes knobs and levers; getKnob returns null for a lever id, which is how the five
    // levers are skipped here.
    for (auto& [id, text] : helpTexts)
        if (auto* knob = facade().getKnob (id))
        {
            ++knobs;
            EXPECT_EQ (helptext::forParameter (id), utf8 (text)) << id;
            EXPECT_EQ (knob->getTooltip(), utf8 (text) + arrow + parameter (id).getCurrentValueAsText()) << id;
        }
    // Guards the filter above: if lookups began to fail, the loop would skip entries without a
    // failure, and this count would drop below 14.
    EXPECT_EQ (knobs, 14);
}

TEST_F (TextTables, AttackAndRecoverySayTheyHaveNoEffectOutsideVar)
{
    hostSets ("timing", 2.0f);   // "3"
    ticks (1);
    for (auto* id : { "attack", "recovery" })
        EXPECT_EQ (facade().getKnob (id)->getTooltip(),
                   helptext::forParameter (id) + arrow + parameter (id).getCurrentValueAsText() + noEffect) << id;
    // A knob that does not depend on TIMING must not pick up the suffix.
    EXPECT_FALSE (facade().getKnob ("compress")->getTooltip().endsWith (noEffect));
}

TEST_F (TextTables, LeverTooltipsNameTheWordInForce)
{
    struct Case
    {
        const char* id;
        float value;
        const char* word;
    };
    // The bypass words run against intuition: value 1 means bypassed and reads OUT, 0 reads IN.
    // For channel, 0 is STEREO and 1 is DUAL.
    for (auto c : { Case { "density", 1, "ON" }, Case { "density", 0, "OFF" }, Case { "xfmr", 1, "ON" },
                    Case { "bypass", 1, "OUT" }, Case { "bypass", 0, "IN" }, Case { "agc", 1, "ON" },
                    Case { "agc", 0, "OFF" }, Case { "channel", 0, "STEREO" }, Case { "channel", 1, "DUAL" } })
    {
        // No tick follows, so the tooltip has to change together with the parameter.
        hostSets (c.id, c.value);
        // The ids are char pointers; wrapping one in a juce::String compares the characters and
        // not the addresses.
        const auto expected = std::find_if (helpTexts.begin(), helpTexts.end(), [&] (auto& h) { return juce::String (h.first) == c.id; });
        EXPECT_EQ (facade().getLever (c.id)->getTooltip(), utf8 (expected->second) + arrow + c.word) << c.id << " " << c.value;
    }
}

TEST (StatusLineText, ComposedLines)
{
    struct Case
    {
        StatusLine::Reading reading;
        const char* line;
    };
    // The first flag decides most: when it is false the line says OUT and shows neither reduction
    // nor auto gain, even if the second flag is set. The second flag adds the auto gain part, and
    // the last one replaces its number with the listening text. Numbers are rounded to one decimal
    // with a comma: 12.96 gives 13,0 and -1.26 gives −1,3 with a true minus sign. A value that
    // rounds to zero loses its sign, so -0.03 reads 0,0 and not −0,0.
    const std::vector<Case> cases {
        { { true, false, 3.24f, 0.0f, false }, "Réduction 3,2 dB  ·  latence 47 échantillons" },
        { { true, false, 0.04f, 0.0f, false }, "Réduction 0,0 dB  ·  latence 47 échantillons" },
        { { true, false, 12.96f, 0.0f, false }, "Réduction 13,0 dB  ·  latence 47 échantillons" },
        { { false, true, 3.0f, 2.4f, false }, "OUT : la piste telle quelle  ·  latence 47 échantillons" },
        { { false, false, 3.0f, 0.0f, false }, "OUT : la piste telle quelle  ·  latence 47 échantillons" },
        { { true, true, 3.24f, 2.4f, false }, "Réduction 3,2 dB  ·  AUTO GAIN +2,4 dB  ·  latence 47 échantillons" },
        { { true, true, 3.24f, 2.4f, true }, "Réduction 3,2 dB  ·  AUTO GAIN : j'écoute…  ·  latence 47 échantillons" },
        { { true, true, 1.0f, -0.03f, false }, "Réduction 1,0 dB  ·  AUTO GAIN 0,0 dB  ·  latence 47 échantillons" },
        { { true, true, 1.0f, -1.26f, false }, "Réduction 1,0 dB  ·  AUTO GAIN −1,3 dB  ·  latence 47 échantillons" },
    };
    for (auto& c : cases)
        EXPECT_EQ (StatusLine::compose (c.reading), utf8 (c.line)) << c.line;
}

TEST (StatusLineText, GlueMessageHoldsFor299TicksThenTheLineReturns)
{
    StatusLine line;
    const StatusLine::Reading reading { true, false, 3.24f, 0.0f, false };
    const auto composed = StatusLine::compose (reading);
    const juce::String summary = utf8 ("Auto : CAL −16 dBFS, COMPRESS 4,2.");

    // update() returns true when the displayed text has changed, which tells the caller to
    // repaint. The first call counts as a change because nothing was shown before.
    EXPECT_TRUE (line.update (reading, {}, false));
    EXPECT_EQ (line.getDisplayedStatus(), composed);

    EXPECT_TRUE (line.update (reading, summary, false));
    // Starts at 1 because the call just above has already shown the message once. The loop then
    // adds 298 calls that change nothing, and the call that ends it is the one that brings the
    // composed line back.
    int shown = 1;
    while (! line.update (reading, summary, false))
        ++shown;
    EXPECT_EQ (shown, 299);
    EXPECT_EQ (line.getDisplayedStatus(), composed);
    // The same message again does not restart the countdown.
    EXPECT_FALSE (line.update (reading, summary, false));
}

TEST (StatusLineText, EmptyMessageEndsItAndAFailureHoldsItsMessage)
{
    StatusLine line;
    const StatusLine::Reading reading { true, false, 0.0f, 0.0f, false };
    const auto composed = StatusLine::compose (reading);
    line.update (reading, "Auto : x.", false);
    // An empty message drops the current one at once, long before its 299 updates are used up.
    line.update (reading, {}, false);
    EXPECT_EQ (line.getDisplayedStatus(), composed);

    const juce::String failure = utf8 ("Auto : je n'ai rien entendu.");
    // 400 updates go well past the normal hold of 299, so only the failure flag can be keeping the
    // message on display.
    for (int i = 0; i < 400; ++i)
        line.update (reading, failure, true);
    EXPECT_EQ (line.getDisplayedStatus(), failure);
    // The same text with the flag down: the line returns in this very update and no new hold
    // begins.
    line.update (reading, failure, false);
    EXPECT_EQ (line.getDisplayedStatus(), composed);
}

TEST (GlueButtonText, LabelsByStateAndCapture)
{
    using corvale::autoreglage::Auto;
    struct Case
    {
        int state, written, length;
        const char* label;
        float fontHeight;
    };
    // While listening, the text depends on how much has been captured. Nothing yet asks for
    // playback; after that the seconds left are rounded up, with 288000 samples standing for 6 s:
    // 144000 captured leaves 3 s, and a single missing sample still reads 1 s. A full capture
    // already reads CALCUL… even if the state has not moved on to Computing. Failed shows the same
    // label as Idle.
    const std::vector<Case> cases {
        { Auto::Idle, 0, 0, "AUTO", 16 },
        { Auto::Failed, 0, 288000, "AUTO", 16 },
        { Auto::Listening, 0, 288000, "LANCE LA LECTURE…", 13 },
        { Auto::Listening, 1, 288000, "ÉCOUTE… 6 s", 13 },
        { Auto::Listening, 144000, 288000, "ÉCOUTE… 3 s", 13 },
        { Auto::Listening, 287999, 288000, "ÉCOUTE… 1 s", 13 },
        { Auto::Listening, 288000, 288000, "CALCUL…", 16 },
        { Auto::Computing, 288000, 288000, "CALCUL…", 16 },
        { Auto::Applied, 0, 288000, "ANNULER L'AUTO", 13 },
    };
    for (auto& c : cases)
    {
        const auto label = BoutonAuto::labelFor (c.state, c.written, c.length);
        EXPECT_EQ (label, utf8 (c.label)) << c.label;
        // The height is worked out from the label alone: the short AUTO and CALCUL… get 16, the
        // longer texts 13 so that they need less width.
        EXPECT_EQ (BoutonAuto::fontHeightFor (label), c.fontHeight) << c.label;
    }
}
