// quillmere-embed: turns the product's readable content into the data the plug-in embeds.
//
//   quillmere-embed --product <folder> --output <folder> [--format incbin|array]
//                   [--samplemap-pool <file>]                      (--help describes them)
//
// Writes one file per embedded item (the names of kobu::EmbeddedData::getFileName) and the
// source "EmbeddedData.cpp", which defines kobu::EmbeddedData::get over the items. Files whose
// content did not change are left untouched, so an unchanged product rebuilds nothing. The
// image pool holds the pictures of the product's "Images" folder.

#include "DictionaryTrainer.h"
#include "ProductContent.h"

#include "resources/embedded/EmbeddedData.h"
#include "resources/pools/PoolReference.h"
#include "resources/pools/SharedPool.h"
#include "resources/zstd/ZCompressor.h"

#include "../common/CommandLine.h"
#include "../common/OutputFiles.h"
#include "../common/StandardStreams.h"
#include "../common/ToolMessages.h"

namespace quillmere::embed
{

using Item = kobu::EmbeddedData::Item;

namespace
{
    /** A pool resource file without entries: the little-endian index length, then the index. */
    juce::MemoryBlock createEmptyPool()
    {
        zstd::ZCompressor<zstd::NoDictionaryProvider<void>> compressor;
        juce::MemoryBlock index;
        auto r = compressor.compress (juce::ValueTree ("PoolData"), index);
        jassertquiet (r.wasOk());

        juce::MemoryOutputStream output;
        output.writeInt64 ((juce::int64) index.getSize());
        output.write (index.getData(), index.getSize());
        return output.getMemoryBlock();
    }

    /** The image pool of the product's "Images" folder, written by the pool itself: each image
        file (in sub-folders too) is an entry whose "ID" is "{PROJECT_FOLDER}" and its path
        relative to the folder, as the interface script loads it. No folder is an empty pool;
        a file that is no readable image fails, naming it.
    */
    juce::Result createImagePool (const juce::File& imageFolder, juce::MemoryBlock& poolData)
    {
        kobu::ImagePool pool (nullptr, nullptr);

        if (imageFolder.isDirectory())
        {
            auto files = imageFolder.findChildFiles (juce::File::findFiles, true, "*.png;*.jpg;*.jpeg;*.gif");
            files.sort();

            for (const auto& file : files)
            {
                const auto id = "{PROJECT_FOLDER}" + file.getRelativePathFrom (imageFolder).replaceCharacter ('\\', '/');

                auto* description = new juce::DynamicObject();
                description->setProperty ("Reference", id);
                description->setProperty ("Mode", (int) kobu::PoolHelpers::Reference::ProjectFile);
                description->setProperty ("File", file.getFullPathName());
                description->setProperty ("HashCode", kobu::PoolHelpers::Reference::getHashForText (id));
                description->setProperty ("Type", (int) kobu::FileHandlerBase::Images);

                const kobu::PoolHelpers::Reference ref { juce::var (description) };

                if (! pool.loadFromReference (ref, kobu::CacheStrong))
                    return juce::Result::fail ("Can't read the image " + file.getFullPathName());
            }
        }

        return pool.getDataProvider()->writePool (new juce::MemoryOutputStream (poolData, false));
    }

    /** Compresses the tree with a dictionary given as bytes, and checks that it expands again. */
    struct DictionaryFromBytes
    {
        static inline juce::MemoryBlock bytes;
        static juce::MemoryBlock getDictionary() { return bytes; }
    };

    juce::Result compressTree (const juce::ValueTree& tree, const juce::MemoryBlock& dictionary, juce::MemoryBlock& frame)
    {
        DictionaryFromBytes::bytes = dictionary;
        zstd::ZCompressor<DictionaryFromBytes> compressor;

        auto r = compressor.compress (tree, frame);

        if (r.failed())
            return r;

        juce::ValueTree check;
        r = compressor.expand (frame, check);

        if (r.failed())
            return r;

        if (! check.isEquivalentTo (tree))
            return juce::Result::fail ("The compressed tree does not expand to the original");

        return juce::Result::ok();
    }

    juce::String symbolName (Item item)
    {
        return "quillmere_embedded_" + juce::String ((int) item);
    }

    juce::String createSourceWithIncbin (const juce::File& outputFolder)
    {
        juce::String asmText, declarations, cases;

        for (int i = 0; i < (int) Item::numItems; ++i)
        {
            auto item = (Item) i;
            auto name = symbolName (item);
            auto path = outputFolder.getChildFile (kobu::EmbeddedData::getFileName (item)).getFullPathName();

            asmText << "    .global " << name << "\n"
                    << "    .hidden " << name << "\n"
                    << "    .global " << name << "_end\n"
                    << "    .hidden " << name << "_end\n"
                    << "    .balign 16\n"
                    << name << ":\n"
                    << "    .incbin \"" << path << "\"\n"
                    << name << "_end:\n";

            declarations << "    extern const char " << name << "[];\n"
                         << "    extern const char " << name << "_end[];\n";

            cases << "        case " << i << ": return { " << name << ", (size_t) (" << name << "_end - " << name << ") };\n";
        }

        juce::String source;
        source << "// Generated by quillmere-embed from the product folder. Do not edit.\n"
               << "#include \"resources/embedded/EmbeddedData.h\"\n\n"
               << "// The items are assembled into read-only data straight from the files the tool wrote.\n"
               << "asm (R\"(\n"
               << "    .section .rodata.quillmere_embedded, \"a\", @progbits\n"
               << asmText
               << "    .previous\n"
               << ")\");\n\n"
               << "extern \"C\"\n{\n" << declarations << "}\n\n"
               << "namespace kobu\n{\n\n"
               << "EmbeddedData::Blob EmbeddedData::get (Item item)\n{\n"
               << "    switch ((int) item)\n    {\n" << cases
               << "        default: return {};\n    }\n}\n\n"
               << "} // namespace kobu\n";

        return source;
    }

    juce::String createSourceWithArrays (const std::map<Item, juce::MemoryBlock>& items)
    {
        juce::String source;
        source << "// Generated by quillmere-embed from the product folder. Do not edit.\n"
               << "#include \"resources/embedded/EmbeddedData.h\"\n\n"
               << "namespace\n{\n";

        for (auto& [item, data] : items)
        {
            source << "    alignas (16) const unsigned char item" << (int) item << "[] = {";

            auto* bytes = static_cast<const unsigned char*> (data.getData());

            for (size_t i = 0; i < data.getSize(); ++i)
                source << (i % 32 == 0 ? "\n        " : "") << (int) bytes[i] << ",";

            source << (data.isEmpty() ? "0" : "") << " };\n";
        }

        source << "}\n\nnamespace kobu\n{\n\n"
               << "EmbeddedData::Blob EmbeddedData::get (Item item)\n{\n"
               << "    switch ((int) item)\n    {\n";

        for (auto& [item, data] : items)
            source << "        case " << (int) item << ": return { item" << (int) item << ", " << (juce::int64) data.getSize() << " };\n";

        source << "        default: return {};\n    }\n}\n\n} // namespace kobu\n";
        return source;
    }

    const std::vector<kobu::tool::CommandLineOption> embedOptions {
        { "--product", "<folder>", "the product's readable content (module tree, scripts, presets, images)" },
        { "--output", "<folder>", "where the embedded items and EmbeddedData.cpp are written" },
        { "--format", "<incbin|array>", "how EmbeddedData.cpp holds the data (default incbin)" },
        { "--samplemap-pool", "<file>", "the sample-map pool data to embed (else an empty pool)" },
    };

    juce::String getHelp()
    {
        return "usage: quillmere-embed --product <folder> --output <folder> [options]\n"
               "\n"
               "Turns the product's readable content into the data the plug-in embeds: one file per item\n"
               "(the module tree, the external files and the user presets, each compressed with a zstd\n"
               "dictionary trained on its kind; the image, audio-file, sample-map and MIDI-file pools) and\n"
               "the source EmbeddedData.cpp over them. Files whose content did not change are left alone.\n"
               "The build runs it.\n"
               "\n"
               "options:\n"
             + kobu::tool::CommandLine (embedOptions).describeOptions();
    }
}

int run (const juce::StringArray& args, juce::OutputStream& out, juce::OutputStream& err)
{
    const kobu::tool::ToolMessages messages ("quillmere-embed", err);
    const auto fail = [&messages] (const juce::String& message) { return messages.fail (message); };
    kobu::tool::CommandLine line (embedOptions);

    if (auto r = line.parse (args, 0); r.failed())
        return fail (r.getErrorMessage());

    if (line.isHelpAsked())
    {
        out << getHelp();
        return 0;
    }

    auto argument = [&line] (const juce::String& name, const juce::String& fallback = {}) { return line.get (name, fallback); };

    auto productFolder = juce::File::getCurrentWorkingDirectory().getChildFile (argument ("--product"));
    auto outputFolder = juce::File::getCurrentWorkingDirectory().getChildFile (argument ("--output"));
    auto format = argument ("--format", "incbin");

    if (argument ("--product").isEmpty() || argument ("--output").isEmpty())
        return fail ("--product <folder> and --output <folder> are needed (--help lists the options)");

    if (format != "incbin" && format != "array")
        return fail ("--format takes incbin or array, not '" + format + "'");

    ProductContent content;
    auto r = ProductContent::load (productFolder, content);

    if (r.failed())
        return fail (r.getErrorMessage());

    // One dictionary per kind of item, each trained on its own content.
    DictionaryTrainer presetTrainer (16 * 1024), scriptTrainer (64 * 1024), userPresetTrainer (64 * 1024);

    presetTrainer.addTreeSamples (content.moduleTree);

    for (const auto& script : content.externalFiles.getChildWithName ("ExternalScripts"))
        scriptTrainer.addTextSamples (script["Content"].toString());

    scriptTrainer.addTreeSamples (content.externalFiles);

    // User presets store module states like the module tree does, so the module tree helps a
    // product that ships few or no presets.
    userPresetTrainer.addTreeSamples (content.userPresets);
    userPresetTrainer.addTreeSamples (content.moduleTree);

    std::map<Item, juce::MemoryBlock> items;

    struct Compressed { Item frame; Item dictionary; DictionaryTrainer* trainer; juce::ValueTree tree; };

    for (auto& c : { Compressed { Item::presetTree,    Item::presetDictionary,     &presetTrainer,     content.moduleTree },
                     Compressed { Item::externalFiles, Item::scriptDictionary,     &scriptTrainer,     content.externalFiles },
                     Compressed { Item::userPresets,   Item::userPresetDictionary, &userPresetTrainer, content.userPresets } })
    {
        juce::MemoryBlock dictionary, frame;
        r = c.trainer->build (dictionary);

        if (r.failed())
            return fail ("Can't build the dictionary of " + juce::String (kobu::EmbeddedData::getFileName (c.frame)) + ": " + r.getErrorMessage());

        r = compressTree (c.tree, dictionary, frame);

        if (r.failed())
            return fail ("Can't compress " + juce::String (kobu::EmbeddedData::getFileName (c.frame)) + ": " + r.getErrorMessage());

        items[c.dictionary] = dictionary;
        items[c.frame] = frame;
    }

    auto emptyPool = createEmptyPool();

    for (auto pool : { Item::audioFilePool, Item::sampleMapPool, Item::midiFilePool })
        items[pool] = emptyPool;

    if (auto r2 = createImagePool (productFolder.getChildFile ("Images"), items[Item::imagePool]); r2.failed())
        return fail (r2.getErrorMessage());

    // The sample maps come ready made as pool data (the demo set's tool writes them).
    if (auto sampleMapPool = argument ("--samplemap-pool"); sampleMapPool.isNotEmpty())
    {
        auto file = juce::File::getCurrentWorkingDirectory().getChildFile (sampleMapPool);
        juce::MemoryBlock data;

        if (! file.existsAsFile() || ! file.loadFileAsData (data) || data.getSize() < 8)
            return fail ("Can't read the sample-map pool " + file.getFullPathName());

        items[Item::sampleMapPool] = data;
    }

    if (! outputFolder.createDirectory())
        return fail ("can't create '" + outputFolder.getFullPathName() + "'");

    // Every file or none; one whose content did not change keeps its time stamp, so that an
    // unchanged product rebuilds nothing.
    using kobu::tool::OutputFiles;
    OutputFiles outputs;

    for (auto& [item, data] : items)
        if (auto w = outputs.write (outputFolder.getChildFile (kobu::EmbeddedData::getFileName (item)), data, OutputFiles::WhenUnchanged::leaveAlone);
            w.failed())
            return fail (w.getErrorMessage());

    auto source = format == "array" ? createSourceWithArrays (items) : createSourceWithIncbin (outputFolder);

    if (auto w = outputs.write (outputFolder.getChildFile ("EmbeddedData.cpp"), source.toRawUTF8(), source.getNumBytesAsUTF8(),
                                OutputFiles::WhenUnchanged::leaveAlone);
        w.failed())
        return fail (w.getErrorMessage());

    if (auto w = outputs.commit(); w.failed())
        return fail (w.getErrorMessage());

    return 0;
}

} // namespace quillmere::embed

int main (int argc, char* argv[])
{
    return kobu::tool::runTool ("quillmere-embed", argc, argv, [] (const juce::StringArray& args, juce::OutputStream& out, juce::OutputStream& err)
    {
        return quillmere::embed::run (args, out, err);
    });
}
