#pragma once

// What the tests of the product's compiled effect networks share: a network made by the
// product's factory in an opaque node, as the effect slots make it, and stereo buffers to
// render through it.

#include "networks/compiled/Factory.h"
#include "nodegraph/wrap/node.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace project::network_tests
{

/** Two channels of samples and the processing data that points at them. */
struct StereoBuffer
{
    explicit StereoBuffer (int numSamples, float l = 0.0f, float r = 0.0f)
        : left ((size_t) numSamples, l), right ((size_t) numSamples, r) {}

    /** The processing data of numSamples samples from a start index. */
    vantra::ProcessData data (int start, int numSamples)
    {
        pointers[0] = left.data() + start;
        pointers[1] = right.data() + start;
        vantra::ProcessData d;
        d.channels = pointers;
        d.numChannels = 2;
        d.numSamples = numSamples;
        return d;
    }

    int size() const noexcept                       { return (int) left.size(); }

    /** Fills both channels with a deterministic noise in -amplitude ... amplitude. */
    void fillNoise (int seed, float amplitude = 0.5f)
    {
        juce::Random r (seed);

        for (auto* c : { &left, &right })
            for (auto& s : *c)
                s = amplitude * (2.0f * r.nextFloat() - 1.0f);
    }

    bool isFinite() const
    {
        for (auto* c : { &left, &right })
            for (auto s : *c)
                if (! std::isfinite (s))
                    return false;

        return true;
    }

    std::vector<float> left, right;
    float* pointers[2] {};
};

/** One of the product's networks, made by the product's factory in an opaque node. */
class EffectNetwork
{
public:
    explicit EffectNetwork (const juce::String& id)
    {
        auto factory = createStaticNetworkFactory();
        const auto index = Factory::getNetworkIds().indexOf (id);

        if (! factory->initialiseNode (&node, index, false))
            ADD_FAILURE() << "no network " << id;
    }

    /** The network object inside the node (N is the class registered under the id). */
    template <typename N>
    N& get()                                        { return static_cast<vantra::wrap::node<N>*> (node.getObjectPtr())->getObject(); }

    void prepare (double sampleRate, int blockSize)
    {
        node.prepare ({ sampleRate, blockSize, 2 });
        node.reset();
        preparedBlockSize = blockSize;
    }

    int indexOf (const juce::String& name) const
    {
        const auto& list = node.getParameterList();

        for (int i = 0; i < list.size(); ++i)
            if (list[i].descriptor.getId() == name)
                return i;

        ADD_FAILURE() << "no parameter " << name;
        return -1;
    }

    void set (const juce::String& name, double value) { node.setParameter (indexOf (name), value); }

    /** Processes the samples [start, start + numSamples) in blocks of the prepared size. */
    void render (StereoBuffer& b, int start = 0, int numSamples = -1)
    {
        if (numSamples < 0)
            numSamples = b.size() - start;

        for (int pos = start; pos < start + numSamples; pos += preparedBlockSize)
        {
            auto d = b.data (pos, juce::jmin (preparedBlockSize, start + numSamples - pos));
            node.process (d);
        }
    }

    /** Renders a block of silence (to let ramps settle). */
    void renderSilence (int numSamples)
    {
        StereoBuffer silence (numSamples);
        render (silence);
    }

    vantra::OpaqueNode node;
    int preparedBlockSize = 512;
};

} // namespace project::network_tests
