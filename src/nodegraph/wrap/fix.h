#pragma once

#include "nodegraph/core/Error.h"
#include "nodegraph/core/NodeTraits.h"
#include "nodegraph/core/PrepareSpecs.h"

namespace vantra::wrap
{

/** Fixes the channel count of the wrapped node at C: preparing with another count raises
    Error::ChannelCountDiffers (expected C, actual the count given), and frames have exactly
    C samples, so frame code for another count does not compile.
*/
template <int C, typename T>
struct fix
{
    static_assert (C > 0, "a fixed channel count is positive");
    static constexpr int NumChannels = C;

    static constexpr bool isPolyphonic()            { return NodeTraits::isPolyphonic<T>(); }
    static constexpr bool isProcessingKobuEvent()   { return NodeTraits::isProcessingKobuEvent<T>(); }
    static constexpr bool hasTail()                 { return NodeTraits::hasTail<T>(); }

    void prepare (PrepareSpecs specs)
    {
        if (specs.numChannels != C)
            Error::throwError (Error::ChannelCountDiffers, C, specs.numChannels);

        obj.prepare (specs);
    }

    void reset()                                    { obj.reset(); }

    template <typename PD>
    void process (PD& data)                         { obj.process (data); }

    void processFrame (span<C>& frame)              { obj.processFrame (frame); }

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
    const T& getObject() const noexcept             { return obj; }

    T obj;
};

} // namespace vantra::wrap
