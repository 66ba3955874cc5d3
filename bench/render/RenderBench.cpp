#include "DemoClip.h"
#include "RenderCommand.h"
#include <benchmark/benchmark.h>
#include <sstream>

// An album of four 12-second stereo tracks at 48 kHz (the demo clip), rendered with the
// engine driven hard: one batch on two threads against the same files one call at a time,
// as a script looping over the album would do. Seconds of audio per second of wall time.
namespace
{
constexpr int kTracks = 4;
constexpr double kTrackSeconds = 12.0;

struct AlbumFolder
{
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    juce::TemporaryFile folder;
    std::vector<std::string> tracks;

    AlbumFolder()
    {
        folder.getFile().createDirectory();
        const auto clip = vesk::render::makeDemoClip (48000.0, kTrackSeconds);
        for (int t = 0; t < kTracks; ++t)
        {
            const auto file = folder.getFile().getChildFile ("track" + juce::String (t) + ".wav");
            juce::WavAudioFormat wav;
            std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (file.createOutputStream().release(), 48000.0, 2, 24, {}, 0));
            auto track = clip;
            track.applyGain (0.5f + 0.15f * static_cast<float> (t));   // an album is not four copies of one level
            writer->writeFromAudioSampleBuffer (track, 0, track.getNumSamples());
            tracks.push_back (file.getFullPathName().toStdString());
        }
    }
    ~AlbumFolder() { folder.getFile().deleteRecursively(); }

    std::string out (const char* name) const { return folder.getFile().getChildFile (name).getFullPathName().toStdString(); }
};

AlbumFolder& album()
{
    static AlbumFolder folder;
    return folder;
}

const std::vector<std::string> settings { "--quiet", "--set", "compress=8", "--set", "drive=8", "--set", "xfmr=on" };

void run (std::vector<std::string> args)
{
    std::ostringstream out, err;
    if (vesk::render::run (args, out, err) != 0)
        throw std::runtime_error (err.str());
}

void setRate (benchmark::State& state)
{
    state.counters["audio_realtime_x"] = benchmark::Counter (
        static_cast<double> (state.iterations()) * kTracks * kTrackSeconds, benchmark::Counter::kIsRate);
}
} // namespace

static void albumOneFileAtATime (benchmark::State& state)
{
    for (auto _ : state)
        for (const auto& track : album().tracks)
        {
            auto args = settings;
            args.insert (args.end(), { track, album().out ("alone.wav") });
            run (args);
        }
    setRate (state);
}

static void albumBatch (benchmark::State& state)
{
    for (auto _ : state)
    {
        auto args = settings;
        args.insert (args.end(), { "-j", std::to_string (state.range (0)), "--out-dir", album().out ("batch") });
        args.insert (args.end(), album().tracks.begin(), album().tracks.end());
        run (args);
    }
    setRate (state);
}

BENCHMARK (albumOneFileAtATime)->Unit (benchmark::kMillisecond)->Iterations (3)->UseRealTime();
BENCHMARK (albumBatch)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond)->Iterations (3)->UseRealTime();

BENCHMARK_MAIN();
