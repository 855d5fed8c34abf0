// Loading pool entries by reference: the load modes, strong and weak handles and their
// release, embedded items, the shared image cache and the pool tables' texts.

#include "PoolTestHelpers.h"

namespace kobu::test
{

using Reference = PoolHelpers::Reference;

// Loads entries through loadFromReference() and compares what the returned handle, the pool's
// entry count, the listener's events and the debug log say about each load. The tests build their
// pools as locals over the fixture's controller, so a pool begins empty and is gone before the
// controller, the folder and the listener are. Change messages wait in a queue until
// dispatchPendingMessages() delivers them, so a test drains the queue before it reads the events;
// a reload is delivered without that. Embedded items come from a source pool that is written to
// memory and restored into a second pool.
class PoolLoadingTest : public ProductFolderTest
{
protected:
    // Goes through the path's text, so the type decides how it is resolved. Tests take the
    // expected event and log texts from the finished reference rather than from the path.
    Reference fileReference (const juce::File& f, FileHandlerBase::DirectoryType type)
    {
        return Reference (&mc, f.getFullPathName(), type);
    }

    // Writes two channels at 48000 Hz. The reload test and the table test count on this layout, so
    // a change here moves their numbers.
    juce::File createWav (const juce::String& name, int numSamples = 500)
    {
        auto f = temp.getChildFile (name);
        writeWavFile (f, 2, numSamples, 48000.0);
        return f;
    }

    juce::File createPng (const juce::String& name, int w = 8, int h = 6)
    {
        auto f = temp.getChildFile (name);
        writeImageFile (f, createNoiseImage (w, h));
        return f;
    }

    TemporaryFolder temp;
    PoolTestController mc;
    // Tests add it to their pools and never remove it. That works because it is a fixture member
    // and so outlives any pool that is local to a test.
    RecordingPoolListener listener;
};

// Follows one entry through two handles. The second load finds the entry of the first, so the pool
// counts one file, and the entry lives until both handles are cleared.
TEST_F (PoolLoadingTest, WeakLoadsShareOneEntryThatLeavesWithItsLastHandle)
{
    AudioSampleBufferPool pool (&mc, &mc.getProject());
    pool.addListener (&listener);
    auto ref = fileReference (createWav ("a.wav"), FileHandlerBase::AudioFiles);

    auto first = pool.loadFromReference (ref, CacheWeak);
    auto second = pool.loadFromReference (ref, CacheWeak);

    ASSERT_TRUE (first);
    EXPECT_EQ (first.getEntry(), second.getEntry());
    EXPECT_EQ (pool.getNumLoadedFiles(), 1);
    EXPECT_EQ (dataOf (first).getNumSamples(), 500);

    // Both loads happened before this delivery, so their messages have merged and one Changed is
    // expected, not two.
    dispatchPendingMessages();
    EXPECT_EQ (listener.events, juce::StringArray ({ "Changed " + ref.getReferenceString() }));

    // The first handle goes while the entry lives on: Changed.
    first.clear();
    EXPECT_EQ (pool.getNumLoadedFiles(), 1);
    // Must run before the second handle is cleared. Messages that wait together merge into the
    // last one, so this Changed would otherwise be lost behind the Removed.
    dispatchPendingMessages();

    // The last one takes the entry and its list element with it: Removed.
    juce::WeakReference<PoolEntry<juce::AudioSampleBuffer>> watcher (second.getEntry());
    // The watcher doesn't keep the entry alive, so it turns null exactly when this release deletes
    // the entry.
    second.clear();

    EXPECT_EQ (watcher.get(), nullptr);
    EXPECT_EQ (pool.getNumLoadedFiles(), 0);

    dispatchPendingMessages();
    EXPECT_EQ (listener.events.joinIntoString ("|"),
               "Changed " + ref.getReferenceString() + "|Changed " + ref.getReferenceString() + "|Removed");
}

TEST_F (PoolLoadingTest, AStrongLoadKeepsTheEntryAfterTheCallersHandleIsGone)
{
    AudioSampleBufferPool pool (&mc, &mc.getProject());
    pool.addListener (&listener);
    auto ref = fileReference (createWav ("a.wav"), FileHandlerBase::AudioFiles);

    // The returned handle is dropped within this statement, so whatever is still listed afterwards
    // is held by the pool itself.
    pool.loadFromReference (ref, CacheStrong);
    dispatchPendingMessages();

    EXPECT_EQ (pool.getNumLoadedFiles(), 1);
    EXPECT_EQ (pool.getReference (0), ref);
    EXPECT_EQ (listener.events, juce::StringArray ({ "Changed " + ref.getReferenceString() }));

    // This handle is not strong and does not hold the entry. That is why it tests false straight
    // after clearData(), before any message is delivered.
    auto handle = pool.getWeakReferenceToItem (ref);
    ASSERT_TRUE (handle);
    EXPECT_FALSE (handle.isStrong());

    // Only clearing the pool removes it, with one Removed message.
    listener.events.clear();
    pool.clearData();
    EXPECT_FALSE (handle);
    dispatchPendingMessages();
    EXPECT_EQ (listener.events, juce::StringArray ({ "Removed" }));
}

TEST_F (PoolLoadingTest, ReloadsReadTheSameEntryAgainOrLeaveItWhenTheFileIsGone)
{
    AudioSampleBufferPool pool (&mc, &mc.getProject());
    pool.addListener (&listener);

    auto file = createWav ("a.wav", 500);
    auto ref = fileReference (file, FileHandlerBase::AudioFiles);
    auto handle = pool.loadFromReference (ref, CacheStrong);
    // Kept only to compare identity: a reload must refill this very object, because handles given
    // out earlier point to it.
    auto* entry = handle.getEntry();
    dispatchPendingMessages();
    // Empties the record of the first load's message, so that the list below holds nothing but the
    // reload's.
    listener.events.clear();

    // The file changed on disk: the entry is refilled in place, and the listeners hear of it
    // before the call returns.
    writeWavFile (file, 1, 700, 44100.0);
    // The new file differs in channels, length and rate (1, 700 and 44100 against 2, 500 and
    // 48000), so a value left over from the first load can't pass for a reloaded one.
    auto reloaded = pool.loadFromReference (ref, ReloadStrong);

    EXPECT_EQ (reloaded.getEntry(), entry);
    EXPECT_EQ (dataOf (handle).getNumSamples(), 700);
    EXPECT_EQ ((double) handle.getAdditionalData()["SampleRate"], 44100.0);
    // There is deliberately no dispatch before this check; with one, a queued message would pass
    // as well as an immediate one.
    EXPECT_EQ (listener.events, juce::StringArray ({ "Reloaded " + ref.getReferenceString() }));
    EXPECT_EQ (listener.reloadedOnThread, juce::Thread::getCurrentThreadId());

    // Gone from disk: nothing is returned, the entry stays as it was, the log says why.
    file.deleteFile();
    // The empty result speaks for this call alone. The older handle still reads 700 samples, so a
    // caller must not take a failed reload to mean that the entry is gone.
    EXPECT_FALSE (pool.loadFromReference (ref, ReloadWeak));
    EXPECT_EQ (dataOf (handle).getNumSamples(), 700);
    EXPECT_EQ (mc.getDebugLogger().getPendingMessages().getLast().message, ref.getReferenceString() + " wasn't found.");
}

TEST_F (PoolLoadingTest, ModesThatDoNotSearchCreateASecondEntry)
{
    AudioSampleBufferPool pool (&mc, &mc.getProject());
    auto ref = fileReference (createWav ("a.wav"), FileHandlerBase::AudioFiles);

    // Neither load looks for an existing entry, so one reference gives two entries with equal hash
    // codes and a count of 2. The hash therefore does not identify an entry uniquely within a
    // pool.
    auto a = pool.loadFromReference (ref, NoSearchWeak);
    auto b = pool.loadFromReference (ref, NoSearchWeak);

    ASSERT_TRUE (a && b);
    EXPECT_NE (a.getEntry(), b.getEntry());
    EXPECT_EQ (a.getRef().getHashCode(), b.getRef().getHashCode());
    EXPECT_EQ (pool.getNumLoadedFiles(), 2);

    // Searches find the earlier one.
    EXPECT_EQ (pool.loadFromReference (ref, CacheWeak).getEntry(), a.getEntry());
}

TEST_F (PoolLoadingTest, UnreadableAndInvalidReferences)
{
    AudioSampleBufferPool pool (&mc, &mc.getProject());
    pool.addListener (&listener);

    // A file that no format reads: an entry with an empty buffer and no properties.
    auto bad = temp.getChildFile ("bad.wav");
    bad.replaceWithText ("not audio");

    // The file exists, so the reference is good and an entry is made even though nothing could be
    // decoded. A handle that tests true does not promise audio: here the buffer has 0 channels.
    auto handle = pool.loadFromReference (fileReference (bad, FileHandlerBase::AudioFiles), CacheWeak);
    ASSERT_TRUE (handle);
    EXPECT_EQ (dataOf (handle).getNumChannels(), 0);
    EXPECT_TRUE (handle.getAdditionalData().isVoid());
    dispatchPendingMessages();
    // A readable file is announced as Changed with its reference, whereas this one arrives as a
    // plain Added.
    EXPECT_EQ (listener.events, juce::StringArray ({ "Added" }));

    // Invalid and missing references: an empty handle and a log line.
    struct Case { juce::String text; bool logged; };

    const Case cases[] =
    {
        { "Kick.wav", true },                                   // resolves to nothing
        { temp.getChildFile ("missing.wav").getFullPathName(), true },
        { "{PROJECT_FOLDER}notEmbedded.wav", false },           // an embedded item that is not there
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        // The logger keeps its messages over the whole loop, so each case is measured against the
        // count just before it.
        const auto numLogged = mc.getDebugLogger().getPendingMessages().size();
        // The type matters for the braced text: as an image it resolves to an embedded item, which
        // is the case wanted here, although the pool holds audio.
        Reference r (&mc, c.text, c.text.startsWith ("{") ? FileHandlerBase::Images : FileHandlerBase::AudioFiles);

        EXPECT_FALSE (pool.loadFromReference (r, CacheWeak));
        EXPECT_EQ (mc.getDebugLogger().getPendingMessages().size(), numLogged + (c.logged ? 1 : 0));

        if (c.logged)
        {
            // The message uses the normalised text, not the text that was passed in. "Kick.wav"
            // resolves to an invalid reference with an empty text, so its line is just " wasn't
            // found."
            EXPECT_EQ (mc.getDebugLogger().getPendingMessages().getLast().message, r.getReferenceString() + " wasn't found.");
        }
    }
}

TEST_F (PoolLoadingTest, DamagedImageFilesGiveEntriesWithoutAnImage)
{
    ImagePool pool (&mc, &mc.getProject());

    for (const auto& [what, bytes] : createDamagedImageFiles())
    {
        SCOPED_TRACE (what);
        // A name made from the hash holds only digits and perhaps a minus sign, so the description
        // may contain characters that a file name can't.
        auto file = temp.getChildFile (juce::String (juce::String (what).hashCode()) + ".png");
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));

        auto handle = pool.loadFromReference (fileReference (file, FileHandlerBase::Images), CacheWeak);
        ASSERT_TRUE (handle);
        // As with unreadable audio, the handle is full and only the image inside is invalid, so
        // users of an image entry need this second check.
        EXPECT_FALSE (dataOf (handle).isValid());
    }

    // The pool still reads a sound image afterwards.
    auto good = pool.loadFromReference (fileReference (createPng ("good.png", 5, 3), FileHandlerBase::Images), CacheWeak);
    ASSERT_TRUE (good);
    EXPECT_EQ (dataOf (good).getWidth(), 5);
}

TEST_F (PoolLoadingTest, ImagePoolsShareDecodedImagesThroughTheProcessWideCache)
{
    auto file = createPng ("a.png", 10, 4);
    auto ref = fileReference (file, FileHandlerBase::Images);

    {
        // Both pools live in this inner block, so they are gone before the last check and only the
        // controller's own image pool is left to keep the cache.
        ImagePool first (&mc, &mc.getProject());
        ImagePool second (&mc, &mc.getProject());
        first.setUseSharedCache (true);
        second.setUseSharedCache (true);
        second.addListener (&listener);

        // LookupOnly loads nothing in an image pool, and logs nothing.
        const auto numLogged = mc.getDebugLogger().getPendingMessages().size();
        EXPECT_FALSE (first.loadFromReference (ref, LookupOnly));
        EXPECT_EQ (mc.getDebugLogger().getPendingMessages().size(), numLogged);

        auto a = first.loadFromReference (ref, CacheWeak);
        ASSERT_TRUE (a);
        // The entry is kept in the shared cache and not in the pool's own list, so the pool
        // reports 0 files while the cache reports 1.
        EXPECT_EQ (first.getNumLoadedFiles(), 0);
        EXPECT_EQ (ImagePool::getNumEntriesInSharedCache(), 1);

        // The second pool has loaded nothing itself. A lookup that succeeds here, with the same
        // entry, can only have been answered by the cache.
        auto b = second.loadFromReference (ref, LookupOnly);
        EXPECT_EQ (b.getEntry(), a.getEntry());
        EXPECT_EQ (dataOf (a).getWidth(), 10);
        EXPECT_EQ (a.getAdditionalData()["Size"].toString(), "10 px x 4 px");

        dispatchPendingMessages();
        EXPECT_TRUE (listener.events.isEmpty());
    }

    // The project's image pool still shares the cache: the image stays.
    EXPECT_EQ (ImagePool::getNumEntriesInSharedCache(), 1);
}

// Uses no fixture, because a fixture's controller owns an image pool that would outlive the inner
// block and keep the cache alive. The controller has to be born and destroyed inside the test.
TEST (SharedImageCache, TheLastImagePoolOfTheProcessTakesTheCachedImagesWithIt)
{
    TemporaryFolder temp;
    auto file = temp.getChildFile ("a.png");
    writeImageFile (file, createNoiseImage (4, 4));

    juce::WeakReference<PoolEntry<juce::Image>> cachedEntry;

    {
        PoolTestController mc;
        auto& pool = mc.getProjectPools().getImagePool();
        ASSERT_TRUE (pool.isUsingSharedCache());

        auto handle = pool.loadFromReference ({ &mc, file.getFullPathName(), FileHandlerBase::Images }, CacheWeak);
        // Only observes the entry, so after handle.clear() the one thing that can still hold it is
        // the cache.
        cachedEntry = handle.getEntry();
        handle.clear();

        // Nobody holds it but the cache.
        EXPECT_NE (cachedEntry.get(), nullptr);
        EXPECT_EQ (ImagePool::getNumEntriesInSharedCache(), 1);
    }

    EXPECT_EQ (cachedEntry.get(), nullptr);

    PoolTestController later;
    EXPECT_EQ (ImagePool::getNumEntriesInSharedCache(), 0);
}

// The same mode that loads nothing in an image pool does load here: the pool is new, so a full
// handle means the file was read.
TEST_F (PoolLoadingTest, LookupOnlyLoadsInPoolsOtherThanImages)
{
    AudioSampleBufferPool pool (&mc, &mc.getProject());
    EXPECT_TRUE (pool.loadFromReference (fileReference (createWav ("a.wav"), FileHandlerBase::AudioFiles), LookupOnly));
}

TEST_F (PoolLoadingTest, TableTextsGiveReferenceSizeAndUseCount)
{
    auto mapFile = temp.getChildFile ("Map.xml");
    writeSampleMapFile (mapFile, createSampleMap ("Map", { "a.wav", "b.wav", "c.wav" }));

    auto textFile = temp.getChildFile ("code.js");
    textFile.replaceWithText (juce::String::repeatedString ("x", 2048));

    SampleMapPool maps (&mc, &mc.getProject());
    AdditionalDataPool texts (&mc, &mc.getProject());
    AudioSampleBufferPool audio (&mc, &mc.getProject());

    auto mapHandle = maps.loadFromReference (fileReference (mapFile, FileHandlerBase::SampleMaps), CacheStrong);
    // The load is weak and its handle is dropped at once, yet row 0 is read below, so in this pool
    // the entry stays listed without a holder outside.
    texts.loadFromReference (fileReference (textFile, FileHandlerBase::AdditionalSourceCode), CacheWeak);
    audio.loadFromReference (fileReference (createWav ("a.wav", 44100), FileHandlerBase::AudioFiles), CacheStrong);

    // The use count of 2 is made up of the pool's strong hold and mapHandle; dropping mapHandle
    // before this point would change the text.
    const juce::StringArray expectedTexts { mapFile.getFullPathName(), "0.0 kB", "2" };
    EXPECT_EQ (maps.getTextDataForId (0), expectedTexts);
    EXPECT_EQ (texts.getTextDataForId (0)[1], "2.0 kB");
    // 44100 samples in 2 channels of 4-byte floats are 352800 bytes, and divided by 1024 that is
    // 344.5 kB.
    EXPECT_EQ (audio.getTextDataForId (0)[1], "344.5 kB");

    // With one entry, 0 is the only valid row. The indices on either side give an empty list or an
    // invalid reference instead of failing.
    EXPECT_TRUE (maps.getTextDataForId (-1).isEmpty());
    EXPECT_TRUE (maps.getTextDataForId (1).isEmpty());
    EXPECT_EQ (maps.getReference (-1).getMode(), Reference::Invalid);
    EXPECT_EQ (maps.getReference (1).getMode(), Reference::Invalid);
}

TEST_F (PoolLoadingTest, EmbeddedItemsLoadFromThePoolResourceFile)
{
    // Build the embedded data from files, then serve it from a fresh pool.
    auto mapFile = temp.getChildFile ("Map.xml");
    auto map = createSampleMap ("Embedded", { "{PROJECT_FOLDER}a.wav" });
    writeSampleMapFile (mapFile, map);

    SampleMapPool source (&mc, &mc.getProject());
    auto fileRef = fileReference (mapFile, FileHandlerBase::SampleMaps);
    // Loaded strongly because no handle is kept, and the entry must still be in the source pool
    // when that is written to memory.
    source.loadFromReference (fileRef, CacheStrong);

    SampleMapPool pool (&mc, &mc.getProject());
    ASSERT_TRUE (restorePoolFromMemory (pool, writePoolToMemory (source)).wasOk());

    // Any reference with the item's hash reads the embedded data, whatever its mode.
    auto handle = pool.loadFromReference (fileRef, CacheWeak);
    ASSERT_TRUE (handle);

    // The handle does not give back the reference that was asked with. It carries an embedded one
    // without file or id, and what links the two is the hash of the text.
    auto r = handle.getRef();
    EXPECT_EQ (r.getMode(), Reference::EmbeddedItem);
    EXPECT_EQ (r.getFile(), juce::File());
    EXPECT_TRUE (r.getId().isNull());
    EXPECT_EQ (r.getHashCode(), Reference::getHashForText (fileRef.getReferenceString()));
    EXPECT_TRUE (dataOf (handle).isEquivalentTo (map));

    // The chunk bounds from the index stay visible next to the map's own properties, while the
    // index's ID and HashCode are left out.
    auto properties = handle.getAdditionalData();
    EXPECT_TRUE (properties.hasProperty ("ChunkStart"));
    EXPECT_TRUE (properties.hasProperty ("ChunkEnd"));
    EXPECT_FALSE (properties.hasProperty ("ID"));
    EXPECT_FALSE (properties.hasProperty ("HashCode"));
    EXPECT_EQ ((int) properties["Samples"], 1);

    // Embedded entries are kept by the pool and listed once by collectAllReferences().
    handle.clear();
    EXPECT_EQ (pool.getNumLoadedFiles(), 1);

    auto all = pool.collectAllReferences();
    EXPECT_EQ (all.size(), 1);
}

TEST_F (PoolLoadingTest, ReloadingAnEmbeddedSampleMapDecodesItAsTheFirstLoadDid)
{
    auto mapFile = temp.getChildFile ("Map.xml");
    auto map = createSampleMap ("Embedded", { "{PROJECT_FOLDER}a.wav", "{PROJECT_FOLDER}b.wav" });
    writeSampleMapFile (mapFile, map);

    SampleMapPool source (&mc, &mc.getProject());
    source.loadFromReference (fileReference (mapFile, FileHandlerBase::SampleMaps), CacheStrong);

    SampleMapPool pool (&mc, &mc.getProject());
    ASSERT_TRUE (restorePoolFromMemory (pool, writePoolToMemory (source)).wasOk());

    auto ref = pool.getDataProvider()->getListOfEmbeddedReferences()[0];
    auto handle = pool.loadFromReference (ref, CacheWeak);
    ASSERT_TRUE (dataOf (handle).isEquivalentTo (map));

    auto reloaded = pool.loadFromReference (ref, ReloadWeak);

    // Because the entry is refilled in place, the handle from the first load shows the reloaded
    // data, and the checks below read through that older handle.
    ASSERT_EQ (reloaded.getEntry(), handle.getEntry());

    auto* data = handle.getData();
    ASSERT_NE (data, nullptr);
    EXPECT_TRUE (data->isValid());
    EXPECT_TRUE (data->isEquivalentTo (map));
    EXPECT_EQ ((int) handle.getAdditionalData()["Samples"], 2);
}

TEST_F (PoolLoadingTest, CollectAllReferencesListsLoadedThenUnloadedEmbeddedItems)
{
    AdditionalDataPool source (&mc, &mc.getProject());

    // Each file contains its own name, so the last check can tell which of the three items was
    // decoded.
    for (auto name : { "a.js", "b.js", "c.js" })
    {
        auto f = temp.getChildFile (name);
        f.replaceWithText (name);
        source.loadFromReference (fileReference (f, FileHandlerBase::AdditionalSourceCode), CacheStrong);
    }

    AdditionalDataPool pool (&mc, &mc.getProject());
    ASSERT_TRUE (restorePoolFromMemory (pool, writePoolToMemory (source)).wasOk());

    auto embedded = pool.getDataProvider()->getListOfEmbeddedReferences();
    ASSERT_EQ (embedded.size(), 3);
    EXPECT_EQ (embedded[0].getFileType(), pool.getBaseDirectoryType());

    // Loads the middle item on purpose. Stored order is a, b, c and the expected list is b, a, c;
    // loading the first item would leave the order unchanged and prove nothing.
    pool.loadFromReference (embedded[1], CacheStrong);

    auto all = pool.collectAllReferences();
    ASSERT_EQ (all.size(), 3);
    EXPECT_EQ (all[0], embedded[1]);
    EXPECT_EQ (all[1], embedded[0]);
    EXPECT_EQ (all[2], embedded[2]);

    // The loaded entry is the text that was stored.
    auto loaded = pool.getWeakReferenceToItem (embedded[1]);
    auto* text = loaded.getData();
    ASSERT_NE (text, nullptr);
    EXPECT_EQ (text->getData(), "b.js");
}

TEST_F (PoolLoadingTest, ClearingAnEmptyPoolStillSendsRemoved)
{
    MidiFilePool pool (&mc, &mc.getProject());
    pool.addListener (&listener);
    // The message is sent although no entry went away, so a listener can't conclude from Removed
    // that the pool held something before.
    pool.clearData();
    dispatchPendingMessages();
    EXPECT_EQ (listener.events, juce::StringArray ({ "Removed" }));
}

TEST_F (PoolLoadingTest, HandlesOutliveTheirPool)
{
    // Held by pointer so that it can be destroyed in the middle of the test while the handle lives
    // on.
    auto pool = std::make_unique<AudioSampleBufferPool> (&mc, &mc.getProject());
    auto handle = pool->loadFromReference (fileReference (createWav ("a.wav"), FileHandlerBase::AudioFiles), CacheWeak);
    pool.reset();

    ASSERT_TRUE (handle);
    EXPECT_EQ (handle.getPool(), nullptr);
    EXPECT_EQ (dataOf (handle).getNumSamples(), 500);
    // The last release deletes the entry when there is no pool left to notify, and it has to cope
    // with that.
    handle.clear();
}

} // namespace kobu::test
