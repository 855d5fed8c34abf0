/*
 * Owns the sample memory for node tests and hands a node non-owning views of it, so a test can
 * process in place and then read the results from the same samples.
 */
#pragma once

#include "nodegraph/core/ProcessData.h"

#include <vector>

namespace vantra::node_tests
{

/** A few channels of samples and the block a node processes over them. */
struct NodeTestBuffer
{
    NodeTestBuffer (int numChannels, int numSamples, float value = 0.0f)
        : samples ((size_t) numChannels, std::vector<float> ((size_t) numSamples, value))
    {
        // These point into the channels' own storage, so a channel must not be resized once they
        // are taken.
        for (auto& c : samples)
            pointers.push_back (c.data());
    }

    ProcessData data()
    {
        ProcessData d;
        d.channels = pointers.data();
        d.numChannels = (int) samples.size();
        d.numSamples = samples.empty() ? 0 : (int) samples[0].size();
        return d;
    }

    template <typename Node>
    NodeTestBuffer& processWith (Node& node)
    {
        auto d = data();
        node.process (d);
        return *this;
    }

    std::vector<float>& operator[] (int channel)    { return samples[(size_t) channel]; }

    std::vector<std::vector<float>> samples;
    std::vector<float*> pointers;
};

} // namespace vantra::node_tests
