/*
 * Supplies the reference engine that the tests compare against, either run inside this process or
 * reached through a pair of pipes. Both kinds process the channels in place and then refill
 * `meters`, so those are to be read after process. Over the pipes a request is a tag byte followed
 * by its data, and only blocks are answered, with the samples first and the meters after them.
 * Remote engines share one connection, so a new prepare takes over from the engine before it.
 */
#include "ReferenceEngine.h"
#include "ReferenceProtocol.h"
#include "oracle/CompressorEngine.h"
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace
{
class LocalReference final : public ReferenceEngine
{
public:
    void prepare(double sampleRate) override { engine->prepare(sampleRate); }

    void process(float* const* channels, int numChannels, int numSamples, const ParameterSnapshot& snapshot) override
    {
        engine->process(channels, numChannels, numSamples, snapshot);
        meters = { engine->grDb.load(), engine->inputDb.load(), engine->outputDb.load(), engine->autoGainDb.load(),
                   engine->autoGainListening.load() };
    }

private:
    std::unique_ptr<oracle::CompressorEngine> engine = std::make_unique<oracle::CompressorEngine>();
};

// One pair of pipes for the whole run, opened on first use; every engine made after it
// starts with a prepare, so the far side needs only the newest.
class Pipes
{
public:
    static Pipes& get(const char* requests, const char* replies)
    {
        // Built on the first successful call; the paths passed in later calls are ignored.
        static Pipes pipes(requests, replies);
        return pipes;
    }

    void write(const void* data, size_t bytes)
    {
        if (std::fwrite(data, 1, bytes, out) != bytes)
            throw std::runtime_error("the reference process stopped reading");
    }
    void read(void* data, size_t bytes)
    {
        // Requests may still sit in the output buffer. Without the flush the far side would wait
        // for them while this side waits for its reply.
        std::fflush(out);
        if (std::fread(data, 1, bytes, in) != bytes)
            throw std::runtime_error("the reference process ended before replying");
    }

private:
    Pipes(const char* requests, const char* replies)
        : out(std::fopen(requests, "wb")), in(out ? std::fopen(replies, "rb") : nullptr)
    {
        // A reference process that ends is then a failed write with its reason, not a
        // silent end of the tests.
#ifdef SIGPIPE
        std::signal(SIGPIPE, SIG_IGN);
#endif
        if (! out || ! in)
            throw std::runtime_error(std::string("cannot open the reference pipes ") + requests + " and " + replies);
    }

    // Must stay declared before `in`, whose initialiser reads it.
    std::FILE* out;
    std::FILE* in;
};

class RemoteReference final : public ReferenceEngine
{
public:
    explicit RemoteReference(Pipes& p) : pipes(p) {}

    void prepare(double sampleRate) override
    {
        pipes.write(&reference_protocol::kPrepare, 1);
        pipes.write(&sampleRate, sizeof sampleRate);
    }

    void process(float* const* channels, int numChannels, int numSamples, const ParameterSnapshot& snapshot) override
    {
        const int32_t header[2] = { numChannels, numSamples };
        // Checked before the first byte is written, so a refused block leaves the stream in step.
        if (numChannels < 1 || numChannels > reference_protocol::kMaxChannels || numSamples < 0
            || numSamples > reference_protocol::kMaxSamples)
            throw std::invalid_argument("a block the reference process does not take");
        pipes.write(&reference_protocol::kBlock, 1);
        pipes.write(header, sizeof header);
        // Sent as raw bytes, so both processes need the same ParameterSnapshot layout.
        pipes.write(&snapshot, sizeof snapshot);
        for (int c = 0; c < numChannels; ++c)
            pipes.write(channels[c], sizeof(float) * static_cast<size_t>(numSamples));
        for (int c = 0; c < numChannels; ++c)
            pipes.read(channels[c], sizeof(float) * static_cast<size_t>(numSamples));
        reference_protocol::ReplyMeters reply {};
        pipes.read(&reply, sizeof reply);
        meters = { reply.grDb, reply.inputDb, reply.outputDb, reply.autoGainDb, reply.autoGainListening != 0 };
    }

private:
    Pipes& pipes;
};
} // namespace

std::unique_ptr<ReferenceEngine> ReferenceEngine::make()
{
    const char* requests = std::getenv("VESK_ORACLE_REQUESTS");
    const char* replies = std::getenv("VESK_ORACLE_REPLIES");
    // With only one of the two variables set, the local engine is used.
    if (requests && replies)
        return std::make_unique<RemoteReference>(Pipes::get(requests, replies));
    return std::make_unique<LocalReference>();
}
