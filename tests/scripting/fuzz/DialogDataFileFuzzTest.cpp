// The dialog data-file fuzz target over a corpus of damaged files: wrong magic numbers,
// stated lengths that are negative, huge or larger than the file, frames cut short or
// claiming more content than they hold, payloads that are no UTF-8 or no JSON object, and
// every prefix of a good file.

#include "scripting/components/MultipageDialogDataFile.h"
#include "resources/zstd/ZCompressor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace kobu::fuzz
{
int runDialogDataFileInput (const std::uint8_t* data, std::size_t size);
}

namespace kobu::test
{

namespace dialogDataFileFuzzTests
{
    juce::MemoryBlock file (juce::int64 statedLength, const juce::MemoryBlock& payload, int magic = MultipageDialogDataFile::magicNumber)
    {
        juce::MemoryOutputStream out;
        out.writeInt (magic);
        out.writeInt64 (statedLength);
        out.write (payload.getData(), payload.getSize());
        return out.getMemoryBlock();
    }

    juce::MemoryBlock frameOf (const juce::String& text)
    {
        zstd::ZCompressor<zstd::NoDictionaryProvider<void>> compressor;
        return compressor.compressBlock (juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()));
    }

    void run (const juce::MemoryBlock& bytes)
    {
        EXPECT_EQ (fuzz::runDialogDataFileInput (static_cast<const std::uint8_t*> (bytes.getData()), bytes.getSize()), 0);
    }
} // namespace dialogDataFileFuzzTests

TEST (DialogDataFileFuzzTest, DamagedFilesEndInAnErrorOrADialog)
{
    namespace F = dialogDataFileFuzzTests;

    const auto good = F::frameOf (R"({"Children": [{"Type": "List", "Children": [{"Type": "TextInput", "ID": "a"}]}]})");
    const auto size = (juce::int64) good.getSize();

    const juce::MemoryBlock payloads[] = {
        good, F::frameOf ("[1, 2]"), F::frameOf ("{\"Children\": 5, \"LayoutData\": []}"), F::frameOf ("no json"),
        F::frameOf (juce::String::fromUTF8 ("\xc3\x28")), F::frameOf (""), juce::MemoryBlock ("garbage", 7),
    };

    const juce::int64 lengths[] = { 0, -1, 1, size - 1, size, size + 1, std::numeric_limits<juce::int64>::max(),
                                    std::numeric_limits<juce::int64>::min() };

    for (const auto& payload : payloads)
        for (const auto length : lengths)
            F::run (F::file (length == size ? (juce::int64) payload.getSize() : length, payload));

    F::run (F::file (size, good, 9125));

    // A frame whose header claims 4 GB of content.
    juce::MemoryBlock lying (good);
    const std::uint8_t header[] = { 0x28, 0xb5, 0x2f, 0xfd, 0xa4, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00 };
    lying.replaceAll (header, sizeof (header));
    F::run (F::file ((juce::int64) lying.getSize(), lying));

    const auto whole = F::file (size, good);

    for (size_t length = 0; length <= whole.getSize(); ++length)
    {
        const juce::MemoryBlock prefix (whole.getData(), length);
        F::run (prefix);
    }
}

} // namespace kobu::test
