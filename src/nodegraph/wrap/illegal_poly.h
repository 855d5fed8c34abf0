#pragma once

#include "frontend/controller/NodePropertyRegistry.h"
#include "nodegraph/core/Error.h"
#include "nodegraph/wrap/node.h"

namespace vantra::wrap
{

/** The stand-in for a network that has no polyphonic form, used when a polyphonic network
    asks for it: preparing it raises Error::MonoOnlyNode, it processes nothing, and its
    parameters still reach the network inside (so that a stored value is not lost). Its
    description tells the user why.

    Constructing one enters "illegal_poly" under "IsPolyphonic" in the node property registry.
*/
template <typename N>
struct illegal_poly
{
    illegal_poly()
    {
        NodePropertyRegistry::addNodeWithProperty ("illegal_poly", "IsPolyphonic");
    }

    static juce::String getDescription()            { return "(not available in a poly network)"; }

    [[noreturn]] void prepare (PrepareSpecs)        { Error::throwError (Error::MonoOnlyNode); }
    void reset() noexcept {}

    template <typename PD>
    void process (PD&) noexcept {}

    template <typename FD>
    void processFrame (FD&) noexcept {}

    void handleKobuEvent (kobu::KobuEvent&) noexcept {}
    void initialise (void* ownerNode)               { inner.initialise (ownerNode); }
    void setExternalData (const void*, int) noexcept {}

    void createParameters (juce::Array<parameter::Definition>& list)   { node<N>::fillParameters (list, inner.obj); }
    void readModulationProperties (modulation::ParameterProperties& p) { node<N>::readModulationStream (p); }

    template <int P>
    void setParameter (double v)                    { inner.template setParameter<P> (v); }

    node<N>& getObject() noexcept                   { return inner; }

    node<N> inner;
};

} // namespace vantra::wrap
