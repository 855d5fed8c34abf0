#pragma once

#include "nodegraph/core/NodeTraits.h"
#include "nodegraph/core/PrepareSpecs.h"
#include "nodegraph/dsp/NoteEvent.h"

#include <juce_core/juce_core.h>

namespace vantra::wrap
{

/** Processes a block in consecutive chunks of chunkSize samples (the last one shorter when
    the length is not a multiple): f is called with each chunk, in order, as a block of its own
    over the same channels, carrying the events whose time stamps fall inside it, made relative
    to the chunk's start (shifted in place in the block's own list and restored before the next
    chunk, so the caller sees its events as they came). A block shorter than chunkSize is
    handed to f whole, with its events unchanged; events stamped at or past the end of a cut
    block reach no chunk. A block of more than 16 channels is left unprocessed.

    The chunk loop of the compile-time fix_block and of the interpreted fixed-block
    containers. It copies no audio and no event and allocates nothing.
*/
template <typename PD, typename F>
void processInChunks (PD& data, int chunkSize, F&& f)
{
    if (data.numSamples < chunkSize || chunkSize < 1)
    {
        f (data);
        return;
    }

    if (data.numChannels > ProcessData::maxChannels)
        return;

    float* channels[ProcessData::maxChannels];

    for (int c = 0; c < data.numChannels; ++c)
        channels[c] = data.channels[c];

    int remaining = data.numSamples;
    int start = 0;

    while (remaining > 0)
    {
        const int length = juce::jmin (chunkSize, remaining);
        int first = 0, end = 0;

        if (data.numEvents > 0)
        {
            while (first < data.numEvents && NoteEvent::getTimestamp (*NoteEvent::at (data.events, first)) < start)
                ++first;

            end = first;

            while (end < data.numEvents && NoteEvent::getTimestamp (*NoteEvent::at (data.events, end)) < start + length)
                ++end;

            for (int i = first; i < end; ++i)
                NoteEvent::addToTimestamp (*NoteEvent::at (data.events, i), -start);
        }

        auto chunk = data.withChannels (channels, data.numChannels);
        chunk.numSamples = length;
        chunk.events = end > first ? NoteEvent::at (data.events, first) : nullptr;
        chunk.numEvents = end - first;
        f (chunk);

        for (int c = 0; c < data.numChannels; ++c)
            channels[c] += length;

        for (int i = first; i < end; ++i)
            NoteEvent::addToTimestamp (*NoteEvent::at (data.events, i), start);

        remaining -= length;
        start += length;
    }
}

/** Processes the wrapped node in sub-blocks of at most B samples (processInChunks): a block
    shorter than B is processed whole; the events of a block are split at the sub-block
    borders, their stamps relative to their sub-block. The node is prepared with the block size
    B (1 when the prepared block size is 1); frames are passed on.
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
        processInChunks (data, B, [this] (PD& chunk) { obj.process (chunk); });
    }

    template <typename FD>
    void processFrame (FD& frame)                   { obj.processFrame (frame); }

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
