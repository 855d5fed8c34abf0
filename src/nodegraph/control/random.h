#pragma once

#include "nodegraph/control/pimpl/no_processing.h"
#include "nodegraph/control/pimpl/parameter_node_base.h"
#include "nodegraph/mothernode.h"
#include "nodegraph/parameter/DefinitionBuilder.h"

#include <atomic>
#include <cstdint>
#include <limits>

namespace vantra::control
{

/** "control.random": every call of its "Value" (whatever the value, also a repeated one) sends
    one new random number in [0, 1) through its output; the value set is only the trigger.

    Each node has its own generator, seeded from the system when the node is made, with the
    sequence of juce::Random. Its state is one atomic word that a draw advances with a
    compare-and-swap, so two threads that set "Value" at once draw two numbers of the sequence
    rather than racing on it; a draw never waits for the other thread.

    P is the output: a parameter::dynamic_base_holder in a network that runs from its
    description, a fixed connection in a compiled network.
*/
template <typename P>
class random : public mothernode,
               public pimpl::parameter_node_base<P>,
               public pimpl::no_processing
{
public:
    static const juce::Identifier& getStaticId()
    {
        static const juce::Identifier id ("random");
        return id;
    }

    random()
        : pimpl::parameter_node_base<P> (getStaticId()),
          no_processing (getStaticId())
    {
        juce::Random seeder;
        seeder.setSeedRandomly();
        seed.store (seeder.nextInt64() & mask);
    }

    static juce::String getDescription()            { return "creates a random value"; }

    template <int Index>
    void setParameter (double)
    {
        static_assert (Index == 0, "the random node has one parameter");
        this->p.call (nextDouble());
    }

    void createParameters (juce::Array<parameter::Definition>& list)
    {
        parameter::DefinitionBuilder<random> b (*this, list);
        b.template add<0> ("Value", 0.0f, 1.0f, 0.0f, 1.0f, 0.0f);
    }

    /** Starts the node's sequence again from a seed, as juce::Random::setSeed does. */
    void setSeed (int64_t newSeed) noexcept
    {
        seed.store (newSeed & (int64_t) mask);
    }

    /** The next number of the node's sequence, in [0, 1). */
    double nextDouble() noexcept
    {
        auto current = seed.load (std::memory_order_relaxed);
        int64_t next;

        do
        {
            next = (int64_t) ((((uint64_t) current) * 0x5deece66dULL + 11) & mask);
        }
        while (! seed.compare_exchange_weak (current, next, std::memory_order_relaxed));

        return (double) (uint32_t) (int) (next >> 16) / ((double) std::numeric_limits<uint32_t>::max() + 1.0);
    }

private:
    static constexpr uint64_t mask = 0xffffffffffffULL;
    std::atomic<int64_t> seed { 0 };
};

} // namespace vantra::control
