#pragma once
#include "CommandLine.h"
#include "Resultat.h"
#include <memory>

class VeskProcessor;

namespace vesk::render
{
// Processors are made, set up and destroyed one at a time (see ProcessorSetup.cpp).
struct LockedDelete { void operator() (VeskProcessor*) const; };
using ProcessorPtr = std::unique_ptr<VeskProcessor, LockedDelete>;

// A processor for a mono or stereo file with the command line's presets and values, then
// the glue's settings (if any) over them: the same steps for every file of a batch, so a
// file sounds as it would rendered alone with those settings. Throws Failure.
ProcessorPtr makeProcessor (int channels, const Options& options,
                            const corvale::autoreglage::SettingsList& glueSettings);

// Presets and --set values in the order given. Throws Failure.
void applySettings (VeskProcessor& processor, const Options& options);

// The factory presets, one line each: name and what it is for.
juce::String presetList();
} // namespace vesk::render
