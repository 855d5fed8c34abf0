// The thumbnail reloaded again and again while it paints and its worker computes: every
// computation reads material it holds itself, and files given as readers are read on the
// worker while newer material replaces them. Run under ThreadSanitizer in the stress leg.

#include "complexdata/ui/KobuAudioThumbnail.h"

#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <memory>

namespace kobu
{

namespace
{
    /** A stereo 32-bit float WAV in memory with one click. */
    juce::MemoryBlock stereoWav (int numSamples)
    {
        juce::AudioSampleBuffer b (2, numSamples);
        b.clear();
        b.setSample (1, numSamples / 2, 1.0f);

        juce::MemoryBlock block;
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::MemoryOutputStream (block, false), 44100.0,
                                                                              2, 32, {}, 0));
        writer->writeFromAudioSampleBuffer (b, 0, numSamples);
        writer.reset();
        return block;
    }

    /** Counts the files a thumbnail announces. */
    struct FileReads
    {
        std::atomic<int> count { 0 };
        JUCE_DECLARE_WEAK_REFERENCEABLE (FileReads)
    };
} // namespace

TEST (KobuAudioThumbnailStress, ReloadsWhilePainting)
{
    KobuAudioThumbnail thumbnail;
    thumbnail.spectrumAlpha = 0.5f;
    thumbnail.setSize (240, 80);

    const auto wav = stereoWav (60000);
    FileReads filesRead;
    thumbnail.bufferBroadcaster.addListener (filesRead, [] (FileReads& r, juce::var left, juce::var) { r.count += left.isVoid() ? 0 : 1; }, false);

    juce::Image image (juce::Image::ARGB, 240, 80, true);

    for (int round = 0; round < 40; ++round)
    {
        if (round % 3 == 1)
        {
            // A file, read on the worker; often replaced by the next round before it is read.
            thumbnail.setReader (juce::WavAudioFormat().createReaderFor (new juce::MemoryInputStream (wav, false), true));
        }
        else
        {
            // Each round's material is freed by the test at once.
            KobuAudioThumbnail::Material::Ptr m (new KobuAudioThumbnail::Material());
            m->buffer.setSize (2, 44100 + 997 * round);
            m->buffer.clear();
            m->buffer.setSample (0, round * 100, 1.0f);
            thumbnail.setMaterial (m);
        }

        thumbnail.setRange (round, 240 - round);
        juce::Graphics g (image);
        thumbnail.paintEntireComponent (g, true);
        test::dispatchPendingMessages();
    }

    ASSERT_TRUE (test::runMessageLoopUntil ("the last material's result", [&] { return thumbnail.isUpToDate(); }));
    EXPECT_EQ (thumbnail.getMaterial()->buffer.getNumSamples(), 44100 + 997 * 39);
    EXPECT_FALSE (thumbnail.getWaveform (1).isEmpty());

    // The last file: read on the worker, it becomes the material.
    thumbnail.setReader (juce::WavAudioFormat().createReaderFor (new juce::MemoryInputStream (wav, false), true));
    ASSERT_TRUE (test::runMessageLoopUntil ("the file's result", [&] { return thumbnail.isUpToDate(); }));
    EXPECT_EQ (thumbnail.getMaterial()->buffer.getNumSamples(), 60000);
    EXPECT_FLOAT_EQ (thumbnail.getMaterial()->buffer.getSample (1, 30000), 1.0f);
    EXPECT_GE (filesRead.count.load(), 1);
}

} // namespace kobu
