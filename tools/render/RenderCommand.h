#pragma once
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <ostream>
#include <string>
#include <vector>

namespace vesk::render
{
// vesk-render: runs an audio file through Vesk's processor at the file's own rate, in
// host-sized blocks, and writes the result with the plug-in's latency compensated.
// Returns the process exit code; errors are one line on `err`.
int run (const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

const char* usage();
}
