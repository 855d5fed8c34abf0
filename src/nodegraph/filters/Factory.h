#pragma once

#include "nodegraph/NodeFactory.h"
#include "nodegraph/interpreted/InterpretedNode.h"
#include "nodegraph/interpreted/WrapperNode.h"

namespace vantra::filters
{

/** The "filters" node family: the nine filter types "one_pole", "svf", "svf_eq", "biquad",
    "ladder", "ring_mod", "moog", "allpass" and "linkwitzriley", each in a 256-voice and a
    one-voice form under the same id.

    A filter node shows the filter graph of its data slot, unless the shared editor map lists
    an editor for its path. The engine makes no components: the interface side installs the
    graph's creator once (installGraphEditor); until it does, filter nodes have no editor.

    Its lists are filled by the constructor and do not change afterwards.
*/
class Factory : public NodeFactory
{
public:
    explicit Factory (DspNetwork* network);

    juce::Identifier getId() const override;

    /** The editor of a filter node's data slot, called with the slot's holder
        (a data::pimpl::dynamicT<kobu::FilterDataObject>) and the UI updater. Any thread.
    */
    static void setGraphEditorCreator (WrapperNode::ExtraComponentFunction creator);
    static WrapperNode::ExtraComponentFunction getGraphEditorCreator();

    /** Installs the filter graph as that editor. Defined on the interface side
        (nodegraph/filters/ui), which the engine does not include; the product's editor calls
        it at start-up. Only the first call installs. Message thread.
    */
    static void installGraphEditor();

    /** Lists the convolution node's audio-file slot editor with the shared editor map (its
        nodes made from then on show it). Defined on the interface side; only the first call
        lists.
    */
    static void installEditors();

    /** Creates an interpreted node of NodeType (a node in its filter data wrapper, made with
        data::pimpl::dynamicT<kobu::FilterDataObject>) whose editor is the filter graph of its
        data slot. Other families' filter-shaped nodes are made with it too.
    */
    template <class NodeType>
    static NodeBase* createGraphNode (DspNetwork* network, juce::ValueTree tree)
    {
        auto* node = static_cast<InterpretedNode*> (InterpretedNode::createNode<NodeType> (network, tree));

        if (node != nullptr && ! node->extraComponentFunction)
        {
            auto* object = static_cast<NodeType*> (node->getObjectPtr());
            node->extraComponentObjectOffset = object->getDataHolderOffset();
            // Looked up when the editor is made, so that nodes made before the interface
            // installed the graph get it too.
            node->extraComponentFunction = [] (void* holder, kobu::PooledUIUpdater* updater) -> juce::Component*
            {
                if (auto creator = getGraphEditorCreator())
                    return creator (holder, updater);

                return nullptr;
            };
        }

        return node;
    }
};

} // namespace vantra::filters
