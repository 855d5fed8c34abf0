#include "DemoSet.h"
#include "support/SourceTree.h"

#include "resources/embedded/EmbeddedData.h"
#include "resources/pools/PoolReference.h"
#include "resources/zstd/ZCompressor.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace
{

using Item = kobu::EmbeddedData::Item;

juce::File embeddedFile (Item item)
{
    return juce::File (QUILLMERE_EMBEDDED_DIR).getChildFile (kobu::EmbeddedData::getFileName (item));
}

juce::ValueTree readProductXml (const juce::String& path)
{
    auto xml = juce::XmlDocument::parse (juce::File (QUILLMERE_PRODUCT_DIR).getChildFile (path));
    return xml != nullptr ? juce::ValueTree::fromXml (*xml) : juce::ValueTree();
}

TEST (EmbeddedData, CompiledBytesMatchTheFilesTheBuildWrote)
{
    for (int i = 0; i < (int) Item::numItems; ++i)
    {
        auto item = (Item) i;
        juce::MemoryBlock onDisk;
        ASSERT_TRUE (embeddedFile (item).loadFileAsData (onDisk)) << kobu::EmbeddedData::getFileName (item);
        EXPECT_EQ (kobu::EmbeddedData::get (item).toMemoryBlock(), onDisk) << kobu::EmbeddedData::getFileName (item);
    }
}

TEST (EmbeddedData, TreesExpandWithTheirDictionaries)
{
    juce::ValueTree moduleTree, externalFiles, userPresets;

    zstd::ZCompressor<kobu::PresetDictionaryProvider> presetCompressor;
    ASSERT_TRUE (presetCompressor.expand (kobu::EmbeddedData::get (Item::presetTree).toMemoryBlock(), moduleTree).wasOk());
    EXPECT_TRUE (moduleTree.isEquivalentTo (readProductXml ("ModuleTree.xml")));

    zstd::ZCompressor<kobu::JavascriptDictionaryProvider> scriptCompressor;
    ASSERT_TRUE (scriptCompressor.expand (kobu::EmbeddedData::get (Item::externalFiles).toMemoryBlock(), externalFiles).wasOk());
    auto scripts = externalFiles.getChildWithName ("ExternalScripts");
    auto interface = scripts.getChildWithProperty ("FileName", "Interface.js");
    ASSERT_TRUE (interface.isValid());
    EXPECT_EQ (interface["Content"].toString(),
               juce::File (QUILLMERE_PRODUCT_DIR).getChildFile ("Scripts/Interface.js").loadFileAsString());

    zstd::ZCompressor<kobu::UserPresetDictionaryProvider> userPresetCompressor;
    ASSERT_TRUE (userPresetCompressor.expand (kobu::EmbeddedData::get (Item::userPresets).toMemoryBlock(), userPresets).wasOk());
    EXPECT_EQ (userPresets.getType().toString(), "UserPresets");

    // Each frame names its own dictionary: another one does not open it.
    juce::ValueTree wrong;
    EXPECT_EQ (scriptCompressor.expand (kobu::EmbeddedData::get (Item::presetTree).toMemoryBlock(), wrong).getErrorMessage(),
               "Dictionary mismatch");
}

TEST (EmbeddedData, EmptyPoolsHoldOnlyTheirIndex)
{
    for (auto item : { Item::audioFilePool, Item::midiFilePool })
    {
        auto blob = kobu::EmbeddedData::get (item);
        ASSERT_EQ (blob.size, 28u);

        juce::MemoryInputStream input (blob.data, blob.size, false);
        EXPECT_EQ (input.readInt64(), 20);

        juce::MemoryBlock index;
        input.readIntoMemoryBlock (index);
        juce::ValueTree tree;
        zstd::ZCompressor<zstd::NoDictionaryProvider<void>> compressor;
        ASSERT_TRUE (compressor.expand (index, tree).wasOk());
        EXPECT_EQ (tree.getType().toString(), "PoolData");
        EXPECT_EQ (tree.getNumChildren(), 0);
    }
}

TEST (EmbeddedData, TheImagePoolHoldsTheProductsImagesUnderTheirProjectReferences)
{
    // One entry per file of product/Images, the file's own bytes (a PNG stays as it is).
    const auto logo = juce::File (QUILLMERE_PRODUCT_DIR).getChildFile ("Images/Logo.png");
    juce::MemoryBlock logoBytes;
    ASSERT_TRUE (logo.loadFileAsData (logoBytes));

    const auto blob = kobu::EmbeddedData::get (Item::imagePool);
    juce::MemoryInputStream input (blob.data, blob.size, false);
    const auto indexLength = input.readInt64();
    ASSERT_GT (indexLength, 0);
    ASSERT_LT (indexLength, (juce::int64) blob.size - 8);

    juce::MemoryBlock compressedIndex;
    input.readIntoMemoryBlock (compressedIndex, (ssize_t) indexLength);
    juce::ValueTree index;
    zstd::ZCompressor<zstd::NoDictionaryProvider<void>> compressor;
    ASSERT_TRUE (compressor.expand (compressedIndex, index).wasOk());

    ASSERT_EQ (index.getNumChildren(), 1) << index.toXmlString();
    const auto item = index.getChild (0);
    EXPECT_EQ (item["ID"].toString(), "{PROJECT_FOLDER}Logo.png");
    EXPECT_EQ ((juce::int64) item["HashCode"], kobu::PoolHelpers::Reference::getHashForText ("{PROJECT_FOLDER}Logo.png"));

    const auto start = (juce::int64) item["ChunkStart"], end = (juce::int64) item["ChunkEnd"];
    ASSERT_EQ (end - start, (juce::int64) logoBytes.getSize());
    EXPECT_EQ (memcmp (static_cast<const char*> (blob.data) + 8 + indexLength + start, logoBytes.getData(), logoBytes.getSize()), 0);
}

TEST (EmbeddedData, TheSampleMapPoolHoldsTheDemoSetsMapAlone)
{
    // The pool data the demo set's tool wrote, byte for byte: its index names one entry whose
    // hash is that of its reference text, and the entry spans the rest of the data.
    juce::MemoryBlock expected;
    ASSERT_TRUE (quillmere::demo::DemoSet::createSampleMapPool (expected).wasOk());
    const auto blob = kobu::EmbeddedData::get (Item::sampleMapPool);
    ASSERT_EQ (blob.toMemoryBlock(), expected);

    juce::MemoryInputStream input (blob.data, blob.size, false);
    const auto indexLength = input.readInt64();
    ASSERT_GT (indexLength, 0);
    ASSERT_LT (indexLength, (juce::int64) blob.size - 8);

    juce::MemoryBlock compressedIndex;
    input.readIntoMemoryBlock (compressedIndex, (ssize_t) indexLength);
    juce::ValueTree index;
    zstd::ZCompressor<zstd::NoDictionaryProvider<void>> compressor;
    ASSERT_TRUE (compressor.expand (compressedIndex, index).wasOk());

    ASSERT_EQ (index.getType().toString(), "PoolData");
    ASSERT_EQ (index.getNumChildren(), 1);
    const auto item = index.getChild (0);
    EXPECT_EQ (item["ID"].toString(), quillmere::demo::DemoSet::poolReference);
    EXPECT_EQ ((juce::int64) item["HashCode"], kobu::PoolHelpers::Reference::getHashForText (quillmere::demo::DemoSet::poolReference));
    EXPECT_EQ ((juce::int64) item["ChunkStart"], 0);
    EXPECT_EQ ((juce::int64) item["ChunkEnd"], (juce::int64) blob.size - 8 - indexLength);
}

TEST (EmbeddedData, ZstdCommandLineToolDecodesEveryFrame)
{
    if (! juce::File ("/usr/bin/zstd").existsAsFile())
        GTEST_SKIP() << "the zstd command-line tool is not installed";

    kobu::test::TemporaryFolder folder;

    struct Frame { Item frame; Item dictionary; };

    for (auto f : { Frame { Item::presetTree, Item::presetDictionary },
                    Frame { Item::externalFiles, Item::scriptDictionary },
                    Frame { Item::userPresets, Item::userPresetDictionary } })
    {
        auto out = folder.getChildFile (kobu::EmbeddedData::getFileName (f.frame) + juce::String (".out"));
        auto result = kobu::test::runCommand ({ "/usr/bin/zstd", "-q", "-d", "-f",
                                                "-D", embeddedFile (f.dictionary).getFullPathName(),
                                                embeddedFile (f.frame).getFullPathName(),
                                                "-o", out.getFullPathName() });
        ASSERT_EQ (result.exitCode, 0) << result.output;

        // What the tool decodes is exactly the value tree's binary form.
        juce::MemoryBlock decoded;
        ASSERT_TRUE (out.loadFileAsData (decoded));
        juce::ValueTree tree;
        EXPECT_TRUE (zstd::Helpers::readValueTreeFromMemory (decoded.getData(), decoded.getSize(), tree));
    }

    // The pool index frames carry no dictionary.
    auto index = folder.getChildFile ("index.zst");
    auto blob = kobu::EmbeddedData::get (Item::midiFilePool);
    ASSERT_TRUE (index.replaceWithData (static_cast<const char*> (blob.data) + 8, blob.size - 8));
    auto result = kobu::test::runCommand ({ "/usr/bin/zstd", "-q", "-d", "-f", index.getFullPathName(),
                                            "-o", folder.getChildFile ("index").getFullPathName() });
    EXPECT_EQ (result.exitCode, 0) << result.output;
}

} // namespace
