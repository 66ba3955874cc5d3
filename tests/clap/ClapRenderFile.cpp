// Vesk.clap rendering a fixed signal through the project's CLAP host, for comparing builds:
// the Windows module under Wine against the Linux one (tests/windows). The input is written
// once, on one side, so that both render the same samples whatever the C library's sin and exp.
//   vesk-clap-render input IN.raw                 writes the music-like signal (stereo, 48 kHz)
//   vesk-clap-render render VESK.clap IN.raw OUT.raw
//   vesk-clap-render compare A.raw B.raw LIMIT    fails when the largest difference exceeds LIMIT
// Raw files hold the left channel's samples, then the right's, as 32-bit floats.
#include "ClapReference.h"
#include "Parameters.h"
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace
{
using namespace claptest;
using namespace vesk::params;
constexpr double rate = 48000.0;

bool write (const char* path, const Audio& audio)
{
    std::ofstream out (path, std::ios::binary);
    for (const auto& c : audio)
        out.write (reinterpret_cast<const char*> (c.data()), (std::streamsize) (c.size() * sizeof (float)));
    return bool (out);
}

Audio read (const char* path)
{
    std::ifstream in (path, std::ios::binary);
    std::vector<char> bytes ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());
    const size_t frames = bytes.size() / sizeof (float) / 2;
    Audio audio (2, std::vector<float> (frames));
    for (size_t c = 0; c < 2; ++c)
        std::memcpy (audio[c].data(), bytes.data() + c * frames * sizeof (float), frames * sizeof (float));
    return audio;
}

int render (const char* clapFile, const char* inPath, const char* outPath)
{
    auto audio = read (inPath);
    if (audio[0].empty())
        return std::fprintf (stderr, "no input in %s\n", inPath), 1;
    Module module (clapFile);
    Plugin vesk (module);
    if (! vesk.valid() || ! vesk.activate (rate, 4096))
        return std::fprintf (stderr, "Vesk.clap did not start\n"), 1;
    // Settings that reach every stage, changed at samples inside blocks of every length.
    const std::vector<Change> changes {
        { 0, compress, 7.0 }, { 0, drive, 4.0 }, { 0, model, 1.0 },
        { 20011, ratio, 4.0 }, { 20011, punch, 40.0 }, { 20011, tone, -2.0 },
        { 47999, timing, 6.0 }, { 47999, attack, 2.5 }, { 47999, recovery, 1.2 }, { 48000, mix, 70.0 },
        { 70001, schpf, 3.0 }, { 70001, channel, 1.0 }, { 70001, xfmr, 1.0 }, { 70001, density, 1.0 },
        { 100003, bypass, 1.0 }, { 110017, bypass, 0.0 },
    };
    vesk.process (audio, { 256, 1, 17, 5000, 64, 333, 0, 4096, 9000, 3 }, changes);
    return write (outPath, audio) ? 0 : 1;
}

int compare (const char* a, const char* b, double limit)
{
    const auto x = read (a), y = read (b);
    if (x[0].size() != y[0].size() || x[0].empty())
        return std::fprintf (stderr, "FAIL: %zu and %zu frames\n", x[0].size(), y[0].size()), 1;
    const double difference = largestDifference (x, y);
    std::printf ("%zu frames, largest difference %.3g (limit %.3g)\n", x[0].size(), difference, limit);
    return difference <= limit ? 0 : 1;
}
} // namespace

int main (int argc, char** argv)
{
    const auto is = [&] (const char* mode, int args) { return argc == args + 2 && std::strcmp (argv[1], mode) == 0; };
    if (is ("input", 1))
        return write (argv[2], music (3.0, rate)) ? 0 : 1;
    if (is ("render", 3))
        return render (argv[2], argv[3], argv[4]);
    if (is ("compare", 3))
        return compare (argv[2], argv[3], std::atof (argv[4]));
    std::fprintf (stderr, "usage: vesk-clap-render input IN.raw | render VESK.clap IN.raw OUT.raw | compare A.raw B.raw LIMIT\n");
    return 2;
}
