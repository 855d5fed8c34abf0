#pragma once

#include "nodegraph/routing/base.h"
#include "nodegraph/routing/block_base.h"
#include "nodegraph/routing/dynamic.h"

#include <array>
#include <cmath>

namespace vantra::cable
{

/** The cable of the send and receive nodes of a network's graph: up to 16 channels, for one
    voice or for 256, with a frame per voice for frame processing (prepared with block size 1).
*/
template <int NV>
class dynamic_cable : public dynamic,
                      public block_base<NV, 16>
{
public:
    dynamic_cable() = default;

    ~dynamic_cable() override
    {
        this->detachReceives();
    }

    void prepare (const PrepareSpecs& specs) override
    {
        storeSourceSpecs (specs);
        frameMode = specs.blockSize == 1;
        this->prepareBlocks (specs);
        frames.prepare (specs);
    }

    void validate (const PrepareSpecs& receiveSpecs) override
    {
        storeTargetSpecs (receiveSpecs);
    }

    void reset() override
    {
        if (frameMode)
            frames.forEach ([] (Frame& f) { f.fill (0.0f); });
        else
            this->resetBlocks();
    }

    void initialise (NodeBase* sendNode) override           { initialiseConnections (sendNode); }

    void connect (routing::receive_base& r) override
    {
        if (! r.canRead (*this))
            return;

        cable_base::connect (r);
        updateConnectionList (r, true);
    }

    void disconnect (routing::receive_base& r) override
    {
        cable_base::disconnect (r);
        updateConnectionList (r, false);
    }

    /** Stores the samples of a one- or two-channel frame as the current voice's frame. */
    template <typename FrameType>
    void writeFrame (const FrameType& f) noexcept
    {
        constexpr int C = (int) std::tuple_size_v<FrameType>;
        static_assert (C <= 2);
        auto& frame = frames.get();

        for (int i = 0; i < C; ++i)
            frame[(size_t) i] = f[(size_t) i];
    }

    /** Adds the current voice's frame, times gain, to a one- or two-channel frame. */
    template <typename FrameType>
    void addToFrame (FrameType& f, float gain) noexcept
    {
        constexpr int C = (int) std::tuple_size_v<FrameType>;
        static_assert (C <= 2);
        const auto& frame = frames.get();

        for (int i = 0; i < C; ++i)
            f[(size_t) i] += gain * frame[(size_t) i];
    }

    std::pair<float, float> getPeakValues() override
    {
        if (frameMode)
        {
            const auto& f = frames[0];
            return { f[0], getNumChannels() == 2 ? f[1] : f[0] };
        }

        const auto& v = this->blocks[0];

        auto peakOf = [&v] (int channel)
        {
            if (channel >= v.numChannels || v.ringLength <= 0)
                return 0.0f;

            auto r = juce::FloatVectorOperations::findMinAndMax (v.getChannel (channel), v.ringLength);
            return juce::jmax (std::abs (r.getStart()), std::abs (r.getEnd()));
        };

        const auto first = peakOf (0);
        return { first, getNumChannels() == 2 ? peakOf (1) : first };
    }

protected:
    cable_base& getCable() override                         { return *this; }

private:
    using Frame = std::array<float, 16>;
    PolyData<Frame, NV> frames;
};

} // namespace vantra::cable
