// An output larger than a RIFF WAV file can describe (4 GiB) is written as RF64 and reads back
// whole: its length, its channels and its last samples. Release tier: it writes 4,3 GB.
#include "AtomicOutputFile.h"
#include <gtest/gtest.h>

TEST (LargeOutput, MoreThanFourGibibytesIsWrittenAsRf64AndReadsBackWhole)
{
    const auto dir = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("vesk-large-output-" + juce::Uuid().toString());
    ASSERT_TRUE (dir.createDirectory());
    const auto output = dir.getChildFile ("long.wav");

    constexpr int block = 1 << 16;
    constexpr juce::int64 frames = (juce::int64 (4) << 30) / 8 + 3 * block + 123;   // stereo float: 8 bytes a frame
    {
        vesk::render::AtomicOutputFile file (output, 48000.0, 2, 32);
        juce::AudioBuffer<float> b (2, block);
        b.clear();
        for (juce::int64 written = 0; written < frames; written += block)
        {
            const int n = (int) std::min<juce::int64> (block, frames - written);
            if (written + n == frames)
                for (int c = 0; c < 2; ++c)
                    b.setSample (c, n - 1, c == 0 ? 0.25f : -0.5f);   // the last frame, to find again
            file.write (b, 0, n);
        }
        file.commit();
    }

    juce::FileInputStream head (output);
    char magic[4] {};
    head.read (magic, 4);
    EXPECT_EQ (std::string (magic, 4), "RF64");
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::FileInputStream (output), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->lengthInSamples, frames);
    EXPECT_EQ (reader->numChannels, 2u);
    juce::AudioBuffer<float> last (2, 2);
    reader->read (&last, 0, 2, frames - 2, true, true);
    EXPECT_EQ (last.getSample (0, 1), 0.25f);
    EXPECT_EQ (last.getSample (1, 1), -0.5f);
    EXPECT_EQ (last.getSample (0, 0), 0.0f);
    reader.reset();
    dir.deleteRecursively();
}
