// The data file of a script multi-page dialog: a file written by createFileData() reads back
// as its description, and every damaged field gives a message instead of a read driven by
// the file's own numbers.

#include "scripting/components/MultipageDialogDataFile.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace kobu::test
{

namespace dialogDataFileTests
{
    // Writes a small dialog description with createFileData() and reads it back, once through a
    // real file and then from memory with one thing damaged at a time. The damaged cases start
    // from the same good bytes, and withHeader() overwrites their first 12 bytes: a magic number
    // of 4 and a payload length of 8. A reader reports through its result and hands the object out
    // through its last argument.
    juce::var description()
    {
        // Holds two of the four objects that the round trip checks; "Properties" and "StyleData"
        // are left out so that the reader has to add them.
        return juce::JSON::parse (R"({"LayoutData": {"DialogWidth": 300}, "Children": [{"Type": "List", "Children": []}]})");
    }

    /** The file's bytes with the stated length and magic number replaced. */
    juce::MemoryBlock withHeader (juce::MemoryBlock bytes, int magic, juce::int64 length)
    {
        // The block came in by value, so the good bytes of the caller stay intact for the next
        // case.
        auto* b = static_cast<char*> (bytes.getData());
        const auto m = juce::ByteOrder::swapIfBigEndian ((juce::uint32) magic);
        // The header is little-endian on every machine. The cast keeps the bits of a negative
        // length, so -5 is written as FB followed by seven FF bytes.
        const auto l = juce::ByteOrder::swapIfBigEndian ((juce::uint64) length);
        std::memcpy (b, &m, 4);
        std::memcpy (b + 4, &l, 8);
        return bytes;
    }
} // namespace dialogDataFileTests

TEST (MultipageDialogDataFile, AWrittenFileReadsBackWithTheThreeObjects)
{
    TemporaryFolder folder;
    const auto file = folder.getChildFile ("dialog.dat");
    const auto bytes = MultipageDialogDataFile::createFileData (dialogDataFileTests::description());
    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));

    juce::var read;
    const auto r = MultipageDialogDataFile::read (file, read);
    ASSERT_TRUE (r.wasOk()) << r.getErrorMessage();

    EXPECT_EQ ((int) read["LayoutData"]["DialogWidth"], 300);
    EXPECT_EQ (read["Children"][0]["Type"].toString(), "List");
    EXPECT_TRUE (read["Properties"].isObject()) << "missing objects are added empty";
    EXPECT_TRUE (read["StyleData"].isObject());
}

TEST (MultipageDialogDataFile, DamagedFilesGiveAMessage)
{
    namespace T = dialogDataFileTests;

    const auto good = MultipageDialogDataFile::createFileData (T::description());
    // The number of bytes behind the 12-byte header. One more than this points past the end, three
    // less cuts the compressed data short.
    const auto payload = (juce::int64) good.getSize() - 12;

    juce::MemoryOutputStream notJson;
    {
        // The array goes through the normal writer, so header and payload are in order and the
        // content alone is wrong.
        const auto inner = MultipageDialogDataFile::createFileData (juce::Array<juce::var> { 1, 2 });
        notJson.write (inner.getData(), inner.getSize());
    }

    struct Case { const char* what; juce::MemoryBlock bytes; const char* message; };

    // The fragments of the messages tell which check refused the file: 11 bytes are one short of a
    // header, and the three impossible lengths share one message. The 1 is widened before the
    // shift, as an int cannot be shifted by 62.
    const Case cases[] = {
        { "too short", juce::MemoryBlock (good.getData(), 11), "too short" },
        { "another magic number", T::withHeader (good, 9125, payload), "no dialog data file" },
        { "a length beyond the file", T::withHeader (good, 9124, payload + 1), "Failed to read" },
        { "a huge length", T::withHeader (good, 9124, (juce::int64) 1 << 62), "Failed to read" },
        { "a negative length", T::withHeader (good, 9124, -5), "Failed to read" },
        { "a cut frame", T::withHeader (good, 9124, payload - 3), "expanded" },
        { "an array, no object", notJson.getMemoryBlock(), "no JSON object" },
    };

    for (const auto& c : cases)
    {
        // Starts with a value, so that finding it void afterwards shows that a failed read clears
        // it.
        juce::var read ("before");
        const auto r = MultipageDialogDataFile::readFromMemory (c.bytes.getData(), c.bytes.getSize(), read);
        EXPECT_TRUE (r.failed()) << c.what;
        EXPECT_TRUE (r.getErrorMessage().contains (c.message)) << c.what << ": " << r.getErrorMessage();
        EXPECT_TRUE (read.isVoid()) << c.what;
    }

    juce::var read;
    EXPECT_TRUE (MultipageDialogDataFile::read (juce::File ("/no/such/dialog.dat"), read).failed());
}

} // namespace kobu::test
