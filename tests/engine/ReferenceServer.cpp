// vesk-oracle-reference: the straightforward engine as a native process, for oracle tests that
// run under emulation (tests/engine/ReferenceEngine.h). Reads requests on stdin, replies on
// stdout, ends at the end of its input.
#include "ReferenceProtocol.h"
#include "oracle/CompressorEngine.h"
#include <cstdio>
#include <memory>
#include <vector>

namespace
{
// A short read counts as failure, while a request for zero bytes succeeds, so a block of 0 samples
// passes.
bool readAll(void* data, size_t bytes) { return std::fread(data, 1, bytes, stdin) == bytes; }
bool writeAll(const void* data, size_t bytes) { return std::fwrite(data, 1, bytes, stdout) == bytes; }
} // namespace

int main()
{
    using namespace reference_protocol;
    auto engine = std::make_unique<oracle::CompressorEngine>();
    std::vector<float> samples[kMaxChannels];
    // Sized once for the largest block the protocol allows; the range check on the header keeps
    // later reads inside.
    for (auto& channel : samples)
        channel.resize(kMaxSamples);
    char command = 0;
    // Input that ends between requests leaves the loop and exits with 0; ending inside one returns
    // 1.
    while (readAll(&command, 1))
    {
        if (command == kPrepare)
        {
            double rate = 0;
            if (! readAll(&rate, sizeof rate))
                return 1;
            // A new object, so no state from the previous run leaks into the next. This request
            // gets no reply.
            engine = std::make_unique<oracle::CompressorEngine>();
            engine->prepare(rate);
            continue;
        }
        int32_t header[2] {};
        ParameterSnapshot snapshot;
        if (command != kBlock || ! readAll(header, sizeof header) || ! readAll(&snapshot, sizeof snapshot))
            return 1;
        const int channels = header[0], n = header[1];
        if (channels < 1 || channels > kMaxChannels || n < 0 || n > kMaxSamples)
            return 1;
        float* pointers[kMaxChannels] {};
        for (int c = 0; c < channels; ++c)
        {
            pointers[c] = samples[c].data();
            if (! readAll(pointers[c], sizeof(float) * static_cast<size_t>(n)))
                return 1;
        }
        // Works in place, so the buffers just filled from the request also hold the reply.
        engine->process(pointers, channels, n, snapshot);
        const ReplyMeters meters { engine->grDb.load(), engine->inputDb.load(), engine->outputDb.load(),
                                   engine->autoGainDb.load(), engine->autoGainListening.load() ? 1 : 0 };
        for (int c = 0; c < channels; ++c)
            if (! writeAll(pointers[c], sizeof(float) * static_cast<size_t>(n)))
                return 1;
        // Piped stdout is normally fully buffered: without the flush both ends could wait on each
        // other. Two channels of 256 samples give 2048 bytes of audio plus 20 of meters.
        if (! writeAll(&meters, sizeof meters) || std::fflush(stdout) != 0)
            return 1;
    }
    return 0;
}
