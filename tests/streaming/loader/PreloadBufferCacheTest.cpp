// The process's shared preload buffers: which reads share one, what a sound that writes into its
// preload does to the others, and when a buffer and its entry go.

#include "streaming/loader/PreloadBufferCache.h"
#include "streaming/loader/StreamingSamplerSound.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace kobu::test
{

namespace preloadCacheTest
{
    float sampleValue (int i)
    {
        return (float) ((i % 30000) - 15000) / 32768.0f;
    }

    juce::File writeCacheWav (const TemporaryFolder& folder, const juce::String& name, int length, int offset = 0)
    {
        auto file = folder.getChildFile (name);
        juce::AudioBuffer<float> data (1, length);

        for (int i = 0; i < length; ++i)
            data.setSample (0, i, sampleValue (i + offset));

        file.deleteFile();
        auto stream = file.createOutputStream();
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), 44100.0, 1, 16, {}, 0));
        EXPECT_NE (writer, nullptr);

        if (writer != nullptr)
        {
            stream.release();
            writer->writeFromAudioSampleBuffer (data, 0, length);
        }

        return file;
    }

    int firstWrongSample (const mavo::MavoSampleBuffer& b, int start, int count, const std::function<float (int)>& expected)
    {
        for (int i = 0; i < count; ++i)
            if (b.getFloatBuffer().getSample (0, start + i) != expected (start + i))
                return start + i;

        return -1;
    }

    PreloadBufferCache::Key makeKey()
    {
        PreloadBufferCache::Key key;
        key.sourcePath = "/samples/a.wav";
        key.sourceSize = 1000;
        key.sourceTime = 5;
        key.readLength = 100;
        key.bufferSize = 2048;
        key.numChannels = 1;
        return key;
    }

    std::function<std::unique_ptr<mavo::MavoSampleBuffer>()> countedRead (int& reads, int size = 2048)
    {
        return [&reads, size]
        {
            ++reads;
            return std::make_unique<mavo::MavoSampleBuffer> (true, 1, size);
        };
    }

    struct CacheSoundFixture : public ::testing::Test
    {
        TemporaryFolder folder;
        StreamingSamplerSoundPool pool;
    };
}

using namespace preloadCacheTest;
using PreloadBufferCacheSoundTest = preloadCacheTest::CacheSoundFixture;

TEST (PreloadBufferCacheTest, OnlyAnEqualKeyGetsTheBufferReadBefore)
{
    using Key = PreloadBufferCache::Key;
    struct Case { const char* change; std::function<void (Key&)> apply; };

    const std::vector<Case> cases = {
        { "another file",          [] (Key& k) { k.sourcePath = "/samples/b.wav"; } },
        { "the file's size",       [] (Key& k) { k.sourceSize = 1001; } },
        { "the file written again", [] (Key& k) { k.sourceTime = 6; } },
        { "another monolith sample", [] (Key& k) { k.sectionOffset = 4000; } },
        { "a sample's length",     [] (Key& k) { k.sectionLength = 12; } },
        { "the read's start",      [] (Key& k) { k.readStart = 1; } },
        { "the read's length",     [] (Key& k) { k.readLength = 99; } },
        { "the preload size",      [] (Key& k) { k.bufferSize = 4096; } },
        { "stereo",                [] (Key& k) { k.numChannels = 2; } },
        { "16-bit data",           [] (Key& k) { k.isFloat = false; } },
        { "reversed",              [] (Key& k) { k.reversed = true; } },
        { "the mirrored end",      [] (Key& k) { k.rangeEnd = 77; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.change);
        PreloadBufferCache cache;
        int reads = 0;

        const auto first = cache.getOrRead (makeKey(), countedRead (reads));
        EXPECT_EQ (cache.getOrRead (makeKey(), countedRead (reads)), first);
        EXPECT_EQ (reads, 1);

        auto other = makeKey();
        c.apply (other);
        const auto second = cache.getOrRead (other, countedRead (reads));

        EXPECT_NE (second, first);
        EXPECT_EQ (reads, 2);
        EXPECT_EQ (cache.find (other), second);
        EXPECT_EQ (cache.find (makeKey()), first);
        EXPECT_EQ (cache.getNumHeldBuffers(), 2);
    }
}

TEST (PreloadBufferCacheTest, ABufferAndItsEntryGoWithTheirLastHolder)
{
    PreloadBufferCache cache;
    int reads = 0;

    auto a = cache.getOrRead (makeKey(), countedRead (reads));
    auto b = cache.getOrRead (makeKey(), countedRead (reads));
    std::weak_ptr<mavo::MavoSampleBuffer> watch = a;

    a.reset();
    EXPECT_EQ (cache.find (makeKey()), b);

    b.reset();
    EXPECT_TRUE (watch.expired());
    EXPECT_EQ (cache.find (makeKey()), nullptr);
    EXPECT_EQ (cache.getNumHeldBuffers(), 0);

    // The next reader reads again, and an empty read is handed back without being kept.
    auto c = cache.getOrRead (makeKey(), countedRead (reads));
    EXPECT_EQ (reads, 2);

    auto key = makeKey();
    key.bufferSize = 0;
    auto empty = cache.getOrRead (key, countedRead (reads, 0));
    ASSERT_NE (empty, nullptr);
    EXPECT_EQ (cache.find (key), nullptr);

    // A holder may outlive the cache it came from.
    auto cacheOfItsOwn = std::make_unique<PreloadBufferCache>();
    auto survivor = cacheOfItsOwn->getOrRead (makeKey(), countedRead (reads));
    cacheOfItsOwn.reset();
    EXPECT_EQ (survivor->getNumSamples(), 2048);
    survivor.reset();
}

TEST_F (PreloadBufferCacheSoundTest, SoundsReadingTheSameSamplesShareOnePreloadAndOthersReadTheirOwn)
{
    const auto file = writeCacheWav (folder, "a.wav", 10000);
    const auto copy = writeCacheWav (folder, "copy.wav", 10000);

    struct Case
    {
        const char* what;
        juce::File secondFile;
        int secondPreload, secondStart;
        bool secondReversed, shared;
    };

    const Case cases[] = {
        { "the same samples",    file, 4096, 0,   false, true },
        { "another file",        copy, 4096, 0,   false, false },
        { "another size",        file, 3000, 0,   false, false },
        { "another start",       file, 4096, 500, false, false },
        { "reversed",            file, 4096, 0,   true,  false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        StreamingSamplerSound first (file, &pool);
        first.setPreloadSize (4096);

        StreamingSamplerSound second (c.secondFile, &pool);
        second.setSampleRange (c.secondStart, 10000);
        second.setReversed (c.secondReversed);
        second.setPreloadSize (c.secondPreload);

        EXPECT_EQ (&first.getPreloadBuffer() == &second.getPreloadBuffer(), c.shared);
        EXPECT_TRUE (first.isPreloadShared());
        EXPECT_TRUE (second.isPreloadShared());

        const auto& b = second.getPreloadBuffer();
        ASSERT_EQ (b.getNumSamples(), juce::jmax (2048, c.secondPreload));
        EXPECT_EQ (firstWrongSample (b, 0, b.getNumSamples(), [&] (int i)
        {
            return c.secondReversed ? sampleValue (9999 - i) : sampleValue (c.secondStart + i);
        }), -1);

        EXPECT_EQ (firstWrongSample (first.getPreloadBuffer(), 0, 4096, sampleValue), -1);
    }
}

TEST_F (PreloadBufferCacheSoundTest, ASoundThatWritesIntoOrResizesItsPreloadLeavesTheOthersData)
{
    const auto file = writeCacheWav (folder, "xf.wav", 20000);
    StreamingSamplerSound writer (file, &pool), reader (file, &pool);
    writer.setPreloadSize (100);
    reader.setPreloadSize (100);
    ASSERT_EQ (&writer.getPreloadBuffer(), &reader.getPreloadBuffer());

    // A loop ending beyond the preload whose cross-fade starts inside it: the cross-fade is
    // written into the end of the writer's preload.
    writer.setLoop (true, 1000, 3000);
    writer.setCrossfade (1000, 1.0f);
    writer.applyLoopChanges();

    ASSERT_EQ (writer.getCrossfadeArea(), juce::Range<int> (2000, 3000));
    EXPECT_FALSE (writer.isPreloadShared());
    EXPECT_NE (&writer.getPreloadBuffer(), &reader.getPreloadBuffer());
    EXPECT_NE (writer.getPreloadBuffer().getFloatBuffer().getSample (0, 2047), sampleValue (2047));
    EXPECT_EQ (firstWrongSample (writer.getPreloadBuffer(), 0, 2000, sampleValue), -1);
    EXPECT_EQ (firstWrongSample (reader.getPreloadBuffer(), 0, 2048, sampleValue), -1);

    // A sound that reads later gets the plain samples, not the writer's.
    StreamingSamplerSound later (file, &pool);
    later.setPreloadSize (100);
    EXPECT_EQ (&later.getPreloadBuffer(), &reader.getPreloadBuffer());

    // Another size gives the reader a buffer of its own and leaves the later sound's as it was.
    reader.setPreloadSize (8192);
    EXPECT_NE (&later.getPreloadBuffer(), &reader.getPreloadBuffer());
    EXPECT_EQ (firstWrongSample (reader.getPreloadBuffer(), 0, 8192, sampleValue), -1);
    EXPECT_EQ (later.getPreloadBuffer().getNumSamples(), 2048);
    EXPECT_EQ (firstWrongSample (later.getPreloadBuffer(), 0, 2048, sampleValue), -1);
}

TEST_F (PreloadBufferCacheSoundTest, AFileWrittenAgainIsReadAgainAndTheLastSoundFreesTheEntry)
{
    auto& cache = PreloadBufferCache::getInstance();
    const int heldBefore = cache.getNumHeldBuffers();
    const auto file = writeCacheWav (folder, "again.wav", 5000);

    {
        auto a = std::make_unique<StreamingSamplerSound> (file, &pool);
        auto b = std::make_unique<StreamingSamplerSound> (file, &pool);
        a->setPreloadSize (-1);
        b->setPreloadSize (-1);
        EXPECT_EQ (cache.getNumHeldBuffers(), heldBefore + 1);

        // The same name and length with other samples (and a later time) is another source.
        writeCacheWav (folder, "again.wav", 5000, 1234);
        file.setLastModificationTime (juce::Time::getCurrentTime() + juce::RelativeTime::seconds (10));
        StreamingSamplerSound c (file, &pool);
        c.setPreloadSize (-1);
        EXPECT_NE (&c.getPreloadBuffer(), &a->getPreloadBuffer());
        EXPECT_EQ (firstWrongSample (c.getPreloadBuffer(), 0, 5000, [] (int i) { return sampleValue (i + 1234); }), -1);
        EXPECT_EQ (firstWrongSample (a->getPreloadBuffer(), 0, 5000, sampleValue), -1);
        EXPECT_EQ (cache.getNumHeldBuffers(), heldBefore + 2);

        a.reset();
        EXPECT_EQ (cache.getNumHeldBuffers(), heldBefore + 2);
        b.reset();
        EXPECT_EQ (cache.getNumHeldBuffers(), heldBefore + 1);
    }

    EXPECT_EQ (cache.getNumHeldBuffers(), heldBefore);
}

} // namespace kobu::test
