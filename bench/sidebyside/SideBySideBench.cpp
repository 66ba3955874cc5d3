// Vesk beside LSP Compressor Stereo and a do-nothing JUCE plug-in, outside any DAW: the same
// inputs (music-like, the host run's white noise, digital silence), 512-frame stereo blocks
// at 48 kHz, one process call per iteration. Rows:
//   vesk_engine    the engine alone (what vesk_engine_bench times)
//   vesk_vst3      the built Vesk.vst3 through JUCE's VST3 hosting (wrapper and processor too)
//   vesk_clap      the built Vesk.clap through the project's CLAP host (tests/clap), with the
//                  same settings sent as CLAP parameter events before the first block
//   nothing_vst3   a JUCE plug-in with 19 value-tree parameters that only applies a gain,
//                  built with Vesk's JUCE build and wrapper options, hosted the same way
//   lsp_lv2        LSP Compressor Stereo through lilv, at its defaults
// At the end the ratios to LSP (and to the do-nothing plug-in at rest) are printed, as the
// Ardour run prints them: compare within one run only.
#include "CompressorEngine.h"
#include "Workload.h"
#include "Lv2Host.h"
#include "ClapHost.h"
#include "VeskProcessor.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace workload;

enum class Material { music, noise, silence };
const char* nameOf(Material m) { return m == Material::music ? "music" : m == Material::noise ? "noise" : "silence"; }

// Ten seconds of each input, looped.
const std::vector<float>* input(Material m)
{
    static std::map<Material, std::vector<float>[2]> inputs;
    auto& channels = inputs[m];
    if (channels[0].empty())
    {
        const int length = static_cast<int>(10 * kRate);
        if (m == Material::music)
            musicLike(length, channels);
        else if (m == Material::noise)
            hostNoise(length, channels);
        else
            for (auto& c : channels)
                c.assign(static_cast<size_t>(length), 0.0f);
    }
    return channels;
}

using Process = std::function<void(float* const* channels, int n)>;

void timeBlocks(benchmark::State& state, Material material, const Process& process)
{
    const std::vector<float>* source = input(material);
    const int length = static_cast<int>(source[0].size());
    std::vector<float> block[2] = { std::vector<float>(kBlock), std::vector<float>(kBlock) };
    float* p[2] = { block[0].data(), block[1].data() };
    int position = 0;
    for (auto _ : state)
    {
        for (int c = 0; c < 2; ++c)
            std::copy_n(source[c].begin() + position, kBlock, block[c].begin());
        process(p, kBlock);
        benchmark::DoNotOptimize(block[0].data());
        benchmark::DoNotOptimize(block[1].data());
        position = (position + kBlock) % (length - kBlock);
    }
}

// Vesk's parameters as a VST3 host sets them (normalised): every stage on, as the Ardour run.
const std::map<int, float> everyStageOnNormalised {
    { 10, 1.0f }, { 9, 1.0f }, { 12, 1.0f }, { 11, 1.0f }, { 7, 1.0f }, { 8, 1.0f },
    { 17, 1.0f }, { 13, 0.5f }, { 0, 0.5f }, { 3, 1.0f },
};

juce::AudioPluginFormatManager& formats()
{
    static juce::AudioPluginFormatManager manager;
    if (manager.getNumFormats() == 0)
        manager.addFormat(new juce::VST3PluginFormat());
    return manager;
}

std::unique_ptr<juce::AudioPluginInstance> loadVst3(const char* bundle, std::string& error)
{
    juce::OwnedArray<juce::PluginDescription> types;
    formats().getFormat(0)->findAllTypesForFile(types, juce::File(bundle).getFullPathName());
    if (types.isEmpty())
    {
        error = std::string("no VST3 plug-in in ") + bundle;
        return nullptr;
    }
    juce::String why;
    auto instance = formats().createPluginInstance(*types[0], kRate, kBlock, why);
    if (instance == nullptr)
    {
        error = why.toStdString();
        return nullptr;
    }
    instance->setPlayConfigDetails(2, 2, kRate, kBlock);
    instance->prepareToPlay(kRate, kBlock);
    return instance;
}

void hosted(benchmark::State& state, const char* bundle, Material material, bool everyStage)
{
    std::string error;
    auto instance = loadVst3(bundle, error);
    if (instance == nullptr)
    {
        state.SkipWithError(error.c_str());
        return;
    }
    if (everyStage)
        for (const auto& [index, value] : everyStageOnNormalised)
            instance->getParameters()[index]->setValue(value);
    juce::AudioBuffer<float> buffer(2, kBlock);
    juce::MidiBuffer midi;
    timeBlocks(state, material, [&](float* const* channels, int n) {
        buffer.setDataToReferTo(const_cast<float**>(channels), 2, n);
        instance->processBlock(buffer, midi);
    });
    instance->releaseResources();
}

void clap(benchmark::State& state, Material material, bool everyStage)
{
    static claptest::Module module(VESK_CLAP_FILE);
    claptest::Plugin vesk(module);
    if (! vesk.valid())
    {
        state.SkipWithError("Vesk.clap did not start");
        return;
    }
    if (everyStage)
    {
        // The VST3 row's normalised values as the plain values a CLAP host sends.
        VeskProcessor ranges;
        std::vector<claptest::Change> changes;
        for (const auto& [index, value] : everyStageOnNormalised)
            changes.push_back({ 0, static_cast<clap_id>(index),
                                static_cast<juce::RangedAudioParameter*>(ranges.getParameters()[index])->convertFrom0to1(value) });
        vesk.flush(changes);
    }
    vesk.activate(kRate, kBlock);
    timeBlocks(state, material, [&](float* const* channels, int n) {
        vesk.processBlock(const_cast<float**>(channels), const_cast<float**>(channels), 2, static_cast<uint32_t>(n), nullptr, 0);
    });
}

void engine(benchmark::State& state, Material material, bool everyStage)
{
    auto e = std::make_unique<CompressorEngine>();
    e->prepare(kRate);
    const ParameterSnapshot snapshot = everyStage ? everyStageOn() : ParameterSnapshot {};
    timeBlocks(state, material, [&](float* const* channels, int n) { e->process(channels, 2, n, snapshot); });
}

void lsp(benchmark::State& state, Material material)
{
    std::string error;
    auto plugin = Lv2Host::load("http://lsp-plug.in/plugins/lv2/compressor_stereo", kRate, kBlock, error);
    if (plugin == nullptr)
    {
        state.SkipWithError(error.c_str());
        return;
    }
    timeBlocks(state, material, [&](float* const* channels, int n) { plugin->run(channels, channels, n); });
}

// Prints the usual table, then each row's CPU time against LSP's and the do-nothing plug-in's
// on the same input.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    RatioReporter() : ConsoleReporter(OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (! r.error_occurred && r.run_type == Run::RT_Iteration)
                cpu[r.benchmark_name()] = r.GetAdjustedCPUTime();
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (Material m : { Material::music, Material::noise, Material::silence })
        {
            const std::string prefix = std::string(nameOf(m)) + "/";
            const double lspTime = find(prefix + "lsp_lv2"), nothing = find(prefix + "nothing_vst3");
            for (const char* row : { "vesk_engine/defaults", "vesk_engine/every_stage_on", "vesk_vst3/defaults",
                                     "vesk_vst3/every_stage_on", "vesk_clap/defaults", "vesk_clap/every_stage_on", "nothing_vst3" })
            {
                const double t = find(prefix + row);
                if (t <= 0)
                    continue;
                std::printf("%-36s", (prefix + row).c_str());
                if (lspTime > 0)
                    std::printf("  / LSP = %.2f", t / lspTime);
                if (nothing > 0)
                    std::printf("  / nothing = %.2f", t / nothing);
                std::printf("\n");
            }
        }
    }

private:
    double find(const std::string& prefix) const
    {
        for (const auto& [name, t] : cpu)
            if (name.rfind(prefix, 0) == 0)
                return t;
        return 0;
    }
    std::map<std::string, double> cpu;
};
} // namespace

int main(int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    for (Material m : { Material::music, Material::noise, Material::silence })
    {
        const std::string p = std::string(nameOf(m)) + "/";
        for (bool every : { false, true })
        {
            const std::string setting = every ? "every_stage_on" : "defaults";
            benchmark::RegisterBenchmark((p + "vesk_engine/" + setting).c_str(),
                                         [m, every](benchmark::State& s) { engine(s, m, every); });
            benchmark::RegisterBenchmark((p + "vesk_vst3/" + setting).c_str(),
                                         [m, every](benchmark::State& s) { hosted(s, VESK_VST3_BUNDLE, m, every); });
            benchmark::RegisterBenchmark((p + "vesk_clap/" + setting).c_str(),
                                         [m, every](benchmark::State& s) { clap(s, m, every); });
        }
        benchmark::RegisterBenchmark((p + "nothing_vst3").c_str(),
                                     [m](benchmark::State& s) { hosted(s, NOTHING_VST3_BUNDLE, m, false); });
        benchmark::RegisterBenchmark((p + "lsp_lv2").c_str(), [m](benchmark::State& s) { lsp(s, m); });
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;   // plain text: the table is often kept in a file
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
