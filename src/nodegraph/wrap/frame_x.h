#pragma once

#include "nodegraph/core/NodeTraits.h"
#include "nodegraph/core/PrepareSpecs.h"

#include <juce_core/juce_core.h>

namespace vantra::wrap
{

/** Runs a block sample by sample over C channels: for each sample index, f is called with a
    frame (span<C>) holding one sample of each of the block's first channels, and the frame is
    written back. Channels that the block lacks start at 0 in every frame and what f leaves in
    them is dropped; channels beyond C are left alone.

    The loop of the compile-time frame_x and of the interpreted per-sample containers.
*/
template <int C, typename PD, typename F>
void forEachFrame (PD& data, F&& f)
{
    const int numChannels = juce::jmin (C, data.numChannels);

    for (int i = 0; i < data.numSamples; ++i)
    {
        span<C> frame {};

        for (int c = 0; c < numChannels; ++c)
            frame[(size_t) c] = data.channels[c][i];

        f (frame);

        for (int c = 0; c < numChannels; ++c)
            data.channels[c][i] = frame[(size_t) c];
    }
}

/** Processes the wrapped node frame by frame: for each sample index it gathers one sample of
    each of the C channels into a frame, runs the node on it and writes the frame back. Inside
    frame processing it passes the frame on.
*/
template <int C, typename T>
struct frame_x
{
    static constexpr int NumChannels = C;

    static constexpr bool isPolyphonic()            { return NodeTraits::isPolyphonic<T>(); }
    static constexpr bool isProcessingKobuEvent()   { return NodeTraits::isProcessingKobuEvent<T>(); }
    static constexpr bool hasTail()                 { return NodeTraits::hasTail<T>(); }

    void prepare (PrepareSpecs specs)               { obj.prepare (specs); }
    void reset()                                    { obj.reset(); }

    template <typename PD>
    void process (PD& data)
    {
        forEachFrame<C> (data, [this] (span<C>& frame) { obj.processFrame (frame); });
    }

    void processFrame (span<C>& frame)              { obj.processFrame (frame); }

    void handleKobuEvent (kobu::KobuEvent& e)       { NodeTraits::forwardEvent (obj, e); }
    void initialise (void* ownerNode)               { NodeTraits::forwardInitialise (obj, ownerNode); }
    void setExternalData (const void* d, int i)     { NodeTraits::forwardExternalData (obj, d, i); }

    template <int P>
    void setParameter (double v)                    { obj.template setParameter<P> (v); }

    T& getObject() noexcept                         { return obj; }

    T obj;
};

} // namespace vantra::wrap
