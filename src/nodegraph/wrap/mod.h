#pragma once

#include "nodegraph/core/NodeTraits.h"
#include "nodegraph/core/PrepareSpecs.h"

namespace vantra::wrap
{

/** Sends the wrapped node's modulation output through the connection P whenever the node
    produces a new value: after each block, frame, reset and event. The wrapper itself reports
    the last value it sent as its own modulation output.
*/
template <typename P, typename T>
struct mod
{
    static constexpr int NumChannels = NodeTraits::getFixedChannelAmount<T>();

    static constexpr bool isPolyphonic()            { return NodeTraits::isPolyphonic<T>(); }
    static constexpr bool isProcessingKobuEvent()   { return NodeTraits::isProcessingKobuEvent<T>(); }
    static constexpr bool hasTail()                 { return NodeTraits::hasTail<T>(); }

    void prepare (PrepareSpecs specs)               { obj.prepare (specs); }
    void reset()                                    { obj.reset(); checkModValue(); }

    template <typename PD>
    void process (PD& data)                         { obj.process (data); checkModValue(); }

    template <typename FD>
    void processFrame (FD& frame)                   { obj.processFrame (frame); checkModValue(); }

    void handleKobuEvent (kobu::KobuEvent& e)       { NodeTraits::forwardEvent (obj, e); checkModValue(); }
    void initialise (void* ownerNode)               { NodeTraits::forwardInitialise (obj, ownerNode); }
    void connectToRuntimeTarget (bool shouldAdd, const kobu::runtime_target::connection& c) requires (NodeTraits::hasRuntimeTargets<T>())
    {
        NodeTraits::forwardRuntimeConnection (obj, shouldAdd, c);
    }
    void setExternalData (const void* d, int i)     { NodeTraits::forwardExternalData (obj, d, i); }

    /** True once after a new value was sent, with that value. */
    bool handleModulation (double& v) noexcept
    {
        if (! changed)
            return false;

        changed = false;
        v = lastValue;
        return true;
    }

    template <int I>
    void setParameter (double v)                    { obj.template setParameter<I> (v); }

    /** The output connection, to connect it to its target. */
    P& getParameter() noexcept                      { return p; }
    T& getObject() noexcept                         { return obj; }

    T obj;
    P p;

private:
    void checkModValue()
    {
        double v = 0.0;

        if (obj.handleModulation (v))
        {
            lastValue = v;
            changed = true;
            p.call (v);
        }
    }

    double lastValue = 0.0;
    bool changed = false;
};

} // namespace vantra::wrap
