// The archive fuzz target over a corpus of damaged archives: every truncation and a spread of
// byte flips of a small valid archive. None may crash or write outside the target folder.

#include "ArchiveTestHelpers.h"

namespace mavo::fuzz
{
int runSampleArchiveInput (const std::uint8_t* data, std::size_t size, const juce::File& workFolder);
}

namespace mavo::test
{

namespace
{
    /** Every file below the folder, outside its "target" and "archive" subfolders. */
    juce::StringArray strayFiles (const juce::File& folder)
    {
        juce::StringArray stray;

        for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, true))
            if (! f.isAChildOf (folder.getChildFile ("target")) && ! f.isAChildOf (folder.getChildFile ("archive"))
                && f != folder.getChildFile ("target") && f != folder.getChildFile ("archive"))
                stray.add (f.getFullPathName());

        return stray;
    }
} // namespace

TEST (SampleArchiveFuzzTest, DamagedArchivesNeverCrashOrWriteOutsideTheTarget)
{
    kobu::test::TemporaryFolder temp;
    const auto pcm = PcmSignal::make (1, 3000, 11);

    ArchiveBuilder builder (temp.getChildFile ("valid.kr1"));
    builder.metadata ("meta").flag (13).int64 (4).bytes ("head", 4).flag (14)
        .extraFile ("a/b.txt", "text").monolith ("M.ch1", pcm.toFlac()).end();
    const auto valid = builder.getFirstPartBytes();

    int run = 0;

    const auto runOne = [&] (const juce::MemoryBlock& bytes)
    {
        const auto work = temp.getChildFile ("run" + juce::String (run++));
        ASSERT_TRUE (work.createDirectory().wasOk());
        EXPECT_EQ (fuzz::runSampleArchiveInput (static_cast<const std::uint8_t*> (bytes.getData()), bytes.getSize(), work), 0);
        EXPECT_TRUE (strayFiles (work).isEmpty()) << strayFiles (work).joinIntoString (", ");
        work.deleteRecursively();
    };

    runOne (valid);

    for (size_t cut = 0; cut < valid.getSize(); cut += (cut < 120 ? 3 : 211))
        runOne (juce::MemoryBlock (valid.getData(), cut));

    juce::Random random (5);

    for (size_t pos = 0; pos < 140; pos += 2)
    {
        juce::MemoryBlock damaged (valid);
        static_cast<std::uint8_t*> (damaged.getData())[pos] ^= (std::uint8_t) (1 + random.nextInt (255));
        runOne (damaged);
    }
}

// Found by the libFuzzer binary: an entry name that is not valid UTF-8 (here 0xff bytes and a cut
// sequence) once went into a JUCE string and was read past its end when resolved in the target.
TEST (SampleArchiveFuzzTest, EntryNamesThatAreNotUtf8AreDamage)
{
    kobu::test::TemporaryFolder temp;
    juce::MemoryOutputStream bytes;
    ASSERT_TRUE (juce::Base64::convertFromBase64 (bytes, "AAAAAAABAAAADwAAAAA0NDQAAAAANz////////////////8xM87+//Mv//8AAA=="));

    const auto work = temp.getChildFile ("run");
    ASSERT_TRUE (work.createDirectory().wasOk());
    EXPECT_EQ (fuzz::runSampleArchiveInput (static_cast<const std::uint8_t*> (bytes.getData()), bytes.getDataSize(), work), 0);
    EXPECT_TRUE (strayFiles (work).isEmpty()) << strayFiles (work).joinIntoString (", ");
}

} // namespace mavo::test
