#include "Summary.h"
#include "NumberText.h"

namespace vesk::render
{
namespace
{
juce::String levelText (const Levels& l)
{
    return "RMS " + numtext::fixed (l.rmsDb, 1) + " dBFS, peak " + numtext::fixed (l.peakDb, 1) + " dBFS";
}

// Silence has no loudness and no true peak: minus infinity, as meters show it.
juce::String orMinusInfinity (const std::optional<double>& x)
{
    return x ? numtext::fixed (*x, 1) : numtext::minusSign() + juce::String::fromUTF8 ("∞");
}

juce::String column (const juce::String& text, int width) { return text.paddedLeft (' ', width); }

juce::String tableFigures (const Loudness& l)
{
    return column (orMinusInfinity (l.integratedLufs), 8) + column (numtext::fixed (l.rangeLu, 1), 6)
           + column (orMinusInfinity (l.truePeakDbtp), 7);
}
} // namespace

juce::String loudnessText (const Loudness& l)
{
    return orMinusInfinity (l.integratedLufs) + " LUFS, LRA " + numtext::fixed (l.rangeLu, 1) + " LU, true peak "
           + orMinusInfinity (l.truePeakDbtp) + " dBTP";
}

void printGlue (std::ostream& out, const AlbumDecision& glue, bool album)
{
    if (! album)
    {
        out << "AUTO: " << glue.result.summary << "\n";
        return;
    }
    int heard = 0;
    for (const auto& t : glue.tracks)
        heard += t.error.empty() ? 1 : 0;
    out << "AUTO for the album (" << heard << (heard == 1 ? " track" : " tracks") << " heard as one): "
        << glue.result.summary << "\n";
    for (const auto& t : glue.tracks)
    {
        out << "  heard " << t.file.getFileName() << ": ";
        if (! t.error.empty())
            out << "nothing (" << t.error << ")\n";
        else
            out << numtext::fixed (t.secondsHeard, 1) << " s of sound, music level " << numtext::fixed (t.musicLevelDb, 1) << " dB\n";
    }
}

void printFile (std::ostream& out, const FileReport& f, const juce::String& outputFormat)
{
    out << "Vesk rendered " << f.input.getFileName() << " → " << f.output.getFileName() << " ("
        << numtext::fixed (f.seconds, 1) << " s, " << (f.channels == 1 ? "mono" : "stereo") << ", "
        << numtext::fixed (f.sampleRate, 0) << " Hz)\n"
        << "  input:          " << levelText (f.inputLevels) << "\n"
        << "  output:         " << levelText (f.outputLevels) << "\n"
        << "  loudness in:    " << loudnessText (f.inputLoudness) << "\n"
        << "  loudness out:   " << loudnessText (f.outputLoudness) << "\n"
        << "  gain reduction: mean " << numtext::fixed (f.meanGainReductionDb, 1)
        << " dB, max " << numtext::fixed (f.maxGainReductionDb, 1) << " dB\n"
        << "  auto gain:      " << numtext::withSign (f.autoGainDb) << " dB" << (f.autoGainOn ? "" : " (off)") << "\n"
        << "  written as:     " << outputFormat << "\n";
    if (f.nonFiniteSamples > 0)
        out << "  non-finite:     " << f.nonFiniteSamples << " NaN or infinite input samples, heard and measured as silence\n";
    if (f.partial)
        out << "  DAMAGED INPUT:  " << f.damage << "; only the readable " << numtext::fixed (f.readableSeconds, 1) << " s of "
            << numtext::fixed (f.nominalSeconds, 1) << " s were rendered (--partial)\n";
}

juce::String outputFormatText (int bits, bool dither)
{
    if (bits == 32)
        return "32-bit floating point WAV";
    return juce::String (bits) + "-bit WAV, " + (dither ? "TPDF dither, rounded" : "rounded, no dither");
}

void printLoudnessTable (std::ostream& out, const RunRecord& run)
{
    int width = 5;   // "album"
    for (const auto& f : run.files)
        width = std::max (width, f.input.getFileName().length());
    width += 2;
    const juce::String units = column ("LUFS", 8) + column ("LRA", 6) + column ("dBTP", 7);
    out << "Loudness" << juce::String().paddedRight (' ', width - 6) << column ("input", 21) << "   " << column ("output", 21) << "\n"
        << "  " << juce::String().paddedRight (' ', width) << units << "   " << units << "\n";
    for (const auto& f : run.files)
    {
        out << "  " << f.input.getFileName().paddedRight (' ', width);
        if (f.status == FileReport::Status::rendered)
            out << tableFigures (f.inputLoudness) << "   " << tableFigures (f.outputLoudness) << "\n";
        else
            out << "  (" << statusName (f.status) << ")\n";
    }
    out << "  " << juce::String ("album").paddedRight (' ', width) << tableFigures (run.albumInput) << "   "
        << tableFigures (run.albumOutput) << "\n";
}
} // namespace vesk::render
