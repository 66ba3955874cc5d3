// vesk-figures: the data of the manual's figures, measured from the real engine through the
// plug-in's own processor and parameters (values typed as a host types them), never drawn by
// hand: so the pictures of the sound stay true as the code changes (a test regenerates the
// data and compares it with what the manual shows).
//   vesk-figures DIR     writes DIR/*.tsv (docs/figures/plot.py draws them)
#include "AlbumGlue.h"
#include "AtomicOutputFile.h"
#include "CommandLine.h"
#include "DemoClip.h"
#include "Goertzel.h"
#include "ProcessorSetup.h"
#include "VeskProcessor.h"
#include <cmath>
#include <fstream>
#include <functional>
#include <iomanip>
#include <iostream>

namespace
{
using vesk::render::Options;
constexpr double rate = 48000.0;
constexpr int block = 64;   // the gain reduction is published per block: 1,3 ms apart
constexpr double pi = 3.14159265358979323846;

using Settings = std::vector<std::pair<juce::String, juce::String>>;

// A processor set up as the plug-in is, with values typed as a host types them.
vesk::render::ProcessorPtr processorWith (int channels, const Settings& settings,
                                          const corvale::autoreglage::SettingsList& glue = {})
{
    Options o;
    o.settings = settings;
    auto p = vesk::render::makeProcessor (channels, o, glue);
    p->prepareToPlay (rate, block);
    return p;
}

// Runs `input` through the processor block by block (mono or stereo alike); calls `each`
// after every block with the block and the gain reduction then published.
void run (VeskProcessor& p, juce::AudioBuffer<float>& audio, const std::function<void (int start, int n, float grDb)>& each = {})
{
    juce::MidiBuffer midi;
    for (int start = 0; start < audio.getNumSamples(); start += block)
    {
        const int n = std::min (block, audio.getNumSamples() - start);
        juce::AudioBuffer<float> view (audio.getArrayOfWritePointers(), audio.getNumChannels(), start, n);
        p.processBlock (view, midi);
        if (each)
            each (start, n, p.engine.grDb.load());
    }
}

juce::AudioBuffer<float> sine (double frequency, const std::function<double (double t)>& levelDbAt, double seconds)
{
    juce::AudioBuffer<float> b (1, (int) std::lround (seconds * rate));
    for (int i = 0; i < b.getNumSamples(); ++i)
    {
        const double t = i / rate;
        b.setSample (0, i, (float) (std::pow (10.0, levelDbAt (t) / 20.0) * std::sin (2.0 * pi * frequency * t)));
    }
    return b;
}

// Level of a stretch in dB of a full-scale sine (a sine of peak A reads 20·log10 A).
double sineLevelDb (const juce::AudioBuffer<float>& b, int start, int n)
{
    double sum = 0;
    for (int i = start; i < start + n; ++i)
        sum += (double) b.getSample (0, i) * b.getSample (0, i);
    return 10.0 * std::log10 (std::max (1e-30, 2.0 * sum / n));
}

std::string number (double x, int decimals = 4)
{
    std::ostringstream s;
    s << std::fixed << std::setprecision (decimals) << (std::abs (x) < 0.5 * std::pow (10.0, -decimals) ? 0.0 : x);
    return s.str();
}

class Table
{
public:
    Table (const juce::File& dir, const char* name, std::initializer_list<const char*> columns)
        : out (dir.getChildFile (name).getFullPathName().toStdString())
    {
        bool first = true;
        for (auto* c : columns)
        {
            out << (first ? "" : "\t") << c;
            first = false;
        }
        out << "\n";
    }
    template <typename... Cells>
    void row (const Cells&... cells)
    {
        bool first = true;
        ((out << (first ? "" : "\t") << cells, first = false), ...);
        out << "\n";
    }

private:
    std::ofstream out;
};

// Output level against input level, settled, for a 1 kHz tone (DRIVE clean, so that the curve
// is the compression alone; TIMING 1 to settle fast).
void staticCurves (const juce::File& dir)
{
    Table t (dir, "static-curves.tsv", { "curve", "input_db", "output_db" });
    const std::vector<std::pair<std::string, Settings>> curves {
        { "RATIO VARI", { { "ratio", "VARI" } } },  { "RATIO 2:1", { { "ratio", "2:1" } } },
        { "RATIO 4:1", { { "ratio", "4:1" } } },    { "RATIO 8:1", { { "ratio", "8:1" } } },
        { "RATIO LIMIT", { { "ratio", "LIMIT" } } },
        { "COMPRESS 2", { { "compress", "2" } } },  { "COMPRESS 5", { { "compress", "5" } } },
        { "COMPRESS 8", { { "compress", "8" } } },
        { "CAL -24", { { "cal", "-24" } } },        { "CAL -12", { { "cal", "-12" } } },
    };
    for (const auto& [name, own] : curves)
    {
        Settings s { { "drive", "clean" }, { "timing", "1" }, { "compress", "5" } };
        s.insert (s.end(), own.begin(), own.end());
        auto p = processorWith (1, s);
        for (int level = -40; level <= 0; ++level)
        {
            auto tone = sine (1000.0, [&] (double) { return (double) level; }, 0.8);
            run (*p, tone);
            const int measure = (int) (0.2 * rate);
            t.row (name, level, number (sineLevelDb (tone, tone.getNumSamples() - measure, measure)));
        }
    }
}

// Gain reduction through a tone burst, for every TIMING and for VAR at three settings; and
// TIMING 5 after a short and after a long burst, where its release depends on the programme.
void timing (const juce::File& dir)
{
    Table t (dir, "timing.tsv", { "curve", "time_s", "gr_db" });
    const auto burst = [] (double from, double to) {
        return [=] (double time) { return time >= from && time < to ? -6.0 : -40.0; };
    };
    const auto record = [&] (const std::string& name, const Settings& own, const std::function<double (double)>& level, double seconds) {
        Settings s { { "compress", "6" } };
        s.insert (s.end(), own.begin(), own.end());
        auto p = processorWith (1, s);
        auto tone = sine (1000.0, level, seconds);
        int blocks = 0;
        run (*p, tone, [&] (int start, int, float gr) {
            if (blocks++ % 6 == 0)   // every 8 ms
                t.row (name, number (start / rate, 4), number (gr));
        });
    };
    for (const char* position : { "1", "2", "3", "4", "5", "6" })
        record (std::string ("TIMING ") + position, { { "timing", position } }, burst (0.2, 1.7), 4.5);
    for (const auto& [attack, recovery] : std::vector<std::pair<const char*, const char*>> {
             { "1 ms", "100 ms" }, { "10 ms", "400 ms" }, { "35 ms", "1.5 s" } })
        record (std::string ("VAR ") + attack + " / " + recovery, { { "timing", "VAR" }, { "attack", attack }, { "recovery", recovery } },
                burst (0.2, 1.7), 4.5);
    record ("TIMING 5, burst 0.1 s", { { "timing", "5" } }, burst (0.2, 0.3), 4.5);
    record ("TIMING 5, burst 4 s", { { "timing", "5" } }, burst (0.2, 4.2), 8.5);
}

// Harmonics of a tone 6 dB over 0 VU through the valve stages, compressed by some 3 dB (the
// compression valve distorts with its gain reduction, and DENSITY and XFMR act through it):
// for each MODEL, DRIVE setting, DENSITY and XFMR. Levels below −120 dB are shown as −120.
void harmonics (const juce::File& dir)
{
    Table t (dir, "harmonics.tsv", { "model", "drive", "density", "xfmr", "harmonic", "level_db" });
    constexpr int n = 48000, fundamentalBin = 500;   // 500 Hz over one second
    for (const char* model : { "I", "II", "III" })
        for (const char* drive : { "clean", "3", "6", "10" })
            for (const auto& [density, xfmr] : std::vector<std::pair<const char*, const char*>> { { "off", "off" }, { "on", "off" }, { "off", "on" } })
            {
                auto p = processorWith (1, { { "model", model }, { "drive", drive }, { "compress", "5" }, { "density", density }, { "xfmr", xfmr } });
                auto tone = sine (fundamentalBin, [] (double) { return -12.0; }, 1.5);
                run (*p, tone);
                const float* last = tone.getReadPointer (0, tone.getNumSamples() - n);
                const double fundamental = binAmplitude (last, n, fundamentalBin);
                for (int h = 2; h <= 9; ++h)
                    t.row (model, drive == std::string ("clean") ? "CLEAN" : drive, density, xfmr, h,
                           number (std::max (-120.0, 20.0 * std::log10 (std::max (1e-12, binAmplitude (last, n, h * fundamentalBin)) / fundamental)), 2));
            }
}

std::vector<double> frequencies()
{
    std::vector<double> f;
    for (double x = 20.0; x <= 20000.0 * 1.0001; x *= std::pow (2.0, 1.0 / 6.0))
        f.push_back (x);
    return f;
}

// TONE's frequency response (a quiet tone, clean and uncompressed), and how much the compressor
// reacts to a tone at each frequency with each SC HPF setting: what the detector hears.
void responses (const juce::File& dir)
{
    Table tone (dir, "tone.tsv", { "tone", "frequency_hz", "gain_db" });
    for (const char* setting : { "-5", "-2.5", "0", "+2.5", "+5" })
    {
        auto p = processorWith (1, { { "tone", setting }, { "compress", "0" }, { "drive", "clean" } });
        for (const double f : frequencies())
        {
            auto x = sine (f, [] (double) { return -30.0; }, 0.25);
            run (*p, x);
            const int measure = (int) (0.1 * rate);
            tone.row (setting, number (f, 2), number (sineLevelDb (x, x.getNumSamples() - measure, measure) + 30.0));
        }
    }
    Table sc (dir, "schpf.tsv", { "schpf", "frequency_hz", "gr_db" });
    for (const char* setting : { "OFF", "40 Hz", "60 Hz", "90 Hz", "120 Hz", "150 Hz", "220 Hz" })
    {
        auto p = processorWith (1, { { "schpf", setting }, { "compress", "6" }, { "timing", "1" }, { "drive", "clean" } });
        for (const double f : frequencies())
        {
            if (f > 2000.0)
                break;
            auto x = sine (f, [] (double) { return -12.0; }, 0.6);
            double gr = 0;
            run (*p, x, [&] (int, int, float g) { gr = g; });
            sc.row (setting, number (f, 2), number (gr));
        }
    }
}

// The glue on the demo clip, as `vesk-render --glue` hears and renders it: the waveform in
// and out (the extremes of every 10 ms) with the gain reduction, and the settings it chose.
void glueOnTheDemo (const juce::File& dir)
{
    const auto clip = vesk::render::makeDemoClip (rate, 12.0);
    const auto demo = dir.getChildFile (".demo-clip.wav");
    {
        vesk::render::AtomicOutputFile file (demo, rate, 2, 24);
        file.write (clip, 0, clip.getNumSamples());
        file.commit();
    }
    auto reference = processorWith (2, {});
    const auto glue = vesk::render::decideForAlbum ({ demo }, 512, reference->readSnapshot());
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (demo));
    juce::AudioBuffer<float> input (2, (int) reader->lengthInSamples);
    reader->read (&input, 0, input.getNumSamples(), 0, true, true);
    reader.reset();
    demo.deleteFile();

    std::ofstream (dir.getChildFile ("glue-demo-settings.txt").getFullPathName().toStdString())
        << glue.result.summary.toStdString() << "\n";
    Table s (dir, "glue-demo-chosen.tsv", { "id", "value" });
    for (const auto& [id, value] : glue.result.settings)
        s.row (id.toStdString(), number (value, 3));

    auto p = processorWith (2, {}, glue.result.settings);
    auto output = input;
    std::vector<float> gr;
    run (*p, output, [&] (int, int, float g) { gr.push_back (g); });
    Table t (dir, "glue-demo.tsv", { "time_s", "in_min", "in_max", "out_min", "out_max", "gr_db" });
    const int latency = p->getLatencySamples(), step = 480;
    for (int start = 0; start + step + latency <= input.getNumSamples(); start += step)
    {
        const auto in = input.findMinMax (0, start, step);
        const auto out = output.findMinMax (0, start + latency, step);
        t.row (number (start / rate, 2), number (in.getStart()), number (in.getEnd()), number (out.getStart()), number (out.getEnd()),
               number (gr[(size_t) ((start + latency) / block)]));
    }
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: vesk-figures DIR\n";
        return 2;
    }
    juce::ScopedJuceInitialiser_GUI juce;
    const auto dir = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    if (! dir.createDirectory())
    {
        std::cerr << "vesk-figures: cannot make " << argv[1] << "\n";
        return 1;
    }
    try
    {
        staticCurves (dir);
        timing (dir);
        harmonics (dir);
        responses (dir);
        glueOnTheDemo (dir);
    }
    catch (const vesk::render::Failure& f)
    {
        std::cerr << "vesk-figures: " << f.message << "\n";
        return 1;
    }
    std::cout << "figure data written to " << dir.getFullPathName() << "\n";
    return 0;
}
