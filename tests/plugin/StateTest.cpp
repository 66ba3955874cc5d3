// The saved state: what a host stores with the project and hands back on reopening,
// checked on the processor and through the hosted VST3.
#include "ChunkTools.h"
#include "VeskUnderTest.h"
#include <gtest/gtest.h>
#include <cmath>

using namespace vesk::params;
using Kind = VeskUnderTest::Kind;

namespace
{
using Values = std::array<float, count>;

// Two settings that differ from each other in every parameter.
const Values settingsA { 2, 6.5f, 4.5f, 6, 20, 1.2f, 3, 1, 1, 40, 7.5f, -2, 4, 60, 1, 2, -12, 1, 1 };
// Values stand in Index order, each in its parameter's own unit. Auto gain is on in A and off in
// B, and the tests depend on that: with it off, a restored correction starts to glide towards 0 as
// soon as blocks run.
const Values settingsB { 1, 1.5f, -3, 3, 2, 0.1f, 1, 0, 0, 80, 0, 3.5f, 2, 20, 0, 1, -22, 0, 0 };

std::map<juce::String, juce::String> asParams (const Values& values)
{
    std::map<juce::String, juce::String> m;
    for (size_t i = 0; i < values.size(); ++i)
        m[ids[i]] = juce::String (values[i]);
    return m;
}

// JUCE keeps the default as a 0..1 value, so it is converted to the unit that the settings tables
// use.
float defaultOf (int i)
{
    auto& p = VeskUnderTest::reference (i);
    return p.convertFrom0to1 (p.getDefaultValue());
}

// Each TEST_P runs once on the processor and once through the hosted plug-in. GoogleTest builds a
// new fixture for every run, so each test starts from settings A and 5.5 dB, whatever the one
// before it did.
class State : public ::testing::TestWithParam<Kind>
{
protected:
    VeskUnderTest vesk { GetParam() };

    // Settings A with an auto gain correction of 5.5 dB in force.
    void SetUp() override { restoreAndRun (chunk::wrap (chunk::stateXml (asParams (settingsA), "5.5"))); }

    // The engine takes over a restored correction only when it processes a block. Without the
    // block, autoGainDb() could still return the value from before the restore.
    void restoreAndRun (const juce::MemoryBlock& block)
    {
        vesk.restore (block);
        vesk.runBlock();
    }

    // The correction in force: the engine's published value, or what a save records.
    float autoGainDb()
    {
        // Only the direct kind gives access to the engine. The hosted kind has to save a state and
        // read the correction out of it.
        if (auto* p = vesk.directProcessor())
            return p->engine.autoGainDb.load();
        const auto block = vesk.save();
        const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
        // A missing chunk or attribute gives NaN, which compares false with everything, so an
        // expectation on it fails instead of passing on a made-up 0.
        return xml != nullptr ? (float) xml->getDoubleAttribute ("agcDb", std::nan ("")) : std::nanf ("");
    }

    // The tolerance leaves room for the trip through text and the 0..1 range. It grows with the
    // value: 80 may be off by 0.008, anything up to 1 by 0.0001.
    void expectSettings (const Values& expected)
    {
        for (int i = 0; i < count; ++i)
            EXPECT_NEAR (vesk.value (i), expected[(size_t) i], 1.0e-4f * std::max (1.0f, std::abs (expected[(size_t) i])))
                << ids[(size_t) i];
    }
};
} // namespace

TEST_P (State, RestoreBringsBackEveryParameterAndTheSavedCorrection)
{
    expectSettings (settingsA);
    EXPECT_EQ (autoGainDb(), 5.5f);
    const auto saved = vesk.save();

    for (int i = 0; i < count; ++i)
        vesk.set (i, settingsB[(size_t) i]);
    // That is 12,800 samples in all. The check below asks only for less than 5.0, which proves
    // that the correction has moved without fixing the speed of the glide, so the restore after it
    // has something to bring back.
    for (int b = 0; b < 50; ++b)   // auto gain off: the correction glides away from 5.5
        vesk.runBlock (256);
    expectSettings (settingsB);
    EXPECT_LT (autoGainDb(), 5.0f);

    restoreAndRun (saved);
    expectSettings (settingsA);
    EXPECT_EQ (autoGainDb(), 5.5f) << "taken over at the next block, without measuring";
}

TEST_P (State, LowerCaseRootIsAccepted)
{
    auto settings = settingsB;
    settings[agc] = 1;   // keeps the restored correction instead of gliding to 0
    // Both the settings and the correction differ from what SetUp left, so a chunk that was
    // silently refused would fail here.
    restoreAndRun (chunk::wrap (chunk::stateXml (asParams (settings), "-2", "corvalevesk")));
    expectSettings (settings);
    EXPECT_EQ (autoGainDb(), -2.0f);
}

TEST_P (State, PartialChunkResetsTheOthersToDefaults)
{
    // SetUp has put settings A everywhere, so a parameter missing from the chunk has to move back
    // to its default and not just stay as it was. The unknown id must be skipped without spoiling
    // the two known ones.
    restoreAndRun (chunk::wrap (chunk::stateXml ({ { "compress", "8" }, { "cal", "-10" }, { "nonsense", "3" } })));
    for (int i = 0; i < count; ++i)
    {
        const float expected = i == compress ? 8.0f : i == cal ? -10.0f : defaultOf (i);
        EXPECT_NEAR (vesk.value (i), expected, 1.0e-4f) << ids[(size_t) i];
    }
}

TEST_P (State, ChunkWithoutCorrectionLeavesTheAutoGainAsItWas)
{
    // Moves the correction to -3 first, so that keeping it can be told apart from a return to
    // SetUp's 5.5 or a reset to 0.
    restoreAndRun (chunk::wrap (chunk::stateXml (asParams (settingsA), "-3")));
    ASSERT_EQ (autoGainDb(), -3.0f);

    restoreAndRun (chunk::wrap (chunk::stateXml (asParams (settingsA), std::nullopt)));
    expectSettings (settingsA);
    EXPECT_EQ (autoGainDb(), -3.0f);
}

TEST_P (State, SavingTwiceGivesIdenticalChunks)
{
    // The correction is part of the chunk, so it must stay exactly the same across the block
    // between the two saves.
    const auto first = vesk.save();
    vesk.runBlock();
    EXPECT_EQ (vesk.save(), first);
}

TEST_P (State, ChunkIsWrappedXmlWithVersionCorrectionAndEveryParameter)
{
    const auto block = vesk.save();
    // Nine bytes surround the text: four of magic, four of length and a closing zero. A chunk of
    // exactly nine would hold no text, and the reads below need more than that.
    ASSERT_GT (block.getSize(), 9u);
    const auto* bytes = static_cast<const juce::uint8*> (block.getData());
    // The same four bytes as the number 0x21324356 used further down, stored with the lowest byte
    // first.
    EXPECT_EQ (juce::String::fromUTF8 ((const char*) bytes, 4), "VC2!");
    const auto length = juce::ByteOrder::littleEndianInt (bytes + 4);
    // The length counts the text alone, without the header and the closing zero.
    EXPECT_EQ ((size_t) length, block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    const auto text = juce::String::fromUTF8 ((const char*) bytes + 8, (int) length);
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) << text;
    EXPECT_FALSE (text.containsAnyOf ("\r\n")) << "written on a single line";

    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "CORVALEVESK");
    EXPECT_EQ (xml->getStringAttribute ("version"), "1");
    EXPECT_EQ (xml->getDoubleAttribute ("agcDb"), 5.5);
    // Together with the search by id below, the exact count rules out missing, repeated and stray
    // elements.
    EXPECT_EQ (xml->getNumChildElements(), count);
    for (int i = 0; i < count; ++i)
    {
        auto* param = xml->getChildByAttribute ("id", ids[(size_t) i]);
        ASSERT_NE (param, nullptr) << ids[(size_t) i];
        EXPECT_EQ (param->getTagName(), "PARAM");
        EXPECT_NEAR (param->getDoubleAttribute ("value"), settingsA[(size_t) i], 1.0e-4) << "in the parameter's own unit";
    }
}

// A damaged project must neither blast nor silence the mix.
TEST_P (State, RestoredCorrectionMustBeFiniteAndWithinReach)
{
    const struct { const char* text; float expected; } cases[] = {
        { "200", 24.0f }, { "-500", -24.0f }, { "24", 24.0f }, { "-12.25", -12.25f },
        { "nan", 5.5f }, { "inf", 5.5f }, { "-inf", 5.5f }, { "1e999", 5.5f },
        // Found by fuzzing: an exponent this long overflowed JUCE's number reader.
        { "1e7777777777", 5.5f }, { "1e-7777777777", 0.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        restoreAndRun (chunk::wrap (chunk::stateXml (asParams (settingsA), "5.5")));
        restoreAndRun (chunk::wrap (chunk::stateXml (asParams (settingsA), juce::String (c.text))));
        EXPECT_EQ (autoGainDb(), c.expected);
        expectSettings (settingsA);
    }
}

namespace
{
juce::MemoryBlock brokenUtf8Chunk (const juce::String& validText)
{
    juce::MemoryBlock text (validText.toRawUTF8(), (size_t) validText.getNumBytesAsUTF8() / 2);
    const char broken[] = { '\xff', '\xff', '\xff', '\xfe', '\xc3' };
    text.append (broken, sizeof (broken));
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt ((int) text.getSize());
    out.write (text.getData(), text.getSize());
    out.writeByte (0);
    return out.getMemoryBlock();
}

// The valid text with a document type declared after its header, and TEXT in its root.
juce::String withDocumentType (const juce::String& validText, const juce::String& declaration, const juce::String& text)
{
    const auto header = validText.upToFirstOccurrenceOf ("?>", true, false);
    auto body = validText.fromFirstOccurrenceOf ("?>", false, false);
    body = body.replaceFirstOccurrenceOf ("\">", "\">" + text);
    return header + "\n" + declaration + body;
}

// e0 is ten characters; each further entity is ten of the one below it.
juce::String nestedEntities (int depth)
{
    juce::String dtd = "<!DOCTYPE CORVALEVESK [<!ENTITY e0 \"0123456789\">";
    for (int i = 1; i <= depth; ++i)
    {
        dtd << "<!ENTITY e" << i << " \"";
        for (int k = 0; k < 10; ++k)
            dtd << "&e" << (i - 1) << ";";
        dtd << "\">";
    }
    return dtd + "]>";
}
} // namespace

TEST_P (State, GarbageChangesNothing)
{
    const juce::String validText = chunk::stateXml (asParams (settingsB), "1");
    const struct { const char* name; juce::MemoryBlock bytes; } cases[] = {
        { "empty", {} },
        { "shorter than nine bytes", chunk::wrapRaw (0x21324356, 1, "", false) },
        { "wrong magic", chunk::wrapRaw (0x21324357, (juce::int32) validText.getNumBytesAsUTF8(), validText) },
        { "zero length", chunk::wrapRaw (0x21324356, 0, validText) },
        { "negative length", chunk::wrapRaw (0x21324356, -5, validText) },
        { "not xml", chunk::wrap ("CORVALEVESK compress=8") },
        { "other root", chunk::wrap (chunk::stateXml (asParams (settingsB), "1", "OTHERPLUGIN")) },
        { "longer root", chunk::wrap (chunk::stateXml (asParams (settingsB), "1", "CORVALEVESKX")) },
        // Damaged projects: the document ends inside the root's opening tag, which JUCE's
        // parser accepts as a root without children (all parameters would fall to defaults).
        { "cut inside the root tag", chunk::wrap (validText.upToFirstOccurrenceOf ("agcDb", true, false)) },
        { "cut after an attribute", chunk::wrap (validText.upToFirstOccurrenceOf ("version=\"1\"", true, false)) },
        { "saved chunk cut short", juce::MemoryBlock (vesk.save().getData(), 70) },
        // Found by fuzzing: text ending inside a broken UTF-8 sequence made JUCE's parser
        // read past the end of its string (seen under AddressSanitizer).
        { "broken UTF-8 at the end", brokenUtf8Chunk (validText) },
        // Found by fuzzing: a character reference cut off by the end of the text made JUCE's
        // parser step over the string's end and read on (seen under AddressSanitizer).
        { "cut inside a character reference", chunk::wrap (validText.upToLastOccurrenceOf ("</", false, false) + "&#x") },
    };
    const auto before = vesk.save();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        restoreAndRun (c.bytes);
        expectSettings (settingsA);
        EXPECT_EQ (autoGainDb(), 5.5f);
        EXPECT_EQ (vesk.save(), before);
    }
}

// Found by fuzzing: JUCE's parser expanded the entities a document type declares without
// bound (one that names itself overflowed the stack, nested ones multiplied the text), and
// looped forever on a processing instruction followed by text inside an element. Now such a
// chunk restores at once, as its elements say, and saves back as our own chunk.
TEST_P (State, HostileXmlRestoresItsElementsAtOnce)
{
    const juce::String validText = chunk::stateXml (asParams (settingsB), "1");
    const struct { const char* name; juce::String text; } cases[] = {
        { "an entity that names itself",
          withDocumentType (validText, "<!DOCTYPE CORVALEVESK [<!ENTITY a \"&xa;\">]>", "&a;") },
        { "entities nested twelve deep", withDocumentType (validText, nestedEntities (12), "&e12;") },
        { "a processing instruction followed by text",
          validText.replaceFirstOccurrenceOf ("<PARAM", "<?x y?>z<PARAM") },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SetUp();
        restoreAndRun (chunk::wrap (c.text));
        expectSettings (settingsB);
        EXPECT_EQ (vesk.save().toString().indexOf ("DOCTYPE"), -1);
    }
}

INSTANTIATE_TEST_SUITE_P (DirectAndHosted, State, ::testing::Values (Kind::direct, Kind::hosted),
                          [] (const auto& info) { return std::string (kindName (info.param)); });

// Found by fuzzing: repeated PARAM elements were carried into the next save, where a stale
// duplicate overrode the user's later change of that parameter at the following reload.
TEST (StateDirect, RepeatedParamElementsDoNotOverrideLaterChanges)
{
    // The two values for compress differ, which shows which element wins. The unknown id checks
    // that foreign elements do not travel into the next save.
    const juce::String xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CORVALEVESK version=\"1\">"
                             "<PARAM id=\"compress\" value=\"2\"/><PARAM id=\"compress\" value=\"7\"/>"
                             "<PARAM id=\"unknown\" value=\"1\"/></CORVALEVESK>";
    VeskProcessor p;
    const auto chunk = chunk::wrap (xml);
    p.setStateInformation (chunk.getData(), (int) chunk.getSize());
    EXPECT_EQ (p.valueTree.getRawParameterValue ("compress")->load(), 7.0f);   // the last one counts

    auto* compress = p.valueTree.getParameter ("compress");
    // The setter takes a 0..1 value, while getRawParameterValue gives the parameter's own unit,
    // hence the conversion.
    compress->setValueNotifyingHost (compress->convertTo0to1 (4.0f));
    juce::MemoryBlock saved;
    p.getStateInformation (saved);
    EXPECT_EQ (saved.toString().indexOf ("unknown"), -1);
    // A second processor has no earlier state, so the 4 can only come from the saved chunk.
    VeskProcessor reloaded;
    reloaded.setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_EQ (reloaded.valueTree.getRawParameterValue ("compress")->load(), 4.0f);
}

TEST (StateDirect, ProgramChunkEqualsStateChunk)
{
    VeskProcessor p;
    p.valueTree.getParameter ("compress")->setValueNotifyingHost (0.77f);
    juce::MemoryBlock state, program;
    p.getStateInformation (state);
    p.getCurrentProgramStateInformation (program);
    EXPECT_EQ (program, state);
}

TEST (StateDirect, DefaultsSavedRestoreExactlyTheDefaults)
{
    VeskProcessor fresh;
    juce::MemoryBlock defaults;
    fresh.getStateInformation (defaults);

    VeskUnderTest vesk (Kind::direct);
    // Moves every parameter to settings A first, so the restore has real work to do.
    for (int i = 0; i < count; ++i)
        vesk.set (i, settingsA[(size_t) i]);
    vesk.restore (defaults);
    // Exact equality, unlike the tolerance in expectSettings: a default must survive being written
    // as text and read back without any loss.
    for (int i = 0; i < count; ++i)
        EXPECT_EQ (vesk.value (i), defaultOf (i)) << ids[(size_t) i];
}

// Random bytes, random headers and every truncation of a real chunk: never a crash, never a change.
TEST (StateDirect, FuzzedChunksNeverCrashOrChangeAnything)
{
    VeskUnderTest vesk (Kind::direct);
    vesk.restore (chunk::wrap (chunk::stateXml (asParams (settingsA), "5.5")));
    vesk.runBlock();
    const auto before = vesk.save();
    // The fixed seed repeats the same bytes on each run, so the iteration number in a failure
    // message is enough to find the chunk again.
    juce::Random random (2024);

    // The saved state is compared after every chunk, the engine's correction only after every
    // sixteenth, since it needs a block to take effect. A failed ASSERT leaves just this lambda,
    // so the calling loop goes on.
    auto expectUnchanged = [&] (const juce::MemoryBlock& bytes, int iteration) {
        vesk.restore (bytes);
        if (iteration % 16 == 0)
        {
            vesk.runBlock();
            ASSERT_EQ (vesk.directProcessor()->engine.autoGainDb.load(), 5.5f) << "iteration " << iteration;
        }
        ASSERT_EQ (vesk.save(), before) << "iteration " << iteration << ", " << bytes.getSize() << " bytes";
    };

    for (int i = 0; i < 1500; ++i)
    {
        // Sizes run from 0 to 399 bytes, so blocks too short for a header occur too.
        juce::MemoryBlock bytes ((size_t) random.nextInt (400));
        random.fillBitsRandomly (bytes.getData(), bytes.getSize());
        if (i % 2 == 0 && bytes.getSize() >= 8)   // a plausible header over random text
        {
            const juce::uint32 magic = 0x21324356;
            bytes.copyFrom (&magic, 0, 4);
            // Every fourth chunk gets a length that fits its text exactly, so that the random text
            // itself reaches the later checks. The other even ones get a random length, which may
            // be negative or far too long.
            const auto length = (juce::int32) (i % 4 == 0 ? bytes.getSize() - 8 : (size_t) random.nextInt());
            bytes.copyFrom (&length, 4, 4);
        }
        expectUnchanged (bytes, i);
    }
    // Cutting the XML anywhere (the last byte is the closing zero, the one before closes the root).
    for (size_t size = 0; size + 2 < before.getSize(); ++size)
        expectUnchanged (juce::MemoryBlock (before.getData(), size), (int) size);
}

// Flipped bytes may form another valid state, but never an out-of-range or non-finite one.
TEST (StateDirect, MutatedChunksLeaveEveryValueInRange)
{
    VeskUnderTest vesk (Kind::direct);
    const auto saved = vesk.save();
    juce::Random random (99);
    for (int i = 0; i < 1000; ++i)
    {
        // Starts from the intact chunk each time, so damage does not pile up. One to four bytes
        // are overwritten, and a new byte may happen to equal the old one.
        auto bytes = saved;
        for (int flips = 1 + random.nextInt (4); flips > 0; --flips)
            static_cast<char*> (bytes.getData())[random.nextInt ((int) bytes.getSize())] = (char) random.nextInt (256);
        vesk.restore (bytes);
        // Needed before the correction is read below, as the engine publishes it while processing.
        vesk.runBlock();
        for (int p = 0; p < count; ++p)
        {
            const float v = vesk.value (p);
            // The range is in the parameter's own unit, the same as the value read above.
            auto range = VeskUnderTest::reference (p).getNormalisableRange();
            ASSERT_TRUE (std::isfinite (v) && v >= range.start && v <= range.end) << ids[(size_t) p] << " = " << v;
        }
        const float agc = vesk.directProcessor()->engine.autoGainDb.load();
        // 24 dB is the limit that a restored correction is held to, so not even a digit changed in
        // agcDb may get past it.
        ASSERT_TRUE (std::isfinite (agc) && std::abs (agc) <= 24.0f) << agc;
    }
}
