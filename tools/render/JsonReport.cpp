#include "JsonReport.h"
#include <nlohmann/json.hpp>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace vesk::render
{
namespace
{
using Json = nlohmann::ordered_json;

std::string utf8 (const juce::String& s) { return s.toStdString(); }

// A parameter's value is a float: written as the shortest decimal that reads back as that
// float (3.4, not 3.4000000953674316).
double plain (double x)
{
    char text[32];
    const auto end = std::to_chars (text, text + sizeof (text), static_cast<float> (x)).ptr;
    return std::strtod (std::string (text, end).c_str(), nullptr);
}

// A parameter's value as its step on the faceplate rounds it (ATTACK 10.0, not 9.999999).
double onStep (double x, double step)
{
    int decimals = 0;
    for (double scaled = step; decimals < 6 && std::abs (scaled - std::round (scaled)) > 1e-6 * scaled; scaled *= 10.0)
        ++decimals;
    const double unit = std::pow (10.0, decimals);
    return std::round (std::round (x / step) * step * unit) / unit;
}

Json orNull (const std::optional<double>& x) { return x ? Json (*x) : Json (nullptr); }

Json loudnessJson (const Loudness& l)
{
    return { { "integrated_lufs", orNull (l.integratedLufs) },
             { "range_lu", l.rangeLu },
             { "true_peak_dbtp", orNull (l.truePeakDbtp) } };
}

Json sideJson (const Levels& levels, const Loudness& loudness)
{
    Json side = { { "rms_dbfs", levels.rmsDb }, { "peak_dbfs", levels.peakDb } };
    side.update (loudnessJson (loudness));
    return side;
}

Json fileJson (const FileReport& f)
{
    Json file = { { "input", utf8 (f.input.getFullPathName()) },
                  { "output", utf8 (f.output.getFullPathName()) },
                  { "status", statusName (f.status) },
                  { "error", f.error.empty() ? Json (nullptr) : Json (f.error) } };
    file["damage"] = f.damage.empty() ? Json (nullptr)
                                      : Json { { "problem", f.damage },
                                               { "readable_s", f.readableSeconds },
                                               { "nominal_s", f.nominalSeconds },
                                               { "rendered_part", f.partial } };
    if (f.status != FileReport::Status::rendered)
        return file;
    file["non_finite_samples"] = f.nonFiniteSamples;
    file["duration_s"] = f.seconds;
    file["sample_rate_hz"] = f.sampleRate;
    file["channels"] = f.channels;
    file["before"] = sideJson (f.inputLevels, f.inputLoudness);
    file["after"] = sideJson (f.outputLevels, f.outputLoudness);
    file["gain_reduction_db"] = { { "mean", f.meanGainReductionDb }, { "max", f.maxGainReductionDb } };
    file["auto_gain"] = { { "on", f.autoGainOn }, { "db", f.autoGainDb } };
    return file;
}

Json glueJson (const AlbumDecision& glue)
{
    Json settings = Json::array();
    for (const auto& [id, value] : glue.result.settings)
        settings.push_back ({ { "id", utf8 (id) }, { "value", plain (value) } });
    Json tracks = Json::array();
    for (const auto& t : glue.tracks)
    {
        Json track = { { "input", utf8 (t.file.getFullPathName()) } };
        if (t.error.empty())
        {
            track["seconds_heard"] = t.secondsHeard;
            track["music_level_db"] = t.musicLevelDb;
            track["error"] = nullptr;
        }
        else
            track["error"] = t.error;
        tracks.push_back (track);
    }
    return { { "settings", settings },
             { "summary", utf8 (glue.result.summary) },
             { "error", glue.result.error.isEmpty() ? Json (nullptr) : Json (utf8 (glue.result.error)) },
             { "tracks", tracks } };
}
} // namespace

std::string jsonReport (const RunRecord& run)
{
    Json parameters = Json::array();
    for (const auto& p : run.parameters)
        parameters.push_back ({ { "id", utf8 (p.id) }, { "name", utf8 (p.name) }, { "value", onStep (p.value, p.step) },
                               { "normalised", plain (p.normalised) }, { "text", utf8 (p.text) } });

    Json files = Json::array();
    int failed = 0;
    for (const auto& f : run.files)
    {
        files.push_back (fileJson (f));
        failed += f.status == FileReport::Status::rendered ? 0 : 1;
    }

    Json report = { { "format", kReportFormat },
                    { "version", VESK_VERSION },
                    { "status", run.interrupted ? "interrupted" : failed > 0 ? "failed" : "ok" },
                    { "block_size", run.blockSize },
                    { "bits", run.bits },
                    { "dither", run.bits == 32 ? Json (nullptr) : Json (run.dither ? "tpdf" : "none") },
                    { "parameters", parameters },
                    { "glue", run.glue ? glueJson (*run.glue) : Json (nullptr) },
                    { "files", files },
                    { "album", { { "before", loudnessJson (run.albumInput) }, { "after", loudnessJson (run.albumOutput) } } } };
    // Invalid UTF-8 in a file name must not lose the report: such bytes are replaced.
    return report.dump (2, ' ', false, Json::error_handler_t::replace) + "\n";
}
} // namespace vesk::render
