#pragma once
#include "ClapHost.h"
#include <vector>

// What Vesk.clap must sound like: the processor itself in this program, each change applied
// by hand between two pieces of the signal, exactly at its sample.
namespace claptest
{
using Audio = std::vector<std::vector<float>>;

// Seconds of a music-like signal (a bass line, a chord and noise bursts; loud in the
// middle, quiet at the end), on one or two channels.
Audio music (double seconds, double rate, int channels = 2);

// The processor prepared for the rate and the channels, with the changes (sorted by sample,
// CLAP IDs and plain values) applied at their samples.
Audio throughProcessor (Audio audio, double rate, const std::vector<Change>& changes);

double largestDifference (const Audio& a, const Audio& b);
}
