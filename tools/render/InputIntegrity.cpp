#include "InputIntegrity.h"
#include "NumberText.h"
#if JUCE_USE_FLAC
 #include <FLAC/stream_decoder.h>
#endif
#if JUCE_USE_OGGVORBIS
 #include <vorbis/vorbisfile.h>
#endif

namespace vesk::render
{
namespace
{
// Uncompressed formats: the frames the file's bytes hold after the header's start of data.
bool checkUncompressed (const juce::File& file, juce::AudioFormat& format, Integrity& result)
{
    std::unique_ptr<juce::MemoryMappedAudioFormatReader> mapped (format.createMemoryMappedReader (file));
    if (mapped == nullptr)
        return false;
    // The mapping is clipped to the file's size: what it covers is what the file holds.
    result.readableFrames = mapped->mapEntireFile() ? mapped->getMappedSection().getEnd() : 0;
    if (result.readableFrames < result.nominalFrames)
        result.problem = "its data chunk promises more than the file holds (a truncated copy?)";
    return true;
}

#if JUCE_USE_FLAC
struct FlacCount
{
    juce::int64 decoded = 0, beforeFirstError = -1;
    int errors = 0;
};

bool checkFlac (const juce::File& file, Integrity& result)
{
    auto* decoder = FLAC__stream_decoder_new();
    if (decoder == nullptr)
        return false;
    FlacCount count;
    const auto write = [] (const FLAC__StreamDecoder*, const FLAC__Frame* frame, const FLAC__int32* const[], void* data) {
        static_cast<FlacCount*> (data)->decoded += frame->header.blocksize;
        return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
    };
    const auto error = [] (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void* data) {
        auto& c = *static_cast<FlacCount*> (data);
        if (c.errors++ == 0)
            c.beforeFirstError = c.decoded;
    };
    FLAC__stream_decoder_set_md5_checking (decoder, true);
    const bool opened = FLAC__stream_decoder_init_file (decoder, file.getFullPathName().toRawUTF8(), write, nullptr, error, &count)
                        == FLAC__STREAM_DECODER_INIT_STATUS_OK;
    const bool finished = opened && FLAC__stream_decoder_process_until_end_of_stream (decoder);
    const bool md5Fine = opened && FLAC__stream_decoder_finish (decoder);
    FLAC__stream_decoder_delete (decoder);
    if (! opened)
        return false;

    result.readableFrames = std::min (result.nominalFrames, count.beforeFirstError >= 0 ? count.beforeFirstError : count.decoded);
    if (count.errors > 0)
        result.problem = std::to_string (count.errors) + (count.errors == 1 ? " frame fails" : " frames fail") + " to decode";
    else if (! finished)
        result.problem = "the FLAC stream cannot be decoded to its end";
    else if (count.decoded < result.nominalFrames)
        result.problem = "the FLAC stream ends early (a truncated copy?)";
    else if (! md5Fine)
        result.problem = "the decoded audio does not match the file's own checksum";
    return true;
}
#endif

#if JUCE_USE_OGGVORBIS
bool checkVorbis (const juce::File& file, Integrity& result)
{
    OggVorbis_File vf;
    if (ov_fopen (file.getFullPathName().toRawUTF8(), &vf) != 0)
        return false;
    juce::int64 decoded = 0;
    int faults = 0;
    bool stopped = false;
    for (;;)
    {
        float** pcm = nullptr;
        int section = 0;
        const long n = ov_read_float (&vf, &pcm, 4096, &section);
        if (n == 0)
            break;
        if (n < 0)
        {
            if (faults++ == 0)
                result.readableFrames = decoded;
            if (n != OV_HOLE)
            {
                stopped = true;
                break;
            }
            continue;
        }
        decoded += n;
    }
    ov_clear (&vf);
    if (faults == 0)
        result.readableFrames = std::min (decoded, result.nominalFrames);
    if (faults > 0)
        result.problem = stopped ? "the Ogg Vorbis stream cannot be decoded past a damaged page"
                                 : "the Ogg Vorbis stream has damaged pages (" + std::to_string (faults) + ")";
    else if (decoded < result.nominalFrames)
        result.problem = "the Ogg Vorbis stream ends early (a truncated copy?)";
    return true;
}
#endif
} // namespace

Integrity checkIntegrity (const juce::File& file, const juce::AudioFormatReader& reader)
{
    Integrity result;
    result.nominalFrames = reader.lengthInSamples;
    result.readableFrames = reader.lengthInSamples;
    const auto name = reader.getFormatName();
    if (name == juce::WavAudioFormat().getFormatName())
    {
        juce::WavAudioFormat wav;
        checkUncompressed (file, wav, result);
    }
    else if (name == juce::AiffAudioFormat().getFormatName())
    {
        juce::AiffAudioFormat aiff;
        checkUncompressed (file, aiff, result);
    }
#if JUCE_USE_FLAC
    else if (name == juce::FlacAudioFormat().getFormatName())
    {
        if (! checkFlac (file, result))
            result.problem = "the FLAC stream cannot be opened";
    }
#endif
#if JUCE_USE_OGGVORBIS
    else if (name == juce::OggVorbisAudioFormat().getFormatName())
    {
        if (! checkVorbis (file, result))
            result.problem = "the Ogg Vorbis stream cannot be opened";
    }
#endif
    if (result.damaged())
        result.readableFrames = juce::jlimit<juce::int64> (0, result.nominalFrames, result.readableFrames);
    return result;
}

std::string damageText (const Integrity& integrity, double sampleRate)
{
    const auto seconds = [&] (juce::int64 frames) { return numtext::fixed (static_cast<double> (frames) / sampleRate, 1).toStdString(); };
    return "the file is damaged: " + integrity.problem + "; " + seconds (integrity.readableFrames) + " s of "
           + seconds (integrity.nominalFrames) + " s can be read";
}
} // namespace vesk::render
