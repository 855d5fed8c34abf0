#pragma once

#include "multipage/State.h"

#include <functional>

namespace kobu::multipage
{

/** The dialog monolith: one file with the compressed description of a dialog and every asset
    of this system, between integer markers (little-endian; sizes as 64-bit integers):

    9133, 1, 0, 0, 9134 (header); 9124, size, description frame, 9125; 9126; per asset 9127,
    size, frame of its JSON, 9128, 9130, size, frame of its data, 9131; 9132 (end).

    The description is that of the first dialog that shows the state, without "GlobalState" and
    "Assets"; every frame is one zstd frame (level 19, no dictionary).
*/
struct DialogMonolith
{
    /** Compresses a block into one frame; fails with the compressor's message. */
    using Compressor = std::function<juce::Result (const juce::MemoryBlock& source, juce::MemoryBlock& frame)>;

    /** The zstd compressor of the format. */
    static Compressor getDefaultCompressor();

    /** Writes the monolith to the stream. The whole file is built first, so that a failed
        compression (its message is the result) or a state that no dialog shows leaves the
        stream as it was. A stream that refuses the blocks of an asset ends the file there
        ("Error writing asset " and its ID): no end marker, no flush.
    */
    static juce::Result write (State& state, juce::OutputStream& out, const Compressor& compressor = getDefaultCompressor());

    /** Writes the monolith to a file through a temporary file that replaces it only when
        everything was written: a failure leaves no partial file and keeps an existing one.
    */
    static juce::Result write (State& state, const juce::File& target, const Compressor& compressor = getDefaultCompressor());

    /** Writes the monolith of a description (without its "GlobalState" and "Assets") and the
        state's assets, for a state that no dialog may show: to a stream as above, or to a
        file through a temporary file.
    */
    static juce::Result write (State& state, const juce::var& description, juce::OutputStream& out,
                               const Compressor& compressor = getDefaultCompressor());
    static juce::Result write (State& state, const juce::var& description, const juce::File& target,
                               const Compressor& compressor = getDefaultCompressor());

    enum Marker
    {
        fileMarker = 9133,
        version = 1,
        headerEnd = 9134,
        descriptionStart = 9124,
        descriptionEnd = 9125,
        assetsStart = 9126,
        assetDescriptionStart = 9127,
        assetDescriptionEnd = 9128,
        assetDataStart = 9130,
        assetDataEnd = 9131,
        endOfFile = 9132
    };
};

/** Writes the monolith of the state to the stream (DialogMonolith::write). */
juce::Result exportMonolith (State& state, juce::OutputStream& out);

} // namespace kobu::multipage
