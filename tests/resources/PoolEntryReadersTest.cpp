// The readers of pool entries and the property sets they fill: audio files with their loop
// points, sample maps with their summary, and the properties of embedded items.

#include "PoolTestHelpers.h"

namespace kobu::test
{

// Calls the pool entry readers on files written to a temporary folder, or on metadata made by
// hand, and compares the data and the property sets they fill. The readers write into objects that
// the caller passes in, so several tests prepare these first and check what is replaced, what is
// kept and what stays after a failed read. The last test takes the way through whole pools: a file
// is loaded, written to memory, restored in a second pool and read again there.
class PoolEntryReadersTest : public ProductFolderTest
{
protected:
    // Each call has its own format manager with JUCE's basic formats and starts with void
    // properties, so all that it returns comes from this one read. The samples go into the
    // caller's buffer.
    juce::var readAudio (const juce::File& f, juce::AudioSampleBuffer& buffer)
    {
        juce::AudioFormatManager afm;
        afm.registerBasicFormats();

        juce::var properties;
        PoolHelpers::readAudioFile (afm, new juce::FileInputStream (f), buffer, properties);
        return properties;
    }

    TemporaryFolder temp;
    PoolTestController mc;
};

TEST_F (PoolEntryReadersTest, WavLoopPointsBecomeLoopProperties)
{
    struct Case
    {
        const char* name;
        juce::StringPairArray metadata;
        int expectedStart, expectedEnd;
        bool expectedEnabled;
    };

    // The file has 1000 samples, so an end of 5000 is limited to 1000 and the loop stays on. With
    // 100 for both start and end there is nothing to repeat: the loop is off, but the two numbers
    // are still reported.
    const Case cases[] =
    {
        { "loop from 100 to 199",           createWavLoopMetadata (100, 199),  100, 199,  true },
        { "no loop",                        {},                                0,   0,    false },
        { "end beyond the file",            createWavLoopMetadata (100, 5000), 100, 1000, true },
        { "start equals end",               createWavLoopMetadata (100, 100),  100, 100,  false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        auto f = temp.getChildFile ("loop.wav");
        // The cases write to the same path in turn, so the file must be read before the next case
        // replaces it.
        writeWavFile (f, 2, 1000, 48000.0, c.metadata);

        juce::AudioSampleBuffer buffer;
        auto properties = readAudio (f, buffer);

        EXPECT_EQ (buffer.getNumChannels(), 2);
        EXPECT_EQ (buffer.getNumSamples(), 1000);
        EXPECT_EQ ((double) properties["SampleRate"], 48000.0);
        EXPECT_EQ ((int) properties["LoopStart"], c.expectedStart);
        EXPECT_EQ ((int) properties["LoopEnd"], c.expectedEnd);
        EXPECT_EQ ((bool) properties["LoopEnabled"], c.expectedEnabled);
    }
}

TEST_F (PoolEntryReadersTest, LoopMetadataOfWavAndAiffReaders)
{
    auto metadata = [] (std::initializer_list<std::pair<const char*, const char*>> pairs)
    {
        juce::StringPairArray m;

        for (const auto& p : pairs)
            m.set (p.first, p.second);

        return m;
    };

    struct Case
    {
        const char* name;
        juce::StringPairArray metadata;
        int expectedStart, expectedEnd;
        bool expectedEnabled;
    };

    // A WAV loop gives its positions directly: "-20" is raised to 0, and "  +12x" reads as 12,
    // without the spaces and the trailing letter. An AIFF loop names cue identifiers instead:
    // start identifier 1 matches CueLabel0Identifier, so Cue0Offset gives 64, and identifier 2
    // leads to 512 in the same way. A cue at 999999 is limited to the length of 1000. Metadata
    // from another source is not read, even when it has loop entries.
    const Case cases[] =
    {
        { "WAV start below zero",
          metadata ({ { "MetaDataSource", "WAV" }, { "Loop0Start", "-20" }, { "Loop0End", "300" } }),       0, 300, true },
        { "WAV numbers with spaces and signs",
          metadata ({ { "MetaDataSource", "WAV" }, { "Loop0Start", "  +12x" }, { "Loop0End", " 40" } }),    12, 40, true },
        { "WAV end at zero",
          metadata ({ { "MetaDataSource", "WAV" }, { "Loop0Start", "10" }, { "Loop0End", "0" } }),          10, 0, false },
        { "AIFF without loop and cues",
          metadata ({ { "MetaDataSource", "AIFF" } }),                                                      0, 0, false },
        { "AIFF loop from two cues",
          metadata ({ { "MetaDataSource", "AIFF" }, { "Loop0StartIdentifier", "1" }, { "Loop0EndIdentifier", "2" },
                      { "NumCuePoints", "2" },
                      { "CueLabel0Identifier", "1" }, { "Cue0Offset", "64" },
                      { "CueLabel1Identifier", "2" }, { "Cue1Offset", "512" } }),                            64, 512, true },
        { "AIFF loop of type 1",
          metadata ({ { "MetaDataSource", "AIFF" }, { "Loop0Type", "1" }, { "Loop0StartIdentifier", "1" }, { "Loop0EndIdentifier", "2" },
                      { "NumCuePoints", "2" },
                      { "CueLabel0Identifier", "1" }, { "Cue0Offset", "64" },
                      { "CueLabel1Identifier", "2" }, { "Cue1Offset", "512" } }),                            64, 512, false },
        { "AIFF start and end with the same identifier",
          metadata ({ { "MetaDataSource", "AIFF" }, { "Loop0StartIdentifier", "3" }, { "Loop0EndIdentifier", "3" },
                      { "NumCuePoints", "1" }, { "CueLabel0Identifier", "3" }, { "Cue0Offset", "77" } }),  77, 0, true },
        { "AIFF cue beyond the file",
          metadata ({ { "MetaDataSource", "AIFF" }, { "Loop0StartIdentifier", "1" }, { "Loop0EndIdentifier", "2" },
                      { "NumCuePoints", "2" },
                      { "CueLabel0Identifier", "1" }, { "Cue0Offset", "10" },
                      { "CueLabel1Identifier", "2" }, { "Cue1Offset", "999999" } }),                         10, 1000, true },
        { "other source",
          metadata ({ { "MetaDataSource", "CAF" }, { "Loop0Start", "5" }, { "Loop0End", "9" } }),           0, 0, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        juce::DynamicObject properties;
        // These are the values of a file without a loop. The cases without a usable loop, such as
        // "other source", expect to find them unchanged.
        properties.setProperty ("LoopEnabled", false);
        properties.setProperty ("LoopStart", 0);
        properties.setProperty ("LoopEnd", 0);

        // The second argument is the length in samples that limits the positions; no audio is
        // needed.
        PoolHelpers::readLoopPoints (c.metadata, 1000, properties);

        EXPECT_EQ ((int) properties.getProperty ("LoopStart"), c.expectedStart);
        EXPECT_EQ ((int) properties.getProperty ("LoopEnd"), c.expectedEnd);
        EXPECT_EQ ((bool) properties.getProperty ("LoopEnabled"), c.expectedEnabled);
    }
}

TEST_F (PoolEntryReadersTest, AReadFillsThePropertySetThatTheEntryAlreadyShares)
{
    auto f = temp.getChildFile ("a.wav");
    writeWavFile (f, 1, 300, 22050.0);

    juce::var shared (new juce::DynamicObject());
    // ChunkStart is no property of the audio file, so the read has to leave it. The rate of 44100
    // is deliberately not the file's 22050, so that a missing update shows.
    shared.getDynamicObject()->setProperty ("ChunkStart", 12);
    shared.getDynamicObject()->setProperty ("SampleRate", 44100.0);
    // Copying a var that holds an object copies the reference, so both vars now share one property
    // set.
    auto copyHeldElsewhere = shared;

    juce::AudioFormatManager afm;
    afm.registerBasicFormats();
    juce::AudioSampleBuffer buffer;
    PoolHelpers::readAudioFile (afm, new juce::FileInputStream (f), buffer, shared);

    // The object itself has to be the same one. If the read put a new object into "shared", other
    // holders would go on seeing the old rate.
    EXPECT_EQ (copyHeldElsewhere.getDynamicObject(), shared.getDynamicObject());
    EXPECT_EQ ((int) copyHeldElsewhere["ChunkStart"], 12);
    EXPECT_EQ ((double) copyHeldElsewhere["SampleRate"], 22050.0);

    // A stream that no format reads leaves buffer and properties alone.
    auto notAudio = temp.getChildFile ("x.wav");
    notAudio.replaceWithText ("nothing");
    // The file can be opened, but its content matches no format. The buffer still holds the 300
    // samples of the first read, which makes a cleared buffer visible.
    PoolHelpers::readAudioFile (afm, new juce::FileInputStream (notAudio), buffer, shared);
    EXPECT_EQ (buffer.getNumSamples(), 300);
    EXPECT_EQ ((double) shared["SampleRate"], 22050.0);
}

TEST_F (PoolEntryReadersTest, SampleMapSummaries)
{
    auto monolith = createSampleMap ("Drums/Kit", { "a", "b", "c" }, 2, "Close;Room;");
    monolith.setProperty ("RRGroupAmount", 4, nullptr);

    // A map without the SaveMode property has to be summarised as single files, the expected mode
    // of the second case.
    auto noSaveMode = createSampleMap ("Plain", { "a" });
    noSaveMode.removeProperty ("SaveMode", nullptr);

    struct Case
    {
        const char* name;
        juce::ValueTree map;
        const char* mode;
        int samples;
    };

    const Case cases[] =
    {
        { "monolith", monolith, "Monolith", 3 },
        { "without a save mode", noSaveMode, "Single files", 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        auto f = temp.getChildFile ("map.xml");
        writeSampleMapFile (f, c.map);

        juce::ValueTree tree;
        juce::var properties;
        PoolHelpers::readSampleMap (new juce::FileInputStream (f), tree, properties);

        EXPECT_TRUE (tree.isEquivalentTo (c.map));
        EXPECT_EQ (properties["ID"], c.map["ID"]);
        // Reading an absent property gives void too, so this comparison cannot tell a void entry
        // from a missing one. The hasProperty check at the end of the loop does that.
        EXPECT_EQ (properties["Round Robin Groups"], c.map["RRGroupAmount"]);
        EXPECT_EQ (properties["Sample Mode"].toString(), c.mode);
        EXPECT_EQ (properties["Mic Positions"], c.map["MicPositions"]);
        EXPECT_EQ ((int) properties["Samples"], c.samples);

        // A property that the tree lacks is there, void.
        EXPECT_TRUE (properties.getDynamicObject()->hasProperty ("Round Robin Groups"));
    }

    // A file that is no complete XML document leaves the tree as it was.
    for (auto text : { "<samplemap ID=\"unfinished\"", "<samplemap ID=\"a\"><sample FileName=\"x\"/>", "no xml", "" })
    {
        SCOPED_TRACE (text);

        // The texts break off inside a tag, lack the closing tag, have no markup or are empty.
        auto broken = temp.getChildFile ("broken.xml");
        broken.replaceWithText (text);

        // The type "previous" marks the tree, so a replaced or emptied tree is noticed.
        juce::ValueTree tree ("previous");
        juce::var properties;
        PoolHelpers::readSampleMap (new juce::FileInputStream (broken), tree, properties);
        EXPECT_EQ (tree.getType().toString(), "previous");
        // A void var converts to 0 as well, so this holds whether or not a summary was written.
        EXPECT_EQ ((int) properties["Samples"], 0);
    }
}

TEST_F (PoolEntryReadersTest, AReloadedEmbeddedAudioFileKeepsItsItemPropertiesAndReadsItsOwn)
{
    auto f = temp.getChildFile ("loop.wav");
    writeWavFile (f, 1, 1000, 48000.0, createWavLoopMetadata (100, 199));

    AudioSampleBufferPool source (&mc, &mc.getProject());
    PoolHelpers::Reference ref (&mc, f.getFullPathName(), FileHandlerBase::AudioFiles);
    // The returned handle is dropped at once, so the entry has to stay in the pool by its strong
    // caching until the pool is written below.
    source.loadFromReference (ref, CacheStrong);

    AudioSampleBufferPool pool (&mc, &mc.getProject());
    ASSERT_TRUE (restorePoolFromMemory (pool, writePoolToMemory (source)).wasOk());

    // The handle is kept for the rest of the test: it holds the weakly cached entry and supplies
    // the reference for the reload.
    auto handle = pool.loadFromReference (ref, CacheWeak);
    // This var shares the entry's property set, so the checks after the reload see the new values
    // without fetching them again.
    auto properties = handle.getAdditionalData();

    // The item carries the properties of the file it was made from.
    EXPECT_EQ ((double) properties["SampleRate"], 48000.0);
    // The loop end was read from the WAV file by the first pool and reaches this one only through
    // the stored item.
    EXPECT_EQ ((int) properties["LoopEnd"], 199);
    EXPECT_TRUE (properties.hasProperty ("ChunkStart"));

    // Re-read, the stored FLAC stream gives its own rate; the item's other properties stay.
    pool.loadFromReference (handle.getRef(), ReloadWeak);
    // The file had 48000, but stored audio is declared at 44100, and the second read takes the
    // rate from the stream.
    EXPECT_EQ ((double) properties["SampleRate"], 44100.0);
    EXPECT_TRUE (properties.hasProperty ("ChunkStart"));
    // The WAV loop from 100 to 199 is not part of the stored FLAC stream, so reading that stream
    // turns the loop off.
    EXPECT_FALSE ((bool) properties["LoopEnabled"]);
}

} // namespace kobu::test
