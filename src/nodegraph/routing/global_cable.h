#pragma once

#include "nodegraph/core/PrepareSpecs.h"
#include "nodegraph/network/RuntimeTarget.h"
#include "nodegraph/parameter/DefinitionBuilder.h"

#include <atomic>

namespace vantra::routing
{

/** "global_cable" in a compiled network: a control node on the global cable whose id hashes
    to CableHash (GlobalRoutingManager::Cable::getRuntimeHash(), or hashCableId() for an ASCII
    id known when the network is compiled).

    It is a runtime target of the cable kind (2): once the host has connected the network to
    the instance's cables, every value the cable carries leaves the node through its
    connection P (as the cable sends it, on the sending thread), and its parameter "Value"
    (0 ... 1) sends into the cable, to every target of the cable, this node included. Before it
    is connected, and after, "Value" goes nowhere. No audio.

    @code
    using Cable = routing::global_cable<routing::hashCableId ("Depth"), parameter::plain<core::gain<1>, 0>>;
    @endcode

    Threads: connection messages come from the thread that connects the network; values arrive
    on any thread and are passed on without locks or allocation.
*/
template <int CableHash, typename P>
class global_cable : public kobu::runtime_target::typed_target<double>
{
public:
    static constexpr int runtimeKind = 2;

    global_cable() : typed_target<double> (runtimeKind, CableHash) {}

    ~global_cable() override
    {
        disconnectFromSource();
    }

    static constexpr bool isPolyphonic()            { return false; }
    static juce::String getDescription()            { return "Sends and receives the value of a global cable"; }

    void prepare (PrepareSpecs) {}
    void reset() noexcept {}

    template <typename PD>
    void process (PD&) noexcept {}

    template <typename FD>
    void processFrame (FD&) noexcept {}

    /** The runtime target that the node's wrapper hands the cable's connection to. */
    kobu::runtime_target::target_base* getRuntimeTarget() noexcept  { return this; }

    /** A value from the cable: it goes out through the connection. */
    void onValue (double v) override
    {
        lastValue.store (v, std::memory_order_relaxed);
        output.call (v);
    }

    /** The last value the cable sent (0 before the first). */
    double getLastValue() const noexcept            { return lastValue.load (std::memory_order_relaxed); }

    template <int I>
    void setParameter (double v)
    {
        static_assert (I == 0, "the global cable has one parameter");
        sendValueToSource (v);
    }

    /** The output connection, to connect it to its target. */
    P& getParameter() noexcept                      { return output; }

    void createParameters (juce::Array<parameter::Definition>& list)
    {
        parameter::DefinitionBuilder<global_cable> b (*this, list);
        b.template add<0> ("Value", 0.0f, 1.0f, 0.0f, 1.0f, 0.0f);
    }

private:
    P output;
    std::atomic<double> lastValue { 0.0 };
};

/** The runtime hash of a cable id made of ASCII characters (the same as
    GlobalRoutingManager::Cable::getRuntimeHash() for such an id), for template arguments.
*/
constexpr int hashCableId (const char* asciiId) noexcept
{
    uint32_t h = 0;

    for (; *asciiId != 0; ++asciiId)
        h = (uint32_t) (unsigned char) *asciiId + 31u * h;

    return (int) h;
}

} // namespace vantra::routing
