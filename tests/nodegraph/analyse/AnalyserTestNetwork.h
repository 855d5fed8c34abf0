#pragma once

// A network of one analyser of the "analyse" family in a chain, restored from a tree, with
// its wrapped object and the ring of its display slot at hand.

#include "frontend/controller/NodePropertyRegistry.h"
#include "nodegraph/analyse/analyse_base.h"
#include "nodegraph/data/DynamicDisplayBuffer.h"
#include "nodegraph/interpreted/InterpretedNode.h"
#include "nodegraph/network/DspNetwork.h"
#include "nodegraph/wrap/data.h"

#include <gtest/gtest.h>

#include <memory>

namespace vantra::analyse_tests
{

using namespace vantra::analyse;

template <class T>
struct AnalyserTestNetwork
{
    using Wrapped = wrap::data<analyse_base<T>, data::dynamic::displaybuffer>;

    explicit AnalyserTestNetwork (const juce::String& id, bool polyphonic = false)
        : tree (juce::ValueTree::fromXml ("<Network ID=\"net\"><Node ID=\"root\" FactoryPath=\"container.chain\"><Nodes>"
                                          "<Node ID=\"a\" FactoryPath=\"analyse." + id + "\"/></Nodes></Node></Network>"))
    {
        network = std::make_unique<DspNetwork> (tree, nullptr, polyphonic);
        network->setNumChannels (2);
        EXPECT_TRUE (network->getCreationErrors().isEmpty()) << network->getCreationErrors().getFirst().message;
        node = network->getNodeWithId ("a");
        EXPECT_NE (node, nullptr);
    }

    Wrapped& wrapped() const              { return *static_cast<Wrapped*> (dynamic_cast<InterpretedNode&> (*node).getObjectPtr()); }
    kobu::SimpleRingBuffer* ring() const  { return wrapped().getWrappedObject().getRingBuffer(); }

    NodePropertyRegistry::ScopedReference registry;
    juce::ValueTree tree;
    std::unique_ptr<DspNetwork> network;
    NodeBase* node = nullptr;
};

} // namespace vantra::analyse_tests
