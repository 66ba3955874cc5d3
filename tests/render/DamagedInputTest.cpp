// Damaged inputs are never a silent master: a truncated copy or a stream with frames that fail
// to decode is named, with what can be read of it, and not rendered unless --partial asks
// for its readable part. NaN and infinite samples are counted and heard as silence.
#include "RenderFixture.h"
#include <nlohmann/json.hpp>
#include <filesystem>
#include <fstream>

using namespace rendertest;
using Json = nlohmann::json;

namespace
{
// Keeps the front of the file, so the header survives and still states the full length. The size
// is rounded down: 1001 bytes at 0.5 leave 500.
void truncateTo (const juce::File& f, double fraction)
{
    std::filesystem::resize_file (f.getFullPathName().toStdString(), (uintmax_t) ((double) f.getSize() * fraction));
}

// Flips every byte of a stretch in the middle of the file, where the encoded frames are.
void corruptMiddle (const juce::File& f)
{
    juce::MemoryBlock bytes;
    f.loadFileAsData (bytes);
    auto* data = static_cast<unsigned char*> (bytes.getData());
    // Needs a file of at least 800 bytes, so that 400 bytes from the midpoint stay inside it. XOR
    // with a non-zero value changes every byte it touches, and the length of the file stays the
    // same.
    for (size_t i = bytes.getSize() / 2; i < bytes.getSize() / 2 + 400; ++i)
        data[i] ^= 0x5a;
    f.replaceWithData (bytes.getData(), bytes.getSize());
}

// A WAV whose data chunk promises 10⁹ bytes while the file holds a few thousand.
void promiseTooMuch (const juce::File& f)
{
    juce::MemoryBlock bytes;
    f.loadFileAsData (bytes);
    auto* data = static_cast<char*> (bytes.getData());
    // Starts after the 12 bytes of the RIFF header. The bound leaves room for the 4-byte tag and
    // the 4-byte size that follows it.
    for (size_t i = 12; i + 8 <= bytes.getSize(); ++i)
        if (std::memcmp (data + i, "data", 4) == 0)
        {
            // In 16-bit stereo, at 4 bytes a frame, that is 250 million frames: about 5669 s at
            // 44.1 kHz, against the 3 s damagedFile() asks for.
            const uint32_t promised = 1000000000u;
            std::memcpy (data + i + 4, &promised, 4);   // little-endian machines, as this test runs on
            // Only the first match is the chunk header; the same four bytes could also turn up
            // among the samples.
            break;
        }
    f.replaceWithData (bytes.getData(), bytes.getSize());
}

// One way to spoil a file. The extension, dot included, selects the format that writes the good
// file and ends its name; damage then changes that file in place. A plain function pointer is
// enough, as the lambdas capture nothing.
struct Damage
{
    const char* name;
    const char* extension;
    void (*damage) (const juce::File&);
};

// The formats are static, so the pointer stays valid for the whole run and the caller must not
// delete it. Any extension not recognised gets WAV.
juce::AudioFormat* formatFor (const juce::String& extension)
{
    static juce::WavAudioFormat wav;
    static juce::AiffAudioFormat aiff;
#if JUCE_USE_FLAC && JUCE_USE_OGGVORBIS
    static juce::FlacAudioFormat flac;
    static juce::OggVorbisAudioFormat ogg;
    if (extension == ".flac") return &flac;
    if (extension == ".ogg") return &ogg;
#endif
    // The cast gives both branches a common type; without it the conditional would not compile.
    return extension == ".aif" ? static_cast<juce::AudioFormat*> (&aiff) : &wav;
}

// The order matters: the album glue test takes entry 1 and expects a WAV, so new kinds belong at
// the end. The compressed formats join only when JUCE is built with both FLAC and Ogg Vorbis.
std::vector<Damage> damages()
{
    std::vector<Damage> d {
        { "a WAV whose data chunk promises 10^9 bytes", ".wav", promiseTooMuch },
        { "a WAV cut to a third", ".wav", [] (const juce::File& f) { truncateTo (f, 1.0 / 3.0); } },
        { "an AIFF cut in half", ".aif", [] (const juce::File& f) { truncateTo (f, 0.5); } },
    };
#if JUCE_USE_FLAC && JUCE_USE_OGGVORBIS
    d.push_back ({ "a FLAC cut to a third", ".flac", [] (const juce::File& f) { truncateTo (f, 1.0 / 3.0); } });
    d.push_back ({ "a FLAC with frames that fail to decode", ".flac", corruptMiddle });
    d.push_back ({ "an Ogg Vorbis stream with damaged pages", ".ogg", corruptMiddle });
#endif
    return d;
}

class Damaged : public Render
{
protected:
    static constexpr double rate = 44100.0;

    // Writes three seconds of good 16-bit stereo, then damages the file on disk. Two kinds share
    // .wav, so a test that needs all the files at once must pass a different stem for each;
    // otherwise the later one replaces the earlier.
    juce::File damagedFile (const Damage& d, const juce::String& stem = "damaged")
    {
        const auto f = dir.getChildFile (stem + d.extension);
        writeAudio (f, testAudio (2, (int) (3 * rate), rate), rate, *formatFor (d.extension), 16);
        d.damage (f);
        return f;
    }

    // No temporary (hidden) file left behind.
    bool nothingWrittenIn (const juce::File& folder) const
    {
        // Looks at the files directly in the folder, not in subfolders. Only a leading dot counts,
        // so finished outputs may be there.
        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles))
            if (entry.getFile().getFileName().startsWith ("."))
                return false;
        return true;
    }
};

// A lone damaged input ends with status 2, unlike the batch below, where a failed file gives 1.
// The message must carry the file's name, the reason and how much can be read, while standard
// output stays empty and no output file appears.
TEST_F (Damaged, EveryKindIsRefusedByNameWithWhatCanBeReadAndNothingWritten)
{
    for (const auto& d : damages())
    {
        SCOPED_TRACE (d.name);
        const auto input = damagedFile (d);
        const auto r = veskRender ({ input.getFullPathName().toStdString(), path ("out.wav"), "--quiet" });
        EXPECT_EQ (r.code, 2);
        EXPECT_NE (r.err.find ("damaged" + std::string (d.extension)), std::string::npos) << r.err;
        EXPECT_NE (r.err.find ("the file is damaged"), std::string::npos) << r.err;
        EXPECT_NE (r.err.find (" s of "), std::string::npos) << "how much can be read: " << r.err;
        EXPECT_FALSE (dir.getChildFile ("out.wav").exists());
        EXPECT_TRUE (r.out.empty()) << "no summary of a render that did not happen: " << r.out;
    }
}

// The same damaged files as above, now accepted because of --partial. Success alone is not enough:
// both the printed summary and the JSON report must say that only a part was rendered.
TEST_F (Damaged, PartialRendersOnlyTheReadablePartAndSaysSo)
{
    for (const auto& d : damages())
    {
        SCOPED_TRACE (d.name);
        const auto input = damagedFile (d);
        const auto r = veskRender ({ input.getFullPathName().toStdString(), path ("out.wav"), "--partial", "--set", "bypass=on",
                                     "--json", path ("report.json") });
        ASSERT_EQ (r.code, 0) << r.err;
        EXPECT_NE (r.out.find ("DAMAGED INPUT"), std::string::npos) << r.out;
        const auto report = Json::parse (dir.getChildFile ("report.json").loadFileAsString().toStdString());
        const auto& damage = report["files"][0]["damage"];
        ASSERT_TRUE (damage.is_object());
        EXPECT_TRUE (damage["rendered_part"].get<bool>());
        const double readable = damage["readable_s"], nominal = damage["nominal_s"];
        EXPECT_LT (readable, nominal);
        // The output is the readable part, not the nominal length padded with silence.
        const auto out = readAudio (dir.getChildFile ("out.wav"));
        // One sample of tolerance, about 23 microseconds at 44.1 kHz, since the report gives
        // seconds and the file holds whole samples.
        EXPECT_NEAR (out.getNumSamples() / rate, readable, 1.0 / rate);
        EXPECT_DOUBLE_EQ (report["files"][0]["duration_s"].get<double>(), out.getNumSamples() / rate);
    }
}

// Damaged files must not stop a batch: the good one is still written, while each damaged one is
// named on standard error, marked as failed in the report and left without an output.
TEST_F (Damaged, ABatchRendersTheWholeFilesAndNamesTheDamagedOnes)
{
    const auto good = dir.getChildFile ("good.wav");
    writeAudio (good, testAudio (2, (int) (2 * rate), rate), rate, *formatFor (".wav"), 24);
    std::vector<std::string> args { "--quiet", "--out-dir", path ("out"), "--json", path ("report.json"), good.getFullPathName().toStdString() };
    const auto all = damages();
    // The number in the stem keeps the inputs apart and lets the loop below match each message and
    // report entry to its kind of damage.
    for (size_t i = 0; i < all.size(); ++i)
        args.push_back (damagedFile (all[i], "damaged" + juce::String ((int) i)).getFullPathName().toStdString());
    const auto r = veskRender (args);
    EXPECT_EQ (r.code, 1) << "the status of a failed file";
    EXPECT_TRUE (dir.getChildFile ("out/good.wav").existsAsFile());
    const auto report = Json::parse (dir.getChildFile ("report.json").loadFileAsString().toStdString());
    for (size_t i = 0; i < all.size(); ++i)
    {
        SCOPED_TRACE (all[i].name);
        const auto stem = "damaged" + std::to_string (i);
        EXPECT_FALSE (dir.getChildFile ("out/" + stem + ".wav").exists());
        EXPECT_NE (r.err.find (stem + all[i].extension + ": the file is damaged"), std::string::npos) << r.err;
        // The good file comes first on the command line and takes entry 0, so damaged file i is
        // entry i + 1.
        const auto& f = report["files"][i + 1];
        EXPECT_EQ (f["status"], "failed");
        EXPECT_TRUE (f["damage"].is_object());
        EXPECT_FALSE (f["damage"]["rendered_part"].get<bool>());
    }
    EXPECT_TRUE (report["files"][0]["damage"].is_null());
    // Failed files must not leave a half-written temporary beside the good output.
    EXPECT_TRUE (nothingWrittenIn (dir.getChildFile ("out")));
}

// Runs the glue twice over the same two whole tracks, once with a damaged one between them. Equal
// settings in both reports show that the damaged track did not influence the decision.
TEST_F (Damaged, TheAlbumGlueLeavesADamagedTrackOutAndNamesIt)
{
    for (const char* name : { "one.wav", "two.wav" })
        writeAudio (dir.getChildFile (name), testAudio (2, (int) (8 * rate), rate), rate, *formatFor (".wav"), 24);
    // Entry 1 is the WAV cut to a third, which gives the name damaged.wav looked for in the output
    // below.
    const auto damaged = damagedFile (damages()[1]);
    const auto withDamaged = veskRender ({ "--quiet", "--glue", "--out-dir", path ("a"), "--json", path ("a.json"), path ("one.wav"),
                                           damaged.getFullPathName().toStdString(), path ("two.wav") });
    const auto without = veskRender ({ "--quiet", "--glue", "--out-dir", path ("b"), "--json", path ("b.json"), path ("one.wav"), path ("two.wav") });
    EXPECT_EQ (withDamaged.code, 1);
    ASSERT_EQ (without.code, 0) << without.err;
    const auto a = Json::parse (dir.getChildFile ("a.json").loadFileAsString().toStdString());
    const auto b = Json::parse (dir.getChildFile ("b.json").loadFileAsString().toStdString());
    // Index 1 because the damaged file was given second; it keeps its place in the list and
    // carries an error.
    EXPECT_NE (a["glue"]["tracks"][1]["error"].get<std::string>().find ("damaged"), std::string::npos);
    EXPECT_EQ (a["glue"]["settings"], b["glue"]["settings"]) << "the damaged track had a say in the decision";
    EXPECT_NE (withDamaged.out.find ("heard damaged.wav: nothing (the file is damaged"), std::string::npos) << withDamaged.out;
}

// A file of music with NaN and infinite samples reads as the music does, with the count.
TEST_F (Damaged, NonFiniteSamplesAreCountedAndMeasuredAsSilence)
{
    // Both files start from the same music, so any difference in the measurements comes from the
    // planted samples alone.
    auto music = testAudio (2, (int) (4 * rate), rate);
    // JUCE writes 32-bit WAV as floating point, which can hold NaN and infinity; the integer sizes
    // used in the other tests cannot.
    writeAudio (dir.getChildFile ("clean.wav"), music, rate, *formatFor (".wav"), 32);
    const float bad[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity() };
    int planted = 0;
    // From sample 1000 in steps of 9973, the 176400 samples take 18 planted values, the last at
    // 170541. The channel alternates and the value cycles through three, so each channel gets each
    // bad value three times.
    for (int i = 1000; i < music.getNumSamples(); i += 9973, ++planted)
        music.setSample (planted % 2, i, bad[planted % 3]);
    writeAudio (dir.getChildFile ("spoilt.wav"), music, rate, *formatFor (".wav"), 32);

    // With "-" the report goes to standard output, which is parsed whole below, so nothing else
    // may be printed there.
    const auto clean = veskRender ({ path ("clean.wav"), path ("clean-out.wav"), "--json", "-" });
    const auto spoilt = veskRender ({ path ("spoilt.wav"), path ("spoilt-out.wav"), "--json", "-" });
    ASSERT_EQ (spoilt.code, 0) << spoilt.err;
    const auto c = Json::parse (clean.out)["files"][0], s = Json::parse (spoilt.out)["files"][0];
    EXPECT_EQ (s["non_finite_samples"].get<int>(), planted);
    EXPECT_EQ (c["non_finite_samples"].get<int>(), 0);
    // A single NaN carried into the sums would leave no loudness number at all, so this is checked
    // before the value is compared.
    ASSERT_TRUE (s["before"]["integrated_lufs"].is_number()) << "the input's loudness was blinded";
    // Silencing 18 samples out of 352800 over both channels hardly moves the loudness, so a small
    // tolerance is enough.
    EXPECT_NEAR (s["before"]["integrated_lufs"].get<double>(), c["before"]["integrated_lufs"].get<double>(), 0.05);
    EXPECT_NEAR (s["before"]["peak_dbfs"].get<double>(), c["before"]["peak_dbfs"].get<double>(), 0.05);
    // The warning has to come on standard error, as standard output holds the report.
    EXPECT_NE (spoilt.err.find (std::to_string (planted) + " NaN or infinite input samples"), std::string::npos) << spoilt.err;
}
} // namespace
