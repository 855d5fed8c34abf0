/*
 * Supplies small test nodes whose results can be worked out by hand, and a stereo buffer to feed
 * them. Probe changes the audio in a known way and logs its calls, so a test can check both the
 * samples and what reached the node. Steps hands out each new value once, and VoiceGain leaves the
 * choice of voice to PolyData. TwoChannels owns the samples that its ProcessData points to, so it
 * has to outlive the blocks taken from it.
 */
#pragma once

#include "update/events/KobuEvent.h"
#include "nodegraph/core/PolyData.h"
#include "nodegraph/core/ProcessData.h"

#include <vector>

namespace vantra::container_tests
{

/** Multiplies every sample by parameter 0 and adds parameter 1, and records what reached it:
    the specs it was prepared with, the length of each block and the events of each block.
*/
struct Probe
{
    void prepare (PrepareSpecs s)           { specs = s; }
    void reset()                            { ++numResets; }

    template <typename PD>
    void process (PD& d)
    {
        // One entry per call, also for a block of length 0. Growing the list can allocate.
        blockSizes.push_back (d.numSamples);
        eventCounts.push_back (d.numEvents);

        for (int c = 0; c < d.numChannels; ++c)
            for (int i = 0; i < d.numSamples; ++i)
                d.channels[c][i] = d.channels[c][i] * factor + offset;
    }

    template <typename FD>
    void processFrame (FD& f)
    {
        ++numFrames;

        for (auto& s : f)
            s = s * factor + offset;
    }

    void handleKobuEvent (kobu::KobuEvent&)  { ++numEvents; }

    template <int P>
    void setParameter (double v)
    {
        // Index 0 is the factor, and any other index lands in the offset.
        if constexpr (P == 0)
            factor = (float) v;
        else
            offset = (float) v;
    }

    PrepareSpecs specs;
    float factor = 1.0f, offset = 0.0f;
    int numFrames = 0, numResets = 0, numEvents = 0;
    std::vector<int> blockSizes, eventCounts;
};

/** A modulation source that produces 0.1, 0.2, ... one step per block or frame. */
struct Steps
{
    void prepare (PrepareSpecs) {}
    void reset()                            { value = 0.0; }

    template <typename PD> void process (PD&)       { value += 0.1; fresh = true; }
    template <typename FD> void processFrame (FD&)  { value += 0.1; fresh = true; }

    bool handleModulation (double& v)
    {
        // The caller's value stays untouched when no step was made since the last call.
        if (! fresh)
            return false;

        fresh = false;
        v = value;
        return true;
    }

    double value = 0.0;
    bool fresh = false;
};

/** A gain kept for each of NV voices. */
template <int NV>
struct VoiceGain
{
    static constexpr bool isPolyphonic()    { return NV > 1; }

    void prepare (PrepareSpecs s)           { gain.prepare (s); }
    void reset() {}

    template <typename PD>
    void process (PD& d)
    {
        for (int c = 0; c < d.numChannels; ++c)
            for (int i = 0; i < d.numSamples; ++i)
                d.channels[c][i] *= gain.get();
    }

    template <typename FD>
    void processFrame (FD& f)
    {
        for (auto& s : f)
            s *= gain.get();
    }

    // PolyData decides whom this reaches: the voice being rendered, or all of them when none is.
    template <int P>
    void setParameter (double v)            { gain.forEach ([v] (float& g) { g = (float) v; }); }

    PolyData<float, NV> gain;
};

/** Two channels of a given length, filled with 1, 2, 3, ... and 100, 101, ... */
struct TwoChannels
{
    explicit TwoChannels (int n) : left ((size_t) n), right ((size_t) n)
    {
        for (int i = 0; i < n; ++i)
        {
            left[(size_t) i] = (float) (i + 1);
            right[(size_t) i] = (float) (100 + i);
        }

        // These point into the vectors of this object, so a copy of it would still refer to the
        // original's samples.
        pointers[0] = left.data();
        pointers[1] = right.data();
    }

    ProcessData data (int numChannels = 2)
    {
        ProcessData d;
        d.channels = pointers;
        d.numChannels = numChannels;
        d.numSamples = (int) left.size();
        return d;
    }

    std::vector<float> left, right;
    float* pointers[2];
};

} // namespace vantra::container_tests
