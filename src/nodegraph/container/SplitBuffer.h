#pragma once

#include "nodegraph/core/ProcessData.h"

#include <juce_core/juce_core.h>

#include <cstring>

namespace vantra::container
{

/** The processing of a parallel (split) container, shared by the compile-time split and the
    interpreted one: every child processes the input as it entered the split, and the outputs
    are added up.

    The first child works in place on the caller's block; before it runs, the input is saved,
    and each further child works on a fresh copy of it in the work buffer, whose output is then
    added to the block. With one child the split is that child; with none the block passes.

    The two buffers hold channels × block size floats, allocated zeroed in prepare(); their
    capacity only grows. A block longer than the prepared block size is processed in slices of
    the prepared size (each slice as a whole split), so that no copy runs past the buffers.

    The children are reached through a visitor: forEachChild (f) calls f once per child, in
    order, with a callable that processes a block (or frame) through that child.

    @code
    split.process (data, [&] (auto&& f)
    {
        for (auto* child : activeChildren)
            f ([child] (ProcessData& d) { child->process (d); });
    });
    @endcode

    Processing never allocates.
*/
class SplitBuffer
{
public:
    static constexpr int maxChannels = ProcessData::maxChannels;

    /** Makes room for blocks of up to numChannels × blockSize samples. */
    void prepare (int numChannels, int blockSize)
    {
        if (blockSize <= 0 || numChannels <= 0)
            return;

        channels = juce::jmin (numChannels, (int) maxChannels);
        samples = blockSize;
        const auto needed = (size_t) channels * (size_t) samples;

        if (needed > capacity)
        {
            original.calloc (needed);
            work.calloc (needed);
            capacity = needed;
        }
    }

    /** True once prepare() made room (a split never prepared passes its blocks). */
    bool isPrepared() const noexcept                        { return capacity > 0; }

    /** The number of values each of the two buffers holds. */
    size_t getCapacity() const noexcept                     { return capacity; }

    /** True when the block's channels fit the buffers. */
    template <typename PD>
    bool canProcess (const PD& data) const noexcept
    {
        return capacity > 0 && data.numChannels <= channels;
    }

    /** Runs every child on the block's input and leaves the sum of their outputs in the block
        (see the class comment); a block with more channels than prepared is left as it is.
    */
    template <typename PD, typename ForEachChild>
    void process (PD& data, ForEachChild&& forEachChild)
    {
        if (! canProcess (data))
            return;

        for (int start = 0; start < data.numSamples; start += samples)
        {
            float* slice[maxChannels];
            auto d = data.slice (start, juce::jmin (samples, data.numSamples - start), slice);
            processSlice (d, forEachChild);
        }
    }

    /** The same for a frame (an array of values): the first child processes it in place, each
        further child a copy of the input, which is then added. Needs no buffer.
    */
    template <typename FD, typename ForEachChild>
    static void processFrame (FD& frame, ForEachChild&& forEachChild)
    {
        const FD input = frame;
        bool first = true;

        forEachChild ([&] (auto&& processFrameOfChild)
        {
            if (first)
            {
                processFrameOfChild (frame);
                first = false;
                return;
            }

            FD copy = input;
            processFrameOfChild (copy);

            for (size_t i = 0; i < frame.size(); ++i)
                frame[i] += copy[i];
        });
    }

private:
    template <typename PD, typename ForEachChild>
    void processSlice (PD& d, ForEachChild& forEachChild)
    {
        const int n = d.numSamples;

        for (int c = 0; c < d.numChannels; ++c)
            std::memcpy (original + c * samples, d.channels[c], sizeof (float) * (size_t) n);

        float* workChannels[maxChannels];

        for (int c = 0; c < d.numChannels; ++c)
            workChannels[c] = work + c * samples;

        bool first = true;

        forEachChild ([&] (auto&& processChild)
        {
            if (first)
            {
                processChild (d);
                first = false;
                return;
            }

            for (int c = 0; c < d.numChannels; ++c)
                std::memcpy (workChannels[c], original + c * samples, sizeof (float) * (size_t) n);

            auto wd = d.withChannels (workChannels, d.numChannels);
            processChild (wd);

            for (int c = 0; c < d.numChannels; ++c)
                juce::FloatVectorOperations::add (d.channels[c], workChannels[c], n);
        });
    }

    juce::HeapBlock<float> original, work;
    size_t capacity = 0;
    int channels = 0;
    int samples = 0;
};

} // namespace vantra::container
