#pragma once

#include "nodegraph/core/ProcessData.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <vector>

namespace kobu::bench
{

/** The two channels of one benchmark block: a pair of sines at a fixed level, written anew for
    every block, seen as a network's process data or as a JUCE audio block.
*/
template <int BlockSize>
struct StereoBenchBlock
{
    explicit StereoBenchBlock (float levelToUse = 1.0f)
        : level (levelToUse), left ((size_t) BlockSize), right ((size_t) BlockSize)
    {
    }

    /** Writes block number `block` of the two sines. */
    void fill (int block) noexcept
    {
        for (int i = 0; i < BlockSize; ++i)
        {
            const auto t = (float) (block * BlockSize + i);
            left[(size_t) i] = level * std::sin (t * 0.013f);
            right[(size_t) i] = level * std::sin (t * 0.021f);
        }
    }

    vantra::ProcessData data() noexcept
    {
        vantra::ProcessData d;
        d.channels = channels;
        d.numChannels = 2;
        d.numSamples = BlockSize;
        return d;
    }

    juce::dsp::AudioBlock<float> audioBlock() noexcept  { return { channels, 2, (size_t) BlockSize }; }

    float level;
    std::vector<float> left, right;
    float* channels[2] { left.data(), right.data() };
};

} // namespace kobu::bench
