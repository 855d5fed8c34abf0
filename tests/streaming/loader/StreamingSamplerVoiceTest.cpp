// The streaming voice: both outputs from a mono sound, interpolation at a pitch (bit for bit,
// in every layout of the data and with pitch values), the pitch limit of streamed samples, the
// end of a sample, the end of a voice whose data is late and the release start of a looping
// sample held in memory.

#include "VoiceTestHelpers.h"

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
    // Each output sample is the straight line between the two samples around the position,
    // the position stepped on in single precision from the block's fraction, bit for bit.
    struct Case
    {
        const char* name;
        int numChannels;
        double pitch;
        bool pitchData;
    };

    const Case cases[] = {
        { "mono, unit pitch",        1, 1.0,  false },
        { "mono, 1.75",              1, 1.75, false },
        { "stereo, 0.5",             2, 0.5,  false },
        { "stereo, 1.3",             2, 1.3,  false },
        { "mono, pitch values",      1, 1.0,  true },
        { "stereo, pitch values",    2, 1.0,  true },
    };

    constexpr int blockSize = 256;
    constexpr int length = 8000;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = writeSineWav (folder, "layout" + juce::String (c.numChannels) + ".wav", length, 443.0, 0.7f, c.numChannels);

        // The sample as its reader gives it.
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
        ASSERT_NE (reader, nullptr);
        juce::AudioBuffer<float> data (c.numChannels, length);
        reader->read (&data, 0, length, 0, true, true);

        StreamingSamplerSound::Ptr sound (new StreamingSamplerSound (file, &soundPool));
        sound->setPreloadSize (-1);

        VoiceRig rig (&pool, blockSize);
        rig.start (sound.get(), c.pitch);
        ASSERT_TRUE (rig.voice.isActive());

        std::vector<float> pitchValues (blockSize);

        for (int i = 0; i < blockSize; ++i)
            pitchValues[(size_t) i] = 0.6f + 0.9f * (float) ((i * 37) % 101) / 101.0f;

        double position = 0.0;

        for (int block = 0; block < 4; ++block)
        {
            double advance = c.pitch * blockSize;

            if (c.pitchData)
            {
                advance = 0.0;

                for (float v : pitchValues)
                    advance += (double) v;

                rig.voice.setPitchData (pitchValues.data());
            }

            rig.output.setSize (2, blockSize, false, false, true);
            rig.output.clear();
            rig.voice.setBlockAdvance (advance);
            rig.voice.renderNextBlock (rig.output, 0, blockSize);

            const int base = (int) std::floor (position);
            float p = (float) (position - (double) base);

            for (int i = 0; i < blockSize; ++i)
            {
                const int index = (int) p;
                const float f = p - (float) index;

                for (int ch = 0; ch < 2; ++ch)
                {
                    const float* x = data.getReadPointer (juce::jmin (ch, c.numChannels - 1), base);
                    const float expected = x[index] * (1.0f - f) + x[index + 1] * f;
                    ASSERT_EQ (rig.output.getSample (ch, i), expected) << "block " << block << ", sample " << i << ", channel " << ch;
                }

                p += c.pitchData ? pitchValues[(size_t) i] : (float) c.pitch;
            }

            position += advance;
        }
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
