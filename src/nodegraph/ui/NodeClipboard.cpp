/*
 * Turns a node tree into clipboard text and back. Writing serialises, compresses, encodes and
 * prefixes the marker; reading undoes these steps in reverse and gives an invalid tree at the
 * first one that fails.
 */
#include "nodegraph/ui/NodeClipboard.h"

#include "complexdata/ComplexDataBase64.h"
#include "nodegraph/NodeBase.h"
#include "update/ValueTreeStreamValidator.h"

namespace vantra
{

bool NodeClipboard::isNodeText (const juce::String& text)
{
    return text.startsWith (marker);
}

juce::String NodeClipboard::createText (const juce::ValueTree& nodeTree)
{
    juce::MemoryOutputStream compressed;

    {
        // The inner scope ends the compressor before its output is read; flush() writes the end of
        // the GZIP data.
        juce::GZIPCompressorOutputStream zipper (compressed, 9);
        nodeTree.writeToStream (zipper);
        zipper.flush();
    }

    return juce::String (marker) + kobu::ComplexDataBase64::encode (compressed.getMemoryBlock());
}

juce::ValueTree NodeClipboard::readTree (const juce::String& text)
{
    // Looser than isNodeText(): text in front of the marker is skipped here.
    if (! text.contains (marker))
        return {};

    juce::MemoryBlock compressed;

    // The count before the "." is checked against the characters that follow it.
    if (! kobu::ComplexDataBase64::decode (text.fromFirstOccurrenceOf (marker, false, false), compressed)
        || compressed.isEmpty())
        return {};

    // The stream reads the block in place without a copy, so the block must outlive it.
    juce::MemoryInputStream compressedStream (compressed, false);
    juce::GZIPDecompressorInputStream unzipper (compressedStream);

    // One byte more than allowed tells an oversized tree from one that just fits.
    juce::MemoryBlock bytes;
    const auto numRead = unzipper.readIntoMemoryBlock (bytes, (ssize_t) maxTreeSize + 1);

    // Exactly 16777216 bytes pass; 16777217 are refused.
    if (numRead == 0 || numRead > maxTreeSize)
        return {};

    if (! kobu::ValueTreeStreamValidator::isComplete (bytes.getData(), bytes.getSize()))
        return {};

    auto tree = kobu::ValueTreeStreamValidator::readSafely (bytes.getData(), bytes.getSize());
    // A well-formed tree of another type is also turned away.
    return tree.hasType ("Node") ? tree : juce::ValueTree();
}

void NodeClipboard::copyNode (const NodeBase& node, kobu::TextClipboard& clipboard)
{
    clipboard.copyText (createText (node.getValueTree()));
}

} // namespace vantra
