#pragma once

// Small nodes and families for the tests of the network model.

#include "nodegraph/NodeBase.h"
#include "nodegraph/NodeFactory.h"
#include "nodegraph/network/DspNetwork.h"

namespace vantra::networktest
{

/** A node that only tells which creator made it. */
struct TaggedNode : public NodeBase
{
    TaggedNode (DspNetwork* n, juce::ValueTree t, juce::String madeBy)
        : NodeBase (n, std::move (t)), tag (std::move (madeBy)) {}

    void process (ProcessData&) override                { ++numProcessCalls; }
    void processFrame (float*, int) override            {}
    void reset() override                               {}

    juce::String tag;
    int numProcessCalls = 0;
};

inline NodeFactory::CreateCallback makeCreator (const juce::String& tag)
{
    return [tag] (DspNetwork* n, juce::ValueTree t) -> NodeBase* { return new TaggedNode (n, t, tag); };
}

inline NodeBase* createNothing (DspNetwork*, juce::ValueTree) { return nullptr; }

/** A family of a given id whose items the test adds. */
struct TestFamily : public NodeFactory
{
    TestFamily (DspNetwork* n, const juce::String& familyId) : NodeFactory (n), id (familyId) {}

    juce::Identifier getId() const override             { return id; }

    using NodeFactory::registerNode;

    juce::Identifier id;
};

inline juce::ValueTree nodeTree (const juce::String& path, const juce::String& id = "node1")
{
    return juce::ValueTree ("Node", { { "ID", id }, { "FactoryPath", path } });
}

} // namespace vantra::networktest
