// Zip extraction by File objects: the reports the callback receives (each an object of its
// own, in order; none per entry for large archives), entries that would leave the target
// folder, the overwrite flag and entries above 200 MiB.

#include "../api/ScriptApiTestHelpers.h"

#include "support/TemporaryFolder.h"

namespace kobu::test
{

// Builds archives in a temporary folder, extracts them through a compiled script and compares the
// written files and the collected reports with what each case expects. SetUp compiles the callback
// that fills the script's global array, extract empties that array, starts the run and pumps the
// message loop until a report with Status 2 is last, and field then reads single values back as
// text. The reports live in the script until the next extract clears them, so a test has to read
// them before that.
class ScriptFileZipTest : public ScriptApiObjectTest
{
protected:
    void SetUp() override
    {
        // Names ScriptProcessorTest and not the direct base, so a set-up that ScriptApiObjectTest
        // has of its own is skipped; the script compiled below is this fixture's own.
        ScriptProcessorTest::SetUp();
        setCallback (Callback::onInit, "var reports = [];\n"
                                       "function onProgress(p) { reports.push(p); }\n");
        ASSERT_TRUE (compile().r.wasOk());
    }

    /** A zip file in the folder with the entries (name, text). */
    juce::File makeZip (const juce::String& name, std::initializer_list<std::pair<const char*, const char*>> entries)
    {
        juce::ZipFile::Builder builder;

        for (const auto& [path, text] : entries)
        {
            // The builder reads its streams only in writeToStream, when the temporary block is
            // long gone, so the stream keeps a copy of the bytes (true). The builder then owns the
            // stream.
            auto* data = new juce::MemoryInputStream (juce::MemoryBlock (text, strlen (text)), true);
            builder.addEntry (data, 9, path, juce::Time::getCurrentTime());
        }

        const auto zip = folder.getChildFile (name);
        // A FileOutputStream appends to a file that exists, so a name is used once per folder.
        // Leaving the method closes the stream, which flushes the archive before a caller opens
        // it.
        juce::FileOutputStream out (zip);
        builder.writeToStream (out, nullptr);
        return zip;
    }

    void extract (const juce::File& zip, const juce::File& target, bool overwrite)
    {
        // Without this a second extraction in the same test would find the Status 2 of the first
        // one and return at once.
        run ("reports = [];");
        run ("FileSystem.fromAbsolutePath(\"" + zip.getFullPathName() + "\").extractZipFile(\""
             + target.getFullPathName() + "\", " + (overwrite ? "true" : "false") + ", onProgress);");
        ASSERT_TRUE (runMessageLoopUntil ("the last report", [this]
        {
            waitForScriptThread();
            // The length check comes first because an empty array has no last report to ask for
            // its Status.
            return (bool) eval ("reports.length > 0 && reports[reports.length - 1].Status == 2");
        }));
    }

    juce::String field (int report, const char* name)
    {
        return eval ("reports[" + juce::String (report) + "]." + name).toString();
    }

    TemporaryFolder folder;
};

TEST_F (ScriptFileZipTest, EveryEntryIsReportedAndTheLastReportEndsTheRun)
{
    const auto zip = makeZip ("two.zip", { { "a.txt", "alpha" }, { "sub/b.txt", "beta" } });
    const auto target = folder.getChildFile ("out");
    extract (zip, target, false);

    EXPECT_EQ (target.getChildFile ("a.txt").loadFileAsString(), "alpha");
    EXPECT_EQ (target.getChildFile ("sub/b.txt").loadFileAsString(), "beta");

    // The first report before any work, one per entry, then the end.
    ASSERT_EQ ((int) eval ("reports.length"), 4);

    struct Expected { const char* status; const char* progress; const char* currentFile; const char* written; };

    // Both counts are taken before the entry of that report is written: with two entries Progress
    // goes 0/2, 1/2 and then 1.0, and the bytes go 0, 5 ("alpha"), then 5 + 4 = 9 with "beta".
    const Expected expected[] = {
        { "0", "0.0", "",          "0" },
        { "1", "0.0", "a.txt",     "0" },
        { "1", "0.5", "sub/b.txt", "5" },
        { "2", "1.0", "",          "9" },
    };

    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (field (i, "Status"), expected[i].status);
        EXPECT_EQ (field (i, "Progress"), expected[i].progress);
        EXPECT_EQ (field (i, "CurrentFile"), expected[i].currentFile);
        EXPECT_EQ (field (i, "TotalBytesWritten"), expected[i].written);
        EXPECT_EQ (field (i, "Target"), target.getFullPathName());
        EXPECT_EQ (field (i, "Error"), "");
    }

    EXPECT_FALSE ((bool) eval ("reports[0] == reports[1]")) << "every report is an object of its own";
}

TEST_F (ScriptFileZipTest, ArchivesOf500EntriesOrMoreGetOnlyTheFirstAndTheLastReport)
{
    // The two sides of the limit: 499 entries still get a report each, 500 do not.
    for (const int numEntries : { 499, 500 })
    {
        SCOPED_TRACE (numEntries);

        juce::ZipFile::Builder builder;

        // Each entry holds one byte, so the total of bytes written equals the number of entries.
        for (int i = 0; i < numEntries; ++i)
            builder.addEntry (new juce::MemoryInputStream (juce::MemoryBlock ("x", 1), true), 0,
                              "e" + juce::String (i) + ".txt", juce::Time::getCurrentTime());

        const auto zip = folder.getChildFile ("many" + juce::String (numEntries) + ".zip");

        {
            // The block closes the stream, so the whole archive is on disk before the extraction
            // reads it.
            juce::FileOutputStream out (zip);
            ASSERT_TRUE (builder.writeToStream (out, nullptr));
        }

        const auto target = folder.getChildFile ("out" + juce::String (numEntries));
        extract (zip, target, false);

        EXPECT_EQ (target.getNumberOfChildFiles (juce::File::findFiles), numEntries);

        const int n = (int) eval ("reports.length");
        // 499 entries give 499 + 2 = 501 reports, the start and the end included; 500 give those
        // two alone.
        ASSERT_EQ (n, numEntries < 500 ? numEntries + 2 : 2);
        EXPECT_EQ (field (0, "Status"), "0");
        EXPECT_EQ (field (n - 1, "TotalBytesWritten"), juce::String (numEntries));

        if (numEntries < 500)
        {
            // The report before the end belongs to the last entry: names count from 0, so for 499
            // entries reports[499] names e498.txt.
            EXPECT_EQ (field (n - 2, "CurrentFile"), "e" + juce::String (numEntries - 1) + ".txt");
        }
    }
}

TEST_F (ScriptFileZipTest, AnEntryOutsideTheTargetEndsTheRunWithItsErrorAndWritesNothingThere)
{
    // The bad entry sits between two good ones: the first shows that work done before the error
    // stays, the last that nothing after it is extracted.
    const auto zip = makeZip ("evil.zip", { { "ok.txt", "fine" }, { "../evil.txt", "bad" }, { "later.txt", "never" } });
    const auto target = folder.getChildFile ("out");
    extract (zip, target, false);

    EXPECT_TRUE (target.getChildFile ("ok.txt").existsAsFile());
    // From "out", "../evil.txt" leads to the folder above, which is where the file would turn up.
    EXPECT_FALSE (folder.getChildFile ("evil.txt").exists());
    EXPECT_FALSE (target.getChildFile ("later.txt").exists());

    const int n = (int) eval ("reports.length");
    ASSERT_GE (n, 2);
    EXPECT_TRUE (field (n - 2, "Error").contains ("outside the target directory")) << field (n - 2, "Error");
    EXPECT_EQ (field (n - 1, "Error"), field (n - 2, "Error")) << "the end report keeps the error";
    EXPECT_EQ (field (n - 1, "Status"), "2");
}

TEST_F (ScriptFileZipTest, TheOverwriteFlagDecidesAboutFilesThatExist)
{
    const auto zip = makeZip ("one.zip", { { "a.txt", "new" } });
    const auto target = folder.getChildFile ("out");
    // Makes the missing "out" folder along with the file; replaceWithText needs that folder to
    // exist.
    target.getChildFile ("a.txt").create();
    target.getChildFile ("a.txt").replaceWithText ("old");

    // This order matters: after a run with overwriting the file would read "new" whatever the flag
    // did.
    extract (zip, target, false);
    EXPECT_EQ (target.getChildFile ("a.txt").loadFileAsString(), "old");

    extract (zip, target, true);
    EXPECT_EQ (target.getChildFile ("a.txt").loadFileAsString(), "new");
}

TEST_F (ScriptFileZipTest, ATargetThatIsNoPathOrFileExtractsNothing)
{
    const auto zip = makeZip ("one.zip", { { "a.txt", "x" } });

    // Repeats the steps of extract, which takes a juce::File and so can't pass on a relative path.
    // Overwriting is on, so the flag can't be what keeps files from being written.
    run ("reports = [];");
    run ("FileSystem.fromAbsolutePath(\"" + zip.getFullPathName() + "\").extractZipFile(\"relative/path\", true, onProgress);");
    ASSERT_TRUE (runMessageLoopUntil ("the last report", [this]
    {
        waitForScriptThread();
        return (bool) eval ("reports.length > 0 && reports[reports.length - 1].Status == 2");
    }));

    EXPECT_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile ("relative/path").exists());
    const int n = (int) eval ("reports.length");
    // Status 2 marks the end of a run, not its success; a refused target shows in Error.
    EXPECT_TRUE (field (n - 1, "Error").isNotEmpty());
}

namespace
{
    /** Bytes i % 251 for a length, made as they are read. */
    class PatternStream : public juce::InputStream
    {
    public:
        explicit PatternStream (juce::int64 numBytes) : length (numBytes) {}

        juce::int64 getTotalLength() override       { return length; }
        bool isExhausted() override                 { return position >= length; }
        juce::int64 getPosition() override          { return position; }
        // Clamps to 0..length and reports success even then, so length - position in read is never
        // negative.
        bool setPosition (juce::int64 p) override   { position = juce::jlimit ((juce::int64) 0, length, p); return true; }

        int read (void* dest, int numBytes) override
        {
            // The last read is cut to what is left, and a read at the end returns 0.
            const auto n = (int) juce::jmin ((juce::int64) numBytes, length - position);
            auto* d = static_cast<juce::uint8*> (dest);

            for (int i = 0; i < n; ++i)
                d[i] = (juce::uint8) ((position + i) % 251);

            position += n;
            return n;
        }

    private:
        const juce::int64 length;
        juce::int64 position = 0;
    };
} // namespace

// Counted in steps of 32768 bytes, the size is 6401 whole steps and 7232 bytes more, so the copy
// can't end on such a boundary.
TEST_F (ScriptFileZipTest, AnEntryAbove200MiBIsCopiedInBlocksWhole)
{
    // Entries this large go through the block copy that reports its progress.
    constexpr juce::int64 size = 209715200 + 40000;

    juce::ZipFile::Builder builder;
    // The stream computes its bytes on demand, so the test never holds the 200 MiB source in
    // memory.
    builder.addEntry (new PatternStream (size), 1, "big/data.bin", juce::Time::getCurrentTime());
    const auto zip = folder.getChildFile ("big.zip");

    {
        juce::FileOutputStream out (zip);
        ASSERT_TRUE (builder.writeToStream (out, nullptr));
    }

    const auto target = folder.getChildFile ("out");
    extract (zip, target, false);

    const auto data = target.getChildFile ("big/data.bin");
    ASSERT_EQ (data.getSize(), size);

    juce::FileInputStream in (data);

    // The first byte, both sides of the 32768 boundary, one far inside and the last. Neighbouring
    // steps start with different values (0, then 138), so a block that is lost or written twice
    // shows.
    for (juce::int64 offset : { (juce::int64) 0, (juce::int64) 32767, (juce::int64) 32768, (juce::int64) 123456789, size - 1 })
    {
        in.setPosition (offset);
        // readByte returns a signed char: the 137 at offset 32767 would compare as -119 without
        // the cast to uint8.
        EXPECT_EQ ((int) (juce::uint8) in.readByte(), (int) (offset % 251)) << offset;
    }

    const int n = (int) eval ("reports.length");
    EXPECT_EQ (field (n - 1, "TotalBytesWritten"), juce::String (size));
    EXPECT_EQ (field (n - 1, "Error"), "");
    data.deleteFile();
}

} // namespace kobu::test
