#include "AtomicOutputFile.h"
#include <filesystem>
#include <stdexcept>
#ifdef _WIN32
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

namespace vesk::render
{
namespace
{
// Passes everything to the file and remembers the first failure, which the WAV writer
// would otherwise swallow (it owns the stream and checks nothing when it closes).
class CheckedFileStream : public juce::OutputStream
{
public:
    CheckedFileStream (std::unique_ptr<juce::FileOutputStream> file, std::shared_ptr<AtomicOutputFile::WriteError> errorSink)
        : stream (std::move (file)), error (std::move (errorSink)) {}

    ~CheckedFileStream() override
    {
        stream->flush();
        check();
    }

    void flush() override { stream->flush(); check(); }
    bool setPosition (juce::int64 position) override { return check (stream->setPosition (position)); }
    juce::int64 getPosition() override { return stream->getPosition(); }
    bool write (const void* data, size_t bytes) override { return check (stream->write (data, bytes)); }

private:
    std::unique_ptr<juce::FileOutputStream> stream;
    std::shared_ptr<AtomicOutputFile::WriteError> error;

    bool check (bool ok = true)
    {
        if ((! ok || stream->failedToOpen() || stream->getStatus().failed()) && error->message.empty())
        {
            const auto why = stream->getStatus().getErrorMessage();
            error->message = why.isNotEmpty() ? why.toStdString() : "the disk refused the data";
        }
        return ok;
    }
};

std::string hiddenName (const juce::File& finalFile)
{
    // A name of its own for every writer, so that two runs into one folder never share one.
    return "." + finalFile.getFileName().toStdString() + ".vesk-" + juce::Uuid().toString().substring (0, 12).toStdString() + ".part";
}
} // namespace

bool replaceFile (const juce::File& from, const juce::File& to, std::string& why)
{
#ifdef _WIN32
    if (MoveFileExW (from.getFullPathName().toWideCharPointer(), to.getFullPathName().toWideCharPointer(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    why = "Windows error " + std::to_string (GetLastError());
    return false;
#else
    std::error_code ec;
    std::filesystem::rename (from.getFullPathName().toStdString(), to.getFullPathName().toStdString(), ec);
    if (ec)
        why = ec.message();
    return ! ec;
#endif
}

AtomicOutputFile::AtomicOutputFile (const juce::File& destination, double sampleRate, int channels, int bits)
    : finalFile (destination),
      temporary (destination.getSiblingFile (hiddenName (destination))),
      error (std::make_shared<WriteError>())
{
    auto file = std::make_unique<juce::FileOutputStream> (temporary);
    if (file->failedToOpen())
        throw std::runtime_error ("cannot write in " + finalFile.getParentDirectory().getFullPathName().toStdString() + ": "
                                  + file->getStatus().getErrorMessage().toStdString());
    auto checked = std::make_unique<CheckedFileStream> (std::move (file), error);
    juce::WavAudioFormat wav;
    writer.reset (wav.createWriterFor (checked.get(), sampleRate, static_cast<unsigned int> (channels), bits, {}, 0));
    if (writer == nullptr)
    {
        checked.reset();
        temporary.deleteFile();
        throw std::runtime_error ("cannot write a WAV file with these settings");
    }
    checked.release();   // the writer owns it now
}

AtomicOutputFile::~AtomicOutputFile()
{
    if (writer != nullptr)
    {
        writer.reset();
        temporary.deleteFile();
    }
}

void AtomicOutputFile::write (const juce::AudioBuffer<float>& block, int start, int count)
{
    bool written = false;
    if (dither == nullptr)
        written = writer->writeFromAudioSampleBuffer (block, start, count);
    else
    {
        const int channels = std::min (block.getNumChannels(), 2);
        const int* lanes[3] = {};
        for (int c = 0; c < channels; ++c)
        {
            auto& lane = quantised[c];
            if (lane.size() < static_cast<size_t> (count))
                lane.resize (static_cast<size_t> (count));
            dither->quantise (c, block.getReadPointer (c, start), lane.data(), count);
            lanes[c] = lane.data();
        }
        written = writer->write (lanes, count);
    }
    if (! written && error->message.empty())
        error->message = "the disk refused the data";
    throwIfFailed ("writing");
}

void AtomicOutputFile::commit()
{
    writer.reset();   // writes the final header and closes the file
    if (! error->message.empty())
    {
        temporary.deleteFile();
        throwIfFailed ("finishing");
    }
    std::string why;
    if (! replaceFile (temporary, finalFile, why))
    {
        temporary.deleteFile();
        throw std::runtime_error ("cannot put the finished file in place as " + finalFile.getFullPathName().toStdString() + ": " + why);
    }
}

void AtomicOutputFile::throwIfFailed (const char* stage)
{
    if (error->message.empty())
        return;
    throw std::runtime_error (std::string (stage) + " " + finalFile.getFileName().toStdString() + " failed: " + error->message
                              + " (is the disk full?); nothing was left under that name");
}
} // namespace vesk::render
