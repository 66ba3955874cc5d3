#pragma once
#include <juce_core/juce_core.h>
#include <utility>
#include <vector>

namespace vesk::render
{
// The parameters an earlier run rendered with, read from its JSON report (--settings-from):
// each ID with the host's normalised value it held, so that any machine renders with exactly
// the same values. Reports of format 1, which had no normalised values, give their plain
// values instead. Throws Failure saying what is wrong with the file.
std::vector<std::pair<juce::String, double>> readReportSettings (const juce::File& report, bool& normalised);
} // namespace vesk::render
