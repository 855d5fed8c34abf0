#pragma once

// Nodes of the graph-editor tests: a wrapper node with a given number of parameters and an
// optional extra editor of a given size, inside a network whose root is a chain.

#include "frontend/controller/NodePropertyRegistry.h"
#include "nodegraph/container/SerialNode.h"
#include "nodegraph/interpreted/WrapperNode.h"
#include "nodegraph/network/DspNetwork.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vantra::boxtest
{

/** A wrapper node with numParameters parameters ("P0", "P1" ...) and, when the size is not
    empty, an extra editor of that size (counting how often one was made).
*/
struct TestWrapperNode : public WrapperNode
{
    TestWrapperNode (DspNetwork* network, juce::ValueTree tree, int numParameters, juce::Point<int> editorSize = {})
        : WrapperNode (network, std::move (tree))
    {
        juce::Array<parameter::Definition> list;

        for (int i = 0; i < numParameters; ++i)
        {
            parameter::Definition d;
            d.descriptor.setId ("P" + juce::String (i));
            list.add (d);
        }

        createParameters (list);

        if (! editorSize.isOrigin())
            extraComponentFunction = [this, editorSize] (void*, kobu::PooledUIUpdater*) -> juce::Component*
            {
                ++numEditorsMade;
                auto* c = new juce::Component();
                c->setSize (editorSize.x, editorSize.y);
                return c;
            };
    }

    void* getObjectPtr() override               { return &object; }
    void process (ProcessData&) override        {}
    void reset() override                       {}

    int object = 0;
    int numEditorsMade = 0;
};

/** A network "n" whose root is a chain; nodes made with makeNode() sit in that chain. */
struct ChainNetwork
{
    ChainNetwork()
        : network (juce::ValueTree ("Network", { { "ID", "n" } },
                                    { juce::ValueTree ("Node", { { "ID", "n" }, { "FactoryPath", "container.chain" } }) }),
                   nullptr)
    {
    }

    SerialNode& getChain()                      { return *dynamic_cast<SerialNode*> (network.getRootNode()); }

    /** Lays the chain's children out side by side (false) or top to bottom (true). */
    void setVertical (bool vertical)            { getChain().setNodeProperty ("IsVertical", vertical); }

    NodeBase::Ptr makeNode (const juce::String& id, int numParameters, juce::Point<int> editorSize = {}, bool inChain = true)
    {
        NodeBase::Ptr node (new TestWrapperNode (&network, juce::ValueTree ("Node", { { "ID", id }, { "FactoryPath", "test.wrapper" } }),
                                                 numParameters, editorSize));

        if (inChain)
            node->setParentNode (network.getRootNode());

        return node;
    }

    NodePropertyRegistry::ScopedReference registry;   // before the network, which uses it
    DspNetwork network;
};

} // namespace vantra::boxtest
