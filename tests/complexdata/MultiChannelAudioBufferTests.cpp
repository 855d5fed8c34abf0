// The audio-file buffer: loading through its provider (once per reference, a failed load
// emptying it and keeping the reference), ranges clamped to the file, and multi-sample sets
// from the registry of one instance.

#include "complexdata/MultiChannelAudioBuffer.h"

#include <gtest/gtest.h>

#include <vector>

namespace kobu
{

namespace audiobuffertest
{
    /** Knows one reference, "{PROJECT_FOLDER}a.wav", of 500 samples; the pool answers the rest. */
    struct OneFileProvider : public MultiChannelAudioBuffer::DataProvider
    {
        MultiChannelAudioBuffer::LoadResult loadFile (const juce::String& reference) override
        {
            MultiChannelAudioBuffer::LoadResult r;
            r.reference = reference;

            if (reference == "{PROJECT_FOLDER}a.wav")
            {
                r.buffer.setSize (2, 500);
                r.buffer.clear();
                r.sampleRate = 44100.0;
                r.ok = true;
            }

            return r;
        }
    };

    using AudioFile = MultiChannelAudioBuffer;

    /** Loads "a" and "b" (one channel, 10 and 20 samples) and counts its loads. */
    struct CountingProvider : public AudioFile::DataProvider
    {
        AudioFile::LoadResult loadFile (const juce::String& reference) override
        {
            ++numLoads;
            AudioFile::LoadResult r;
            r.reference = reference;

            if (reference == "a" || reference == "b")
            {
                r.buffer.setSize (1, reference == "a" ? 10 : 20);
                r.buffer.clear();
                r.sampleRate = 48000.0;
                r.ok = true;
            }

            return r;
        }

        int numLoads = 0;
    };

    /** A multi-sample provider whose payload is a comma-separated list of samples, one key
        each; "throw" in the list throws a message. It notes whether it parsed under the
        buffer's write lock.
    */
    struct ListProvider : public AudioFile::XYZProviderBase
    {
        ListProvider (AudioFile::XYZPool* p, AudioFile::DataProvider* own, AudioFile* b)
            : XYZProviderBase (p), dataProvider (own), buffer (b) {}

        juce::Identifier getId() const override             { return "List"; }
        AudioFile::DataProvider* getDataProvider() override    { return dataProvider.get(); }

        bool parse (const juce::String& reference, AudioFile::XYZItemList& items) override
        {
            parsedTexts.push_back (reference);
            parsedUnderWriteLock = parsedUnderWriteLock || buffer->getDataLock().isWriteLockedByCurrentThread();

            int key = 0;

            for (const auto& name : juce::StringArray::fromTokens (reference.fromFirstOccurrenceOf ("}", false, false), ",", ""))
            {
                if (name == "throw")
                    throw juce::String ("can't read the set");

                AudioFile::XYZItem item;
                item.keyRange = { key, key + 1 };
                item.velocityRange = { 0, 128 };
                item.rootNote = key++;
                item.data = loadSample (name);
                items.add (item);
            }

            return true;
        }

        AudioFile::DataProvider::Ptr dataProvider;
        AudioFile* buffer;
        std::vector<juce::String> parsedTexts;
        bool parsedUnderWriteLock = false;
    };

    /** Counts the ContentReplaced events a buffer sends, and whether one came while the
        sending thread held the buffer's write lock.
    */
    struct ReplacementCounter : public ComplexDataUIUpdaterBase::EventListener
    {
        explicit ReplacementCounter (MultiChannelAudioBuffer& b) : buffer (b)    { buffer.addEventListener (this); }
        ~ReplacementCounter() override                                         { buffer.removeEventListener (this); }

        void onComplexDataEvent (ComplexDataUIUpdaterBase::EventType type, juce::var) override
        {
            if (type != ComplexDataUIUpdaterBase::EventType::ContentReplaced)
                return;

            ++count;
            sawWriteLock = sawWriteLock || buffer.getDataLock().isWriteLockedByCurrentThread();
        }

        MultiChannelAudioBuffer& buffer;
        int count = 0;
        bool sawWriteLock = false;
    };

    /** A buffer with a registry that knows "List", and the objects behind it. */
    struct MultiSampleFixture : public ::testing::Test
    {
        MultiSampleFixture()
        {
            buffer->setMultiSampleRegistry (registry.get());
            registry->registerXYZProvider ("List", [this]
            {
                ++numCreated;
                lastCreated = new ListProvider (pool.get(), dataProvider.get(), buffer.get());
                return lastCreated;
            });
        }

        /** Puts a silent sample of the length into the pool under the reference. */
        void addSilentSample (const juce::String& reference, int numSamples)
        {
            AudioFile::LoadResult r;
            r.reference = reference;
            r.buffer.setSize (1, numSamples);
            r.buffer.clear();
            r.ok = true;
            pool->addToPool (r);
        }

        std::vector<int> itemLengths() const
        {
            std::vector<int> result;

            for (const auto& item : buffer->getXYZItems())
                result.push_back (item.data != nullptr ? item.data->buffer.getNumSamples() : -1);

            return result;
        }

        AudioFile::Ptr buffer { new AudioFile() };
        AudioFile::XYZPool::Ptr pool { new AudioFile::XYZPool() };
        juce::ReferenceCountedObjectPtr<CountingProvider> dataProvider { new CountingProvider() };
        AudioFile::MultiSampleRegistry::Ptr registry { new AudioFile::MultiSampleRegistry() };
        ListProvider* lastCreated = nullptr;
        int numCreated = 0;
    };
} // namespace audiobuffertest

using namespace audiobuffertest;

TEST (MultiChannelAudioBuffer, AFilesLoopLiesInsideItAndEachLoadPlaysTheWholeFile)
{
    // Each reference names a file of 150 samples with the loop written in its name.
    struct LoopProvider : public MultiChannelAudioBuffer::DataProvider
    {
        MultiChannelAudioBuffer::LoadResult loadFile (const juce::String& reference) override
        {
            MultiChannelAudioBuffer::LoadResult r;
            r.reference = reference;
            r.buffer.setSize (1, 150);
            r.buffer.clear();
            r.sampleRate = 48000.0;
            r.loopRange = { reference.upToFirstOccurrenceOf ("-", false, false).getIntValue(),
                            reference.fromFirstOccurrenceOf ("-", false, false).getIntValue() };
            r.ok = true;
            return r;
        }
    };

    MultiChannelAudioBuffer::Ptr buffer (new MultiChannelAudioBuffer());
    buffer->setProvider (new LoopProvider());

    struct Case { const char* reference; juce::Range<int> loop; };

    const Case cases[] = {
        { "100-200", { 100, 150 } },   // a loop past the end stops at the end
        { "10-20",   { 10, 20 } },
        { "200-300", { 150, 150 } },   // all of it past the end: none, at the end
        { "0-0",     { 0, 0 } },
    };

    for (const auto& c : cases)
    {
        // A range chosen before is not kept: the new file plays whole.
        buffer->setRange ({ 30, 40 });
        ASSERT_TRUE (buffer->fromBase64String (c.reference)) << c.reference;
        EXPECT_EQ (buffer->getLoopRange(), c.loop) << c.reference;
        EXPECT_EQ (buffer->getCurrentRange(), juce::Range<int> (0, 150)) << c.reference;
        EXPECT_EQ (buffer->getBuffer().getNumSamples(), 150) << c.reference;
        EXPECT_EQ (buffer->getSampleRate(), 48000.0) << c.reference;
    }
}

TEST (MultiChannelAudioBuffer, LoadsReplaceTheContentOnceAndAFailedLoadEmptiesItAndKeepsItsReference)
{
    MultiChannelAudioBuffer::Ptr buffer (new MultiChannelAudioBuffer());
    ReplacementCounter replaced (*buffer);

    // Without a provider the reference is kept for later, and nothing is loaded.
    EXPECT_FALSE (buffer->fromBase64String ("{PROJECT_FOLDER}a.wav"));
    EXPECT_EQ (replaced.count, 0);

    buffer->setProvider (new OneFileProvider());
    buffer->fromBase64String ({});
    replaced.count = 0;

    ASSERT_TRUE (buffer->fromBase64String ("{PROJECT_FOLDER}a.wav"));
    EXPECT_EQ (buffer->getCurrentRange(), juce::Range<int> (0, 500));
    EXPECT_EQ (replaced.count, 1) << "told before the load returned";
    EXPECT_FALSE (replaced.sawWriteLock) << "told once the lock was free";

    // The same reference again: nothing happens.
    EXPECT_FALSE (buffer->fromBase64String ("{PROJECT_FOLDER}a.wav"));
    EXPECT_EQ (replaced.count, 1);

    // A missing file: false, the buffer is empty and keeps the reference, so a stored state
    // names the file; the listeners are told.
    buffer->setLoopRange ({ 10, 20 });
    EXPECT_FALSE (buffer->fromBase64String ("{PROJECT_FOLDER}missing.wav"));
    EXPECT_EQ (buffer->toBase64String(), "{PROJECT_FOLDER}missing.wav");
    EXPECT_EQ (buffer->getBuffer().getNumSamples(), 0);
    EXPECT_EQ (buffer->getBuffer().getNumChannels(), 0);
    EXPECT_EQ (buffer->getCurrentRange(), juce::Range<int>());
    EXPECT_EQ (buffer->getLoopRange(), juce::Range<int> (10, 20));
    EXPECT_EQ (buffer->getSampleRate(), 44100.0);
    EXPECT_EQ (replaced.count, 2);

    // The file that is there loads again after it.
    ASSERT_TRUE (buffer->fromBase64String ("{PROJECT_FOLDER}a.wav"));
    EXPECT_EQ (buffer->getBuffer().getNumSamples(), 500);
    EXPECT_EQ (replaced.count, 3);
}

TEST (MultiChannelAudioBuffer, RangesStayInsideTheFileAndOnlyAChangedRangeIsSent)
{
    MultiChannelAudioBuffer::Ptr buffer (new MultiChannelAudioBuffer());
    buffer->setProvider (new OneFileProvider());
    ASSERT_TRUE (buffer->fromBase64String ("{PROJECT_FOLDER}a.wav"));
    ReplacementCounter replaced (*buffer);

    struct Case { juce::Range<int> asked, expected; int events; };

    const Case cases[] = {
        { { -10, 1000 }, { 0, 500 },   0 },   // the whole file, as it was
        { { 100, 200 },  { 100, 200 }, 1 },
        { { 100, 200 },  { 100, 200 }, 1 },   // the same again sends nothing
        { { 300, 200 },  { 300, 300 }, 2 },   // an end before the start: empty at the start
        { { 600, 700 },  { 500, 500 }, 3 },   // past the end: empty at the end
    };

    for (const auto& c : cases)
    {
        buffer->setRange (c.asked);
        EXPECT_EQ (buffer->getCurrentRange(), c.expected) << c.asked.getStart() << " " << c.asked.getEnd();
        EXPECT_EQ (replaced.count, c.events) << c.asked.getStart() << " " << c.asked.getEnd();
    }

    // Content from memory: an empty loop range keeps the loop, and the loop, kept or given,
    // always lies inside the new content.
    struct MemoryCase { int numSamples; juce::Range<int> given, expected; };

    const MemoryCase memoryCases[] = {
        { 500, { 50, 80 },   { 50, 80 } },
        { 500, {},           { 50, 80 } },     // kept
        { 60,  {},           { 50, 60 } },     // kept, cut at the shorter end
        { 40,  {},           { 40, 40 } },     // kept, all of it past the end: none at the end
        { 500, { 600, 700 }, { 500, 500 } },   // given past the end: none at the end
        { 500, { -5, 20 },   { 0, 20 } },
    };

    for (const auto& c : memoryCases)
    {
        juce::AudioSampleBuffer memory (1, c.numSamples);
        memory.clear();
        buffer->setFromAudioBuffer (memory, 48000.0, c.given);
        EXPECT_EQ (buffer->getLoopRange(), c.expected) << c.numSamples << ": " << c.given.getStart() << " " << c.given.getEnd();
    }

    EXPECT_EQ (buffer->toBase64String(), MultiChannelAudioBuffer::internalReference);
}

} // namespace kobu

namespace kobu
{

TEST_F (MultiSampleFixture, ASetIsParsedOutsideTheLockAndSwappedInWhole)
{
    ReplacementCounter replaced (*buffer);
    ASSERT_TRUE (buffer->fromBase64String ("{XYZ::List}a,b"));
    EXPECT_EQ (itemLengths(), (std::vector<int> { 10, 20 }));
    EXPECT_EQ (buffer->toBase64String(), "{XYZ::List}a,b");
    EXPECT_EQ (replaced.count, 1);

    ASSERT_NE (lastCreated, nullptr);
    EXPECT_EQ (buffer->getCurrentXYZProvider(), lastCreated);
    EXPECT_EQ (lastCreated->parsedTexts, std::vector<juce::String> { "{XYZ::List}a,b" });
    EXPECT_FALSE (lastCreated->parsedUnderWriteLock);

    // The samples went into the instance's cache; a second set takes "a" from there and keeps
    // the provider object.
    EXPECT_EQ (pool->getNumEntries(), 2);
    ASSERT_TRUE (buffer->fromBase64String ("{XYZ::List}b,a,a"));
    EXPECT_EQ (itemLengths(), (std::vector<int> { 20, 10, 10 }));
    EXPECT_EQ (dataProvider->numLoads, 2);
    EXPECT_EQ (numCreated, 1);
    EXPECT_FALSE (lastCreated->parsedUnderWriteLock);

    // The empty reference empties the set and stays in the multi-sample mode.
    EXPECT_TRUE (buffer->fromBase64String ({}));
    EXPECT_TRUE (buffer->getXYZItems().isEmpty());
    EXPECT_EQ (buffer->getCurrentXYZProvider(), lastCreated);
    EXPECT_EQ (buffer->toBase64String(), "");
}

TEST_F (MultiSampleFixture, ASetThatFailsIsKeptByNameAndNoPartOfItPlays)
{
    buffer->setExcludedProviderIds ({ "SFZ" });
    registry->registerXYZProvider ("SFZ", [] { return nullptr; });

    ASSERT_TRUE (buffer->fromBase64String ("{XYZ::List}a"));
    auto* provider = buffer->getCurrentXYZProvider();

    // A set of a usable provider that fails is refused as a whole, as a missing file is: the
    // set is empty (no half of it, and not the set before it), its reference stays so that a
    // stored state still names it, and the listeners are told. A reference without a usable
    // provider loads nothing and leaves the content alone.
    struct Case { const char* reference; bool loads; bool usableProvider; };
    const Case cases[] = {
        { "{XYZ::List}a,missing,b", false, true },   // the data provider answers "not ok"
        { "{XYZ::List}b,throw", false, true },       // the provider throws a message
        { "{XYZ::List}", true, true },               // an empty set parses, and is taken
        { "{XYZ::Unknown}a", false, false },         // no such provider: single-file mode
        { "{XYZ::SFZ}a.sfz", false, false },         // excluded for this buffer
        { "{XYZ::Single Sample}a", false, false },   // names the single-file mode
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.reference);

        buffer->fromBase64String ({});
        ASSERT_TRUE (buffer->fromBase64String ("{XYZ::List}a"));
        ReplacementCounter replaced (*buffer);

        EXPECT_EQ (buffer->fromBase64String (c.reference), c.loads);
        EXPECT_EQ (buffer->toBase64String(), juce::String (c.reference));
        EXPECT_EQ (buffer->getCurrentXYZProvider() != nullptr, c.usableProvider);

        if (c.usableProvider)
        {
            EXPECT_TRUE (buffer->getXYZItems().isEmpty());
            EXPECT_EQ (buffer->getCurrentXYZProvider(), provider);
            EXPECT_EQ (replaced.count, 1);
        }
        else
        {
            EXPECT_EQ (itemLengths(), std::vector<int> { 10 });
            EXPECT_EQ (replaced.count, 0);
        }
    }

    // A stored state of the failed set names it: a buffer restored from it tries it again,
    // and loads it once the sample is there.
    ASSERT_FALSE (buffer->fromBase64String ("{XYZ::List}a,late"));
    const auto stored = buffer->toBase64String();
    addSilentSample ("late", 30);

    AudioFile::Ptr restored (new AudioFile());
    restored->setMultiSampleRegistry (registry.get());
    EXPECT_TRUE (restored->fromBase64String (stored));
    EXPECT_EQ (restored->getXYZItems().size(), 2);
}

TEST_F (MultiSampleFixture, ACacheWithoutTheSampleMakesTheSetFail)
{
    // A provider that loads through the instance's cache alone: the cache answers "not ok"
    // for a sample it does not hold, and the set is refused instead of playing silence.
    AudioFile::MultiSampleRegistry::Ptr cacheOnly (new AudioFile::MultiSampleRegistry());
    cacheOnly->registerXYZProvider ("List", [this] { return new ListProvider (pool.get(), pool.get(), buffer.get()); });
    buffer->setMultiSampleRegistry (cacheOnly.get());

    EXPECT_FALSE (buffer->fromBase64String ("{XYZ::List}a"));
    EXPECT_TRUE (buffer->getXYZItems().isEmpty());

    // Once the cache holds the sample, the same set loads.
    addSilentSample ("a", 10);

    // The failed set is still the buffer's reference, and asking for it again changes
    // nothing; after another reference it loads.
    EXPECT_FALSE (buffer->fromBase64String ("{XYZ::List}a"));
    EXPECT_TRUE (buffer->fromBase64String ({}));
    EXPECT_TRUE (buffer->fromBase64String ("{XYZ::List}a"));
    EXPECT_EQ (itemLengths(), std::vector<int> { 10 });
}

TEST (MultiSampleRegistry, EachInstanceCreatesItsOwnProvidersAndForgetsThemWhenCleared)
{
    // Two instances register the same id, bound to their own caches.
    AudioFile::XYZPool::Ptr pools[] = { new AudioFile::XYZPool(), new AudioFile::XYZPool() };
    AudioFile::MultiSampleRegistry::Ptr registries[] = { new AudioFile::MultiSampleRegistry(), new AudioFile::MultiSampleRegistry() };
    juce::ReferenceCountedObjectPtr<CountingProvider> dataProvider (new CountingProvider());
    AudioFile::Ptr buffers[] = { new AudioFile(), new AudioFile() };

    for (int i = 0; i < 2; ++i)
    {
        buffers[i]->setMultiSampleRegistry (registries[i].get());
        auto* pool = pools[i].get();
        auto* buffer = buffers[i].get();
        registries[i]->registerXYZProvider ("List", [=] { return new ListProvider (pool, dataProvider.get(), buffer); });
        registries[i]->registerXYZProvider ("List", [] { return nullptr; });  // ignored: first one stays
        EXPECT_EQ (registries[i]->getNumProviders(), 1);
    }

    ASSERT_TRUE (buffers[1]->fromBase64String ("{XYZ::List}a,b"));
    EXPECT_EQ (pools[0]->getNumEntries(), 0);
    EXPECT_EQ (pools[1]->getNumEntries(), 2);

    ASSERT_TRUE (buffers[0]->fromBase64String ("{XYZ::List}b"));
    EXPECT_EQ (pools[0]->getNumEntries(), 1);
    EXPECT_NE (buffers[0]->getCurrentXYZProvider(), buffers[1]->getCurrentXYZProvider());

    // The first instance goes: its buffer finds no provider for a new set.
    registries[0]->clear();
    buffers[0]->setXYZProvider ({});
    EXPECT_FALSE (buffers[0]->fromBase64String ("{XYZ::List}a"));
    EXPECT_EQ (buffers[0]->getCurrentXYZProvider(), nullptr);
    EXPECT_TRUE (buffers[1]->fromBase64String ("{XYZ::List}a"));
}

TEST (MultiChannelAudioBuffer, ProviderIdsAreReadFromTheReferencePrefix)
{
    struct Case { const char* text; const char* id; };
    const Case cases[] = {
        { "{XYZ::SampleMap}{PROJECT_FOLDER}Piano", "SampleMap" },
        { "{XYZ::SFZ}/home/user/a.sfz", "SFZ" },
        { "{XYZ::}a", "" },
        { "{XYZ::SFZ", "" },
        { "{PROJECT_FOLDER}a.wav", "" },
        { "", "" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (AudioFile::getProviderId (c.text).toString(), juce::String (c.id)) << c.text;
}

TEST (MultiChannelAudioBuffer, TheSampleCacheAnswersWhatItHoldsAndNamesAMiss)
{
    AudioFile::XYZPool::Ptr pool (new AudioFile::XYZPool());

    const auto miss = pool->loadFile ("{PROJECT_FOLDER}kick.wav");
    EXPECT_FALSE (miss.ok);
    EXPECT_EQ (miss.reference, "{PROJECT_FOLDER}kick.wav");
    EXPECT_EQ (miss.errorText, "{PROJECT_FOLDER}kick.wav not found");

    AudioFile::LoadResult loaded;
    loaded.ok = true;
    loaded.reference = "{PROJECT_FOLDER}kick.wav";
    loaded.buffer.setSize (1, 10);
    loaded.buffer.clear();
    pool->addToPool (loaded);

    const auto hit = pool->loadFile ("{PROJECT_FOLDER}kick.wav");
    EXPECT_TRUE (hit.ok);
    EXPECT_TRUE (hit.errorText.isEmpty());
    EXPECT_EQ (hit.buffer.getNumSamples(), 10);
    EXPECT_EQ (pool->getNumEntries(), 1) << "a miss is not kept";
}

TEST (MultiChannelAudioBuffer, ASingleFileLeavesTheMultiSampleMode)
{
    // A single-file reference ends the multi-sample mode whether or not the buffer can load
    // it: without a data provider it is kept for later, and the set no longer plays under it.
    struct Case { bool withDataProvider; bool loads; int numSamples; };
    const Case cases[] = { { true, true, 20 }, { false, false, 0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.withDataProvider ? "with a data provider" : "without a data provider");

        AudioFile::Ptr buffer (new AudioFile());
        AudioFile::XYZPool::Ptr pool (new AudioFile::XYZPool());
        AudioFile::MultiSampleRegistry::Ptr registry (new AudioFile::MultiSampleRegistry());
        juce::ReferenceCountedObjectPtr<CountingProvider> dataProvider (new CountingProvider());
        registry->registerXYZProvider ("List", [&] { return new ListProvider (pool.get(), dataProvider.get(), buffer.get()); });
        buffer->setMultiSampleRegistry (registry.get());

        if (c.withDataProvider)
            buffer->setProvider (dataProvider.get());

        ASSERT_TRUE (buffer->fromBase64String ("{XYZ::List}a"));
        ASSERT_NE (buffer->getCurrentXYZProvider(), nullptr);
        ASSERT_FALSE (buffer->getXYZItems().isEmpty());

        // The set's samples go with the mode, and the views that show them are told.
        ReplacementCounter replaced (*buffer);

        EXPECT_EQ (buffer->fromBase64String ("b"), c.loads);
        EXPECT_EQ (buffer->getCurrentXYZProvider(), nullptr);
        EXPECT_EQ (buffer->toBase64String(), "b");
        EXPECT_EQ (buffer->getBuffer().getNumSamples(), c.numSamples);
        EXPECT_TRUE (buffer->getXYZItems().isEmpty());
        EXPECT_EQ (replaced.count, 1);
        EXPECT_FALSE (replaced.sawWriteLock);
    }
}

} // namespace kobu

namespace kobu
{

TEST (MultiChannelAudioBuffer, AnUndoableLoadIsUndoneToThePreviousReference)
{
    using namespace audiobuffertest;

    juce::UndoManager um;
    AudioFile::Ptr buffer (new AudioFile());
    juce::ReferenceCountedObjectPtr<CountingProvider> provider (new CountingProvider());
    buffer->setProvider (provider.get());
    buffer->setUndoManager (&um);

    ASSERT_TRUE (buffer->fromBase64String ("a"));

    buffer->setUseUndoManager (true);
    um.beginNewTransaction();
    EXPECT_TRUE (buffer->fromBase64String ("b"));
    buffer->setUseUndoManager (false);

    EXPECT_EQ (buffer->toBase64String(), "b");
    EXPECT_EQ (buffer->getBuffer().getNumSamples(), 20);
    EXPECT_EQ (um.getNumActionsInCurrentTransaction(), 1);

    // Undo and redo load again, through the same load and without a further step.
    ASSERT_TRUE (um.undo());
    EXPECT_EQ (buffer->toBase64String(), "a");
    EXPECT_EQ (buffer->getBuffer().getNumSamples(), 10);
    EXPECT_FALSE (buffer->isUsingUndoManager());

    ASSERT_TRUE (um.redo());
    EXPECT_EQ (buffer->toBase64String(), "b");
    EXPECT_EQ (provider->numLoads, 4);
    EXPECT_FALSE (um.canRedo());

    // Without an undo manager the flag changes nothing.
    AudioFile plain;
    plain.setProvider (provider.get());
    plain.setUseUndoManager (true);
    EXPECT_TRUE (plain.fromBase64String ("a"));
}

TEST (MultiChannelAudioBuffer, TheProvidersLoadHelperReadsAFileWithTheFirstFormatThatTakesIt)
{
    using namespace audiobuffertest;

    juce::ReferenceCountedObjectPtr<CountingProvider> provider (new CountingProvider());
    provider->formatManager.registerBasicFormats();

    const auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    const auto wav = folder.getNonexistentChildFile ("loaded", ".wav");
    const auto text = folder.getNonexistentChildFile ("notes", ".txt");

    {
        juce::AudioBuffer<float> data (2, 300);
        data.clear();
        data.setSample (1, 150, 0.5f);

        std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (
            wav.createOutputStream().release(), 44100.0, 2, 24, {}, 0));
        ASSERT_NE (writer, nullptr);
        ASSERT_TRUE (writer->writeFromAudioSampleBuffer (data, 0, 300));
    }

    ASSERT_TRUE (text.replaceWithText ("not audio"));

    const auto loaded = provider->loadAbsoluteFile (wav, "{PROJECT_FOLDER}loaded.wav");
    ASSERT_TRUE (loaded.ok);
    EXPECT_EQ (loaded.reference, "{PROJECT_FOLDER}loaded.wav");
    EXPECT_EQ (loaded.buffer.getNumChannels(), 2);
    EXPECT_EQ (loaded.buffer.getNumSamples(), 300);
    EXPECT_EQ (loaded.sampleRate, 44100.0);
    EXPECT_NEAR (loaded.buffer.getSample (1, 150), 0.5f, 1.0e-6f);

    // A header that claims two billion samples in a file of 60 bytes: refused before anything
    // is allocated for it.
    const auto damaged = folder.getNonexistentChildFile ("damaged", ".wav");
    {
        juce::MemoryOutputStream header;
        const auto dataSize = (juce::uint32) 0x7ffffff0u;
        header.write ("RIFF", 4);
        header.writeInt ((int) (36 + dataSize));
        header.write ("WAVEfmt ", 8);
        header.writeInt (16);
        header.writeShort (1);          // PCM
        header.writeShort (1);          // mono
        header.writeInt (44100);
        header.writeInt (88200);
        header.writeShort (2);
        header.writeShort (16);
        header.write ("data", 4);
        header.writeInt ((int) dataSize);
        header.writeRepeatedByte (0, 16);
        ASSERT_TRUE (damaged.replaceWithData (header.getData(), header.getDataSize()));
    }

    for (const auto& file : { text, damaged })
    {
        const auto refused = provider->loadAbsoluteFile (file, "whatever");
        EXPECT_FALSE (refused.ok) << file.getFileName();
        EXPECT_EQ (refused.reference, file.getFileName() + " can't be loaded");
        EXPECT_EQ (refused.errorText, file.getFileName() + " can't be loaded not found");
        EXPECT_EQ (refused.buffer.getNumChannels(), 0);
    }

    // A provider without formats reads nothing, and a missing file gives the same answer.
    juce::ReferenceCountedObjectPtr<CountingProvider> bare (new CountingProvider());
    EXPECT_FALSE (bare->loadAbsoluteFile (wav, "x").ok);
    EXPECT_FALSE (provider->loadAbsoluteFile (folder.getChildFile ("missing.wav"), "x").ok);
}

} // namespace kobu
