#pragma once

#include "complexdata/ui/TextClipboard.h"

#include <juce_data_structures/juce_data_structures.h>

namespace vantra
{

class NodeBase;

/** The text form of a node tree on the clipboard: the marker "Vantra" followed by the
    MemoryBlock Base64 form (byte count, ".", the characters) of the GZIP-compressed binary
    form of the node's value tree.

    The text comes from outside (any program may have put it there), so readTree() trusts
    none of it: the Base64 part is decoded with the checked kobu::ComplexDataBase64 decoder,
    the decompressed bytes are capped at maxTreeSize, and the tree is read only when
    kobu::ValueTreeStreamValidator finds the bytes safe and complete. A text that fails any
    of these gives an invalid tree.
*/
struct NodeClipboard
{
    /** The start of every node text (case-sensitive). */
    static constexpr const char* marker = "Vantra";

    /** The most bytes a pasted tree may take once decompressed (16 MB). */
    static constexpr size_t maxTreeSize = 16u * 1024u * 1024u;

    /** True when the text begins with the marker. */
    static bool isNodeText (const juce::String& text);

    /** The text form of a node tree. */
    static juce::String createText (const juce::ValueTree& nodeTree);

    /** The tree of the text after the first occurrence of the marker; an invalid tree for a
        text without the marker, with a damaged or oversized rest, or with a tree that is not
        of type "Node".
    */
    static juce::ValueTree readTree (const juce::String& text);

    /** Puts the node's tree on the clipboard. */
    static void copyNode (const NodeBase& node, kobu::TextClipboard& clipboard);
};

} // namespace vantra
