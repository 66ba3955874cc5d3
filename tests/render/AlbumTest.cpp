// Albums: one glue decision over every track, outputs that depend on neither the number of
// threads nor the order of the inputs, and bad inputs that cost nothing but themselves.
#include "RenderFixture.h"
#include <nlohmann/json.hpp>

namespace
{
using Json = nlohmann::json;

class Album : public Render
{
protected:
    void SetUp() override
    {
        Render::SetUp();
        // One album: a ballad 20 dB down and a single, both with a second of silence first.
        juce::WavAudioFormat wav;
        for (const auto& [name, gain] : { std::pair<const char*, float> { "ballad.wav", 0.1f }, { "single.wav", 1.0f } })
        {
            auto track = testAudio (2, 48000 * 4, 48000);
            track.applyGain (gain);
            juce::AudioBuffer<float> withLeadIn (2, 48000 * 5);
            withLeadIn.clear();
            for (int c = 0; c < 2; ++c)
                withLeadIn.copyFrom (c, 48000, track, c, 0, track.getNumSamples());
            writeAudio (dir.getChildFile (name), withLeadIn, 48000, wav, 24);
        }
    }

    Result album (std::vector<std::string> inputs, const std::string& outDir, std::vector<std::string> options = {})
    {
        std::vector<std::string> args { "--glue", "--out-dir", path (outDir), "--json", "-" };
        args.insert (args.end(), options.begin(), options.end());
        for (const auto& input : inputs)
            args.push_back (path (input));
        return veskRender (args);
    }
};

// The glue's settings in the report, as the faceplate texts that --set takes back.
std::vector<std::string> glueSettingsTyped (const Json& report)
{
    std::vector<std::string> typed;
    for (const auto& setting : report["glue"]["settings"])
        for (const auto& p : report["parameters"])
            if (p["id"] == setting["id"])
                typed.insert (typed.end(), { "--set", p["id"].get<std::string>() + "=" + p["text"].get<std::string>() });
    return typed;
}
} // namespace

TEST_F (Album, AQuietAndALoudTrackGetOneSettingThatEachTrackAloneWouldBeRenderedWith)
{
    const auto r = album ({ "ballad.wav", "single.wav" }, "out");
    ASSERT_EQ (r.code, 0) << r.err;
    const auto report = Json::parse (r.out);
    ASSERT_EQ (report["glue"]["settings"].size(), 9u);
    EXPECT_EQ (report["glue"]["tracks"].size(), 2u);
    EXPECT_NE (r.err.find ("AUTO for the album (2 tracks heard as one): Glue : CAL "), std::string::npos) << r.err;
    EXPECT_NE (r.err.find ("  heard ballad.wav: 4,0 s of sound, music level "), std::string::npos) << r.err;

    // Each track rendered alone with those settings is the album's render of it, byte for byte.
    const auto typed = glueSettingsTyped (report);
    ASSERT_EQ (typed.size(), 18u);
    for (const char* name : { "ballad.wav", "single.wav" })
    {
        std::vector<std::string> args { path (name), path ("alone.wav") };
        args.insert (args.end(), typed.begin(), typed.end());
        ASSERT_EQ (veskRender (args).code, 0);
        EXPECT_EQ (bytesOf (dir.getChildFile ("alone.wav")), bytesOf (dir.getChildFile ("out").getChildFile (name))) << name;
    }

    // Alone, the glue would have decided differently for the ballad: the album kept one decision.
    const auto ballad = veskRender ({ "--glue", path ("ballad.wav"), path ("alone.wav"), "--json", "-" });
    ASSERT_EQ (ballad.code, 0) << ballad.err;
    EXPECT_NE (Json::parse (ballad.out)["glue"]["settings"], report["glue"]["settings"]);
}

TEST_F (Album, OutputBytesDependNeitherOnTheNumberOfJobsNorOnTheOrderOfTheInputs)
{
    const struct { std::vector<std::string> inputs; const char* jobs; const char* outDir; } runs[] = {
        { { "ballad.wav", "single.wav" }, "1", "j1" },
        { { "ballad.wav", "single.wav" }, "2", "j2" },
        { { "single.wav", "ballad.wav" }, "2", "reversed" },
    };
    std::vector<Json> decisions;
    for (const auto& run : runs)
    {
        const auto r = album (run.inputs, run.outDir, { "-j", run.jobs });
        ASSERT_EQ (r.code, 0) << r.err;
        decisions.push_back (Json::parse (r.out)["glue"]);
    }
    for (size_t i = 1; i < std::size (runs); ++i)
    {
        EXPECT_EQ (decisions[i]["settings"], decisions[0]["settings"]) << runs[i].outDir;
        EXPECT_EQ (decisions[i]["summary"], decisions[0]["summary"]) << runs[i].outDir;
        for (const char* name : { "ballad.wav", "single.wav" })
            EXPECT_EQ (bytesOf (dir.getChildFile (runs[i].outDir).getChildFile (name)),
                       bytesOf (dir.getChildFile ("j1").getChildFile (name))) << runs[i].outDir << " " << name;
    }
}

TEST_F (Album, TheAlbumDecisionOnOneFileIsTheOneFileDecision)
{
    for (const char* name : { "ballad.wav", "single.wav" })
    {
        const auto alone = veskRender ({ "--glue", path (name), path ("alone.wav") });
        const auto asAlbum = album ({ name }, "album");
        ASSERT_EQ (alone.code + asAlbum.code, 0) << alone.err << asAlbum.err;
        const auto summary = Json::parse (asAlbum.out)["glue"]["summary"].get<std::string>();
        EXPECT_NE (alone.out.find ("AUTO: " + summary + "\n"), std::string::npos) << alone.out << summary;
        EXPECT_EQ (bytesOf (dir.getChildFile ("alone.wav")), bytesOf (dir.getChildFile ("album").getChildFile (name))) << name;
    }
}

TEST_F (Album, ABrokenFileIsReportedAndTheOthersAreStillRendered)
{
    dir.getChildFile ("notes.wav").replaceWithText ("not audio");
    const auto r = album ({ "ballad.wav", "notes.wav", "missing.flac", "single.wav" }, "out");
    EXPECT_EQ (r.code, 1);
    EXPECT_NE (r.err.find ("vesk-render: notes.wav: cannot read "), std::string::npos) << r.err;
    EXPECT_NE (r.err.find ("vesk-render: missing.flac: no such file"), std::string::npos) << r.err;

    const auto report = Json::parse (r.out);
    EXPECT_EQ (report["status"], "failed");
    const char* expected[] = { "rendered", "failed", "failed", "rendered" };
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ (report["files"][i]["status"], expected[i]) << i;
    EXPECT_EQ (readAudio (dir.getChildFile ("out/ballad.wav")).getNumSamples(), 48000 * 5);
    EXPECT_EQ (readAudio (dir.getChildFile ("out/single.wav")).getNumSamples(), 48000 * 5);
    EXPECT_FALSE (dir.getChildFile ("out/notes.wav").exists());
    EXPECT_EQ (dir.getChildFile ("out").getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"), 2);
    EXPECT_EQ (dir.getChildFile ("out").getNumberOfChildFiles (juce::File::findFiles, "*.part"), 0);
}

TEST_F (Album, AnOutputThatWouldOverwriteAnInputIsRefusedBeforeAnythingIsWritten)
{
    juce::FlacAudioFormat flac;
    dir.getChildFile ("other").createDirectory();
    writeAudio (dir.getChildFile ("other/single.flac"), testAudio (2, 4800, 48000), 48000, flac, 24);
    const auto before = bytesOf (dir.getChildFile ("single.wav"));
    const struct { std::vector<std::string> args; const char* says; } refusals[] = {
        { { "--out-dir", path (""), path ("ballad.wav"), path ("single.wav") }, "would overwrite the input" },
        { { "--out-dir", path ("out"), path ("single.wav"), path ("other/single.flac") }, "would both be written to" },
    };
    for (const auto& refusal : refusals)
    {
        const auto r = veskRender (refusal.args);
        EXPECT_EQ (r.code, 2) << refusal.says;
        EXPECT_NE (r.err.find (refusal.says), std::string::npos) << r.err;
        EXPECT_NE (r.err.find ("nothing was written"), std::string::npos) << r.err;
    }
    EXPECT_EQ (bytesOf (dir.getChildFile ("single.wav")), before);
    EXPECT_FALSE (dir.getChildFile ("out").exists());
    EXPECT_EQ (dir.getNumberOfChildFiles (juce::File::findFiles, "*.part"), 0);
}
