#pragma once

#include "nodegraph/core/NodeTraits.h"
#include "nodegraph/core/PrepareSpecs.h"

namespace vantra::wrap
{

/** Holds a node that is prepared, reset and given parameters, but never processes audio
    (for a node whose only work is done in its parameter calls).
*/
template <typename T>
struct no_process
{
    void prepare (PrepareSpecs specs)               { obj.prepare (specs); }
    void reset()                                    { obj.reset(); }

    template <typename PD>
    void process (PD&) noexcept {}

    template <typename FD>
    void processFrame (FD&) noexcept {}

    void initialise (void* ownerNode)               { NodeTraits::forwardInitialise (obj, ownerNode); }
    void connectToRuntimeTarget (bool shouldAdd, const kobu::runtime_target::connection& c) requires (NodeTraits::hasRuntimeTargets<T>())
    {
        NodeTraits::forwardRuntimeConnection (obj, shouldAdd, c);
    }

    template <int P>
    void setParameter (double v)                    { obj.template setParameter<P> (v); }

    T& getObject() noexcept                         { return obj; }

    T obj;
};

} // namespace vantra::wrap
