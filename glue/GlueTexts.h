#pragma once
#include <juce_core/juce_core.h>

// The glue's own words, as the user reads them in the status line.
namespace corvale::autoreglage::texts
{
inline juce::String fr (const char* utf8) { return juce::String::fromUTF8 (utf8); }

// Reasons: the status reads "Auto : " + reason + ".".
inline juce::String notReady() { return fr ("le plugin n'est pas encore prêt : relance la lecture"); }
inline juce::String heardTooLittle() { return fr ("je n'ai rien entendu : lance la lecture d'un passage où ta piste joue, puis clique sur Auto"); }
inline juce::String nothingToAnalyse() { return fr ("je n'ai rien entendu : lance la lecture d'un passage où ta musique joue, puis clique sur AUTO"); }
inline juce::String computationFailed() { return fr ("le calcul a échoué"); }

inline juce::String failure (const juce::String& reason) { return "Auto : " + reason + "."; }
inline juce::String stopped() { return fr ("Auto arrêté."); }
inline juce::String waitingForWindow() { return fr ("Auto : réglages prêts, appliqués dès que la fenêtre de Vesk s'ouvre…"); }
inline juce::String restored() { return fr ("Réglages d'avant l'Auto remis."); }
} // namespace corvale::autoreglage::texts
