#pragma once

#include "complexdata/ui/TextClipboard.h"

#include <juce_data_structures/juce_data_structures.h>

namespace vantra
{

class NodeBase;

/** What the node browser does with its choice: puts a node into a container at an index and
    makes it the network's only selected node.

    addNode() takes a factory path ("core.oscillator": a new node) or the id of a node of the
    network (an unused node goes back into the tree; it is the same object). pasteNode()
    reads the node text on the clipboard (see NodeClipboard), gives the tree and every node
    inside it fresh ids (references inside the tree follow the renaming) and inserts a new
    node built from it, so pasting one text twice gives two copies.

    Both report what went wrong as a failed result and then leave the network as it was:
    an empty text, a container that is gone, a path no factory knows, a node that would go
    into itself (the root, the container or a container above it), or a clipboard text
    that does not decode into a node tree ("The clipboard holds no node that can be
    pasted"). Message thread.
*/
struct NodeInsertion
{
    static juce::Result addNode (NodeBase* container, int index, const juce::String& pathOrId);

    static juce::Result pasteNode (NodeBase* container, int index, const kobu::TextClipboard& clipboard);

    /** The message of a paste whose text does not decode. */
    static constexpr const char* damagedPasteMessage = "The clipboard holds no node that can be pasted";
};

} // namespace vantra
