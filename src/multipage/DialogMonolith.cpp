/*
 * Packs a dialog's description and its assets into one block of marked, compressed sections. The
 * overloads without a description fetch it from the first live dialog, and all of them end in the
 * one that takes a description and a stream. That one assembles the complete file in memory and
 * only then copies it to the target range by range, so a compression error is known before the
 * target is touched. The file variant runs the same code into a temporary file and commits it
 * last.
 */
#include "multipage/DialogMonolith.h"

#include "resources/zstd/ZCompressor.h"
#include "update/FileReplacement.h"

namespace kobu::multipage
{

namespace monolithHelpers
{
    // Markers take 4 bytes each and the size 8, so a frame of 100 bytes makes a block of 116. The
    // size comes ahead of the frame, which lets a reader step over a block without expanding it.
    juce::Result writeBlock (juce::OutputStream& out, int start, const juce::MemoryBlock& frame, int end)
    {
        if (! out.writeInt (start) || ! out.writeInt64 ((juce::int64) frame.getSize())
            || ! out.write (frame.getData(), frame.getSize()) || ! out.writeInt (end))
            return juce::Result::fail ("Writing to memory failed");

        return juce::Result::ok();
    }

    juce::MemoryBlock utf8Of (const juce::var& json)
    {
        const auto text = juce::JSON::toString (json, false, 15);
        // The byte count leaves out the terminating zero, so the frame holds the text alone.
        return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
    }
}

DialogMonolith::Compressor DialogMonolith::getDefaultCompressor()
{
    return [] (const juce::MemoryBlock& source, juce::MemoryBlock& frame)
    {
        // A new compressor for each call: the returned function carries no state and can be copied
        // and kept.
        zstd::ZCompressor<zstd::NoDictionaryProvider<void>> compressor;
        return compressor.compress (source, frame);
    };
}

juce::Result DialogMonolith::write (State& state, juce::OutputStream& target, const Compressor& compress)
{
    auto* dialog = state.getFirstDialog();

    if (dialog == nullptr)
        return juce::Result::fail ("No dialog shows this state");

    return write (state, dialog->exportAsJSON(), target, compress);
}

juce::Result DialogMonolith::write (State& state, const juce::File& target, const Compressor& compress)
{
    auto* dialog = state.getFirstDialog();

    if (dialog == nullptr)
        return juce::Result::fail ("No dialog shows this state");

    return write (state, dialog->exportAsJSON(), target, compress);
}

juce::Result DialogMonolith::write (State& state, const juce::var& description, juce::OutputStream& target, const Compressor& compress)
{
    // A copy: the caller's description keeps its values and assets.
    auto json = description.clone();

    // The assets get blocks of their own further down. A description that is not an object has
    // nothing to remove and is compressed as it stands.
    if (auto* obj = json.getDynamicObject())
    {
        obj->removeProperty ("GlobalState");
        obj->removeProperty ("Assets");
    }

    juce::MemoryOutputStream out;

    const auto compressed = [&] (const juce::MemoryBlock& source, juce::MemoryBlock& frame, const juce::String& what)
    {
        auto r = compress (source, frame);

        // An empty frame is no frame: it would stand for a description or an asset that is gone.
        if (r.wasOk() && frame.isEmpty())
            r = juce::Result::fail ("The compressor gave no data");

        // Puts the place in front of the compressor's message, so that a failure on an asset with
        // the id "logo" starts with "Error compressing asset logo: ".
        return r.wasOk() ? r : juce::Result::fail ("Error compressing " + what + ": " + r.getErrorMessage());
    };

    // The header is five 32-bit integers, so the description block begins at byte 20.
    out.writeInt (fileMarker);
    out.writeInt (version);
    out.writeInt (0);
    out.writeInt (0);
    out.writeInt (headerEnd);

    juce::MemoryBlock frame;

    if (auto r = compressed (monolithHelpers::utf8Of (json), frame, "the description"); r.failed())
        return r;

    if (auto r = monolithHelpers::writeBlock (out, descriptionStart, frame, descriptionEnd); r.failed())
        return r;

    // Written even when no asset follows; the end marker then comes directly after it.
    out.writeInt (assetsStart);

    // Where the blocks of each asset begin: a target that refuses them names the asset.
    juce::Array<std::pair<size_t, juce::String>> assetBlocks;

    for (auto* asset : state.assets)
    {
        if (! asset->isIncludedInCurrentOS())
            continue;

        auto assetJson = asset->toJSON (state.rootDirectory);

        // The path from toJSON depends on this machine's folders. It is replaced by the bare name,
        // "/art/logo.png" becoming "logo.png", and only while that file exists; otherwise the
        // entry has no "Filename".
        if (auto* obj = assetJson.getDynamicObject())
        {
            obj->removeProperty ("Filename");

            const juce::File f (juce::File::isAbsolutePath (asset->filename) ? asset->filename : juce::String());

            if (asset->filename.isNotEmpty() && f.existsAsFile())
                obj->setProperty ("Filename", f.getFileName());
        }

        juce::MemoryBlock descriptionFrame, dataFrame;

        if (auto r = compressed (monolithHelpers::utf8Of (assetJson), descriptionFrame, "asset " + asset->id); r.failed())
            return r;

        if (auto r = compressed (asset->data, dataFrame, "asset " + asset->id); r.failed())
            return r;

        assetBlocks.add ({ out.getDataSize(), asset->id });

        if (monolithHelpers::writeBlock (out, assetDescriptionStart, descriptionFrame, assetDescriptionEnd).failed()
            || monolithHelpers::writeBlock (out, assetDataStart, dataFrame, assetDataEnd).failed())
            return juce::Result::fail ("Error writing asset " + asset->id);
    }

    const auto endOffset = out.getDataSize();
    out.writeInt (endOfFile);

    // Taken after the last write to out, because a further write could move the buffer and leave
    // this pointer dangling.
    const auto* bytes = static_cast<const char*> (out.getData());

    const auto writeRange = [&] (size_t start, size_t end)
    {
        return end <= start || target.write (bytes + start, end - start);
    };

    // A refused asset ends the file there: no end marker, nothing flushed.
    const auto firstAsset = assetBlocks.isEmpty() ? endOffset : assetBlocks.getFirst().first;

    if (! writeRange (0, firstAsset))
        return juce::Result::fail ("Error writing the monolith");

    for (int i = 0; i < assetBlocks.size(); ++i)
    {
        // Each asset's range runs up to the next one's start. With starts at 500 and 800 and
        // endOffset 1200, the ranges are 500 to 800 and 800 to 1200.
        const auto end = i + 1 < assetBlocks.size() ? assetBlocks[i + 1].first : endOffset;

        if (! writeRange (assetBlocks[i].first, end))
            return juce::Result::fail ("Error writing asset " + assetBlocks[i].second);
    }

    // The last range is the four bytes of the end marker, which reach the target only when every
    // asset before them was accepted.
    if (! writeRange (endOffset, out.getDataSize()))
        return juce::Result::fail ("Error writing the monolith");

    target.flush();
    return juce::Result::ok();
}

juce::Result DialogMonolith::write (State& state, const juce::var& description, const juce::File& target, const Compressor& compress)
{
    FileReplacement temp (target, FileReplacement::productOptions());

    if (auto r = temp.begin(); r.failed())
        return r;

    {
        juce::FileOutputStream out (temp.getTemporary());

        if (! out.openedOk())
            return juce::Result::fail ("Can't write " + target.getFullPathName());

        if (auto r = write (state, description, out, compress); r.failed())
            return r;

        out.flush();

        // The stream buffers its output, so a full disk may show only at the flush; the status is
        // therefore read after it. Leaving this scope then closes the file before commit replaces
        // the target.
        if (out.getStatus().failed())
            return out.getStatus();
    }

    return temp.commit();
}

// Uses the default compressor and, like the overload it calls, fails when no live dialog shows the
// state.
juce::Result exportMonolith (State& state, juce::OutputStream& out)
{
    return DialogMonolith::write (state, out);
}

} // namespace kobu::multipage
