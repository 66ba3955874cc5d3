// Integer outputs are dithered (TPDF at the output's step) and rounded, never truncated, and
// stay byte-identical from run to run whatever the block size, -j or the order of the files.
#include "RenderFixture.h"
#include "Goertzel.h"
#include <nlohmann/json.hpp>
#include <set>
#include <tuple>

using namespace rendertest;

namespace
{
constexpr double rate = 48000.0;
constexpr int length = 65536;
constexpr int toneBin = 1365;   // 999,8 Hz: a whole number of periods in the analysis, no leakage

// Amplitude of one DFT bin, in steps of the 16-bit output.
double steps (const float* x, int n, int bin) { return binAmplitude (x, n, bin) * 32768.0; }

class Dithered : public Render
{
protected:
    // A −90 dBFS sine rendered through Vesk switched out, at 16 bits.
    juce::AudioBuffer<float> sineAt16Bits (const char* dither)
    {
        juce::AudioBuffer<float> sine (1, length);
        const double amplitude = std::pow (10.0, -90.0 / 20.0);
        for (int i = 0; i < length; ++i)
            sine.setSample (0, i, (float) (amplitude * std::sin (2.0 * M_PI * toneBin * i / length)));
        juce::WavAudioFormat wav;
        writeAudio (dir.getChildFile ("sine.wav"), sine, rate, wav, 32);
        const auto r = veskRender ({ path ("sine.wav"), path ("out.wav"), "--set", "bypass=on", "--bits", "16", "--dither", dither });
        EXPECT_EQ (r.code, 0) << r.err;
        return readAudio (dir.getChildFile ("out.wav"));
    }
};

TEST_F (Dithered, AQuietSineAt16BitsIsATonAboveAFlatFloorWithNoOffsetOrHarmonics)
{
    const auto out = sineAt16Bits ("tpdf");
    ASSERT_EQ (out.getNumSamples(), length);
    const float* x = out.getReadPointer (0);
    double sum = 0;
    for (int i = 0; i < length; ++i)
        sum += x[i];
    EXPECT_LT (std::abs (sum / length * 32768.0), 0.02) << "an offset of the mean, in steps (truncation gives half a step)";

    const double tone = steps (x, length, toneBin);
    EXPECT_NEAR (tone, std::pow (10.0, -90.0 / 20.0) * 32768.0, 0.05) << "the tone survives at its level";
    // The noise floor: bins away from the tone and its harmonics, low and high in the band.
    auto floorAround = [&] (int centre) {
        double power = 0;
        for (int b = centre; b < centre + 200; ++b)
            power += std::pow (steps (x, length, b), 2);
        return std::sqrt (power / 200);
    };
    const double lowFloor = floorAround (300), highFloor = floorAround (25000);
    EXPECT_LT (std::abs (20.0 * std::log10 (highFloor / lowFloor)), 1.5) << "the dither's floor is flat";
    for (int h = 2; h <= 7; ++h)
        EXPECT_LT (steps (x, length, h * toneBin), 4.0 * lowFloor) << "harmonic " << h << " stands above the floor";
    EXPECT_GT (tone, 50.0 * lowFloor);
}

// Without dither the same tone is rounded (no offset) and its distortion shows: the check
// above would see it.
TEST_F (Dithered, WithoutDitherSamplesAreRoundedNotTruncated)
{
    const auto out = sineAt16Bits ("none");
    const float* x = out.getReadPointer (0);
    double sum = 0;
    std::set<int> values;
    for (int i = 0; i < length; ++i)
    {
        sum += x[i];
        values.insert ((int) std::lround (x[i] * 32768.0));
    }
    EXPECT_LT (std::abs (sum / length * 32768.0), 0.02);
    EXPECT_EQ (values, (std::set<int> { -1, 0, 1 })) << "a sine of 1,04 steps rounds to three values";
    // About 0,025 steps of third harmonic, above the 0,016 the dithered check allows.
    EXPECT_GT (steps (x, length, 3 * toneBin), 0.02) << "rounding without dither distorts";
}

TEST_F (Dithered, TheSameInputGivesTheSameBytesWhateverTheJobsBlockOrOrder)
{
    juce::WavAudioFormat wav;
    for (const char* name : { "a.wav", "b.wav", "c.wav" })
        writeAudio (dir.getChildFile (name), testAudio (2, 30000, rate), rate, wav, 32);
    const std::vector<std::vector<std::string>> runs {
        { "-j", "1", path ("a.wav"), path ("b.wav"), path ("c.wav") },
        { "-j", "3", path ("c.wav"), path ("a.wav"), path ("b.wav") },
    };
    std::vector<juce::MemoryBlock> first;
    for (size_t run = 0; run < runs.size(); ++run)
    {
        std::vector<std::string> args { "--quiet", "--bits", "16", "--out-dir", path ("run" + std::to_string (run)) };
        args.insert (args.end(), runs[run].begin(), runs[run].end());
        ASSERT_EQ (veskRender (args).code, 0);
        for (const char* name : { "a.wav", "b.wav", "c.wav" })
        {
            juce::MemoryBlock bytes;
            dir.getChildFile ("run" + juce::String ((int) run)).getChildFile (name).loadFileAsData (bytes);
            if (run == 0)
                first.push_back (bytes);
            else
                EXPECT_TRUE (bytes == first[(size_t) (name[0] - 'a')]) << name << " changed with -j and order";
        }
    }
    // The one-file form, with another block size, writes the same bytes as the batch.
    ASSERT_EQ (veskRender ({ path ("b.wav"), path ("alone.wav"), "--bits", "16", "--block", "256" }).code, 0);
    juce::MemoryBlock alone;
    dir.getChildFile ("alone.wav").loadFileAsData (alone);
    EXPECT_TRUE (alone == first[1]);
}

// The report names what was applied, and gives each value as the faceplate's step rounds it.
TEST_F (Dithered, TheReportSaysWhatWasAppliedAndGivesValuesOnTheirSteps)
{
    juce::WavAudioFormat wav;
    writeAudio (dir.getChildFile ("in.wav"), testAudio (2, 20000, rate), rate, wav, 32);
    for (const auto& [bits, dither, expected] : std::vector<std::tuple<const char*, const char*, nlohmann::json>> {
             { "24", "tpdf", "tpdf" }, { "16", "none", "none" }, { "32", "tpdf", nullptr } })
    {
        const auto r = veskRender ({ path ("in.wav"), path ("out.wav"), "--bits", bits, "--dither", dither, "--json", "-" });
        ASSERT_EQ (r.code, 0) << r.err;
        const auto report = nlohmann::json::parse (r.out);
        EXPECT_EQ (report["dither"], expected) << bits;
        EXPECT_NE (r.err.find (std::string (bits) + "-bit"), std::string::npos) << r.err;
        for (const auto& p : report["parameters"])
        {
            if (p["id"] == "attack")
                EXPECT_EQ (p["value"].dump(), "10.0");
            if (p["id"] == "recovery")
                EXPECT_EQ (p["value"].dump(), "0.4");
        }
    }
}
} // namespace
