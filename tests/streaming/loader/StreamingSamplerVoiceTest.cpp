// The streaming voice: both outputs from a mono sound, interpolation at a pitch (bit for bit,
// in every layout of the data and with pitch values; against a double-precision reference over
// long blocks), the pitch limit of streamed samples, the end of a sample, the end of a voice
// whose data is late, the release start of a looping sample held in memory and the peak that a
// sound with a release start follows.

#include "VoiceTestHelpers.h"
#include "../codec/MavoTestHelpers.h"
#include "streaming/loader/MavoMonolithInfo.h"

#include <limits>
#include <vector>

namespace kobu::test
{

namespace voiceTest
{
    struct VoiceFixture : public ::testing::Test
    {
        void TearDown() override    { pool.stop (10000); }

        TemporaryFolder folder;
        StreamingSamplerSoundPool soundPool;
        SampleThreadPool pool;
    };

    /** Holds the loading thread until opened. */
    struct VoiceGate : public SampleThreadPool::Job
    {
        VoiceGate() : Job ("VoiceGate") {}

        JobStatus run() override
        {
            entered.store (true);
            EXPECT_TRUE (waitUntil ("the test to open the gate", [this] { return opened.load(); }));
            return jobHasFinished;
        }

        std::atomic<bool> entered { false }, opened { false };
    };

    /** Renders one block of the rig's voice at a fixed pitch, or with the given pitch values,
        telling the voice the block's advance as its owner would; answers that advance. */
    inline double renderStreamingBlock (VoiceRig& rig, double pitch, const std::vector<float>* pitchValues, int blockSize)
    {
        double advance = pitch * blockSize;

        if (pitchValues != nullptr)
        {
            advance = 0.0;

            for (float v : *pitchValues)
                advance += (double) v;

            rig.voice.setPitchData (pitchValues->data());
        }

        rig.output.setSize (2, blockSize, false, false, true);
        rig.output.clear();
        rig.voice.setBlockAdvance (advance);
        rig.voice.renderNextBlock (rig.output, 0, blockSize);
        return advance;
    }
}

using namespace voiceTest;
using StreamingSamplerVoiceTest = voiceTest::VoiceFixture;

TEST_F (StreamingSamplerVoiceTest, AMonoSoundFeedsBothOutputsAtThePitch)
{
    StreamingSamplerSound::Ptr sound (new StreamingSamplerSound (writeVoiceWav (folder, "mono.wav", 5000), &soundPool));
    sound->setPreloadSize (-1);

    for (const double pitch : { 1.0, 0.5, 1.75 })
    {
        SCOPED_TRACE ("pitch " + std::to_string (pitch));
        VoiceRig rig (&pool, 256);
        rig.start (sound.get(), pitch);
        ASSERT_TRUE (rig.voice.isActive());

        double position = 0.0;

        for (int block = 0; block < 4; ++block)
        {
            rig.render (256);

            for (int i = 0; i < 256; ++i)
            {
                const double p = position + i * pitch;
                const int index = (int) p;
                const float f = (float) (p - index);
                const float expected = voiceValue (index) * (1.0f - f) + voiceValue (index + 1) * f;

                ASSERT_NEAR (rig.output.getSample (0, i), expected, 1.0e-5f) << "block " << block << ", sample " << i;
                ASSERT_EQ (rig.output.getSample (1, i), rig.output.getSample (0, i)) << "block " << block << ", sample " << i;
            }

            position += 256 * pitch;
        }
    }
}

TEST_F (StreamingSamplerVoiceTest, EveryLayoutAndPitchReadsTheSampleExactlyAsTheInterpolationFormula)
{
    // Each output sample is the straight line between the two samples around the position, bit
    // for bit. The position is the block's fraction plus i x the pitch, or plus the running
    // sum of the pitch values, in double precision. 16-bit data (a monolith held in memory)
    // is read as integers and scaled.
    struct Case
    {
        const char* name;
        int numChannels;
        double pitch;
        bool pitchData, sixteenBit;
    };

    const Case cases[] = {
        { "mono, unit pitch",               1, 1.0,  false, false },
        { "mono, 1.75",                     1, 1.75, false, false },
        { "stereo, 0.5",                    2, 0.5,  false, false },
        { "stereo, 1.3",                    2, 1.3,  false, false },
        { "mono, pitch values",             1, 1.0,  true,  false },
        { "stereo, pitch values",           2, 1.0,  true,  false },
        { "mono 16-bit, 0.77",              1, 0.77, false, true },
        { "stereo 16-bit, 1.3",             2, 1.3,  false, true },
        { "stereo 16-bit, pitch values",    2, 1.0,  true,  true },
    };

    constexpr int blockSize = 256;
    constexpr int length = 8000;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto name = "layout" + juce::String (c.numChannels) + (c.sixteenBit ? "i" : "f");
        StreamingSamplerSound::Ptr sound;
        juce::AudioBuffer<float> data (c.numChannels, length);
        MavoMonolithInfo::Ptr info;

        if (c.sixteenBit)
        {
            const auto signal = mavo::test::makeSignal ("noise", c.numChannels, length, 3);
            const auto bytes = mavo::test::encode (signal, voiceRate);
            const auto file = folder.getChildFile (name + ".ch1");
            ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));

            info = new MavoMonolithInfo();
            info->addChannelFile (file);
            info->addSample ({ voiceRate, length, 0, 0 });
            ASSERT_TRUE (info->openReaders().wasOk());
            sound = new StreamingSamplerSound (info, 0, 0, &soundPool);
            sound->setPreloadSize (-1);

            // The sample as the voice holds it: 16-bit values, scaled as the voice scales them.
            const auto& preload = sound->getPreloadBuffer();
            ASSERT_FALSE (preload.isFloatingPoint());
            ASSERT_GE (preload.getNumSamples(), length);

            for (int ch = 0; ch < c.numChannels; ++ch)
                for (int i = 0; i < length; ++i)
                    data.setSample (ch, i, (float) preload.getChannel (ch).getData()[i] * mavo::StreamFormat::int16ToFloat);
        }
        else
        {
            const auto file = writeSineWav (folder, name + ".wav", length, 443.0, 0.7f, c.numChannels);

            // The sample as its reader gives it.
            juce::WavAudioFormat wav;
            std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
            ASSERT_NE (reader, nullptr);
            reader->read (&data, 0, length, 0, true, true);

            sound = new StreamingSamplerSound (file, &soundPool);
            sound->setPreloadSize (-1);
        }

        VoiceRig rig (&pool, blockSize);
        rig.start (sound.get(), c.pitch);
        ASSERT_TRUE (rig.voice.isActive());

        std::vector<float> pitchValues (blockSize);

        for (int i = 0; i < blockSize; ++i)
            pitchValues[(size_t) i] = 0.6f + 0.9f * (float) ((i * 37) % 101) / 101.0f;

        double position = 0.0;

        for (int block = 0; block < 4; ++block)
        {
            const double advance = renderStreamingBlock (rig, c.pitch, c.pitchData ? &pitchValues : nullptr, blockSize);

            const int base = (int) std::floor (position);
            const double frac = position - (double) base;
            double sum = frac;

            for (int i = 0; i < blockSize; ++i)
            {
                const double p = c.pitchData ? sum : frac + (double) i * c.pitch;
                const int index = (int) p;
                const float f = (float) (p - (double) index);

                for (int ch = 0; ch < 2; ++ch)
                {
                    const float* x = data.getReadPointer (juce::jmin (ch, c.numChannels - 1), base);
                    const float expected = x[index] * (1.0f - f) + x[index + 1] * f;
                    ASSERT_EQ (rig.output.getSample (ch, i), expected) << "block " << block << ", sample " << i << ", channel " << ch;
                }

                if (c.pitchData)
                    sum += (double) pitchValues[(size_t) i];
            }

            position += advance;
        }
    }
}

TEST_F (StreamingSamplerVoiceTest, LongBlocksStayOnTheExactPositionsOfTheSample)
{
    // Against a reference interpolated in double precision at the exact positions: only the
    // rounding of one interpolation remains, however far into a long block. A position stepped
    // on sample by sample in single precision drifts by many times that (its error is
    // computed beside ours); at the block's end it would no longer meet the next block's start.
    struct Case
    {
        const char* name;
        double pitch;
        bool pitchData;
    };

    const Case cases[] = {
        { "1.37",           1.37,  false },
        { "0.613",          0.613, false },
        { "pitch values",   1.0,   true },
    };

    constexpr int blockSize = 4096;
    constexpr int length = 40000;
    const auto file = writeSineWav (folder, "long.wav", length, 443.0, 0.7f, 2);

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    ASSERT_NE (reader, nullptr);
    juce::AudioBuffer<float> data (2, length);
    reader->read (&data, 0, length, 0, true, true);

    StreamingSamplerSound::Ptr sound (new StreamingSamplerSound (file, &soundPool));
    sound->setPreloadSize (-1);

    std::vector<float> pitchValues (blockSize);

    for (int i = 0; i < blockSize; ++i)
        pitchValues[(size_t) i] = 0.7f + 0.6f * (float) ((i * 53) % 97) / 97.0f;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        VoiceRig rig (&pool, blockSize);
        rig.start (sound.get(), c.pitch);
        ASSERT_TRUE (rig.voice.isActive());

        double position = 0.0, ourError = 0.0, steppedError = 0.0;

        for (int block = 0; block < 3; ++block)
        {
            const double advance = renderStreamingBlock (rig, c.pitch, c.pitchData ? &pitchValues : nullptr, blockSize);

            float stepped = (float) (position - std::floor (position));
            const int base = (int) std::floor (position);
            double sum = 0.0;

            for (int i = 0; i < blockSize; ++i)
            {
                const auto at = [&data] (int ch, double p)
                {
                    const int index = (int) p;
                    const double f = p - (double) index;
                    const float* x = data.getReadPointer (ch);
                    return (double) x[index] + ((double) x[index + 1] - (double) x[index]) * f;
                };

                const double exact = position + (c.pitchData ? sum : (double) i * c.pitch);

                for (int ch = 0; ch < 2; ++ch)
                {
                    const double reference = at (ch, exact);
                    ourError = std::max (ourError, std::abs ((double) rig.output.getSample (ch, i) - reference));
                    steppedError = std::max (steppedError, std::abs (at (ch, (double) base + (double) stepped) - reference));
                }

                sum += (double) pitchValues[(size_t) i];
                stepped += c.pitchData ? pitchValues[(size_t) i] : (float) c.pitch;
            }

            position += advance;
        }

        EXPECT_LT (ourError, 1.0e-6);
        EXPECT_LE (ourError, steppedError);
    }
}

TEST_F (StreamingSamplerVoiceTest, PitchIsLimitedWhileTheSampleStreams)
{
    StreamingSamplerSound::Ptr streamed (new StreamingSamplerSound (writeVoiceWav (folder, "long.wav", 100000), &soundPool));
    streamed->setPreloadSize (4096);
    StreamingSamplerSound::Ptr inMemory (new StreamingSamplerSound (writeVoiceWav (folder, "short.wav", 3000), &soundPool));
    inMemory->setPreloadSize (-1);

    const struct { StreamingSamplerSound* sound; double pitch, expected; } cases[] = {
        { streamed.get(), 12.0, 8.0 },
        { streamed.get(), 3.0, 3.0 },
        { inMemory.get(), 12.0, 12.0 },
    };

    for (const auto& c : cases)
    {
        VoiceRig rig (&pool, 256);
        rig.start (c.sound, c.pitch);
        EXPECT_EQ (rig.voice.getUptimeDelta(), c.expected) << c.pitch;
        rig.voice.resetVoice();
    }
}

TEST_F (StreamingSamplerVoiceTest, ASampleEndsWhenThePositionReachesItsLength)
{
    StreamingSamplerSound::Ptr sound (new StreamingSamplerSound (writeVoiceWav (folder, "end.wav", 3000), &soundPool));
    sound->setPreloadSize (-1);

    VoiceRig rig (&pool, 500);
    rig.start (sound.get(), 1.0);

    for (int block = 0; block < 5; ++block)
    {
        rig.render (500);
        ASSERT_TRUE (rig.voice.isActive()) << "after " << rig.voice.getVoiceUptime() << " samples";
    }

    // Position 3000 = the length.
    rig.render (500);
    EXPECT_FALSE (rig.voice.isActive());
    EXPECT_EQ (rig.voice.getLoader().getSound(), nullptr);
}

TEST_F (StreamingSamplerVoiceTest, EverySampleOfASpanIsWrittenAndNothingOutsideIt)
{
    // The sampler does not clear a voice's span before the voice renders it: the voice writes
    // each of its samples, silence where it has nothing to play (past the sample's end, or with
    // no sound), and leaves the rest of the buffer alone.
    StreamingSamplerSound::Ptr sound (new StreamingSamplerSound (writeVoiceWav (folder, "span.wav", 3000), &soundPool));
    sound->setPreloadSize (-1);

    constexpr float marker = 9.0f;
    constexpr int start = 100, span = 500;

    struct Case
    {
        const char* name;
        bool withSound;
        int blocksBefore;   // spans rendered before the one checked (the fifth span crosses the end at 1.3)
        double pitch;       // 0: pitch values of 1.3, below 0: pitch values that are not numbers
    };

    const Case cases[] = {
        { "inside the sample",              true,  1, 1.0 },
        { "across the sample's end",        true,  4, 1.3 },
        { "pitch values across the end",    true,  4, 0.0 },
        { "pitch values not a number",      true,  0, -1.0 },
        { "no sound",                       false, 0, 1.0 },
    };

    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<float> pitchValues ((size_t) span, 1.3f), nanValues ((size_t) span, nan);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        VoiceRig rig (&pool, start + span);

        if (c.withSound)
            rig.start (sound.get(), c.pitch > 0.0 ? c.pitch : 1.0);

        juce::AudioBuffer<float> output (2, start + span + 50);

        for (int block = 0; block <= c.blocksBefore; ++block)
        {
            for (int ch = 0; ch < 2; ++ch)
                juce::FloatVectorOperations::fill (output.getWritePointer (ch), marker, output.getNumSamples());

            // Pitch values that are not numbers give a block advance that is not one either.
            rig.voice.setPitchData (c.pitch > 0.0 ? nullptr : (c.pitch < 0.0 ? nanValues.data() : pitchValues.data()));
            rig.voice.setBlockAdvance (c.pitch < 0.0 ? (double) nan : (c.pitch > 0.0 ? c.pitch : 1.3) * span);
            rig.voice.renderNextBlock (output, start, span);
        }

        int markersInside = 0, changedOutside = 0, silentAtTheEnd = 0;

        for (int ch = 0; ch < 2; ++ch)
        {
            for (int i = 0; i < output.getNumSamples(); ++i)
            {
                const bool inside = i >= start && i < start + span;
                const float v = output.getSample (ch, i);
                markersInside += inside && v == marker ? 1 : 0;
                changedOutside += ! inside && v != marker ? 1 : 0;
            }

            silentAtTheEnd += output.getSample (ch, start + span - 1) == 0.0f ? 1 : 0;
        }

        EXPECT_EQ (markersInside, 0);
        EXPECT_EQ (changedOutside, 0);

        if (c.blocksBefore == 4 || ! c.withSound || c.pitch < 0.0)
        {
            EXPECT_EQ (silentAtTheEnd, 2) << "past the sample's end, without a sound or without a position, the span is silent";
        }
    }
}

TEST_F (StreamingSamplerVoiceTest, AVoiceWhoseDataIsLateClearsItsBlockAndEnds)
{
    StreamingSamplerSound::Ptr sound (new StreamingSamplerSound (writeVoiceWav (folder, "late.wav", 200000), &soundPool));
    sound->setPreloadSize (4096);
    pool.startThread();

    VoiceRig rig (&pool, 512);
    rig.start (sound.get(), 1.0);
    ASSERT_TRUE (waitUntil ("the first fill", [&] { return ! rig.voice.getLoader().isQueued(); }));

    VoiceGate gate;
    pool.addJob (&gate);
    ASSERT_TRUE (waitUntil ("the loading thread to be held", [&] { return gate.entered.load(); }));

    // Preload (4096) and the first streaming buffer (4096) play; the next one never comes.
    int blocks = 0;

    while (rig.voice.isActive() && blocks < 100)
    {
        rig.render (512);
        ++blocks;
    }

    EXPECT_FALSE (rig.voice.isActive());
    EXPECT_EQ (blocks, 16);
    EXPECT_EQ (rig.output.getMagnitude (0, 0, 512), 0.0f);
    EXPECT_EQ (rig.output.getMagnitude (1, 0, 512), 0.0f);

    gate.opened.store (true);
    ASSERT_TRUE (waitUntil ("the queue to run empty", [&] { return ! gate.isQueued() && ! rig.voice.getLoader().isQueued(); }));
}

TEST_F (StreamingSamplerVoiceTest, AReleaseAfterLoopingInMemoryGoesOnFromTheReleasePosition)
{
    constexpr int length = 40000, loopStart = 5000, loopEnd = 10000, releaseStart = 20000;
    StreamingSamplerSound::Ptr sound (new StreamingSamplerSound (writeVoiceWav (folder, "looped.wav", length), &soundPool));
    sound->setLoop (true, loopStart, loopEnd);
    sound->setReleaseStart (releaseStart);
    sound->setPreloadSize (-1);
    sound->applyLoopChanges();
    ASSERT_TRUE (sound->isEntireSampleLoaded());
    ASSERT_NE (sound->getReleaseStartData(), nullptr);
    const int fadeTime = sound->getReleaseStartOptions()->releaseFadeTime;

    const auto looped = [] (int p) { return p < loopEnd ? p : loopStart + (p - loopStart) % (loopEnd - loopStart); };

    // Block sizes that land on the sample's end and ones that cross it; the loop runs well past
    // the length of the sample before the note is released.
    for (const int block : { 500, 512 })
    {
        SCOPED_TRACE ("blocks of " + std::to_string (block));
        VoiceRig rig (&pool, block);
        rig.start (sound.get(), 1.0);

        while (rig.voice.getVoiceUptime() < 1.5 * length)
        {
            const int position = (int) rig.voice.getVoiceUptime();
            rig.render (block);
            ASSERT_TRUE (rig.voice.isActive());

            for (int i = 0; i < block; ++i)
                ASSERT_NEAR (rig.output.getSample (0, i), voiceValue (looped (position + i)), 1.0e-6f) << "looping, at " << position + i;
        }

        rig.voice.setReleaseStartPending();

        for (int i = 0; i < fadeTime / block + 2; ++i)
            rig.render (block);

        // After the fade the tail reads the sample on from the release position, without a
        // jump back by the loops played before the release.
        ASSERT_GT (rig.voice.getVoiceUptime(), releaseStart + fadeTime);
        ASSERT_LT (rig.voice.getVoiceUptime(), releaseStart + fadeTime + 3 * block);

        for (int b = 0; b < 10; ++b)
        {
            const int position = (int) rig.voice.getVoiceUptime();
            rig.render (block);
            ASSERT_TRUE (rig.voice.isActive());

            for (int i = 0; i < block; ++i)
                ASSERT_NEAR (rig.output.getSample (0, i), voiceValue (position + i), 1.0e-6f) << "release tail, at " << position + i;
        }
    }
}

TEST_F (StreamingSamplerVoiceTest, ASoundWithAReleaseStartFollowsThePeakOfEverySpan)
{
    // The release start matches its gain to the level the note had: every span measures the
    // peak of its left channel, which rises at once and falls with the options' smoothing.
    constexpr int length = 40000, releaseStart = 30000;

    struct Case { const char* name; bool loops; int block; };
    const Case cases[] = {
        { "plain, blocks of 1", false, 1 },
        { "plain, blocks of 64", false, 64 },
        { "plain, blocks of 500", false, 500 },
        { "looped, blocks of 64", true, 64 },
        { "looped, blocks of 512", true, 512 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        StreamingSamplerSound::Ptr sound (new StreamingSamplerSound (writeVoiceWav (folder, "peak.wav", length), &soundPool));

        if (c.loops)
            sound->setLoop (true, 5000, 10000);

        sound->setReleaseStart (releaseStart);
        sound->setPreloadSize (-1);
        sound->applyLoopChanges();
        ASSERT_TRUE (sound->isEntireSampleLoaded());
        auto* data = sound->getReleaseStartData();
        ASSERT_NE (data, nullptr);
        const float smoothing = sound->getReleaseStartOptions()->peakSmoothing;

        VoiceRig rig (&pool, c.block);
        rig.start (sound.get(), 1.0);
        ASSERT_EQ (data->currentPeak.load(), 0.0f);

        float expected = 0.0f;
        bool fell = false;

        for (int b = 0; b < 4000 / c.block + 40; ++b)
        {
            rig.render (c.block);
            ASSERT_TRUE (rig.voice.isActive());

            const auto range = juce::FloatVectorOperations::findMinAndMax (rig.output.getReadPointer (0), c.block);
            const float v = juce::jmax (std::abs (range.getStart()), std::abs (range.getEnd()));
            fell = fell || v < expected;
            expected = v > expected ? v : expected * (1.0f - smoothing) + v * smoothing;
            ASSERT_EQ (data->currentPeak.load(), expected) << "after block " << b;
        }

        // The sawtooth's level drops back at every wrap: the falling side was seen too.
        EXPECT_TRUE (fell);
    }
}

TEST_F (StreamingSamplerVoiceTest, ALoopEndingWithTheSampleIsPlayedFromMemoryAlone)
{
    // A sound wholly in memory, looping up to its last sample, with a release start (so that
    // the voice reads it through the sound, which applies the loop). Its file is closed and
    // deleted once loaded: a read that still went to the file would play silence there.
    struct Case { int sampleStart, loopStart, block; };

    const Case cases[] = { { 0, 20000, 500 }, { 0, 20000, 512 }, { 0, 29000, 333 }, { 3000, 20000, 512 }, { 3000, 29500, 500 } };
    constexpr int length = 30000;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "sample start " << c.sampleStart << ", loop start " << c.loopStart << ", blocks of " << c.block);

        const auto file = writeVoiceWav (folder, "loop-to-end.wav", length);
        StreamingSamplerSound::Ptr sound (new StreamingSamplerSound (file, &soundPool));
        sound->setSampleRange (c.sampleStart, length);
        sound->setLoop (true, c.loopStart, length);
        sound->setReleaseStart (c.loopStart - 1000);
        sound->setPreloadSize (-1);
        sound->applyLoopChanges();
        ASSERT_TRUE (sound->isEntireSampleLoaded());
        ASSERT_EQ (sound->getLoopEnd(), sound->getSampleEnd());

        sound->getFileReader().closeFileHandles (false);
        ASSERT_TRUE (file.deleteFile());

        const auto looped = [&] (int p) { return p < length ? p : c.loopStart + (p - c.loopStart) % (length - c.loopStart); };

        VoiceRig rig (&pool, c.block);
        rig.start (sound.get(), 1.0);

        while (rig.voice.getVoiceUptime() < 3 * length)
        {
            const int position = (int) rig.voice.getVoiceUptime();
            rig.render (c.block);
            ASSERT_TRUE (rig.voice.isActive());

            for (int i = 0; i < c.block; ++i)
                ASSERT_NEAR (rig.output.getSample (0, i), voiceValue (looped (c.sampleStart + position + i)), 1.0e-6f) << "at " << position + i;
        }
    }
}

} // namespace kobu::test
