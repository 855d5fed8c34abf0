/*
 * Gathers preset files into one value tree, packs that tree for a file or the clipboard, and turns
 * either form back into preset files. On the way out, create() feeds compress(), and
 * toClipboardText() wraps its result. On the way in, fromClipboardText() checks the text and hands
 * the bytes to decompress(), which limits the unpacked size and parses with readCheckedTree();
 * import() then writes the children to disk. The path stored on each child links both directions:
 * create() sets it, and import() takes it off again and tests it before a file is touched.
 */
#include "ui/presetbrowser/PresetCollection.h"
#include "update/ValueTreeXmlValidator.h"

#include "core/presets/PresetFileHelpers.h"

namespace kobu
{

namespace presetCollectionHelpers
{
    const juce::Identifier filePathId ("FilePath");

    /** Reads a value tree from the stream as juce::ValueTree::readFromStream() does, but checks
        every count against the bytes left and accepts only the scalar values that preset
        attributes are made of, so that damaged data can never make it loop or allocate
        without end.
    */
    juce::ValueTree readCheckedTree (juce::MemoryInputStream& in, int depth)
    {
        // The root is read at depth 0, so a chain nested deeper than 256 is refused before the
        // recursion can use up the stack.
        if (depth > 256)
            return {};

        const auto type = in.readString();

        if (type.isEmpty())
            return {};

        juce::ValueTree v (type);
        const int numProps = in.readCompressedInt();

        // Each property takes at least one byte, so a count above the bytes left cannot be true.
        // The same reasoning bounds the number of children below.
        if (numProps < 0 || numProps > in.getNumBytesRemaining())
            return {};

        for (int i = 0; i < numProps; ++i)
        {
            const auto name = in.readString();

            if (name.isEmpty())
                return {};

            // The length and the type marker are only peeked at. juce::var::readFromStream() reads
            // both itself, so the stream has to go back to this position first.
            const auto start = in.getPosition();
            const int numBytes = in.readCompressedInt();

            if (numBytes < 0 || numBytes > in.getNumBytesRemaining())
                return {};

            if (numBytes > 0)
            {
                // Markers 1 to 6 and 9 pass. A length of 0 has no marker and reads as a void
                // value.
                const auto marker = (int) (juce::uint8) in.readByte();
                in.setPosition (start);

                // Arrays and binary data never come from XML attributes.
                if (marker < 1 || marker > 9 || marker == 7 || marker == 8)
                    return {};
            }
            else
            {
                in.setPosition (start);
            }

            v.setProperty (name, juce::var::readFromStream (in), nullptr);
        }

        const int numChildren = in.readCompressedInt();

        if (numChildren < 0 || numChildren > in.getNumBytesRemaining())
            return {};

        for (int i = 0; i < numChildren; ++i)
        {
            auto child = readCheckedTree (in, depth + 1);

            // One bad child makes the whole tree invalid, so a caller never receives part of a
            // collection.
            if (! child.isValid())
                return {};

            v.appendChild (child, nullptr);
        }

        return v;
    }

    /** The size that a base-64 text of JUCE's memory block form names, when it fits the
        characters that follow it; -1 otherwise.
    */
    juce::int64 checkedBase64Size (const juce::String& text)
    {
        const int dot = text.indexOfChar ('.');

        // At most 12 digits are accepted, which keeps the number well inside 64 bits.
        if (dot <= 0 || dot > 12 || ! text.substring (0, dot).containsOnly ("0123456789"))
            return -1;

        const auto size = text.substring (0, dot).getLargeIntValue();
        // Each character carries 6 bits, and one byte is added for rounding. For "5.ABCDEFG" there
        // are 7 characters, so 7 * 6 / 8 + 1 = 6 bytes are allowed and the size 5 passes;
        // "9.ABCDEFG" gives -1.
        const auto available = (juce::int64) (text.length() - dot - 1) * 6 / 8 + 1;

        if (size < 0 || size > available || size > (juce::int64) PresetCollection::maximumSize)
            return -1;

        return size;
    }
} // namespace presetCollectionHelpers

juce::Array<juce::File> PresetCollection::findPresets (const juce::File& folder)
{
    auto files = folder.isDirectory() ? folder.findChildFiles (juce::File::findFiles, true, "*") : juce::Array<juce::File>();

    // Runs backwards so that removing an entry does not shift those still to be tested.
    for (int i = files.size(); --i >= 0;)
        if (! PresetFileHelpers::isVisiblePresetFile (files.getReference (i)))
            files.remove (i);

    return files;
}

juce::ValueTree PresetCollection::create (const juce::File& root, const juce::File& searchFolder, juce::String& error)
{
    juce::ValueTree collection ("PresetCollection");

    for (const auto& f : findPresets (searchFolder))
    {
        auto xml = PresetFileHelpers::parseXmlFile (f);

        // A single unreadable preset ends the whole export: the children gathered so far are
        // dropped and the error names the file.
        if (xml == nullptr)
        {
            error = "The preset " + f.getFullPathName() + " could not be found";
            return {};
        }

        // The path is stored with "/" on every platform, because import() refuses a path that
        // contains a backslash.
        xml->setAttribute (presetCollectionHelpers::filePathId, f.getRelativePathFrom (root).replaceCharacter ('\\', '/'));
        collection.appendChild (kobu::ValueTreeXmlValidator::readSafely (*xml), nullptr);
    }

    return collection;
}

juce::String PresetCollection::ImportResult::getReport() const
{
    // The first line is present even for 0 imports; the others appear only when their count is not
    // zero.
    juce::String s;
    s << imported << " presets were imported from the collection";

    if (kept != 0)
        s << "\n" << kept << " presets were not updated.";

    if (failed != 0)
        s << "\n" << failed << " presets could not be written.";

    if (! refused.isEmpty())
        s << "\n" << refused.size() << " presets were refused because their path leads outside the folder: "
          << refused.joinIntoString (", ");

    return s;
}

PresetCollection::ImportResult PresetCollection::import (const juce::File& root, const juce::File& category,
                                                         const juce::ValueTree& collection, bool replace)
{
    ImportResult result;

    if (! collection.isValid() || root == juce::File())
        return result;

    // Into an existing category the folders of the path are dropped: "Lead/Soft/A.preset" becomes
    // "A.preset" there. Presets of the same name from different folders then share one target; the
    // last one stays with replace, the first one without it.
    const bool intoCategory = category.isDirectory();

    for (const auto& child : collection)
    {
        const auto path = child.getProperty (presetCollectionHelpers::filePathId).toString();
        auto xml = child.createXml();

        if (xml == nullptr)
        {
            ++result.failed;
            continue;
        }

        // The path belongs to the collection and must not end up in the written preset.
        xml->removeAttribute (presetCollectionHelpers::filePathId);

        // A path from the collection must name a ".preset" file inside the root; absolute
        // paths, "..", and other extensions are refused.
        const bool relative = path.isNotEmpty() && ! juce::File::isAbsolutePath (path) && ! path.startsWithChar ('~')
                              && ! path.containsChar ('\\');
        // getChildFile() resolves "..", so "../A.preset" turns into a file beside the root and
        // fails the isAChildOf() test that follows. The test comes before any folder is created.
        auto target = relative ? root.getChildFile (path) : juce::File();

        if (! relative || ! target.isAChildOf (root) || ! target.hasFileExtension (".preset")
            || target.getFileName().startsWithChar ('.'))
        {
            result.refused.add (path);
            continue;
        }

        if (intoCategory)
            target = category.getChildFile (target.getFileName());

        if (! target.getParentDirectory().isDirectory() && ! target.getParentDirectory().createDirectory().wasOk())
        {
            ++result.failed;
            continue;
        }

        if (! replace && target.existsAsFile())
        {
            ++result.kept;
            continue;
        }

        juce::XmlElement::TextFormat format;
        format.lineWrapLength = 60;
        format.newLineChars = "\n";

        // A folder that already has the target's name counts as a failure and is left alone.
        if (! target.isDirectory() && PresetFileHelpers::writeFileSafely (target, xml->toString (format)))
            ++result.imported;
        else
            ++result.failed;
    }

    return result;
}

juce::MemoryBlock PresetCollection::compress (const juce::ValueTree& collection)
{
    juce::MemoryOutputStream raw;
    collection.writeToStream (raw);

    juce::MemoryOutputStream out;

    {
        // The scope ends the compressor before the block is taken, so that its last bytes have
        // reached the output.
        juce::GZIPCompressorOutputStream zipper (out, 9);
        zipper.write (raw.getData(), raw.getDataSize());
        zipper.flush();
    }

    return out.getMemoryBlock();
}

juce::ValueTree PresetCollection::decompress (const void* data, size_t numBytes)
{
    if (data == nullptr || numBytes == 0)
        return {};

    // The stream reads the caller's memory without copying it, so the data must stay valid during
    // the call.
    juce::MemoryInputStream compressed (data, numBytes, false);
    juce::GZIPDecompressorInputStream unzipper (compressed);
    juce::MemoryBlock raw;

    char buffer[16384];

    while (! unzipper.isExhausted())
    {
        const int n = unzipper.read (buffer, (int) sizeof (buffer));

        // Damaged or cut-off data can stop giving bytes without reaching the end; leaving here
        // keeps the loop finite.
        if (n <= 0)
            break;

        // Tested before the append, so a small input that unpacks to a huge one is dropped before
        // the block passes the limit.
        if (raw.getSize() + (size_t) n > maximumSize)
            return {};

        raw.append (buffer, (size_t) n);
    }

    juce::MemoryInputStream in (raw, false);
    auto tree = presetCollectionHelpers::readCheckedTree (in, 0);

    // Also catches the invalid tree of a failed read, which has no type.
    if (! tree.hasType ("PresetCollection"))
        return {};

    return tree;
}

juce::String PresetCollection::toClipboardText (const juce::ValueTree& collection)
{
    return "[START_PRESETS]" + compress (collection).toBase64Encoding() + "[END_PRESETS]";
}

juce::ValueTree PresetCollection::fromClipboardText (const juce::String& text, juce::Result& result)
{
    // The markers must be the very first and last characters; a trailing line break already fails.
    if (! text.startsWith ("[START_PRESETS]") || ! text.endsWith ("[END_PRESETS]"))
    {
        result = juce::Result::fail ("No preset data found in clipboard");
        return {};
    }

    const auto inner = text.fromFirstOccurrenceOf ("[START_PRESETS]", false, false)
                           .upToFirstOccurrenceOf ("[END_PRESETS]", false, false);

    juce::MemoryBlock mb;

    // JUCE's decoder trusts the size before the "."; it is checked against the text first.
    if (presetCollectionHelpers::checkedBase64Size (inner) < 0 || ! mb.fromBase64Encoding (inner))
    {
        result = juce::Result::fail ("Preset Data is corrupt");
        return {};
    }

    auto tree = decompress (mb.getData(), mb.getSize());

    if (! tree.isValid())
    {
        result = juce::Result::fail ("Preset Data is corrupt");
        return {};
    }

    result = juce::Result::ok();
    return tree;
}

} // namespace kobu
