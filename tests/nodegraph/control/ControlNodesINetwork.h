#pragma once

// A network restored from XML text for the transport, MIDI, voice, file, converter, toggle and
// random nodes, with helpers to reach a node's object, connect a recorder to its output and
// read its error.

#include "ControlTestHelpers.h"

#include "frontend/controller/NodePropertyRegistry.h"
#include "nodegraph/interpreted/InterpretedCableNode.h"
#include "nodegraph/interpreted/InterpretedModNode.h"
#include "nodegraph/network/DspNetwork.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace vantra::controltest
{

/** `<Node ID="id" FactoryPath="path">` with optional inner XML. */
inline juce::String nodeXml (const juce::String& id, const juce::String& path, const juce::String& inner = {})
{
    return "<Node ID=\"" + id + "\" FactoryPath=\"" + path + "\">" + inner + "</Node>";
}

/** A network whose root chain holds the given node XML. */
inline juce::String networkXml (const juce::String& nodes)
{
    return "<Network ID=\"net\"><Node ID=\"root\" FactoryPath=\"container.chain\"><Nodes>" + nodes
           + "</Nodes></Node></Network>";
}

struct ControlNodesINetwork
{
    explicit ControlNodesINetwork (const juce::String& xml, bool polyphonic = false)
        : tree (juce::ValueTree::fromXml (xml))
    {
        EXPECT_TRUE (tree.isValid());
        network = std::make_unique<DspNetwork> (tree, nullptr, polyphonic);
        network->setNumChannels (2);
        EXPECT_TRUE (network->getCreationErrors().isEmpty()) << network->getCreationErrors().getFirst().message;
    }

    NodeBase* node (const juce::String& id) const
    {
        auto* n = network->getNodeWithId (id);
        EXPECT_NE (n, nullptr) << id;
        return n;
    }

    template <typename T>
    T& object (const juce::String& id) const         { return *static_cast<T*> (opaque (id).getObjectPtr()); }

    OpaqueNode& opaque (const juce::String& id) const
    {
        auto* n = node (id);

        if (auto* mod = dynamic_cast<InterpretedModNode*> (n))
            return mod->getOpaqueNode();

        return dynamic_cast<InterpretedCableNode&> (*n).getOpaqueNode();
    }

    /** Connects the recorder to the node's output (forgetting what the connection sent). */
    void connect (const juce::String& id, ValueRecorder& recorder) const
    {
        auto* source = dynamic_cast<ModulationSourceNode*> (node (id));
        ASSERT_NE (source, nullptr);
        ASSERT_NE (source->getParameterHolder(), nullptr);
        recorder.connect (*source->getParameterHolder());
    }

    void prepare (double sampleRate = 44100.0, int blockSize = 512)  { network->prepareToPlay (sampleRate, blockSize); }

    juce::String errorText (const juce::String& id) const   { return network->getErrorHandler().getErrorText (node (id)); }

    int errorCode (const juce::String& id) const
    {
        auto errors = network->getErrors (node (id));
        return errors.isEmpty() ? 0 : errors.getFirst().code;
    }

    /** Sets a parameter as an editor would (through its tree "Value"). */
    void setParameter (const juce::String& nodeId, const juce::String& parameterId, double value) const
    {
        auto* p = node (nodeId)->getParameter (parameterId);
        ASSERT_NE (p, nullptr) << parameterId;
        p->setValueSync (value);
    }

    void setProperty (const juce::String& nodeId, const juce::String& propertyId, const juce::var& value) const
    {
        EXPECT_TRUE (setNodeProperty (node (nodeId), propertyId, value)) << propertyId;
    }

    /** Processes one block of the given length through a node (polls a modulation source). */
    static void processBlock (NodeBase* n, int numSamples)
    {
        std::vector<float> left ((size_t) numSamples), right ((size_t) numSamples);
        float* channels[] = { left.data(), right.data() };
        ProcessData d;
        d.channels = channels;
        d.numChannels = 2;
        d.numSamples = numSamples;
        n->process (d);
    }

    /** One block through the whole network, then a stereo frame, a mono frame and a reset
        through each of the nodes; false when the network did not process the block.
    */
    bool processBlockFramesAndResets (float** channels, int blockSize, const std::vector<NodeBase*>& nodes) const
    {
        ProcessData d;
        d.channels = channels;
        d.numChannels = 2;
        d.numSamples = blockSize;
        const bool processed = network->process (d);

        for (auto* node : nodes)
        {
            span<2> stereo { 0.5f, 0.5f };
            span<1> mono { 0.5f };
            node->processStereoFrame (stereo);
            node->processMonoFrame (mono);
            node->reset();
        }

        return processed;
    }

    NodePropertyRegistry::ScopedReference registry;
    juce::ValueTree tree;
    std::unique_ptr<DspNetwork> network;
};

} // namespace vantra::controltest
