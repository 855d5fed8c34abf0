#pragma once

#include <algorithm>
#include <array>
#include <cstddef>

namespace kobu { class KobuEvent; }

namespace vantra
{

/** One frame: a sample of each of C channels, processed in place. */
template <int C>
using span = std::array<float, (std::size_t) C>;

/** A block of audio that a node processes in place: the channel pointers, the sample count
    and the events of the block, sorted by time stamp.

    The node graph only passes events along; the nodes that read them include the event
    class themselves. The data belongs to the caller; a node may hand parts of it (fewer channels, a shorter
    stretch, a slice of the events) to its children through the with... copies, which never
    allocate.
*/
struct ProcessData
{
    /** The most channels a node that slices or copies a block handles. */
    static constexpr int maxChannels = 16;

    float* const* channels = nullptr;
    int numChannels = 0;
    int numSamples = 0;
    kobu::KobuEvent* events = nullptr;
    int numEvents = 0;

    /** The same events over other channel pointers (which the caller keeps alive). */
    ProcessData withChannels (float* const* newChannels, int newNumChannels) const noexcept
    {
        auto d = *this;
        d.channels = newChannels;
        d.numChannels = newNumChannels;
        return d;
    }

    /** Samples start to start + length of every channel, through the caller's scratch of
        maxChannels pointers (numChannels must not exceed it). The events stay as they are.
    */
    ProcessData slice (int start, int length, float** scratch) const noexcept
    {
        for (int c = 0; c < numChannels; ++c)
            scratch[c] = channels[c] + start;

        auto d = withChannels (scratch, numChannels);
        d.numSamples = length;
        return d;
    }

    /** Calls f (ProcessData&) on the block in consecutive slices of at most maxLength
        samples (above 0); only the first slice carries the events.
    */
    template <typename F>
    void forEachSlice (int maxLength, F&& f) const
    {
        for (int start = 0; start < numSamples; start += maxLength)
        {
            float* scratch[maxChannels];
            auto d = slice (start, std::min (maxLength, numSamples - start), scratch);

            if (start > 0)
                d.numEvents = 0;

            f (d);
        }
    }
};

} // namespace vantra
