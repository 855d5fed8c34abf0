// The loader of a streaming voice: buffer sizes and formats, bit-exact streaming of long files
// and monolith samples through the loading thread, a thread that is too late (also at a voice's
// first note, with buffers made from used memory), and samples held wholly in memory.

#include "streaming/loader/SampleLoader.h"
#include "VoiceTestHelpers.h"
#include "../codec/MavoTestHelpers.h"
#include "support/MessageLoop.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace kobu::test
{

namespace sampleLoaderTest
{
    using voiceTest::voiceValue;
    using voiceTest::writeVoiceWav;

    /** Holds the loading thread until opened, so that requests queue up behind it. */
    struct LoaderGate : public SampleThreadPool::Job
    {
        LoaderGate() : Job ("LoaderGate") {}

        JobStatus run() override
        {
            entered.store (true);
            EXPECT_TRUE (waitUntil ("the test to open the gate", [this] { return opened.load(); }));
            return jobHasFinished;
        }

        std::atomic<bool> entered { false }, opened { false };
    };

    struct LoaderFixture : public ::testing::Test
    {
        void TearDown() override
        {
            pool.stop (10000);
        }

        /** Waits until the loader's last request has been carried out. */
        ::testing::AssertionResult waitForFill (SampleLoader& loader)
        {
            return waitUntil ("the loading thread to fill the next buffer", [&] { return ! loader.isQueued(); });
        }

        TemporaryFolder folder;
        StreamingSamplerSoundPool soundPool;
        SampleThreadPool pool;
    };
}

using namespace sampleLoaderTest;
using SampleLoaderTest = sampleLoaderTest::LoaderFixture;

TEST_F (SampleLoaderTest, StreamingBuffersHoldAtLeastEightHostBlocks)
{
    const struct { int bufferSize, hostBlock, expected; } cases[] = {
        { 4096, 1024, 8192 },
        { 4096, 256, 4096 },
        { 16384, 1024, 16384 },
    };

    for (const auto& c : cases)
    {
        SampleLoader loader (&pool);
        loader.setBufferSize (c.bufferSize);
        loader.setMinimumBufferSize (8 * c.hostBlock);
        EXPECT_EQ (loader.getStreamingBufferSize(), c.expected) << c.bufferSize << " at " << c.hostBlock;
    }

    // A new format keeps the streaming size.
    SampleLoader loader (&pool);
    loader.setMinimumBufferSize (8192);
    loader.setStreamingBufferDataType (false);
    EXPECT_FALSE (loader.isStreamingBufferFloat());
    EXPECT_EQ (loader.getStreamingBufferSize(), 8192);
    EXPECT_FALSE (loader.getReadBuffer()->isFloatingPoint());
}

TEST_F (SampleLoaderTest, ALongFileStreamsBitExact)
{
    constexpr int length = 1000000;
    StreamingSamplerSound::Ptr sound (new StreamingSamplerSound (writeVoiceWav (folder, "long.wav", length), &soundPool));
    sound->setPreloadSize (4096);
    ASSERT_FALSE (sound->isEntireSampleLoaded());

    pool.startThread();

    // Block lengths that fall on buffer ends and ones that cross them.
    for (const int block : { 512, 1000 })
    {
        SCOPED_TRACE ("blocks of " + std::to_string (block));
        SampleLoader loader (&pool);
        loader.setMinimumBufferSize (8 * 1024);
        mavo::MavoSampleBuffer temp (true, 2, 2 * block + 8);

        loader.startNote (sound.get(), 0);
        int firstWrong = -1;

        for (int uptime = 0; uptime < length + 2 * block && firstWrong < 0; uptime += block)
        {
            ASSERT_TRUE (waitForFill (loader));
            ASSERT_TRUE (loader.advanceReadIndex (uptime)) << "at " << uptime;

            const auto where = loader.getBufferForRead (temp, block);
            const auto& data = where.buffer->getFloatBuffer();

            for (int j = 0; j < block && firstWrong < 0; ++j)
            {
                const float expected = uptime + j < length ? voiceValue (uptime + j) : 0.0f;

                if (data.getSample (0, where.offset + j) != expected)
                    firstWrong = uptime + j;
            }
        }

        EXPECT_EQ (firstWrong, -1);
        EXPECT_GT (sound->getFileReader().voiceCount.load(), 0);
        loader.reset();
        EXPECT_TRUE (waitUntil ("the unmapper to give the file back", [&] { return sound->getFileReader().voiceCount.load() == 0; }));
    }
}

TEST_F (SampleLoaderTest, AMonolithSampleStreamsBitExact)
{
    // Two stereo samples back to back in one channel file; the second one streams.
    const auto signal = mavo::test::makeSignal ("noise", 2, 300000, 7);
    const auto bytes = mavo::test::encode (signal, 48000.0);
    const auto file = folder.getChildFile ("Map.ch1");
    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));

    constexpr int offset = 70000, length = 200000;
    MavoMonolithInfo::Ptr info (new MavoMonolithInfo());
    info->addChannelFile (file);
    info->addSample ({ 48000.0, 50000, 0, 0 });
    info->addSample ({ 48000.0, length, offset, 0 });
    ASSERT_TRUE (info->openReaders().wasOk());

    StreamingSamplerSound::Ptr sound (new StreamingSamplerSound (info, 0, 1, &soundPool));
    sound->setPreloadSize (4096);
    ASSERT_FALSE (sound->isEntireSampleLoaded());
    ASSERT_EQ (sound->getSampleLength(), length);
    ASSERT_TRUE (sound->isStereo());

    const auto expected = [&] (int channel, int i) -> std::int16_t
    {
        if (i >= length)
            return 0;

        const double y = (double) signal[(size_t) channel][(size_t) (offset + i)] * 32767.0;
        return (std::int16_t) juce::jlimit (-32767.0, 32767.0, std::nearbyint (y));
    };

    pool.startThread();

    for (const int block : { 512, 1000 })
    {
        SCOPED_TRACE ("blocks of " + std::to_string (block));
        SampleLoader loader (&pool);
        loader.setStreamingBufferDataType (false);
        loader.setMinimumBufferSize (8 * 1024);
        mavo::MavoSampleBuffer temp (false, 2, 2 * block + 8);

        loader.startNote (sound.get(), 0);
        int firstWrong = -1, wrongChannel = -1;

        for (int uptime = 0; uptime < length + 2 * block && firstWrong < 0; uptime += block)
        {
            ASSERT_TRUE (waitForFill (loader));
            ASSERT_TRUE (loader.advanceReadIndex (uptime)) << "at " << uptime;

            const auto where = loader.getBufferForRead (temp, block);
            ASSERT_FALSE (where.buffer->isFloatingPoint());
            ASSERT_TRUE (where.buffer->getRanges().isEmpty()) << "at " << uptime;

            for (int ch = 0; ch < 2 && firstWrong < 0; ++ch)
            {
                const auto* data = where.buffer->getChannel (ch).getData() + where.offset;

                for (int j = 0; j < block && firstWrong < 0; ++j)
                {
                    if (data[j] != expected (ch, uptime + j))
                    {
                        firstWrong = uptime + j;
                        wrongChannel = ch;
                    }
                }
            }
        }

        EXPECT_EQ (firstWrong, -1) << "channel " << wrongChannel;
        loader.reset();
        EXPECT_EQ (sound->getFileReader().voiceCount.load(), 0);
    }
}

TEST_F (SampleLoaderTest, ANormalisedMonolithSampleStreamsAtItsOwnLevelOnBothChannels)
{
    // A quiet sample stored with normalisation (its values shifted up): the 16-bit buffers a
    // voice reads must carry the shifts, so that it plays as quiet as it was recorded, on both
    // channels, also where a mono sample is copied into the two-channel streaming buffers.
    constexpr int length = 60000, block = 512;

    for (const int numChannels : { 1, 2 })
    {
        SCOPED_TRACE (std::to_string (numChannels) + " channel(s)");

        mavo::test::Channels signal ((size_t) numChannels, std::vector<float> ((size_t) length));

        for (int ch = 0; ch < numChannels; ++ch)
            for (int i = 0; i < length; ++i)
                signal[(size_t) ch][(size_t) i] = 0.001f * (float) (ch + 1) * std::sin ((float) i * 0.01f);

        const auto bytes = mavo::test::encode (signal, 48000.0, 2);
        const auto file = folder.getChildFile ("Quiet" + juce::String (numChannels) + ".ch1");
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));

        MavoMonolithInfo::Ptr info (new MavoMonolithInfo());
        info->addChannelFile (file);
        info->addSample ({ 48000.0, length, 0, 0 });
        ASSERT_TRUE (info->openReaders().wasOk());

        StreamingSamplerSound::Ptr sound (new StreamingSamplerSound (info, 0, 0, &soundPool));
        sound->setPreloadSize (4096);
        ASSERT_FALSE (sound->isEntireSampleLoaded());

        if (! pool.isThreadRunning())
            pool.startThread();

        SampleLoader loader (&pool);
        loader.setStreamingBufferDataType (false);
        loader.setMinimumBufferSize (8 * 1024);
        mavo::MavoSampleBuffer temp (false, 2, 2 * block + 8);
        loader.startNote (sound.get(), 0);

        float left[block], right[block];
        float* channels[2] = { left, right };
        double worst = 0.0;
        int worstAt = -1;

        for (int uptime = 0; uptime + block <= length; uptime += block)
        {
            ASSERT_TRUE (waitForFill (loader));
            ASSERT_TRUE (loader.advanceReadIndex (uptime)) << "at " << uptime;

            const auto where = loader.getBufferForRead (temp, block);
            ASSERT_FALSE (where.buffer->isFloatingPoint());
            where.buffer->convertToFloat (channels, 2, where.offset, block);

            for (int ch = 0; ch < 2; ++ch)
            {
                const auto& expected = signal[(size_t) juce::jmin (ch, numChannels - 1)];

                for (int j = 0; j < block; ++j)
                {
                    const double error = std::abs ((double) channels[ch][j] - (double) expected[(size_t) (uptime + j)]);

                    if (error > worst)
                    {
                        worst = error;
                        worstAt = uptime + j;
                    }
                }
            }
        }

        EXPECT_LT (worst, 2.0e-5) << "worst at sample " << worstAt;
        loader.reset();
    }
}

TEST_F (SampleLoaderTest, AThreadThatIsTooLateFailsTheReadAndClearsTheWriteBuffer)
{
    StreamingSamplerSound::Ptr sound (new StreamingSamplerSound (writeVoiceWav (folder, "late.wav", 200000), &soundPool));
    sound->setPreloadSize (4096);

    SampleLoader loader (&pool);
    loader.setMinimumBufferSize (8192);
    pool.startThread();

    loader.startNote (sound.get(), 0);
    ASSERT_TRUE (waitForFill (loader));

    // First swap: reads the filled buffer, asks for the next one, which the held thread
    // never starts.
    LoaderGate gate;
    pool.addJob (&gate);
    ASSERT_TRUE (waitUntil ("the loading thread to be held", [&] { return gate.entered.load(); }));

    ASSERT_TRUE (loader.advanceReadIndex (4096));
    EXPECT_GT (loader.getReadBuffer()->getFloatBuffer().getMagnitude (0, 0, 8192), 0.0f);

    // The next swap would read the buffer that is still queued for filling: counted as late.
    const auto lateBefore = SampleLoader::getNumLateBuffers();
    EXPECT_FALSE (loader.advanceReadIndex (4096 + 8192));
    EXPECT_EQ (loader.getWriteBuffer()->getFloatBuffer().getMagnitude (0, 0, 8192), 0.0f);
    EXPECT_EQ (SampleLoader::getNumLateBuffers(), lateBefore + 1);

    gate.opened.store (true);
    ASSERT_TRUE (waitForFill (loader));
    loader.reset();
}

TEST_F (SampleLoaderTest, AVoicesFirstNotePlaysSilenceNotTheOldContentsOfItsBuffersWhenTheThreadIsLate)
{
    StreamingSamplerSound::Ptr sound (new StreamingSamplerSound (writeVoiceWav (folder, "first.wav", 200000), &soundPool));
    sound->setPreloadSize (4096);
    ASSERT_FALSE (sound->isEntireSampleLoaded());
    pool.startThread();

    // Memory that held loud samples before, given back to the allocator: the loaders' streaming
    // buffers (two of 2 x 4096 floats each, as juce::AudioBuffer asks for them) are made from it.
    constexpr size_t bufferBytes = 2 * 4096 * sizeof (float) + 3 * sizeof (float*) + 32;
    constexpr int numLoaders = 8;
    std::vector<void*> used;
    void* guard = nullptr;

    for (int i = 0; i < 2 * numLoaders; ++i)
    {
        auto* block = static_cast<float*> (std::malloc (bufferBytes));
        ASSERT_NE (block, nullptr);
        std::fill (block, block + bufferBytes / sizeof (float), 0.5f);
        used.push_back (block);
    }

    guard = std::malloc (64);   // keeps the blocks from going back to the system

    for (auto* block : used)
        std::free (block);

    std::vector<std::unique_ptr<SampleLoader>> loaders;

    for (int i = 0; i < numLoaders; ++i)
        loaders.push_back (std::make_unique<SampleLoader> (&pool));

    int madeFromUsedMemory = 0;

    for (auto& loader : loaders)
        if (loader->getReadBuffer()->getFloatBuffer().getMagnitude (0, 0, 4096) > 0.0f
             || loader->getWriteBuffer()->getFloatBuffer().getMagnitude (0, 0, 4096) > 0.0f)
            ++madeFromUsedMemory;

    std::free (guard);

    if (madeFromUsedMemory == 0)
        GTEST_SKIP() << "the allocator made every streaming buffer from fresh memory";

    // The loading thread is held: no first fill runs.
    LoaderGate gate;
    pool.addJob (&gate);
    ASSERT_TRUE (waitUntil ("the loading thread to be held", [&] { return gate.entered.load(); }));

    mavo::MavoSampleBuffer temp (true, 2, 1024);
    constexpr int block = 512, beforeEnd = 100;

    for (size_t i = 0; i < loaders.size(); ++i)
    {
        SCOPED_TRACE ("loader " + std::to_string (i));
        auto& loader = *loaders[i];
        loader.startNote (sound.get(), 0);

        // A block across the preload's end reads the first streaming buffer, not filled yet.
        ASSERT_TRUE (loader.advanceReadIndex (4096 - beforeEnd));
        const auto where = loader.getBufferForRead (temp, block);
        const auto& data = where.buffer->getFloatBuffer();

        EXPECT_EQ (data.getSample (0, where.offset), voiceValue (4096 - beforeEnd));
        EXPECT_EQ (data.getMagnitude (0, where.offset + beforeEnd, block - beforeEnd), 0.0f);
        EXPECT_EQ (data.getMagnitude (1, where.offset + beforeEnd, block - beforeEnd), 0.0f);

        // The swap is late: the buffer the voice reads next was never filled.
        EXPECT_FALSE (loader.advanceReadIndex (4096 + 10));
        EXPECT_EQ (loader.getReadBuffer()->getFloatBuffer().getMagnitude (0, 4096), 0.0f);
        EXPECT_EQ (loader.getWriteBuffer()->getFloatBuffer().getMagnitude (0, 4096), 0.0f);
    }

    gate.opened.store (true);

    for (auto& loader : loaders)
    {
        ASSERT_TRUE (waitForFill (*loader));
        loader->reset();
    }
}

TEST_F (SampleLoaderTest, ASampleInMemoryNeedsNoThreadAndWrapsItsLoop)
{
    StreamingSamplerSound::Ptr sound (new StreamingSamplerSound (writeVoiceWav (folder, "short.wav", 3000), &soundPool));
    sound->setLoop (true, 1000, 2000);
    sound->setPreloadSize (-1);
    sound->applyLoopChanges();
    ASSERT_TRUE (sound->isEntireSampleLoaded());

    SampleLoader loader (&pool);   // the pool's thread is not even started
    loader.startNote (sound.get(), 0);
    EXPECT_FALSE (loader.isQueued());

    mavo::MavoSampleBuffer temp (true, 2, 600);

    // The preload holds the loop unrolled; beyond its end the loader moves back by a loop.
    for (const int uptime : { 500, 2500, 3100, 4050 })
    {
        ASSERT_TRUE (loader.advanceReadIndex (uptime));
        const auto where = loader.getBufferForRead (temp, 256);
        const int filePos = uptime < 2000 ? uptime : 1000 + (uptime - 1000) % 1000;
        EXPECT_EQ (where.buffer->getFloatBuffer().getSample (0, where.offset), voiceValue (filePos)) << uptime;
    }

    EXPECT_FALSE (loader.isQueued());

    // A release switch only moves the read index.
    loader.requestReleaseStart();
    EXPECT_TRUE (loader.advanceReadIndex (700));
    EXPECT_EQ (loader.getReadIndex(), 700.0);
    EXPECT_EQ (loader.getReadBuffer(), &sound->getPreloadBuffer());
}

} // namespace kobu::test
