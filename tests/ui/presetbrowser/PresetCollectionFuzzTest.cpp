// The preset collection fuzz target over a corpus of damaged collections, clipboard texts,
// favourites databases and preset files: no crash, no file outside the root it imports into.

#include "core/presets/PresetFileHelpers.h"
#include "support/TemporaryFolder.h"
#include "ui/presetbrowser/PresetCollection.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace kobu::fuzz
{
// Defined in PresetCollectionFuzzer.cpp and declared here by hand, so a change of its signature
// there has to be repeated here or the link fails. Each call builds its own "Root" below scratch
// and deletes it before it returns, which lets one scratch folder serve the whole corpus.
int runPresetCollectionInput (const juce::File& scratch, const std::uint8_t* data, std::size_t size);
} // namespace kobu::fuzz

namespace kobu::test
{

namespace
{
    // The count leaves out the terminating null, so a parser gets exactly the characters of the
    // text and has to stop at the size it is given.
    juce::MemoryBlock collectionFuzzBytes (const juce::String& s)
    {
        return juce::MemoryBlock (s.toRawUTF8(), s.getNumBytesAsUTF8());
    }

    // The smallest preset entry the tests need: a version, a path and an empty "Modules" child.
    // The path is the only part that varies, so a refused import can be traced back to it.
    juce::ValueTree collectionFuzzTree (const juce::String& filePath)
    {
        juce::ValueTree preset ("Preset");
        preset.setProperty ("Version", "1.0.0", nullptr);
        preset.setProperty ("FilePath", filePath, nullptr);
        preset.appendChild (juce::ValueTree ("Modules"), nullptr);
        juce::ValueTree collection ("PresetCollection");
        collection.appendChild (preset, nullptr);
        return collection;
    }
} // namespace

TEST (PresetCollectionFuzz, DamagedCollectionsAndDatabasesFailCleanly)
{
    // scratch is the only entry made in the temporary folder, so a second entry at the end means
    // that an import climbed out of scratch.
    TemporaryFolder folder;
    const auto scratch = folder.getChildFile ("scratch");
    scratch.createDirectory();

    const auto valid = PresetCollection::compress (collectionFuzzTree ("Bank/Cat/A.preset"));
    const auto text = PresetCollection::toClipboardText (collectionFuzzTree ("Bank/Cat/A.preset"));

    std::vector<juce::MemoryBlock> corpus;
    // The intact form goes in first, so the import itself runs too and not only the refusals. The
    // cut-off copies that follow start at length 0, an empty input.
    corpus.push_back (valid);

    // Cut-off copies and flipped bytes of the compressed form.
    for (size_t cut = 0; cut < valid.getSize(); cut += juce::jmax ((size_t) 1, valid.getSize() / 16))
        corpus.emplace_back (valid.getData(), cut);

    // The fixed seed gives the same 64 damaged copies on each run, so a failure can be repeated.
    juce::Random random (97);

    for (int i = 0; i < 64; ++i)
    {
        auto copy = valid;
        // Flips a single bit: the first draw picks the byte, the second one of its eight bits,
        // e.g. a 3 gives the mask 8. An XOR with a non-zero mask changes the byte, so no copy
        // equals the intact form.
        copy[(size_t) random.nextInt ((int) copy.getSize())] ^= (char) (1 << random.nextInt (8));
        corpus.push_back (copy);
    }

    // Uncompressed trees that claim huge counts, and hostile paths.
    static const char hugeProperties[] = "PresetCollection\0\x04\xff\xff\xff\x7f";
    static const char hugeChildren[] = "PresetCollection\0\0\x04\xff\xff\xff\x7f";

    // The literals contain zero bytes, so their length comes from sizeof and not from a string
    // function, which would stop after the type name. The 1 taken off is the null that the
    // compiler appends.
    for (const auto& raw : { juce::MemoryBlock (hugeProperties, sizeof (hugeProperties) - 1),
                             juce::MemoryBlock (hugeChildren, sizeof (hugeChildren) - 1) })
    {
        juce::MemoryOutputStream out;
        {
            // The inner scope ends the compressor before the block is read: its destructor writes
            // out what it still holds. Read earlier, the data would be cut off.
            juce::GZIPCompressorOutputStream zipper (out, 9);
            zipper.write (raw.getData(), raw.getSize());
        }
        corpus.push_back (out.getMemoryBlock());
    }

    // These collections are well formed, so they decode and the import has to judge the path
    // itself: climbing out directly or through a folder, an absolute path, a foreign extension, no
    // path and a hidden file.
    for (const char* path : { "../x.preset", "/tmp/abs.preset", "Bank/../../x.preset", "Bank/evil.sh", "", "Bank/.h.preset" })
        corpus.push_back (PresetCollection::compress (collectionFuzzTree (path)));

    // Clipboard texts and databases.
    for (const char* s : { "[START_PRESETS]-1.abc[END_PRESETS]", "[START_PRESETS]3000000000.abc[END_PRESETS]",
                           "[START_PRESETS]99.[END_PRESETS]", "[START_PRESETS][END_PRESETS]", "[START_PRESETS]",
                           "{\"a\": {\"Favorite\": true}}", "[1, 2, 3]", "{", "", "\xef\xbb\xbf{}",
                           "<?xml version=\"1.0\"?><Preset Tags=\"a;;b\" Notes=\"&amp;\" RequiredExpansions=\";;\"/>" })
        corpus.push_back (collectionFuzzBytes (s));

    corpus.push_back (collectionFuzzBytes (text));
    // The 20 characters are the 13 of the end marker and 7 of the data before it. With the marker
    // put back the text is framed correctly again, but its data is too short.
    corpus.push_back (collectionFuzzBytes (text.dropLastCharacters (20) + "[END_PRESETS]"));

    // Every input goes through all the readers, whatever kind it was made for. The return value is
    // always 0 and is not checked: a failure here is a crash, or a file found by the checks below.
    for (const auto& input : corpus)
        fuzz::runPresetCollectionInput (scratch, (const std::uint8_t*) input.getData(), input.getSize());

    // Nothing was written beside the scratch root.
    EXPECT_EQ (folder.getFolder().findChildFiles (juce::File::findFilesAndDirectories, false, "*").size(), 1);
    // Each run removes its "Root", so anything left here was written one level too high:
    // "../x.preset" seen from scratch/Root would be scratch/x.preset.
    EXPECT_EQ (scratch.findChildFiles (juce::File::findFilesAndDirectories, true, "*").size(), 0);
    // An absolute path would bypass both folders searched above, so it is looked up by itself.
    EXPECT_FALSE (juce::File ("/tmp/abs.preset").existsAsFile());
}

} // namespace kobu::test
