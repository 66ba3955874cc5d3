#pragma once
#include "ParameterSnapshot.h"
#include "Resultat.h"
#include <juce_audio_basics/juce_audio_basics.h>

// From captured music to the six settings of the glue: CAL puts the music at 0 VU,
// COMPRESS takes off about 2 dB on average, MAKE-UP gives back what the compression took.
namespace corvale::autoreglage
{
// The numbers one analysis arrived at.
struct Decision
{
    double musicLevelDb = 0.0;   // g: mean level of the loud windows
    double cal = -18.0;          // dBFS, −24..−6 in steps of 0.5
    double compress = 0.0;       // 0..10 in steps of 0.1
    double reductionDb = 0.0;    // mean reduction of the final probe run
    int scHpfChoice = 2;         // 2 (60 Hz) or 3 (90 Hz)
    double makeupDb = 0.0;       // −12..24 in steps of 0.1
};

inline constexpr double kTargetReductionDb = 2.0;

// The whole analysis (worker thread): probe runs of a private engine with the user's
// character settings (MODEL, DRIVE, TONE, MIX, …) taken from the snapshot.
Resultat analyseCapture (const juce::AudioBuffer<float>& audio, double sampleRate, const ParameterSnapshot& snapshot);

// The nine settings a decision writes, in the order they are applied.
SettingsList settingsFor (const Decision& decision);

// The one-line French summary of a decision, with its remarks.
juce::String summaryText (const Decision& decision);
} // namespace corvale::autoreglage
