/*
 * Restores a stereo DspNetwork from an XML tree that holds one node of the "analyse" family in a
 * chain, and gives tests typed access to that node. The constructor creates the network, fixes it
 * at two channels and looks the node up by its id "a"; the accessors then go from the node to its
 * wrapped object and on to the ring. StereoBlock supplies the audio, and its ProcessData points
 * into its own vectors, so the block must outlive the processing. Nothing here prepares the
 * network, so a test does that itself before it sends a block.
 */
#pragma once

// A network of one analyser of the "analyse" family in a chain, restored from a tree, with
// its wrapped object and the ring of its display slot at hand; a stereo test block.

#include "frontend/controller/NodePropertyRegistry.h"
#include "nodegraph/analyse/analyse_base.h"
#include "nodegraph/data/DynamicDisplayBuffer.h"
#include "nodegraph/interpreted/InterpretedNode.h"
#include "nodegraph/network/DspNetwork.h"
#include "nodegraph/wrap/data.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace vantra::analyse_tests
{

using namespace vantra::analyse;

/** Two channels of distinct test signals, as a block. */
struct StereoBlock
{
    // At sample 0 the left channel is 0 and the right one is rightGain, so swapped channels show
    // from the start.
    explicit StereoBlock (int n, float leftGain = 0.5f, float rightGain = 0.25f)
        : left ((size_t) n), right ((size_t) n)
    {
        for (int i = 0; i < n; ++i)
        {
            left[(size_t) i] = leftGain * std::sin (0.05f * (float) i);
            right[(size_t) i] = rightGain * std::cos (0.031f * (float) i);
        }
    }

    // The result borrows the block's pointers and owns no audio. There are two pointers, so
    // numChannels may be 1 or 2.
    ProcessData data (int numChannels)
    {
        ProcessData d;
        d.channels = channels;
        d.numChannels = numChannels;
        d.numSamples = (int) left.size();
        return d;
    }

    bool allFinite() const
    {
        for (size_t i = 0; i < left.size(); ++i)
            if (! std::isfinite (left[i]) || ! std::isfinite (right[i]))
                return false;

        return true;
    }

    std::vector<float> left, right;
    // Declared after the vectors because members are initialised in this order: data() is taken
    // once both have their final size.
    float* channels[2] { left.data(), right.data() };
};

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
        // EXPECT rather than ASSERT, since GoogleTest's fatal assertions return from the function
        // and cannot be used in a constructor.
        EXPECT_TRUE (network->getCreationErrors().isEmpty()) << network->getCreationErrors().getFirst().message;
        node = network->getNodeWithId ("a");
        EXPECT_NE (node, nullptr);
    }

    // The outer cast throws when the node is no InterpretedNode; the inner one is unchecked, so T
    // has to be the type registered under the id given to the constructor.
    Wrapped& wrapped() const              { return *static_cast<Wrapped*> (dynamic_cast<InterpretedNode&> (*node).getObjectPtr()); }
    kobu::SimpleRingBuffer* ring() const  { return wrapped().getWrappedObject().getRingBuffer(); }

    // First member, so the registry reference exists before the network creates its nodes and goes
    // after the network is destroyed.
    NodePropertyRegistry::ScopedReference registry;
    juce::ValueTree tree;
    std::unique_ptr<DspNetwork> network;
    NodeBase* node = nullptr;
};

} // namespace vantra::analyse_tests
