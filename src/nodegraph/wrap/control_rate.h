#pragma once

#include "nodegraph/core/NodeTraits.h"
#include "nodegraph/core/PrepareSpecs.h"

namespace vantra::wrap
{

/** Runs the wrapped node at control rate: on a one-sample frame that starts at 0, once per
    block in block processing and once per frame in frame processing. The node is prepared
    with block size 1 and one channel; the audio passes unchanged.
*/
template <typename T>
struct control_rate
{
    static constexpr bool isPolyphonic()            { return NodeTraits::isPolyphonic<T>(); }
    static constexpr bool isProcessingKobuEvent()   { return NodeTraits::isProcessingKobuEvent<T>(); }

    void prepare (PrepareSpecs specs)               { obj.prepare (specs.withBlockSize (1).withNumChannels (1)); }
    void reset()                                    { obj.reset(); }

    template <typename PD>
    void process (PD&)                              { runOnce(); }

    template <typename FD>
    void processFrame (FD&)                         { runOnce(); }

    void handleKobuEvent (kobu::KobuEvent& e)       { NodeTraits::forwardEvent (obj, e); }
    void initialise (void* ownerNode)               { NodeTraits::forwardInitialise (obj, ownerNode); }
    void connectToRuntimeTarget (bool shouldAdd, const kobu::runtime_target::connection& c) requires (NodeTraits::hasRuntimeTargets<T>())
    {
        NodeTraits::forwardRuntimeConnection (obj, shouldAdd, c);
    }
    void setExternalData (const void* d, int i)     { NodeTraits::forwardExternalData (obj, d, i); }

    template <int P>
    void setParameter (double v)                    { obj.template setParameter<P> (v); }

    T& getObject() noexcept                         { return obj; }

    T obj;

private:
    void runOnce()
    {
        span<1> frame { 0.0f };
        obj.processFrame (frame);
    }
};

} // namespace vantra::wrap
