#pragma once

#include "nodegraph/core/PolyData.h"
#include "nodegraph/core/ProcessData.h"
#include "nodegraph/routing/cable_base.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace vantra::cable
{

/** A cable that carries blocks: per voice, a ring of one prepared block of up to NC channels
    (all channels in one allocation), which the send writes and the receives read.

    The ring is as long as the block size the send was prepared with. The write and the read
    position advance by the samples processed and wrap at the ring's end, so a receive that
    runs after its send in a block reads what the send just wrote, and one that runs before it
    reads what the send wrote one ring length earlier.

    In the 256-voice form the state of the rendered voice is used while processing; prepare and
    reset act on the rendered voice, or on every voice outside a voice.

    Buffers are allocated in prepare() only and never shrink.
*/
template <int NV, int NC>
class block_base : public cable_base
{
public:
    static_assert (NC >= 1 && NC <= ProcessData::maxChannels, "a cable carries 1 to 16 channels");

    /** The ring of one voice. */
    struct VoiceBlock
    {
        float* getChannel (int i) const noexcept    { return buffer.get() + (size_t) i * (size_t) ringLength; }

        int numChannels = 0;
        int ringLength = 0;
        int writePosition = 0;
        int readPosition = 0;
        int allocatedSize = 0;
        juce::HeapBlock<float> buffer;
    };

    block_base() = default;

    ~block_base() override
    {
        detachReceives();
    }

    void prepare (const PrepareSpecs& specs) override       { prepareBlocks (specs); }
    void reset() override                                   { resetBlocks(); }

    /** Copies the block's channels (those the cable has) into the ring of the current voice. */
    void write (const ProcessData& d) noexcept
    {
        auto& v = blocks.get();

        if (v.ringLength <= 0)
            return;

        const int k = juce::jmin (d.numChannels, v.numChannels);
        int offset = 0;

        for (int remaining = d.numSamples; remaining > 0;)
        {
            const int chunk = juce::jmin (v.ringLength - v.writePosition, remaining);

            for (int i = 0; i < k; ++i)
                juce::FloatVectorOperations::copy (v.getChannel (i) + v.writePosition, d.channels[i] + offset, chunk);

            v.writePosition += chunk;

            if (v.writePosition == v.ringLength)
                v.writePosition = 0;

            offset += chunk;
            remaining -= chunk;
        }
    }

    /** Adds the ring of the current voice, times gain, to the block's channels (those the
        cable has); the other channels stay as they are.
    */
    void addTo (ProcessData& d, float gain) noexcept
    {
        auto& v = blocks.get();

        if (v.allocatedSize == 0 || v.ringLength <= 0)
            return;

        const int k = juce::jmin (d.numChannels, v.numChannels);
        int offset = 0;

        for (int remaining = d.numSamples; remaining > 0;)
        {
            const int chunk = juce::jmin (v.ringLength - v.readPosition, remaining);

            for (int i = 0; i < k; ++i)
                juce::FloatVectorOperations::addWithMultiply (d.channels[i] + offset, v.getChannel (i) + v.readPosition, gain, chunk);

            v.readPosition += chunk;

            if (v.readPosition == v.ringLength)
                v.readPosition = 0;

            offset += chunk;
            remaining -= chunk;
        }
    }

    /** The ring of a voice (0 to NV - 1). */
    const VoiceBlock& getVoiceBlock (int voice) noexcept   { return blocks[voice]; }

    juce::uint32 getColour() const noexcept                 { return colour; }

protected:
    void prepareBlocks (const PrepareSpecs& specs)
    {
        blocks.prepare (specs);

        // More channels than the cable carries are not kept; a block size or channel count
        // below 1 leaves the ring empty.
        const int numChannels = juce::jlimit (0, NC, specs.numChannels);
        const int blockSize = juce::jmax (0, specs.blockSize);
        const int needed = numChannels * blockSize;

        blocks.forEach ([&] (VoiceBlock& v)
        {
            if (v.allocatedSize < needed)
            {
                v.buffer.allocate ((size_t) needed, true);
                v.allocatedSize = needed;
            }

            const bool hasRing = numChannels > 0 && blockSize > 0;
            v.numChannels = hasRing ? numChannels : 0;
            v.ringLength = hasRing ? blockSize : 0;

            // Positions stay for reset() to clear, but never beyond a shorter ring.
            if (v.writePosition >= v.ringLength)
                v.writePosition = 0;

            if (v.readPosition >= v.ringLength)
                v.readPosition = 0;
        });
    }

    void resetBlocks() noexcept
    {
        blocks.forEach ([] (VoiceBlock& v)
        {
            if (v.allocatedSize > 0)
                juce::FloatVectorOperations::clear (v.buffer.get(), v.allocatedSize);

            v.writePosition = 0;
            v.readPosition = 0;
        });
    }

    juce::uint32 colour = 0;
    PolyData<VoiceBlock, NV> blocks;
};

} // namespace vantra::cable
