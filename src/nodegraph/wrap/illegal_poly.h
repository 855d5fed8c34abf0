#pragma once

#include "frontend/controller/NodePropertyRegistry.h"
#include "nodegraph/core/Error.h"
#include "nodegraph/core/NodeTraits.h"
#include "nodegraph/core/PrepareSpecs.h"
#include "nodegraph/modulation/ParameterProperties.h"
#include "nodegraph/parameter/Definition.h"

namespace vantra::wrap
{

/** The stand-in for a node type that can only run once per network, used when a polyphonic
    network asks for it: preparing it raises Error::MonoOnlyNode, it processes nothing (the
    audio passes unchanged) and sends no modulation, and its parameters still reach the T
    inside (so that a stored value is not lost). Its description tells the user why.

    T is any node class: a compiled network in its wrap::node, a jdsp node, the reverb. The
    stand-in shows T's parameters and modulation properties and passes initialisation and
    external data on to it.

    Constructing one enters "illegal_poly" under "IsPolyphonic" in the node property registry.
*/
template <typename T>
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
    void initialise (void* ownerNode)               { NodeTraits::forwardInitialise (inner, ownerNode); }
    void setExternalData (const void* data, int index) { NodeTraits::forwardExternalData (inner, data, index); }

    void createParameters (juce::Array<parameter::Definition>& list)
    {
        if constexpr (requires { inner.createParameters (list); })
            inner.createParameters (list);
    }

    void readModulationProperties (modulation::ParameterProperties& p)
    {
        if constexpr (requires { inner.readModulationProperties (p); })
            inner.readModulationProperties (p);
    }

    template <int P>
    void setParameter (double v)                    { inner.template setParameter<P> (v); }

    T& getObject() noexcept                         { return inner; }

    T inner;
};

} // namespace vantra::wrap
