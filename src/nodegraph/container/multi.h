/*
 * Deals the channels of a block or frame out to the children by walking them in order with a
 * running offset. Blocks are handed on as views of the caller's channels, frames as small copies
 * that are written back.
 */
#pragma once

#include "nodegraph/container/ContainerBase.h"
#include "nodegraph/core/Error.h"

namespace vantra::container
{

/** The multichannel container: each child takes its own consecutive channels, as many as its
    fixed channel count (children of wrap::fix<1, ...> take one channel each, in order).

    Preparing with fewer channels than the children need raises Error::ChildCountExceeded.
*/
template <typename P, typename... Ts>
struct multi : public ContainerBase<P, Ts...>
{
    static_assert (((NodeTraits::getFixedChannelAmount<Ts>() > 0) && ...),
                   "every child of a multi container needs a fixed channel count (wrap::fix)");

    // Children with 1, 2 and 1 channels give 4, and start at channels 0, 1 and 3.
    static constexpr int NumChannels = (NodeTraits::getFixedChannelAmount<Ts>() + ...);

    void prepare (PrepareSpecs specs)
    {
        // Checked before any child is prepared. Surplus channels are accepted, but no child
        // processes them.
        if (specs.numChannels < NumChannels)
            Error::throwError (Error::ChildCountExceeded, specs.numChannels, NumChannels);

        this->forEachChild ([&specs] (auto& c)
        {
            using C = std::decay_t<decltype (c)>;
            c.prepare (specs.withNumChannels (NodeTraits::getFixedChannelAmount<C>()));
        });
    }

    template <typename PD>
    void process (PD& data)
    {
        int offset = 0;

        this->forEachChild ([&] (auto& c)
        {
            using C = std::decay_t<decltype (c)>;
            constexpr int n = NodeTraits::getFixedChannelAmount<C>();

            // A block may carry fewer channels than the children need. With children of 1, 2 and 1
            // channels and a block of 2, the first runs, the second would end at 3 and is skipped,
            // and so is the third.
            if (offset + n <= data.numChannels)
            {
                auto d = data.withChannels (data.channels + offset, n);
                c.process (d);
            }

            // Advances for a skipped child too; otherwise a later, narrower child would take
            // channels that are not its own.
            offset += n;
        });
    }

    template <typename FD>
    void processFrame (FD& frame)
    {
        static_assert (std::tuple_size_v<FD> == (size_t) NumChannels, "a multi container's frame has all its channels");
        size_t offset = 0;

        this->forEachChild ([&] (auto& c)
        {
            using C = std::decay_t<decltype (c)>;
            constexpr int n = NodeTraits::getFixedChannelAmount<C>();
            // A child takes a frame of exactly its own size, so its samples are copied out and,
            // once processed, copied back to the same places.
            span<n> part;

            for (size_t i = 0; i < (size_t) n; ++i)
                part[i] = frame[offset + i];

            c.processFrame (part);

            for (size_t i = 0; i < (size_t) n; ++i)
                frame[offset + i] = part[i];

            offset += (size_t) n;
        });
    }
};

} // namespace vantra::container
