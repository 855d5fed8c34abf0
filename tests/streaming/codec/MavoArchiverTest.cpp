// Sample archive extraction: layout handling, split monoliths, overwrite modes, checks,
// cancellation, and the safe forms: names that climb out of the target folder are refused,
// targets appear only when complete, temporary files are always removed and a check never
// writes or deletes.

#include "ArchiveTestHelpers.h"
#include "MavoTestHelpers.h"

namespace mavo::test
{

// Builds small sample archives on disk, extracts them and checks the files, the messages and the
// progress values that result. A test writes its parts with ArchiveBuilder, starting at firstPart,
// and then calls extract(), which runs a fresh MavoArchiver into target. The result is judged by
// the return value, by what RecordingListener collected and by decoding the installed monoliths
// with expectDecodesTo. The listener and the three progress values are members and keep their
// contents between extractions, so tests that extract repeatedly reset them where a check depends
// on it.
class MavoArchiverTest : public ::testing::Test
{
protected:
    // Only the archive folder is created; target stays a mere path. Tests that need a file in it
    // beforehand have to create the folder themselves, and the others can check that a refused or
    // empty archive installs nothing.
    void SetUp() override
    {
        source = temp.getChildFile ("archive");
        target = temp.getChildFile ("target");
        ASSERT_TRUE (source.createDirectory().wasOk());
        firstPart = source.getChildFile ("base.kr1");
    }

    // The defaults are a real extraction that replaces older targets, with no thread to ask for
    // cancellation. The listener is taken from extractionListener at the time of the call, so a
    // test can redirect the messages first.
    bool extract (int mode = ExtractionOptions::overwriteIfNewer, bool checkOnly = false, juce::Thread* thread = nullptr)
    {
        ExtractionOptions options;
        options.overwriteMode = mode;
        options.sourceFile = firstPart;
        options.targetFolder = target;
        options.progress = &progress;
        options.partProgress = &partProgress;
        options.totalProgress = &totalProgress;
        options.checkOnly = checkOnly;

        MavoArchiver archiver (thread);
        archiver.setListener (extractionListener);
        return archiver.extractSampleData (options);
    }

    /** Decodes a mavo file and compares it with the PCM, within one step of the 16-bit grid. */
    static void expectDecodesTo (const juce::File& file, const PcmSignal& pcm)
    {
        KobuLosslessAudioFormat format;
        // The reader takes over the released stream, and the true argument has the stream deleted
        // if no reader can be opened.
        std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (file.createInputStream().release(), true));
        ASSERT_NE (reader, nullptr) << file.getFullPathName();
        ASSERT_EQ ((int) reader->numChannels, pcm.numChannels);
        // The stored length is a multiple of the block size, so it may exceed the PCM: 30000
        // samples come back as 32768.
        ASSERT_GE (reader->lengthInSamples, pcm.getNumSamples());

        const auto read = readFloats (*reader, 0, pcm.getNumSamples(), pcm.numChannels);

        // The PCM is scaled by 32768 but the stream by 32767, so the values can't match exactly:
        // 16384 becomes 0.5, is stored as 16384 / 32767 and ends half a step away. The tolerance
        // of 1.5 steps covers this. Every 13th sample is compared.
        for (int ch = 0; ch < pcm.numChannels; ++ch)
            for (int i = 0; i < pcm.getNumSamples(); i += 13)
                ASSERT_NEAR (read[(size_t) ch][(size_t) i], pcm.samples[(size_t) ch][(size_t) i] / 32768.0f, 1.5f / 32767.0f)
                    << file.getFileName() << " channel " << ch << " sample " << i;
    }

    // Folders are listed too, and recursively, so an empty result also rules out a subfolder left
    // behind.
    juce::Array<juce::File> filesIn (const juce::File& folder) const
    {
        return folder.findChildFiles (juce::File::findFilesAndDirectories, true);
    }

    kobu::test::TemporaryFolder temp;
    juce::File source, target, firstPart;
    RecordingListener listener;
    // Points at the recording listener unless a test replaces it; extract() hands it to the
    // archiver.
    MavoArchiver::Listener* extractionListener = &listener;
    std::atomic<double> progress { 0.0 }, partProgress { 0.0 }, totalProgress { 0.0 };
};

TEST_F (MavoArchiverTest, MetadataAndEndExtractNothing)
{
    ArchiveBuilder (firstPart).metadata ("My Library").end().write();

    EXPECT_TRUE (extract());
    EXPECT_TRUE (filesIn (target).isEmpty());
    EXPECT_TRUE (listener.details.contains ("My Library"));
    EXPECT_TRUE (listener.errors.isEmpty());
}

TEST_F (MavoArchiverTest, HeaderExtraFilesAndMonolithsAreInstalled)
{
    const auto a = PcmSignal::make (2, 30000, 1);
    const auto b = PcmSignal::make (1, 5000, 2);
    // sizeof counts the terminating null, so the header is 13 bytes long, both in the length field
    // and in the installed file.
    const char header[] = "header bytes";

    ArchiveBuilder (firstPart).metadata()
        .flag (13).int64 ((juce::int64) sizeof (header)).bytes (header, sizeof (header)).flag (14)
        .extraFile ("Readme.txt", "read me").extraFile ("docs/Manual.txt", "manual")
        .monolith ("Strings_Violin.ch1", a.toFlac()).monolith ("Strings_Violin.ch2", b.toFlac())
        .end().write();

    ASSERT_TRUE (extract()) << listener.errors.joinIntoString ("; ");
    EXPECT_EQ (target.getChildFile ("header.dat").getSize(), (juce::int64) sizeof (header));
    EXPECT_EQ (target.getChildFile ("Readme.txt").loadFileAsString(), "read me");
    EXPECT_EQ (target.getChildFile ("docs/Manual.txt").loadFileAsString(), "manual");
    expectDecodesTo (target.getChildFile ("Strings_Violin.ch1"), a);
    expectDecodesTo (target.getChildFile ("Strings_Violin.ch2"), b);

    // Only the installed files remain: no temporary FLAC or target files.
    EXPECT_EQ (target.findChildFiles (juce::File::findFiles, true).size(), 5);
    // With a single part, the position in the part is also the position in the whole archive, so
    // both values have to agree.
    EXPECT_DOUBLE_EQ (totalProgress.load(), partProgress.load());
}

TEST_F (MavoArchiverTest, SplitMonolithIsReadAcrossParts)
{
    const auto pcm = PcmSignal::make (2, 60000, 3);
    ArchiveBuilder (firstPart).metadata().monolith ("Piano.ch1", pcm.toFlac(), 3).end().write();

    ASSERT_TRUE (extract()) << listener.errors.joinIntoString ("; ");
    // The messages name the second and third part only; the first is the file the extraction was
    // started with.
    EXPECT_TRUE (listener.details.contains ("New Part base.kr2"));
    EXPECT_TRUE (listener.details.contains ("New Part base.kr3"));
    expectDecodesTo (target.getChildFile ("Piano.ch1"), pcm);
}

TEST_F (MavoArchiverTest, FullDynamicsCodesQuietMaterialWithNormalisation)
{
    auto pcm = PcmSignal::make (1, 8192, 4);

    // Dividing by 200 limits the values to -163..163, which leaves the upper bits of a 16-bit
    // sample free for normalisation to use.
    for (auto& v : pcm.samples[0])
        v = (std::int16_t) (v / 200);

    ArchiveBuilder (firstPart).metadata().monolith ("Quiet.ch1", pcm.toFlac()).end().write();

    // The options are filled in by hand because extract() has no parameter for fullDynamics. This
    // run also has no listener and no progress values attached.
    ExtractionOptions options;
    options.sourceFile = firstPart;
    options.targetFolder = target;
    options.fullDynamics = true;
    MavoArchiver archiver;
    ASSERT_TRUE (archiver.extractSampleData (options));

    juce::MemoryBlock data;
    target.getChildFile ("Quiet.ch1").loadFileAsData (data);
    // Decoding alone would not show that normalisation took place, because quiet material passes
    // the tolerance of expectDecodesTo without it as well.
    EXPECT_NE (readLE32 (data, 11 + 4 * 2), 0u) << "the first block's normalisation word";
    expectDecodesTo (target.getChildFile ("Quiet.ch1"), pcm);
}

// The three progress values as each message of an extraction saw them: the part and total
// progress follow the read position through the part files, the monolith progress follows the
// transcoding, and a complete extraction ends all three at 1 (a stray file that counts as a
// third part included).
TEST_F (MavoArchiverTest, ProgressFollowsTheReadPositionAndEndsAtOne)
{
    struct Sample
    {
        juce::String message;
        double total, part, monolith;
    };

    // Takes a snapshot of the three values inside each message callback, so a value can be tied to
    // the moment its message was sent. Errors are also added to the list passed in, which lets the
    // test print them when the extraction fails.
    struct SamplingListener : MavoArchiver::Listener
    {
        SamplingListener (const std::atomic<double>* total, const std::atomic<double>* part,
                          const std::atomic<double>* monolith, juce::StringArray& errorList)
            : progressValues { total, part, monolith }, errors (errorList) {}

        void statusMessage (const juce::String& m) override   { sample (m); }
        void detailMessage (const juce::String& m) override   { sample (m); }
        void errorMessage (const juce::String& m) override    { sample (m); errors.add (m); }

        void sample (const juce::String& m)
        {
            samples.push_back ({ m, progressValues[0]->load(), progressValues[1]->load(), progressValues[2]->load() });
        }

        // Returns the first entry with exactly this text, or null. The pointer refers into
        // samples, so it is only good once no more messages are being added.
        const Sample* find (const juce::String& m) const
        {
            for (const auto& s : samples)
                if (s.message == m)
                    return &s;

            return nullptr;
        }

        const std::atomic<double>* progressValues[3];
        juce::StringArray& errors;
        std::vector<Sample> samples;
    };

    const auto a = PcmSignal::make (2, 20000, 11);
    const auto b = PcmSignal::make (1, 6000, 12);

    const struct { const char* name; int pieces; bool strayPart; } cases[] = {
        { "one part", 1, false }, { "split over two parts", 2, false }, { "two parts and a stray third", 2, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Parts are found by their file names, so a base.kr2 or base.kr3 left by the previous case
        // would count as part of this archive.
        source.deleteRecursively();
        target.deleteRecursively();
        ASSERT_TRUE (source.createDirectory().wasOk());
        ArchiveBuilder (firstPart).metadata().monolith ("A.ch1", a.toFlac(), c.pieces).monolith ("B.ch1", b.toFlac()).end().write();

        if (c.strayPart)
        {
            ASSERT_TRUE (source.getChildFile ("base.kr3").replaceWithText ("left from an older download"));
        }

        // The stray file counts like a real part, which makes the totals 1, 2 and 3 for the three
        // cases.
        const int numParts = c.pieces + (c.strayPart ? 1 : 0);
        SamplingListener sampler (&totalProgress, &partProgress, &progress, listener.errors);
        // The sampler lives for one pass of the loop, so the pointer has to be set again before
        // each extract().
        extractionListener = &sampler;
        // The previous case ended with all three values at 1. Without the reset, the first
        // messages could record that 1 and the total would then seem to fall.
        progress = partProgress = totalProgress = 0.0;
        listener.errors.clear();

        ASSERT_TRUE (extract()) << listener.errors.joinIntoString ("; ");

        // Only the total is required never to fall; the other two follow a single part and a
        // single monolith.
        for (size_t i = 1; i < sampler.samples.size(); ++i)
        {
            ASSERT_GE (sampler.samples[i].total, sampler.samples[i - 1].total) << "at " << sampler.samples[i].message;
        }

        if (c.pieces > 1)
        {
            const auto* start = sampler.find ("Extracting A.ch1");
            const auto* split = sampler.find ("New Part base.kr2");
            ASSERT_NE (start, nullptr);
            ASSERT_NE (split, nullptr);

            // The first part is read to its split flag before the second one opens.
            EXPECT_GT (split->part, 0.99);
            // One part read out of two is a total of 0.5, and out of three, with the stray file,
            // about 0.33. The message that A starts comes near the beginning of part one, below
            // 0.05 or 0.033.
            EXPECT_NEAR (split->total, 1.0 / numParts, 0.01);
            EXPECT_LT (start->total, 0.1 / numParts);
        }

        const auto* next = sampler.find ("Extracting B.ch1");
        ASSERT_NE (next, nullptr);
        EXPECT_EQ (next->monolith, 1.0) << "the transcoding of A is complete";

        EXPECT_EQ (totalProgress.load(), 1.0);
        EXPECT_EQ (partProgress.load(), 1.0);
        EXPECT_EQ (progress.load(), 1.0);
    }
}

TEST_F (MavoArchiverTest, LeaveExistingSkipsASplitMonolithAndReadsTheNextOne)
{
    const auto first = PcmSignal::make (1, 40000, 5);
    const auto second = PcmSignal::make (2, 9000, 6);
    // A is split over three parts and B follows it, so skipping A still means getting past its
    // pieces in the later parts to reach B.
    ArchiveBuilder (firstPart).metadata().monolith ("A.ch1", first.toFlac(), 3).monolith ("B.ch1", second.toFlac()).end().write();

    ASSERT_TRUE (target.createDirectory().wasOk());
    ASSERT_TRUE (target.getChildFile ("A.ch1").replaceWithText ("existing"));

    ASSERT_TRUE (extract (ExtractionOptions::leaveExistingFiles)) << listener.errors.joinIntoString ("; ");
    EXPECT_EQ (target.getChildFile ("A.ch1").loadFileAsString(), "existing");
    // contains() compares whole strings, so the spaces before and after the words are part of the
    // expected message.
    EXPECT_TRUE (listener.details.contains ("  Skipping File "));
    expectDecodesTo (target.getChildFile ("B.ch1"), second);
}

TEST_F (MavoArchiverTest, OverwriteIfNewerComparesModificationTimes)
{
    const auto pcm = PcmSignal::make (1, 5000, 7);
    // JUCE counts months from 0 and the last argument selects UTC, so this is 3 June 2021, 10:00
    // UTC. The archive gets the same moment as ISO 8601 text.
    const auto archiveTime = juce::Time (2021, 5, 3, 10, 0, 0, 0, false);
    ArchiveBuilder (firstPart).metadata().monolith ("T.ch1", pcm.toFlac(), 1, archiveTime.toISO8601 (true)).end().write();

    ASSERT_TRUE (target.createDirectory().wasOk());
    const auto existing = target.getChildFile ("T.ch1");

    ASSERT_TRUE (existing.replaceWithText ("same time"));
    // The time is set after the text is written, since writing would update it. Equal times do not
    // count as newer, so the file stays and the extraction still succeeds.
    ASSERT_TRUE (existing.setLastModificationTime (archiveTime));
    ASSERT_TRUE (extract());
    EXPECT_EQ (existing.loadFileAsString(), "same time");

    // A single millisecond older is enough to have the file replaced.
    ASSERT_TRUE (existing.setLastModificationTime (archiveTime - juce::RelativeTime::milliseconds (1)));
    ASSERT_TRUE (extract());
    expectDecodesTo (existing, pcm);
}

TEST_F (MavoArchiverTest, WrongFlagAfterMetadataIsAReadError)
{
    // The archive stops after the unexpected flag, without an end flag, so nothing after it could
    // be installed.
    ArchiveBuilder (firstPart).flag (0).text ("meta").flag (5).write();

    EXPECT_FALSE (extract());
    EXPECT_TRUE (listener.errors.contains ("Read error"));
    EXPECT_TRUE (filesIn (target).isEmpty());
}

TEST_F (MavoArchiverTest, NamesThatLeaveTheTargetFolderAreRefused)
{
    const auto pcm = PcmSignal::make (1, 1000, 8);

    // target lies directly in temp, so "../x" and "sub/../../x" both lead to temp/x. An absolute
    // name needs refusing as well, because getChildFile returns an absolute path as it is instead
    // of placing it under the folder. The last name uses a backslash as separator.
    const struct { const char* name; bool monolith; } cases[] = {
        { "../x", true }, { "../x", false }, { "sub/../../x", true }, { "/tmp/absolute.ch1", true }, { "..\\x", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        listener = {};
        ArchiveBuilder builder (firstPart);
        builder.metadata();

        if (c.monolith)
            builder.monolith (c.name, pcm.toFlac());
        else
            builder.extraFile (c.name, "escaped");

        builder.end().write();

        // Overwriting is forced so that a refusal can only come from the name and not from the
        // rules for existing files.
        EXPECT_FALSE (extract (ExtractionOptions::forceOverwrite));
        EXPECT_TRUE (listener.errors.contains ("Read error"));
        EXPECT_FALSE (temp.getChildFile ("x").exists());
        EXPECT_FALSE (juce::File ("/tmp/absolute.ch1").exists());
        EXPECT_TRUE (target.findChildFiles (juce::File::findFiles, true).isEmpty());
    }
}

TEST_F (MavoArchiverTest, CheckOnlyDecodesAndNeverWritesOrDeletes)
{
    const auto pcm = PcmSignal::make (2, 20000, 9);
    ArchiveBuilder (firstPart).metadata()
        .flag (13).int64 (3).bytes ("abc", 3).flag (14)
        .monolith ("C.ch1", pcm.toFlac(), 2).monolith ("D.ch1", pcm.toFlac()).end().write();

    ASSERT_TRUE (target.createDirectory().wasOk());
    ASSERT_TRUE (target.getChildFile ("C.ch1").replaceWithText ("existing"));

    // Another extraction's temporary file in the temporary folder is left alone.
    const auto temporaryFolder = juce::File::getSpecialLocation (juce::File::tempDirectory);
    const auto othersFlac = temporaryFolder.getChildFile ("TmpFlac.flac");
    // This file is in the system's temporary folder, outside temp, which is why the test deletes
    // it itself at the end.
    ASSERT_TRUE (othersFlac.replaceWithText ("another extraction's"));

    for (int mode : { 0, 2 })
    {
        ASSERT_TRUE (extract (mode, true)) << listener.errors.joinIntoString ("; ");
        EXPECT_EQ (target.getChildFile ("C.ch1").loadFileAsString(), "existing");
        // The one file is the C.ch1 placed beforehand: neither header.dat nor D.ch1 may appear.
        EXPECT_EQ (target.findChildFiles (juce::File::findFiles, true).size(), 1);
        EXPECT_TRUE (listener.details.contains ("    Length: 20000"));
    }

    EXPECT_EQ (othersFlac.loadFileAsString(), "another extraction's");
    EXPECT_FALSE (temporaryFolder.getChildFile ("TmpFlac (2).flac").exists());
    othersFlac.deleteFile();
}

TEST_F (MavoArchiverTest, AFailedTranscodeLeavesNoPartialTargetAndNoTemporaryFlac)
{
    // The block is 5000 zero bytes, which is no FLAC stream, so the failure comes in decoding and
    // not in reading the archive.
    juce::MemoryBlock notFlac (5000, true);
    ArchiveBuilder (firstPart).metadata().monolith ("E.ch1", notFlac).end().write();

    ASSERT_TRUE (target.createDirectory().wasOk());
    const auto existing = target.getChildFile ("E.ch1");
    ASSERT_TRUE (existing.replaceWithText ("old"));
    // In the default mode a target that is not older than the archive's entry would be skipped and
    // the bad data never decoded. The date in 2000 keeps the extraction on the path that replaces
    // the file.
    ASSERT_TRUE (existing.setLastModificationTime (juce::Time (2000, 0, 1, 0, 0)));

    EXPECT_FALSE (extract());
    EXPECT_EQ (existing.loadFileAsString(), "old");
    EXPECT_EQ (target.findChildFiles (juce::File::findFiles, true).size(), 1);
}

// A monolith at a rate the stream does not store is refused with the rates it does, and leaves
// no target: written under another rate's code it would play at another pitch. The same archive
// at a stored rate extracts.
TEST_F (MavoArchiverTest, AMonolithAtARateTheStreamDoesNotStoreIsRefused)
{
    for (const double rate : { 22050.0, 192000.0, 48000.0 })
    {
        SCOPED_TRACE (rate);
        auto pcm = PcmSignal::make (2, 6000, 5);
        pcm.sampleRate = rate;
        ArchiveBuilder (firstPart).metadata().monolith ("Rate.ch1", pcm.toFlac()).end().write();
        // The check below expects exactly one error, so those of the previous rate have to go; the
        // target is removed too, so that nothing from an earlier pass is found in it.
        listener.errors.clear();
        target.deleteRecursively();

        const bool stored = rate == 48000.0;
        EXPECT_EQ (extract(), stored) << listener.errors.joinIntoString ("; ");

        if (stored)
        {
            expectDecodesTo (target.getChildFile ("Rate.ch1"), pcm);
            continue;
        }

        ASSERT_EQ (listener.errors.size(), 1);
        EXPECT_EQ (listener.errors[0], "File write error for " + target.getChildFile ("Rate.ch1").getFullPathName() + ": a rate of "
                                           + juce::String ((int) rate) + " Hz, which a mavo stream can't store (it stores 44100, "
                                           "48000, 88200 or 96000 Hz)");
        EXPECT_TRUE (filesIn (target).isEmpty()) << "no target and no temporary FLAC";
    }
}

TEST_F (MavoArchiverTest, AThreadExitRequestStopsTheExtraction)
{
    struct IdleThread : juce::Thread
    {
        IdleThread() : juce::Thread ("idle") {}
        void run() override {}
    } thread;

    // The thread is never started. The flag alone is what the archiver can see, and it is set
    // before the extraction begins.
    thread.signalThreadShouldExit();
    const auto pcm = PcmSignal::make (1, 5000, 10);
    ArchiveBuilder (firstPart).metadata().monolith ("F.ch1", pcm.toFlac()).end().write();

    EXPECT_FALSE (extract (ExtractionOptions::forceOverwrite, false, &thread));
    EXPECT_FALSE (target.getChildFile ("F.ch1").exists());
    // Cancelling returns false like a failure does, but sends no error message; this is how the
    // two differ for a caller.
    EXPECT_TRUE (listener.errors.isEmpty());
}

TEST_F (MavoArchiverTest, PartFilesAreOnlyTheArchivesOwn)
{
    // Names count only with the same base name and an extension of "kr" plus digits. The files
    // hold just an "x", so the listing can't depend on their contents.
    for (const auto* name : { "Lib.kr1", "Lib.kr2", "Lib.kr10", "Lib.pdf", "Lib.kr", "Lib.krx", "Other.kr1", "Lib.kr1.bak" })
        ASSERT_TRUE (source.getChildFile (name).replaceWithText ("x"));

    const auto parts = MavoArchiver::listPartFiles (source.getChildFile ("Lib.kr1"));
    juce::StringArray names;

    for (const auto& f : parts)
        names.add (f.getFileName());

    // Sorting makes the check independent of the order in which the parts are listed. It compares
    // text, so "Lib.kr10" comes before "Lib.kr2".
    names.sort (true);
    EXPECT_EQ (names, juce::StringArray ({ "Lib.kr1", "Lib.kr10", "Lib.kr2" }));
}

TEST_F (MavoArchiverTest, FlagNamesForTheLog)
{
    EXPECT_EQ (MavoArchiver::getFlagName (0), "BeginMetadata");
    EXPECT_EQ (MavoArchiver::getFlagName (12), "EndOfArchive");
    // 13 is a flag that the header test writes into its archive, yet it has no name for the log
    // and is reported like the negative value.
    EXPECT_EQ (MavoArchiver::getFlagName (13), "Undefined");
    EXPECT_EQ (MavoArchiver::getFlagName (-3), "Undefined");
}

} // namespace mavo::test
