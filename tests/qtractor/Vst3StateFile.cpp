// Vesk.vst3's component state for a plug-in chunk, as a VST3 host saves it (IComponent::getState
// after IComponent::setState): what a Qtractor session carries for the VST3.
//   vesk-vst3-state VESK.vst3 CHUNK OUT.state
// CHUNK is the plug-in's own state (the CLAP state is the very same bytes).
#include "BareVst3Host.h"
#include <cstdio>

int main (int argc, char** argv)
{
    if (argc != 4)
        return std::fprintf (stderr, "usage: vesk-vst3-state VESK.vst3 CHUNK OUT.state\n"), 2;
    juce::MemoryBlock chunk;
    if (! juce::File (argv[2]).loadFileAsData (chunk) || chunk.isEmpty())
        return std::fprintf (stderr, "cannot read %s\n", argv[2]), 1;

    bare::Vesk vesk (juce::File (argv[1]), [] (const char*) {});
    if (! vesk.loaded())
        return std::fprintf (stderr, "Vesk.vst3 did not start\n"), 1;

    auto* in = bare::newStream (chunk);
    const auto restored = vesk.component().setState (in);
    in->release();
    if (restored != Steinberg::kResultOk)
        return std::fprintf (stderr, "Vesk.vst3 refused the chunk\n"), 1;

    auto* out = bare::newStream ({});
    if (vesk.component().getState (out) != Steinberg::kResultOk)
        return std::fprintf (stderr, "Vesk.vst3 gave no state\n"), 1;
    Steinberg::int64 size = 0;
    out->tell (&size);
    out->seek (0, Steinberg::IBStream::kIBSeekSet, nullptr);
    juce::MemoryBlock state ((size_t) size);
    Steinberg::int32 read = 0;
    out->read (state.getData(), (Steinberg::int32) size, &read);
    out->release();
    if (size == 0 || read != size || ! juce::File (argv[3]).replaceWithData (state.getData(), state.getSize()))
        return std::fprintf (stderr, "cannot write %s\n", argv[3]), 1;
    return 0;
}
