/*
 * Sends one set of parameter values through saved chunks and compares what comes out at the other
 * end. The first test goes from one CLAP instance to another, the second from the processor to
 * CLAP and back into a new processor, and the third feeds damaged copies of a good chunk to an
 * instance that must keep its values. All three start from the session table, and the first two
 * also check their result against it.
 */
#include "ClapReference.h"
#include "VeskProcessor.h"
#include <gtest/gtest.h>
#include <cstring>

// The CLAP state is the very chunk the VST3 and LV2 save: a setting moves between formats
// and between instances, plays the same at once, and anything else is refused unchanged.
namespace
{
using namespace claptest;
using namespace vesk::params;

struct JuceRuntime : ::testing::Test
{
    // GoogleTest builds a new fixture for each test, so JUCE is up before the test body starts and
    // stays up until the processors local to it are gone.
    juce::ScopedJuceInitialiser_GUI juce;
};

// Plain values in the parameters' own units, not 0..1. Each Index serves both as the CLAP id and
// as the position in ids, so the two numberings must stay the same.
const std::vector<std::pair<Index, double>> session {
    { model, 1.0 }, { compress, 6.5 }, { makeup, 2.5 }, { timing, 6.0 }, { attack, 2.2 }, { recovery, 0.9 },
    { ratio, 2.0 }, { density, 1.0 }, { punch, 35.0 }, { drive, 5.0 }, { tone, -1.5 }, { schpf, 4.0 },
    { mix, 80.0 }, { channel, 1.0 }, { meter, 2.0 }, { cal, -14.0 }
};

std::vector<Change> sessionChanges()
{
    std::vector<Change> changes;
    for (const auto& [id, value] : session)
        changes.push_back ({ 0, (clap_id) id, value });
    return changes;
}

void expectSession (const Plugin& vesk)
{
    for (const auto& [id, value] : session)
        EXPECT_NEAR (vesk.value (id), value, 1e-6) << ids[id];
}
} // namespace

using ClapState = JuceRuntime;

TEST_F (ClapState, AStateSavedByOneInstanceLoadsIntoAnotherAndPlaysTheSame)
{
    constexpr double rate = 48000.0;
    Plugin first (builtVesk()), second (builtVesk());
    ASSERT_TRUE (first.valid() && second.valid());
    first.flush (sessionChanges());
    const auto chunk = first.saveState();
    ASSERT_FALSE (chunk.empty());
    EXPECT_EQ (first.saveState(), chunk) << "saving twice without a change";

    const int rescansBefore = second.rescans();
    ASSERT_TRUE (second.loadState (chunk));
    EXPECT_EQ (second.rescans(), rescansBefore + 1) << "the host is told to read the values again";
    expectSession (second);
    EXPECT_EQ (second.values(), first.values());

    auto a = music (1.0, rate), b = a;
    ASSERT_TRUE (first.activate (rate, 512) && second.activate (rate, 512));
    first.process (a, { 512 });
    // Blocks of 512 against 100 and 412: an exact difference of 0.0 then also demands that the
    // sound does not depend on how the host cuts it.
    second.process (b, { 100, 412 });
    EXPECT_EQ (largestDifference (a, b), 0.0);
}

TEST_F (ClapState, ChunksMoveBetweenTheProcessorAndClapBothWays)
{
    // A chunk as the VST3 saves it, straight from the processor.
    VeskProcessor processor;
    for (const auto& [id, value] : session)
    {
        auto* p = processor.valueTree.getParameter (ids[id]);
        p->setValueNotifyingHost (p->convertTo0to1 ((float) value));
    }
    juce::MemoryBlock fromVst3;
    processor.getStateInformation (fromVst3);
    const auto* bytes = static_cast<const uint8_t*> (fromVst3.getData());

    Plugin vesk (builtVesk());
    ASSERT_TRUE (vesk.loadState ({ bytes, bytes + fromVst3.getSize() }, 4096));
    expectSession (vesk);
    const auto saved = vesk.saveState();
    EXPECT_EQ (saved, std::vector<uint8_t> (bytes, bytes + fromVst3.getSize())) << "the same chunk, byte for byte";

    VeskProcessor reopened;
    reopened.setStateInformation (saved.data(), (int) saved.size());
    for (const auto& [id, value] : session)
    {
        auto* p = reopened.valueTree.getParameter (ids[id]);
        // The values pass through floats on the way: the float nearest 2.2 is about 5e-8 off, well
        // inside the tolerance of 1e-6.
        EXPECT_NEAR (p->convertFrom0to1 (p->getValue()), value, 1e-6) << ids[id];
    }
}

TEST_F (ClapState, AnythingButOurChunkIsRefusedAndChangesNothing)
{
    Plugin vesk (builtVesk());
    ASSERT_TRUE (vesk.valid());
    vesk.flush (sessionChanges());
    const auto good = vesk.saveState();
    const auto before = vesk.values();

    // Works on a copy, so good stays intact for the next case. The copy keeps its size, so the new
    // bytes must fit before its end; an empty list gives a plain copy.
    auto withBytes = [&] (size_t at, std::vector<uint8_t> bytes) {
        auto c = good;
        std::copy (bytes.begin(), bytes.end(), c.begin() + (long) at);
        return c;
    };
    const std::string otherRoot = "<?xml version=\"1.0\"?><OTHER version=\"1\"><PARAM id=\"compress\" value=\"1\"/></OTHER>";
    // Keeps the eight bytes in front of the XML, four of magic number and four of length, and puts
    // another document behind them. The length is then set to match, without the closing zero, so
    // that the refusal is about the document and not its header.
    auto foreign = withBytes (0, {});
    foreign.resize (8);
    foreign.insert (foreign.end(), otherRoot.begin(), otherRoot.end());
    foreign.push_back (0);
    const uint32_t length = (uint32_t) otherRoot.size();
    std::memcpy (foreign.data() + 4, &length, 4);

    const struct { const char* name; std::vector<uint8_t> chunk; } garbage[] = {
        { "empty", {} },
        { "three bytes", { 'V', 'C', '2' } },
        { "wrong magic number", withBytes (0, { 'X', 'X', 'X', 'X' }) },
        { "negative length", withBytes (4, { 0xff, 0xff, 0xff, 0xff }) },
        { "not XML", withBytes (8, { 'n', 'o', 't', ' ', 'x', 'm', 'l' }) },
        { "another root element", foreign },
        { "noise", std::vector<uint8_t> (5000, 0x5a) },
    };
    for (const auto& g : garbage)
    {
        EXPECT_FALSE (vesk.loadState (g.chunk)) << g.name;
        EXPECT_EQ (vesk.values(), before) << g.name;
    }
    EXPECT_FALSE (vesk.loadState (good, 7, good.size() / 2)) << "a stream that fails half way";
    EXPECT_EQ (vesk.values(), before);
    EXPECT_EQ (vesk.saveState(), good);
    // Counts over the whole test: neither the flush nor the eight refused loads may ask the host
    // to read the values again.
    EXPECT_EQ (vesk.rescans(), 0);
}
