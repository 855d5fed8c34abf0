#pragma once

#include "nodegraph/core/NodeTraits.h"
#include "nodegraph/core/PrepareSpecs.h"

#include <juce_core/juce_core.h>

#include <bit>
#include <cstdint>
#include <cstring>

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

    if (numChannels == C)
    {
        // All C channels there: a loop of a fixed count. A stereo frame is written with one
        // store of both samples, since the nodes read it whole (two stores of one sample each
        // would keep that read waiting until they reached the cache).
        for (int i = 0; i < data.numSamples; ++i)
        {
            span<C> frame;

            if constexpr (C == 2 && std::endian::native == std::endian::little)
            {
                uint32_t l, r;
                std::memcpy (&l, data.channels[0] + i, sizeof (l));
                std::memcpy (&r, data.channels[1] + i, sizeof (r));
                const uint64_t both = (uint64_t) l | ((uint64_t) r << 32);
                std::memcpy (frame.data(), &both, sizeof (both));
            }
            else
            {
                for (int c = 0; c < C; ++c)
                    frame[(size_t) c] = data.channels[c][i];
            }

            f (frame);

            for (int c = 0; c < C; ++c)
                data.channels[c][i] = frame[(size_t) c];
        }

        return;
    }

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
    void connectToRuntimeTarget (bool shouldAdd, const kobu::runtime_target::connection& c) requires (NodeTraits::hasRuntimeTargets<T>())
    {
        NodeTraits::forwardRuntimeConnection (obj, shouldAdd, c);
    }
    void setExternalData (const void* d, int i)     { NodeTraits::forwardExternalData (obj, d, i); }

    template <int P>
    void setParameter (double v)                    { obj.template setParameter<P> (v); }

    T& getObject() noexcept                         { return obj; }

    T obj;
};

} // namespace vantra::wrap
