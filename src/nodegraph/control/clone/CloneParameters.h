#pragma once

#include "nodegraph/control/clone/CloneCount.h"
#include "nodegraph/wrap/clone_manager.h"

#include <atomic>

namespace vantra::control
{

/** The two parameters that the clone control nodes (the clone pack, the clone cable and the
    clone forward node) share, and how they take them: the clone count ("NumClones",
    parameter 0) and the input ("Value", parameter 1), and the number of active clones that
    the container reports.

    NodeType is the node, which derives from this class and decides what a change sends:

    @code
    void inputChanged() noexcept;               // a new input was stored
    void countChanged (int oldCount) noexcept;  // the count changed; the count it had before
    @endcode

    A node with parameters of its own sets them in its own setParameter<P>() and hands 0 and 1
    on to this class's; one that takes the container's count only at times overrides
    numClonesChanged() and calls this class's when it does.

    The input and the count are atomics: parameter callbacks and the container may come from
    different threads. Nothing here allocates or waits.
*/
template <typename NodeType>
class CloneParameters : public wrap::clone_manager::Listener
{
public:
    explicit CloneParameters (int initialCount) noexcept : numClones (initialCount) {}

    /** 0: NumClones, 1: Value. */
    template <int P>
    void setParameter (double v) noexcept
    {
        static_assert (P == 0 || P == 1, "the node sets its own parameters itself");

        if constexpr (P == 0)
            setNumClones (v);
        else
            setValue (v);
    }

    void setValue (double v) noexcept
    {
        lastInput.store (v, std::memory_order_relaxed);
        node().inputChanged();
    }

    void setNumClones (double x) noexcept
    {
        takeCount (numClones.setFromParameter (x));
    }

    /** The container's number of active clones. */
    void numClonesChanged (int n) override
    {
        takeCount (numClones.setFromContainer (n));
    }

    int getNumClones() const noexcept               { return numClones.get(); }
    double getLastInput() const noexcept            { return lastInput.load (std::memory_order_relaxed); }

protected:
    /** Adds "NumClones" and "Value" (0 ... 1, 0 by default, in steps of valueStep). */
    template <typename Builder>
    static void addParameters (Builder& b, float valueStep)
    {
        CloneCount::addParameter<0> (b);
        b.template add<1> ("Value", 0.0f, 1.0f, valueStep, 1.0f, 0.0f);
    }

    std::atomic<double> lastInput { 0.0 };
    CloneCount numClones;

private:
    NodeType& node() noexcept                       { return static_cast<NodeType&> (*this); }

    void takeCount (int oldCount) noexcept
    {
        if (oldCount >= 0)
            node().countChanged (oldCount);
    }
};

} // namespace vantra::control
