#include "FactoryPresets.h"
#include "RenderFixture.h"
#include <set>


TEST_F (Render, BypassedRenderIsTheInputBitForBitWithLatencyCompensated)
{
    for (int channels : { 1, 2 })
    {
        juce::WavAudioFormat wav;
        const auto input = testAudio (channels, 30000, 44100);
        writeAudio (dir.getChildFile ("in.wav"), input, 44100, wav, 32);
        const auto r = veskRender ({ path ("in.wav"), path ("out.wav"), "--set", "bypass=on" });
        ASSERT_EQ (r.code, 0) << r.err;
        EXPECT_TRUE (identical (readAudio (dir.getChildFile ("out.wav")), input)) << channels;
    }
}

TEST_F (Render, CompressesWithSettingsTypedAsInAHostAndSummarises)
{
    juce::WavAudioFormat wav;
    writeAudio (dir.getChildFile ("in.wav"), testAudio (2, 96000, 48000), 48000, wav, 24);
    const auto r = veskRender ({ path ("in.wav"), path ("out.wav"), "--set", "compress=9,5", "--set", "recovery=250 ms",
                           "--set", "drive=clean", "--set", "cal=−16", "--set", "ratio=4:1", "--set", "agc=on" });
    ASSERT_EQ (r.code, 0) << r.err;
    const auto out = readAudio (dir.getChildFile ("out.wav"));
    EXPECT_EQ (out.getNumSamples(), 96000);
    EXPECT_LT (out.getRMSLevel (0, 0, 96000), 0.8f * testAudio (2, 96000, 48000).getRMSLevel (0, 0, 96000));
    for (const char* line : { "input:", "output:", "gain reduction: mean", "auto gain:" })
        EXPECT_NE (r.out.find (line), std::string::npos) << line;
}

TEST_F (Render, ReadsFlacAndAiffToo)
{
    juce::FlacAudioFormat flac;
    juce::AiffAudioFormat aiff;
    const auto input = testAudio (2, 20000, 48000);
    writeAudio (dir.getChildFile ("in.flac"), input, 48000, flac, 24);
    writeAudio (dir.getChildFile ("in.aiff"), input, 48000, aiff, 24);
    for (const char* name : { "in.flac", "in.aiff" })
    {
        const auto r = veskRender ({ path (name), path ("out.wav") });
        EXPECT_EQ (r.code, 0) << name << r.err;
        EXPECT_EQ (readAudio (dir.getChildFile ("out.wav")).getNumSamples(), 20000);
    }
}

TEST_F (Render, HostBlockSizeDoesNotChangeTheResultWhenSettingsHold)
{
    juce::WavAudioFormat wav;
    writeAudio (dir.getChildFile ("in.wav"), testAudio (2, 50000, 48000), 48000, wav, 32);
    const std::vector<std::string> settings { "--set", "compress=8", "--set", "punch=40", "--set", "tone=+2", "--set", "timing=VAR" };
    auto withBlock = [&] (const char* size, const char* out) {
        std::vector<std::string> args { path ("in.wav"), path (out), "--block", size };
        args.insert (args.end(), settings.begin(), settings.end());
        EXPECT_EQ (veskRender (args).code, 0);
        return readAudio (dir.getChildFile (out));
    };
    EXPECT_TRUE (identical (withBlock ("64", "a.wav"), withBlock ("4096", "b.wav")));
}

TEST_F (Render, BadInputGetsOneLineAndANonZeroExit)
{
    juce::WavAudioFormat wav;
    writeAudio (dir.getChildFile ("in.wav"), testAudio (1, 1000, 48000), 48000, wav, 16);
    dir.getChildFile ("notes.wav").replaceWithText ("not audio");
    const std::string in = path ("in.wav");
    const struct { std::vector<std::string> args; const char* says; } table[] = {
        { { path ("missing.wav"), path ("out.wav") }, "no such file" },
        { { path ("notes.wav"), path ("out.wav") }, "cannot read" },
        { { in, path ("out.wav"), "--set", "loudness=3" }, "unknown parameter" },
        { { in, path ("out.wav"), "--set", "compress=lots" }, "is not a value for compress" },
        { { in, path ("out.wav"), "--set", "ratio=3:1" }, "is not a value for ratio" },
        { { in, path ("out.wav"), "--set", "agc=maybe" }, "is not a value for agc" },
        { { in, path ("out.wav"), "--set", "compress" }, "ID=VALUE" },
        { { in, in }, "overwrite the input" },
        { { in, dir.getFullPathName().toStdString() + "/./in.wav" }, "overwrite the input" },
        { { in }, "input file and an output file" },
        { { in, path ("out.wav"), "--bits", "12" }, "--bits" },
        { { in, path ("out.wav"), "--frobnicate" }, "unknown option" },
    };
    for (const auto& row : table)
    {
        const auto r = veskRender (row.args);
        EXPECT_EQ (r.code, 2) << row.says;
        EXPECT_NE (r.err.find (row.says), std::string::npos) << r.err;
        EXPECT_EQ (std::count (r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
    // The input survived every attempt.
    EXPECT_EQ (readAudio (dir.getChildFile ("in.wav")).getNumSamples(), 1000);
}

TEST_F (Render, ListShowsAllNineteenParametersWithTheirCurrentTexts)
{
    const auto r = veskRender ({ "--list", "--set", "recovery=250 ms", "--set", "drive=clean" });
    ASSERT_EQ (r.code, 0) << r.err;
    EXPECT_EQ (std::count (r.out.begin(), r.out.end(), '\n'), 19);
    EXPECT_NE (r.out.find ("= 250 ms"), std::string::npos);
    EXPECT_NE (r.out.find ("= CLEAN"), std::string::npos);
}

// The four columns (ID, name, range, current value) start at the same character on every
// row, whatever the row's range text (SC HPF's ran into its value column).
TEST_F (Render, ListColumnsAlignOnEveryRow)
{
    const auto r = veskRender ({ "--list" });
    ASSERT_EQ (r.code, 0) << r.err;
    auto rows = juce::StringArray::fromLines (juce::String::fromUTF8 (r.out.c_str()));
    rows.removeEmptyStrings();
    ASSERT_EQ (rows.size(), 19);

    // Where a column starts: a character after two or more spaces, or the line's start.
    const auto columnStarts = [] (const juce::String& row)
    {
        std::set<int> starts { 0 };
        for (int i = 2; i < row.length(); ++i)
            if (row[i] != ' ' && row[i - 1] == ' ' && row[i - 2] == ' ')
                starts.insert (i);
        return starts;
    };
    auto shared = columnStarts (rows[0]);
    for (const auto& row : rows)
    {
        std::set<int> kept;
        for (int c : columnStarts (row))
            if (shared.count (c) != 0)
                kept.insert (c);
        shared = kept;
    }
    ASSERT_GE (shared.size(), 4u) << r.out;
    const int valueColumn = rows[0].indexOf ("= ");
    EXPECT_EQ (shared.count (valueColumn), 1u) << r.out;
    for (const auto& row : rows)
        EXPECT_EQ (row.indexOf ("= "), valueColumn) << row;
}

TEST_F (Render, GlueListensToTheFirstSecondsOfSoundAndSetsTheCompressorFirst)
{
    juce::WavAudioFormat wav;
    juce::AudioBuffer<float> withIntro (2, 48000 * 9);
    withIntro.clear();
    const auto music = testAudio (2, 48000 * 7, 48000);
    for (int c = 0; c < 2; ++c)
        withIntro.copyFrom (c, 48000 * 2, music, c, 0, music.getNumSamples());   // two seconds of silence first
    writeAudio (dir.getChildFile ("in.wav"), withIntro, 48000, wav, 24);
    const auto r = veskRender ({ path ("in.wav"), path ("out.wav"), "--glue", "--set", "agc=on" });
    ASSERT_EQ (r.code, 0) << r.err;
    EXPECT_NE (r.out.find ("AUTO: Glue : CAL "), std::string::npos) << r.out;
    EXPECT_NE (r.out.find ("auto gain:      0,0 dB (off)"), std::string::npos) << r.out;   // the glue switches it off

    juce::AudioBuffer<float> silence (2, 48000 * 3);
    silence.clear();
    writeAudio (dir.getChildFile ("quiet.wav"), silence, 48000, wav, 24);
    const auto failed = veskRender ({ path ("quiet.wav"), path ("out.wav"), "--glue" });
    EXPECT_EQ (failed.code, 2);
    EXPECT_NE (failed.err.find ("vesk-render: AUTO: "), std::string::npos) << failed.err;
}

// --preset gives the sound of the same values typed with --set, and a later --set changes
// only its own value; a preset file saved by a VST3 host gives that same sound.
TEST_F (Render, APresetSoundsAsItsValuesTypedOneByOne)
{
    juce::WavAudioFormat wav;
    writeAudio (dir.getChildFile ("in.wav"), testAudio (2, 48000, 48000), 48000, wav, 24);
    const auto& presets = vesk::presets::factory();
    ASSERT_GE (presets.size(), 2u);
    for (const auto* preset : { &presets[0], &presets[1] })
    {
        std::vector<std::string> typed { path ("in.wav"), path ("typed.wav") };
        for (const auto& [id, text] : preset->values)
            typed.insert (typed.end(), { "--set", id + "=" + text });
        typed.insert (typed.end(), { "--set", "compress=1,5" });
        const auto byHand = veskRender (typed);
        const auto byName = veskRender ({ path ("in.wav"), path ("named.wav"), "--preset", preset->name, "--set", "compress=1,5" });
        const auto vst3File = juce::File (VESK_PRESETS_DIR).getChildFile ("vst3").getChildFile (juce::String (preset->name) + ".vstpreset");
        const auto byFile = veskRender ({ path ("in.wav"), path ("file.wav"), "--preset", vst3File.getFullPathName().toStdString(),
                                          "--set", "compress=1,5" });
        ASSERT_EQ (byHand.code + byName.code + byFile.code, 0) << byHand.err << byName.err << byFile.err;
        EXPECT_TRUE (identical (readAudio (dir.getChildFile ("named.wav")), readAudio (dir.getChildFile ("typed.wav")))) << preset->name;
        EXPECT_TRUE (identical (readAudio (dir.getChildFile ("file.wav")), readAudio (dir.getChildFile ("typed.wav")))) << preset->name;
        ASSERT_EQ (veskRender ({ path ("in.wav"), path ("plain.wav"), "--set", "compress=1,5" }).code, 0);
        EXPECT_FALSE (identical (readAudio (dir.getChildFile ("named.wav")), readAudio (dir.getChildFile ("plain.wav")))) << preset->name;
    }

    const auto listed = veskRender ({ "--list-presets" });
    for (const auto& preset : presets)
        EXPECT_NE (listed.out.find (preset.name + "  "), std::string::npos) << preset.name;
}

TEST_F (Render, AnUnknownOrDamagedPresetSaysWhyAndWritesNothing)
{
    juce::WavAudioFormat wav;
    writeAudio (dir.getChildFile ("in.wav"), testAudio (1, 1000, 48000), 48000, wav, 16);
    juce::MemoryBlock good;
    juce::File (VESK_PRESETS_DIR).getChildFile ("vst3").getChildFile (juce::String (vesk::presets::factory()[0].name) + ".vstpreset")
        .loadFileAsData (good);
    auto damaged = good, foreign = good;
    std::memset (static_cast<char*> (damaged.getData()) + 48, 'x', 64);   // the state, after the header
    std::memcpy (static_cast<char*> (foreign.getData()) + 8, "0123456789ABCDEF0123456789ABCDEF", 32);
    dir.getChildFile ("damaged.vstpreset").replaceWithData (damaged.getData(), damaged.getSize());
    dir.getChildFile ("foreign.vstpreset").replaceWithData (foreign.getData(), foreign.getSize());
    dir.getChildFile ("short.vstpreset").replaceWithData (good.getData(), 60);

    const struct { std::string preset; const char* says; } table[] = {
        { "Loud Everything", "no preset named \"Loud Everything\"" },
        { path ("damaged.vstpreset"), "damaged: its Vesk state cannot be read; nothing was changed" },
        { path ("foreign.vstpreset"), "belongs to another plug-in" },
        { path ("short.vstpreset"), "damaged: its chunk list is missing" },
        { path ("missing.vstpreset"), "cannot read" },
    };
    for (const auto& row : table)
    {
        const auto r = veskRender ({ path ("in.wav"), path ("out.wav"), "--preset", row.preset });
        EXPECT_EQ (r.code, 2) << row.says;
        EXPECT_NE (r.err.find (row.says), std::string::npos) << r.err;
        EXPECT_FALSE (dir.getChildFile ("out.wav").exists()) << row.says;
    }
}
