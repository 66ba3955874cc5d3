#pragma once
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <ostream>
#include <string>
#include <vector>

namespace vesk::render
{
// vesk-render: runs audio files through Vesk's processor at their own rate, in host-sized
// blocks, and writes the results with the plug-in's latency compensated; one file, or a
// whole album into a folder with one glue decision for all of it.
// Returns the process exit code: 0 all rendered, 1 some files failed (the others were
// rendered), 2 nothing was done (a mistake on the command line, the glue found nothing),
// 130 interrupted. Errors are one line each on `err`; the progress display goes to `err`
// when `progressOnErr` is set (a terminal) and --quiet was not given.
int run (const std::vector<std::string>& args, std::ostream& out, std::ostream& err, bool progressOnErr = false);

const char* usage();
}
