#pragma once

// A product network loaded by id through the static factory into an opaque node, as a slot
// loads it, with the tempo source a host module gives its networks; and the stereo buffers
// its tests render.

#include "update/events/KobuEvent.h"
#include "networks/compiled/Factory.h"
#include "nodegraph/network/DllBoundaryTempoSyncer.h"
#include "nodegraph/wrap/node.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace project::network_tests
{

/** Two channels of samples. */
struct StereoSignal
{
    explicit StereoSignal (int numSamples, float value = 0.0f)
        : left ((size_t) numSamples, value), right ((size_t) numSamples, value) {}

    int size() const noexcept               { return (int) left.size(); }

    /** The number of samples of either channel that are NaN or infinite. */
    int countNonFinite() const
    {
        int n = 0;

        for (size_t i = 0; i < left.size(); ++i)
            n += (std::isfinite (left[i]) ? 0 : 1) + (std::isfinite (right[i]) ? 0 : 1);

        return n;
    }

    /** The RMS of the left channel over [start, end). */
    double rms (int start, int end) const
    {
        double sum = 0.0;

        for (int i = start; i < end; ++i)
            sum += (double) left[(size_t) i] * (double) left[(size_t) i];

        return std::sqrt (sum / (double) std::max (1, end - start));
    }

    std::vector<float> left, right;
};

/** A sine of the frequency at the rate on both channels. */
inline StereoSignal makeSine (double hz, double sampleRate, int numSamples, float amplitude = 0.5f)
{
    StereoSignal s (numSamples);

    for (int i = 0; i < numSamples; ++i)
        s.left[(size_t) i] = s.right[(size_t) i] = amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * hz * i / sampleRate);

    return s;
}

/** What a network's parameter list must hold for one parameter (text converter
    "Undefined", no page or sub group).
*/
struct ExpectedParameter
{
    const char* name;
    float min, max, defaultValue, skew, step;
};

/** Checks the parameter list of a node against the table, in index order. */
inline void expectParameters (const vantra::OpaqueNode& node, std::initializer_list<ExpectedParameter> expected)
{
    const auto& list = node.getParameterList();
    ASSERT_EQ (list.size(), (int) expected.size());

    int index = 0;

    for (const auto& e : expected)
    {
        SCOPED_TRACE (e.name);
        const auto& d = list[index].descriptor;

        EXPECT_EQ (d.index, index);
        EXPECT_EQ (d.getId(), e.name);
        EXPECT_EQ (d.min, e.min);
        EXPECT_EQ (d.max, e.max);
        EXPECT_EQ (d.defaultValue, e.defaultValue);
        EXPECT_EQ (d.skew, e.skew);
        EXPECT_EQ (d.step, e.step);
        EXPECT_EQ (d.textConverterMode, 0);
        EXPECT_EQ (d.getPage(), "");
        EXPECT_EQ (d.getSubGroup(), "");
        EXPECT_NE (list[index].setter, nullptr);
        ++index;
    }
}

/** One network of the product's factory behind its opaque node. */
class StereoNetworkRig
{
public:
    /** Loads the network with this id; fails the test when the factory has none. */
    explicit StereoNetworkRig (const juce::String& id)
    {
        const int index = Factory::getNetworkIds().indexOf (id);
        EXPECT_GE (index, 0) << id;
        loaded = index >= 0 && factory->initialiseNode (&node, index, false);
        EXPECT_TRUE (loaded) << id;
    }

    /** Prepares with the tempo source and resets. */
    void prepare (double sampleRate, int blockSize)
    {
        vantra::PrepareSpecs specs;
        specs.sampleRate = sampleRate;
        specs.blockSize = blockSize;
        specs.numChannels = 2;
        specs.tempoSyncer = &tempo;

        node.prepare (specs);
        node.reset();
        preparedBlockSize = blockSize;
    }

    /** Sets a parameter by its name; fails the test for an unknown name. */
    void set (const juce::String& name, double value)
    {
        for (const auto& p : node.getParameterList())
        {
            if (p.descriptor.getId() == name)
            {
                p.callSetter (value);
                return;
            }
        }

        ADD_FAILURE() << "no parameter " << name;
    }

    /** Processes the signal in place in blocks of the given size (the prepared one when 0),
        sending the events with the first block.
    */
    void render (StereoSignal& s, int blockSize = 0, kobu::KobuEvent* events = nullptr, int numEvents = 0)
    {
        const int b = blockSize > 0 ? blockSize : preparedBlockSize;

        for (int start = 0; start < s.size(); start += b)
        {
            float* channels[] = { s.left.data() + start, s.right.data() + start };
            vantra::ProcessData d;
            d.channels = channels;
            d.numChannels = 2;
            d.numSamples = std::min (b, s.size() - start);
            d.events = start == 0 ? events : nullptr;
            d.numEvents = start == 0 ? numEvents : 0;
            node.process (d);
        }
    }

    /** Processes the signal frame by frame. */
    void renderFrames (StereoSignal& s)
    {
        for (int i = 0; i < s.size(); ++i)
        {
            vantra::span<2> frame { s.left[(size_t) i], s.right[(size_t) i] };
            node.processFrame (frame);
            s.left[(size_t) i] = frame[0];
            s.right[(size_t) i] = frame[1];
        }
    }

    /** The network object inside the node (T: the network's instance class). */
    template <typename T>
    T& getNetwork()
    {
        return static_cast<vantra::wrap::node<T>*> (node.getObjectPtr())->getObject();
    }

    std::unique_ptr<vantra::dll::FactoryBase> factory = createStaticNetworkFactory();
    brel::Types::DllBoundaryTempoSyncer tempo;
    vantra::OpaqueNode node;
    bool loaded = false;
    int preparedBlockSize = 512;
};

} // namespace project::network_tests
