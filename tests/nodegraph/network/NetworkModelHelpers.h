#pragma once

// Helpers of the network-model tests: a module that holds networks, a script buffer, and
// networks made from XML text.

#include "frontend/controller/NodePropertyRegistry.h"
#include "nodegraph/NodeBase.h"
#include "nodegraph/ScriptMethodTable.h"
#include "nodegraph/network/DspNetwork.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <vector>

namespace vantra::modeltest
{

/** A module that holds networks, with stored networks of its own and a network folder. */
struct TestHolder : public DspNetwork::Holder
{
    explicit TestHolder (bool isPoly = false) : poly (isPoly) {}

    bool isPolyphonic() const override                          { return poly; }

    juce::ValueTree getEmbeddedNetwork (const juce::String& id) override
    {
        auto it = embedded.find (id);
        return it != embedded.end() ? it->second : juce::ValueTree();
    }

    juce::File getNetworkFolder() const override                { return folder; }

    bool poly;
    std::map<juce::String, juce::ValueTree> embedded;
    juce::File folder;
};

/** A script buffer: one channel of samples a native method may write. */
struct TestBuffer : public juce::ReferenceCountedObject,
                    public ScriptMethodTable::FloatBuffer
{
    explicit TestBuffer (int numSamples, float value = 1.0f) : samples ((size_t) numSamples, value) {}

    float* getChannelData() noexcept override                   { return samples.data(); }
    int getNumSamples() const noexcept override                 { return (int) samples.size(); }
    void markAsNotClear() noexcept override                     { marked = true; }

    std::vector<float> samples;
    bool marked = false;
};

/** The node as its type; a test error (thrown) when it is none or of another type. */
template <typename T>
T& nodeAs (NodeBase* node)
{
    if (auto* t = dynamic_cast<T*> (node))
        return *t;

    throw std::runtime_error ("the node is missing or of another type");
}

inline juce::ValueTree parseNetwork (const char* xml)
{
    auto tree = juce::ValueTree::fromXml (xml);
    EXPECT_TRUE (tree.isValid()) << "the test's XML";
    return tree;
}

inline juce::ValueTree treeOf (const juce::String& id, const juce::String& path)
{
    return juce::ValueTree ("Node", { { "ID", id }, { "FactoryPath", path } });
}

/** The ids of a network's node list, in its order. */
inline juce::StringArray nodeIds (const DspNetwork& network)
{
    juce::StringArray ids;

    for (int i = 0; i < network.getNumNodes(); ++i)
        ids.add (network.getNode (i)->getId());

    return ids;
}

} // namespace vantra::modeltest
