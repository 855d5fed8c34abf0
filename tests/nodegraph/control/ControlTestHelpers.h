#pragma once

#include "nodegraph/NodeBase.h"
#include "nodegraph/parameter/dynamic_base.h"
#include "nodegraph/parameter/dynamic_base_holder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace vantra::controltest
{

/** The block sizes and sample rates over which the real-time tests run their nodes. */
inline constexpr int realtimeBlockSizes[] = { 1, 7, 64, 441, 512, 4096, 8192 };
inline constexpr double realtimeSampleRates[] = { 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 };

/** A parameter target that records what reaches it, up to a fixed number of values (so that
    it does not allocate on the audio path). It records every value a node sends, also those
    that are not finite, which a node's own parameter would drop.
*/
struct ValueRecorder
{
    struct Target : public parameter::dynamic_base
    {
        explicit Target (ValueRecorder& r) : recorder (r) {}

        void call (double v) noexcept override
        {
            lastValue.store (v, std::memory_order_relaxed);
            recorder.add (v);
        }

        ValueRecorder& recorder;
    };

    ValueRecorder() : target (new Target (*this)) {}

    /** Connects the output to this recorder and forgets the value the connection sends. */
    void connect (parameter::dynamic_base_holder& output)
    {
        output.setParameter (target.get());
        clear();
    }

    void add (double v) noexcept
    {
        if (numValues < (int) values.size())
            values[(size_t) numValues] = v;

        ++numValues;
    }

    void clear() noexcept                           { numValues = 0; }

    std::vector<double> get() const
    {
        return std::vector<double> (values.begin(), values.begin() + std::min (numValues, (int) values.size()));
    }

    /** True when every value recorded is a finite number. */
    bool allFinite() const noexcept
    {
        for (int i = 0; i < std::min (numValues, (int) values.size()); ++i)
            if (! std::isfinite (values[(size_t) i]))
                return false;

        return true;
    }

    int numValues = 0;
    std::array<double, 1024> values {};
    parameter::dynamic_base::Ptr target;
};

/** The target of a compiled node's fixed connection: records every value that reaches its
    parameter P.
*/
template <int P>
struct FixedTarget
{
    template <int I>
    void setParameter (double v)
    {
        static_assert (I == P, "the connection reaches one parameter");
        values.push_back (v);
    }

    std::vector<double> values;
};

/** Writes a node property's "Value" in the node's tree, as the node's editor does (through the
    undo manager when one is given); false when the node has no such property.
*/
inline bool setNodeProperty (NodeBase* node, const juce::String& id, const juce::var& value, juce::UndoManager* um = nullptr)
{
    auto p = node->getValueTree().getChildWithName ("Properties").getChildWithProperty ("ID", id);
    p.setProperty ("Value", value, um);
    return p.isValid();
}

} // namespace vantra::controltest
