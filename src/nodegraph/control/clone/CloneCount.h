#pragma once

#include "frontend/controller/NodePropertyRegistry.h"
#include "nodegraph/wrap/clone_manager.h"

#include <atomic>
#include <cmath>

namespace vantra::control
{

/** The number of clones a clone control node sends to, and what the three nodes (the clone
    pack, the clone cable and the clone forward node) share in setting it: at most as many as
    their output serves, at least one.

    The count is an atomic: the node's parameters and the container's clone manager set it
    from different threads, and the senders read it.
*/
class CloneCount
{
public:
    static constexpr int maxClones = 128;

    explicit CloneCount (int initialCount) noexcept : count (initialCount) {}

    /** A "NumClones" parameter value as the nodes take it: truncated, 1 ... 128 (whatever
        the parameter's own range; 1 for a NaN).
    */
    static int fromParameter (double x) noexcept
    {
        return std::isnan (x) ? 1 : (int) juce::jlimit (1.0, (double) maxClones, std::trunc (x));
    }

    int get() const noexcept                        { return count.load (std::memory_order_relaxed); }

    /** Takes a "NumClones" value: nothing when it equals the count (compared as doubles),
        else the count it gives. Returns the old count, or -1 when nothing changed.
    */
    int setFromParameter (double x) noexcept
    {
        if (x == (double) get())
            return -1;

        return count.exchange (fromParameter (x), std::memory_order_relaxed);
    }

    /** Takes a container's count of active clones (1 ... 128): nothing when it equals the
        count. Returns the old count, or -1 when nothing changed.
    */
    int setFromContainer (int n) noexcept
    {
        if (n == get())
            return -1;

        return count.exchange (juce::jlimit (1, maxClones, n), std::memory_order_relaxed);
    }

    /** Adds the nodes' "NumClones" parameter (1 ... 16 in steps of 1, 1 by default; the
        nodes take up to 128 from a value set beyond its range).
    */
    template <int P, typename Builder>
    static void addParameter (Builder& b)
    {
        b.template add<P> ("NumClones", 1.0f, 16.0f, 1.0f, 1.0f, 1.0f);
    }

    /** Lists the node type as a clone source and sets up its output (a clone holder: whether
        the values are normalised, and the node that hears the container's clone count; an
        output of a compiled network needs neither).
    */
    template <typename ParameterType>
    static void initialiseOutput (const juce::Identifier& nodeId, ParameterType& output,
                                  wrap::clone_manager::Listener* node, bool normalisedInput)
    {
        NodePropertyRegistry::addNodeWithProperty (nodeId, "IsCloneCableNode");

        if constexpr (requires (ParameterType& o) { o.setNormalisedInput (true); o.setCloneListener (node); })
        {
            output.setNormalisedInput (normalisedInput);
            output.setCloneListener (node);
        }
    }

private:
    std::atomic<int> count;
};

} // namespace vantra::control
