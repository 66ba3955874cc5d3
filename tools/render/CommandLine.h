#pragma once
#include <juce_core/juce_core.h>
#include <string>
#include <utility>
#include <vector>

namespace vesk::render
{
// What the command line asked for.
struct Options
{
    // One-file form: input and output. Batch form (--out-dir): inputs and outDir.
    std::vector<juce::File> inputs;
    juce::File output, outDir, demo;
    // --preset and --set in the order given, so that a --set after a preset overrides it:
    // a preset (name or .vstpreset file) has an empty value, a --set its ID and value.
    std::vector<std::pair<juce::String, juce::String>> settings;
    std::string json;   // --json FILE, "-" for standard output, empty for none
    juce::File settingsFrom;   // --settings-from REPORT: an earlier run's parameters, before --preset/--set
    int blockSize = 512;
    int bits = 32;
    int jobs = 0;       // -j N; 0: one per core
    bool list = false, listPresets = false, quiet = false, glue = false;
    bool dither = true;    // --dither tpdf|none, for 16- and 24-bit outputs
    bool partial = false;  // --partial: render the readable part of a damaged input

    bool batch() const { return outDir != juce::File(); }
};

// A mistake on the command line or in what it names; the message says which and why.
struct Failure { std::string message; };

// Throws Failure; an empty message asks for the usage text (--help).
Options parseArguments (const std::vector<std::string>& args);

// A path as typed, relative to the current folder.
juce::File fileArgument (const std::string& path);

const char* usage();
} // namespace vesk::render
