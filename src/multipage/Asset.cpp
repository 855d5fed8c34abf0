/*
 * Builds assets from files or from the entries of a description, and writes them back as entries
 * without their content. Every file read goes through loadFromFile, which replaces the bytes only
 * after a complete read within the limit. Embedded content takes another path: bytes or Base64
 * text first, then an attempt to expand them as a zstd frame. Bad content raises no error on
 * either path; the asset is still returned, with empty data or with the bytes as they were stored.
 */
#include "multipage/Asset.h"

#include "complexdata/ComplexDataBase64.h"
#include "multipage/DescriptionValues.h"

#include <juce_graphics/juce_graphics.h>
#include <zstd.h>

namespace kobu::multipage
{

namespace assetHelpers
{
    /** The content of a zstd frame, or nothing when the block is no frame, states no size, or
        states more than the limit.
    */
    bool expandFrame (const juce::MemoryBlock& frame, juce::MemoryBlock& result)
    {
        // A zstd frame opens with a four-byte magic number, so a shorter block cannot be one.
        if (frame.getSize() < 4)
            return false;

        const auto size = ZSTD_getFrameContentSize (frame.getData(), frame.getSize());

        // The size comes from the frame's own header and is only a claim, so it is held against
        // the limit before memory is allocated: a small frame that states 1 GB stops here.
        if (size == ZSTD_CONTENTSIZE_ERROR || size == ZSTD_CONTENTSIZE_UNKNOWN || size > Asset::maxExpandedSize)
            return false;

        juce::MemoryBlock expanded ((size_t) size);
        const auto written = ZSTD_decompress (expanded.getData(), expanded.getSize(), frame.getData(), frame.getSize());

        // The new block starts uninitialised. Accepting a frame that decodes to fewer bytes than
        // it stated would let that leftover memory through as content.
        if (ZSTD_isError (written) || written != (size_t) size)
            return false;

        result = std::move (expanded);
        return true;
    }

    juce::MemoryBlock readEmbeddedData (const juce::var& data)
    {
        juce::MemoryBlock block;

        if (auto* binary = data.getBinaryData())
            block = *binary;
        else if (data.isString() && ! kobu::ComplexDataBase64::decode (data.toString(), block, Asset::maxExpandedSize))
            block.reset();

        return block;
    }
}

Asset::Type Asset::getTypeForFile (const juce::File& f)
{
    juce::PNGImageFormat png;
    juce::JPEGImageFormat jpeg;
    juce::GIFImageFormat gif;

    if (png.usesFileExtension (f) || jpeg.usesFileExtension (f) || gif.usesFileExtension (f))
        return Type::Image;

    const auto ext = f.getFileExtension();

    if (ext == ".ttf" || ext == ".otf")
        return Type::Font;

    if (ext == ".txt" || ext == ".md" || ext == ".js" || ext == ".html")
        return Type::Text;

    if (ext == ".css")
        return Type::Stylesheet;

    if (ext == ".zip")
        return Type::Archive;

    return Type::File;
}

Asset::Ptr Asset::fromFile (const juce::File& f)
{
    Ptr a (new Asset (getTypeForFile (f)));

    const auto path = f.getFullPathName();
    juce::uint64 hash = 0;

    // A polynomial hash that wraps at 64 bits. For the path "/a" it is 47, then 47 * 101 + 97 =
    // 4844, giving "asset_4844". It depends on the path alone, so changed content keeps its id.
    for (auto t = path.getCharPointer(); ! t.isEmpty();)
        hash = hash * 101u + (juce::uint64) t.getAndAdvance();

    a->id = "asset_" + juce::String (hash);
    a->filename = path;
    // Needs the filename set just above. A failed read leaves data empty and the asset is returned
    // all the same.
    a->loadFromFile();
    return a;
}

Asset::Ptr Asset::fromJSON (const juce::var& entry, const juce::File& rootDirectory)
{
    const auto type = readInt (entry["Type"]);
    const auto id = entry["ID"].toString();

    if (entry.hasProperty ("Filename") && rootDirectory != juce::File() && rootDirectory.isDirectory())
    {
        const auto name = entry["Filename"].toString();
        const auto relative = (bool) entry["RelativePath"];
        auto file = relative ? rootDirectory.getChildFile (name)
                             : (juce::File::isAbsolutePath (name) ? juce::File (name) : juce::File());

        // A relative name comes from the description: it may not leave the root folder
        // ("../../x"). Such an asset keeps its type and no content.
        if (relative && ! file.isAChildOf (rootDirectory))
        {
            Ptr refused (new Asset (getTypeForFile (file)));
            refused->id = id;
            refused->useRelativePath = true;
            refused->targetOS = readInt (entry["OperatingSystem"]);
            return refused;
        }

        // The hash id from fromFile gives way to the stored one, since pages look assets up by the
        // id in the description. The type comes from the extension here, not from "Type".
        auto a = fromFile (file);
        a->id = id;
        a->useRelativePath = relative;
        a->targetOS = readInt (entry["OperatingSystem"]);
        return a;
    }

    // Clamping keeps the cast inside the enumeration: a stored 9 becomes Archive (5), and -1
    // becomes Image (0).
    Ptr a (new Asset ((Type) juce::jlimit (0, 5, type)));
    a->data = assetHelpers::readEmbeddedData (entry["Data"]);

    juce::MemoryBlock expanded;

    if (assetHelpers::expandFrame (a->data, expanded))
        a->data = std::move (expanded);

    a->id = id;
    a->filename = entry["Filename"].toString();

    // With 4, isIncludedInCurrentOS gives false (4 & ~2 is 4), so the monolith writer leaves such
    // an asset out.
    if (a->data.getSize() == 1)
        a->targetOS = 4;

    return a;
}

juce::var Asset::toJSON (const juce::File& rootDirectory) const
{
    auto* obj = new juce::DynamicObject();
    obj->setProperty ("Type", (int) type);
    obj->setProperty ("ID", id);
    obj->setProperty ("RelativePath", useRelativePath);
    obj->setProperty ("OperatingSystem", targetOS);

    // With the root "/proj", "/proj/img/a.png" is stored as "img/a.png". Forward slashes let the
    // entry be read on every platform.
    if (useRelativePath && juce::File::isAbsolutePath (filename))
        obj->setProperty ("Filename", juce::File (filename).getRelativePathFrom (rootDirectory).replaceCharacter ('\\', '/'));
    else
        obj->setProperty ("Filename", filename);

    return juce::var (obj);
}

void Asset::loadFromFile()
{
    if (! juce::File::isAbsolutePath (filename))
        return;

    const juce::File file (filename);

    if (file.isDirectory())
        return;

    juce::FileInputStream in { file };

    if (! in.openedOk())
        return;

    // Read at most one byte past the limit: a device or a file that keeps growing would
    // otherwise be read without end.
    juce::MemoryOutputStream out;
    out.writeFromInputStream (in, (juce::int64) maxFileSize + 1);

    // The extra byte tells a full-size file from a larger one: 67108864 bytes are accepted,
    // 67108865 leave the old data in place.
    if (out.getDataSize() > maxFileSize)
        return;

    data = out.getMemoryBlock();
}

} // namespace kobu::multipage
