/*
 * Supplies the French help texts and joins them with a control's current value into a tooltip. The
 * texts are kept as UTF-8 literals in one table keyed by parameter ID, and are decoded each time
 * one is asked for. forParameter() gives the fixed part, which the facade hands to each knob and
 * lever when it creates them. knobTooltip() and leverTooltip() then add the changing part, sharing
 * one introducer so that both kinds of tooltip look alike.
 */
#include "HelpTexts.h"
#include <map>

namespace helptext
{
namespace
{
// The literals hold accents, dashes and arrows, so they have to be decoded as UTF-8;
// juce::String's plain char constructor is meant for ASCII and would garble them.
juce::String utf8 (const char* text) { return juce::String::fromUTF8 (text); }

// Built on the first call and kept for the rest of the program, so the reference stays valid. The
// keys must match the parameter IDs in the layout tables exactly, including case. Only pointers
// are stored, which is enough because string literals are never freed.
const std::map<juce::String, const char*>& table()
{
    // Adjacent literals are joined with nothing between them, so a line of the tooltip ends only
    // where a \n is written. A key entered twice would keep a single text, since a map holds one
    // value per key.
    static const std::map<juce::String, const char*> texts {
        { "compress", "COMPRESS — la quantité de compression : plus on tourne, plus la lampe se polarise (genou très doux, le ratio grandit avec le niveau).\n"
                      "Règle d'abord le CAL pour que ta musique tourne autour de 0 VU en entrée." },
        { "makeup", "MAKE-UP — le gain de sortie (−12 … +24 dB) pour retrouver le volume perdu par la compression.\n"
                    "Avec AUTO GAIN : un réglage fin par-dessus." },
        { "model", "MODEL — le circuit :\n"
                   "I : les années 50, le plus coloré, épais, très doux ;\n"
                   "II : les années 60, plus en avant, plus d'harmoniques, attaque qui suit la musique ;\n"
                   "III : moderne, symétrique, presque sans distorsion, le plus hi-fi." },
        { "meter", "METER — ce que montre l'aiguille : la réduction de gain (GR), le niveau d'entrée (IN), de sortie (OUT),\n"
                   "ou la différence sortie − entrée (OUT−IN)." },
        { "cal", "CAL — le niveau (dBFS efficaces) qui fait 0 VU (−18 par défaut). Il règle l'aiguille ET tout l'appareil :\n"
                 "un son à 0 VU attaque toujours les lampes de la même façon. Plus bas = l'appareil reçoit plus fort." },
        { "timing", "TIMING — les temps de la lampe :\n"
                    "1 : attaque rapide, retour rapide ;\n"
                    "2 : attaque lente, retour moyen ;\n"
                    "3 : attaque lente, retour assez long ;\n"
                    "4 : attaque lente, retour long ;\n"
                    "5 : attaque lente, retour rapide qui suit la musique ;\n"
                    "6 : attaque rapide, retour long qui suit la musique ;\n"
                    "VAR : les boutons ATTACK et RECOVERY (eux aussi suivent la musique)." },
        { "attack", "ATTACK (en VAR) — de 0,4 à 35 ms ; plus le son saute haut, plus la lampe réagit vite." },
        { "recovery", "RECOVERY (en VAR) — le retour, de 20 ms à 3,6 s ; une compression qui dure revient plus lentement (jusqu'à 6 fois)." },
        { "ratio", "RATIO — VARI : la courbe naturelle de la lampe (le ratio grandit avec le niveau, jusqu'à ≈ 6:1).\n"
                   "2:1, 4:1, 8:1 : un ratio visé, genou doux ; LIM : en limiteur." },
        { "punch", "PUNCH — vers la droite : la compression laisse passer l'attaque (plus de punch)\n"
                   "et lit moins chaque onde du grave (moins de distorsion sur la basse avec des temps rapides)." },
        { "drive", "DRIVE — la saturation des lampes d'entrée et de sortie (et du transfo de sortie), au même volume.\n"
                   "CLEAN : seule la lampe de compression reste." },
        { "tone", "TONE — la couleur des étages à lampe :\n"
                  "−5 : le médium en avant, les aigus atténués (sombre) ;\n"
                  "0 : neutre ;\n"
                  "+5 : la courbe en sourire (hi-fi)." },
        { "schpf", "SC HPF — un filtre passe-haut sur ce que la lampe écoute (pas sur le son) :\n"
                   "le kick et la basse ne déclenchent plus toute la compression." },
        { "mix", "MIX — compression parallèle : le son direct mélangé au son compressé (le direct est recalé au poil : aucun filtre en peigne)." },
        { "density", "DENSITY — une deuxième lampe vari-mu : une compression plus dense, un ratio plus fort, des temps moins dépendants de la musique." },
        { "xfmr", "XFMR — le transfo interétage : une compression plus nette et plus claire, moins de distorsion." },
        { "bypass", "IN / OUT — OUT : la piste telle quelle, au bit près (avec la même latence, pour comparer sans décalage)." },
        { "agc", "AUTO GAIN — après chaque changement de la compression, l'appareil écoute ~2 s de son\n"
                 "et remet la sortie au niveau de l'entrée (le voyant clignote pendant l'écoute), puis l'affine en silence. MAKE-UP reste un réglage fin." },
        { "channel", "STEREO : une seule réduction pour les deux côtés (l'image ne bouge pas).\n"
                     "DUAL : gauche et droite compressées chacune de leur côté." },
    };
    return texts;
}
} // namespace

juce::String forParameter (const juce::String& parameterId)
{
    // table() returns the same map on each call, which is what allows this iterator to be compared
    // with end() below. An unknown ID gives an empty string and adds no entry.
    const auto found = table().find (parameterId);
    return found != table().end() ? utf8 (found->second) : juce::String();
}

// The facade sets this and the next text as the lamps' tooltips in its constructor and returns
// them from tooltipAt().
juce::String inLamp() { return utf8 ("Allumé : l'appareil travaille (IN)."); }
juce::String autoGainLamp() { return utf8 ("AUTO GAIN : allumé quand il compense, clignote pendant qu'il écoute."); }

// Begins with the line break itself, so callers add none between the help text and the value.
juce::String valueIntroducer() { return utf8 ("\n→ "); }
// The two leading spaces keep the note apart from the value, which stands on the same line.
juce::String noEffectSuffix() { return utf8 ("  (sans effet dans ce réglage)"); }

juce::String knobTooltip (const juce::String& helpText, const juce::String& valueText, bool inactive)
{
    // The parentheses are needed: + binds tighter than ?:, so without them the whole sum would
    // become the condition. With "A", "3 dB" and inactive set, the result is "A", a line break,
    // then "→ 3 dB  (sans effet dans ce réglage)".
    return helpText + valueIntroducer() + valueText + (inactive ? noEffectSuffix() : juce::String());
}

// The value is the word the lever currently stands at, so it is shown as it is, without a unit or
// a no-effect note.
juce::String leverTooltip (const juce::String& helpText, const juce::String& wordInForce)
{
    return helpText + valueIntroducer() + wordInForce;
}
} // namespace helptext
