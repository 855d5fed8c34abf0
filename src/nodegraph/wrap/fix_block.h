#pragma once

#include "nodegraph/core/NodeTraits.h"
#include "nodegraph/core/PrepareSpecs.h"

#include <juce_core/juce_core.h>

namespace vantra::wrap
{

/** Processes the wrapped node in sub-blocks of at most B samples; a block of B samples or
    fewer is processed whole. The events of a block are split at the sub-block borders by
    their time stamps (which keep their place in the whole block). The node is prepared with
    the block size B (1 when the prepared block size is 1); frames are passed on.
*/
template <int B, typename T>
struct fix_block
{
    static_assert (B > 0, "a fixed block size is positive");
    static constexpr int maxChannels = ProcessData::maxChannels;
    static constexpr int NumChannels = NodeTraits::getFixedChannelAmount<T>();

    static constexpr bool isPolyphonic()            { return NodeTraits::isPolyphonic<T>(); }
    static constexpr bool isProcessingKobuEvent()   { return NodeTraits::isProcessingKobuEvent<T>(); }
    static constexpr bool hasTail()                 { return NodeTraits::hasTail<T>(); }

    void prepare (PrepareSpecs specs)               { obj.prepare (specs.withBlockSize (specs.blockSize == 1 ? 1 : B)); }
    void reset()                                    { obj.reset(); }

    template <typename PD>
    void process (PD& data)
    {
        if (data.numSamples <= B || data.numChannels > maxChannels)
        {
            obj.process (data);
            return;
        }

        int firstEvent = 0;

        for (int start = 0; start < data.numSamples; start += B)
        {
            const int n = juce::jmin (B, data.numSamples - start);
            float* slice[maxChannels];
            auto d = data.slice (start, n, slice);

            int lastEvent = firstEvent;

            while (lastEvent < data.numEvents && (data.events[lastEvent].getTimestamp() < start + n || start + n >= data.numSamples))
                ++lastEvent;

            d.events = data.events + firstEvent;
            d.numEvents = lastEvent - firstEvent;
            firstEvent = lastEvent;

            obj.process (d);
        }
    }

    template <typename FD>
    void processFrame (FD& frame)                   { obj.processFrame (frame); }

    void handleKobuEvent (kobu::KobuEvent& e)       { NodeTraits::forwardEvent (obj, e); }
    void initialise (void* ownerNode)               { NodeTraits::forwardInitialise (obj, ownerNode); }
    void setExternalData (const void* d, int i)     { NodeTraits::forwardExternalData (obj, d, i); }

    template <int P>
    void setParameter (double v)                    { obj.template setParameter<P> (v); }

    T& getObject() noexcept                         { return obj; }

    T obj;
};

} // namespace vantra::wrap
