// The process's shared preload buffers: which reads share one, what a sound that writes into its
// preload does to the others, when a buffer and its entry go, and how long a released one is kept.

#include "streaming/loader/PreloadBufferCache.h"
#include "streaming/loader/StreamingSamplerSound.h"
#include "support/MessageLoop.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace kobu::test
{

namespace preloadCacheTest
{
    // The values are whole multiples of 1/32768, so 16-bit files can hold them and the tests can
    // compare floats exactly. Sample 0 is -15000/32768 and the pattern repeats after 30000
    // samples. The files written here are at most 20000 long, so within one file no two positions
    // hold the same value and a shifted read shows at once.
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

        // An output stream on an existing file starts at its end. Without the delete, writing a
        // name a second time would append a second WAV behind the first.
        file.deleteFile();
        auto stream = file.createOutputStream();
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), 44100.0, 1, 16, {}, 0));
        EXPECT_NE (writer, nullptr);

        if (writer != nullptr)
        {
            // A writer that was created owns the stream and deletes it. Giving it up only here
            // avoids a double delete, and leaves the stream to its unique_ptr when no writer came
            // back.
            stream.release();
            writer->writeFromAudioSampleBuffer (data, 0, length);
        }

        return file;
    }

    // Returns the index of the first mismatch, or -1 when all match, so a failed expectation
    // prints where the data went wrong. The expected function gets the index in the buffer, start
    // included, not the offset from start.
    int firstWrongSample (const mavo::MavoSampleBuffer& b, int start, int count, const std::function<float (int)>& expected)
    {
        for (int i = 0; i < count; ++i)
            if (b.getFloatBuffer().getSample (0, start + i) != expected (start + i))
                return start + i;

        return -1;
    }

    // The fields left alone keep the key's defaults. The tests change one field of this key at a
    // time, so what they see follows from that field.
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

    // The counter is captured by reference and must outlive the returned function. It rises only
    // when the cache really calls the read, which is how the tests tell a shared buffer from one
    // read again. A size of 0 makes an empty buffer.
    std::function<std::unique_ptr<mavo::MavoSampleBuffer>()> countedRead (int& reads, int size = 2048)
    {
        return [&reads, size]
        {
            ++reads;
            return std::make_unique<mavo::MavoSampleBuffer> (true, 1, size);
        };
    }

    /** A cache that keeps released buffers, on a clock the test moves. */
    struct RetainingCache
    {
        // The clock captures this, so an instance must stay where it was built. The default bound
        // of 1 MiB holds 128 of the usual 8192-byte buffers, which leaves the hold time as the
        // only limit unless a test passes a smaller bound.
        explicit RetainingCache (size_t maxBytes = 1 << 20, double holdMilliseconds = 1000.0)
            : cache (PreloadBufferCache::Retention { holdMilliseconds, maxBytes }, [this] { return now; })
        {
        }

        // Declared before the cache, so it is initialised first and destroyed last. The cache may
        // ask for the time during its whole life.
        double now = 0.0;
        PreloadBufferCache cache;
    };

    // Different numbers give different keys through the read's start alone, so each number stands
    // for a buffer of its own.
    PreloadBufferCache::Key keyOf (int n)
    {
        auto key = makeKey();
        key.readStart = n;
        return key;
    }

    // A test's local sounds are destroyed before these members, so the pool and the folder with
    // its files outlive the sounds that use them.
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
        // A new cache for each case, so the counts of reads and held buffers start from zero.
        PreloadBufferCache cache;
        int reads = 0;

        // Both results stay held to the end of the case. A default-made cache drops a buffer with
        // its last holder, and the comparisons and the count of two need both alive.
        const auto first = cache.getOrRead (makeKey(), countedRead (reads));
        EXPECT_EQ (cache.getOrRead (makeKey(), countedRead (reads)), first);
        EXPECT_EQ (reads, 1);

        auto other = makeKey();
        c.apply (other);
        const auto second = cache.getOrRead (other, countedRead (reads));

        EXPECT_NE (second, first);
        EXPECT_EQ (reads, 2);
        // Finding hands back what is there and takes no read function, so both keys can be looked
        // up without changing the count above.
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
    // A weak pointer watches the buffer without counting as a holder, so it can show that the
    // memory itself went and not just the entry.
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
    // The last release comes after the cache's end, so what runs at a release must not reach into
    // a cache that is gone.
    survivor.reset();
}

TEST (PreloadBufferCacheTest, AReleasedBufferIsKeptForItsHoldTimeAndTheNextReaderTakesIt)
{
    RetainingCache r;
    int reads = 0;

    auto a = r.cache.getOrRead (makeKey(), countedRead (reads));
    // Kept for comparing addresses only. The buffer stays allocated while it is retained, so an
    // equal address later means the same buffer and not a new one in its place.
    const auto* samples = a.get();
    a.reset();

    // Held and retained are counted apart: a buffer moves from one count to the other when its
    // last holder lets go, and back when a reader takes it.
    EXPECT_EQ (r.cache.getNumHeldBuffers(), 0);
    EXPECT_EQ (r.cache.getNumRetainedBuffers(), 1);
    EXPECT_EQ (r.cache.getRetainedBytes(), (size_t) 2048 * sizeof (float));

    // Just before its time has passed the next reader takes it without reading.
    r.now = 999.0;
    auto b = r.cache.getOrRead (makeKey(), countedRead (reads));
    EXPECT_EQ (b.get(), samples);
    EXPECT_EQ (reads, 1);
    EXPECT_EQ (r.cache.getNumRetainedBuffers(), 0);
    EXPECT_EQ (r.cache.getRetainedBytes(), (size_t) 0);
    EXPECT_EQ (r.cache.getNumHeldBuffers(), 1);

    // Released again, its hold starts again.
    b.reset();
    // The second release was at 999, so the hold now ends at 1999. At 1998 the buffer would be
    // gone if the time still counted from the first release at 0.
    r.now = 1998.0;
    r.cache.releaseExpiredBuffers();
    EXPECT_EQ (r.cache.getNumRetainedBuffers(), 1);

    // 1999 - 999 is exactly the hold of 1000, and a buffer goes when its full time is reached, not
    // only after it.
    r.now = 1999.0;
    r.cache.releaseExpiredBuffers();
    EXPECT_EQ (r.cache.getNumRetainedBuffers(), 0);
    EXPECT_EQ (r.cache.find (makeKey()), nullptr);

    auto c = r.cache.getOrRead (makeKey(), countedRead (reads));
    EXPECT_EQ (reads, 2);

    // A call of the cache lets the expired ones go even when no timer ran.
    c.reset();
    r.now = 5000.0;
    // The key asked for was never read. Looking it up still clears the buffer released at 1999,
    // which is 3001 old by now.
    EXPECT_EQ (r.cache.find (keyOf (7)), nullptr);
    EXPECT_EQ (r.cache.getNumRetainedBuffers(), 0);

    // Memory is short: everything kept goes at once.
    r.cache.getOrRead (keyOf (1), countedRead (reads)).reset();
    r.cache.getOrRead (keyOf (2), countedRead (reads)).reset();
    EXPECT_EQ (r.cache.getNumRetainedBuffers(), 2);
    r.cache.releaseRetainedBuffers();
    EXPECT_EQ (r.cache.getNumRetainedBuffers(), 0);
    EXPECT_EQ (r.cache.getRetainedBytes(), (size_t) 0);
}

TEST (PreloadBufferCacheTest, TheKeptBuffersStayUnderTheirMemoryBoundTheOldestGoingFirst)
{
    // One buffer is 2048 x 4 = 8192 bytes. At a bound of one and a half, 12288, a second buffer
    // would make 16384, so each release pushes out the one before and only the fourth stays. At
    // 8191 not even one fits.
    const size_t one = 2048 * sizeof (float);

    struct Case { const char* what; size_t bound; std::vector<int> keptAfterward; };

    const std::vector<Case> cases = {
        { "room for all four",          4 * one,     { 1, 2, 3, 4 } },
        { "room for three",             3 * one,     { 2, 3, 4 } },
        { "room for one and a half",    one + one / 2, { 4 } },
        { "a buffer larger than all",   one - 1,     {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        RetainingCache r (c.bound);
        int reads = 0;

        for (int n = 1; n <= 4; ++n)
        {
            // Each release gets its own time, which makes the oldest unambiguous. Times 1 to 4 are
            // far below the hold of 1000, so only the memory bound can remove a buffer.
            r.now = n;
            r.cache.getOrRead (keyOf (n), countedRead (reads)).reset();
            // Checked after each release, since the bound has to hold all along and not just at
            // the end.
            EXPECT_LE (r.cache.getRetainedBytes(), c.bound);
        }

        EXPECT_EQ (r.cache.getNumRetainedBuffers(), (int) c.keptAfterward.size());
        EXPECT_EQ (r.cache.getRetainedBytes(), c.keptAfterward.size() * one);

        for (int n : c.keptAfterward)
            EXPECT_NE (r.cache.find (keyOf (n)), nullptr) << n;

        EXPECT_EQ (reads, 4);
    }
}

TEST (PreloadBufferCacheTest, TheMessageThreadsTimerLetsAKeptBufferGoWhenItsTimeHasPassed)
{
    PreloadBufferCache cache (PreloadBufferCache::Retention { 50.0, 1 << 20 });
    int reads = 0;

    cache.getOrRead (makeKey(), countedRead (reads)).reset();
    EXPECT_EQ (cache.getNumRetainedBuffers(), 1);
    ASSERT_TRUE (runMessageLoopUntil ("the kept buffer to go", [&] { return cache.getNumRetainedBuffers() == 0; }));

    // Released on another thread, it goes as well.
    auto held = cache.getOrRead (makeKey(), countedRead (reads));
    // The join right after keeps the captured reference valid and makes sure the release is done
    // before the count is read.
    std::thread releaser ([&held] { held.reset(); });
    releaser.join();
    EXPECT_EQ (cache.getNumRetainedBuffers(), 1);
    ASSERT_TRUE (runMessageLoopUntil ("the buffer released elsewhere to go", [&] { return cache.getNumRetainedBuffers() == 0; }));
    EXPECT_EQ (reads, 2);
}

// Four threads make 1600 requests over six keys with room for three retained buffers, so taking,
// evicting and reading again keep overlapping. Threads only count mistakes in an atomic, and the
// expectations run on the test's own thread.
TEST (PreloadBufferCacheStress, ReadersAndReleasersOnManyThreadsKeepTheBoundAndEachKeysSamples)
{
    const size_t one = 2048 * sizeof (float);
    PreloadBufferCache cache (PreloadBufferCache::Retention { 5.0, 3 * one });
    std::atomic<int> wrong { 0 }, running { 4 };
    std::vector<std::thread> threads;

    for (int t = 0; t < 4; ++t)
    {
        // The thread number is copied because the loop changes it while the threads start; the
        // rest is shared by reference and outlives the joins.
        threads.emplace_back ([&, t]
        {
            for (int i = 0; i < 400; ++i)
            {
                // As 7 leaves 1 when divided by 6, a thread walks through the keys in order,
                // starting at its own number: thread 2 asks for 2, 3, 4, 5, 0, 1.
                const int n = (i * 7 + t) % 6;
                auto b = cache.getOrRead (keyOf (n), [n]
                {
                    auto made = std::make_unique<mavo::MavoSampleBuffer> (true, 1, 2048);
                    // The key's number is written into the first sample, so a buffer handed out
                    // for the wrong key is noticed.
                    made->getFloatBuffer().setSample (0, 0, (float) n);
                    return made;
                });

                if (b == nullptr || b->getFloatBuffer().getSample (0, 0) != (float) n)
                    ++wrong;

                if (cache.getRetainedBytes() > 3 * one)
                    ++wrong;

                if (i % 50 == 0)
                    cache.releaseRetainedBuffers();
            }

            --running;
        });
    }

    // The message thread's timer runs meanwhile.
    EXPECT_TRUE (runMessageLoopUntil ("the threads to end", [&] { return running.load() == 0; }));

    for (auto& thread : threads)
        thread.join();

    EXPECT_EQ (wrong.load(), 0);
    EXPECT_EQ (cache.getNumHeldBuffers(), 0);
    EXPECT_LE (cache.getRetainedBytes(), 3 * one);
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
        // Shared means that the sound still uses a buffer from the cache, not that a second sound
        // has it too: it is true in the cases with two different buffers as well.
        EXPECT_TRUE (first.isPreloadShared());
        EXPECT_TRUE (second.isPreloadShared());

        const auto& b = second.getPreloadBuffer();
        ASSERT_EQ (b.getNumSamples(), juce::jmax (2048, c.secondPreload));
        EXPECT_EQ (firstWrongSample (b, 0, b.getNumSamples(), [&] (int i)
        {
            // Reversed, the preload starts at the file's last sample: index 0 is sample 9999 and
            // index 4095 is sample 5904.
            return c.secondReversed ? sampleValue (9999 - i) : sampleValue (c.secondStart + i);
        }), -1);

        EXPECT_EQ (firstWrongSample (first.getPreloadBuffer(), 0, 4096, sampleValue), -1);
    }
}

TEST_F (PreloadBufferCacheSoundTest, ASoundThatWritesIntoOrResizesItsPreloadLeavesTheOthersData)
{
    const auto file = writeCacheWav (folder, "xf.wav", 20000);
    StreamingSamplerSound writer (file, &pool), reader (file, &pool);
    // A size of 100 is raised to the minimum of 2048 samples, which sets the preload's end for the
    // checks below.
    writer.setPreloadSize (100);
    reader.setPreloadSize (100);
    ASSERT_EQ (&writer.getPreloadBuffer(), &reader.getPreloadBuffer());

    // A loop ending beyond the preload whose cross-fade starts inside it: the cross-fade is
    // written into the end of the writer's preload.
    writer.setLoop (true, 1000, 3000);
    writer.setCrossfade (1000, 1.0f);
    writer.applyLoopChanges();

    // The fade covers the last 1000 samples before the loop's end at 3000. The preload ends at
    // 2048, so just its samples 2000 to 2047 are altered.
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
    // The instance serves the whole process and may hold buffers from elsewhere, so the counts are
    // compared with this start value.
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
        // Name and length are unchanged, so the time has to tell the two files apart. Two writes
        // in quick succession may get the same time stamp, and ten seconds ahead rules that out.
        file.setLastModificationTime (juce::Time::getCurrentTime() + juce::RelativeTime::seconds (10));
        StreamingSamplerSound c (file, &pool);
        c.setPreloadSize (-1);
        EXPECT_NE (&c.getPreloadBuffer(), &a->getPreloadBuffer());
        EXPECT_EQ (firstWrongSample (c.getPreloadBuffer(), 0, 5000, [] (int i) { return sampleValue (i + 1234); }), -1);
        EXPECT_EQ (firstWrongSample (a->getPreloadBuffer(), 0, 5000, sampleValue), -1);
        EXPECT_EQ (cache.getNumHeldBuffers(), heldBefore + 2);

        a.reset();
        // The other sound still holds the buffer, so the count falls only with the next reset.
        EXPECT_EQ (cache.getNumHeldBuffers(), heldBefore + 2);
        b.reset();
        EXPECT_EQ (cache.getNumHeldBuffers(), heldBefore + 1);
    }

    EXPECT_EQ (cache.getNumHeldBuffers(), heldBefore);
}

TEST_F (PreloadBufferCacheSoundTest, TheNextSoundTakesAReleasedPreloadUnlessItsFileWasWrittenAgain)
{
    auto& cache = PreloadBufferCache::getInstance();
    const auto file = writeCacheWav (folder, "next.wav", 6000);
    const int keptBefore = cache.getNumRetainedBuffers();

    auto first = std::make_unique<StreamingSamplerSound> (file, &pool);
    first->setPreloadSize (-1);
    const auto* samples = &first->getPreloadBuffer();
    first.reset();
    EXPECT_EQ (cache.getNumRetainedBuffers(), keptBefore + 1);

    // The next sound of these samples (the next instance of a host) takes it.
    auto second = std::make_unique<StreamingSamplerSound> (file, &pool);
    second->setPreloadSize (-1);
    EXPECT_EQ (&second->getPreloadBuffer(), samples);
    EXPECT_TRUE (second->isPreloadShared());
    EXPECT_EQ (cache.getNumRetainedBuffers(), keptBefore);
    EXPECT_EQ (firstWrongSample (second->getPreloadBuffer(), 0, 6000, sampleValue), -1);
    // The old preload goes back to the retained ones, so the next sound could wrongly get it if
    // the file's new time were ignored.
    second.reset();

    // The file written again (with other samples) while its preload is kept is read again.
    writeCacheWav (folder, "next.wav", 6000, 777);
    file.setLastModificationTime (juce::Time::getCurrentTime() + juce::RelativeTime::seconds (10));
    StreamingSamplerSound third (file, &pool);
    third.setPreloadSize (-1);
    EXPECT_EQ (firstWrongSample (third.getPreloadBuffer(), 0, 6000, [] (int i) { return sampleValue (i + 777); }), -1);
}

} // namespace kobu::test
