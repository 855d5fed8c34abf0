#pragma once

#include <juce_core/juce_core.h>

namespace mavo::tool
{

/** Decodes a FLAC stream from its start with libFLAC and tells whether it holds the samples its
    header (STREAMINFO) promises, undamaged.

    JUCE's FLAC reader reports no decoding error: a frame that does not decode, or a stream that
    is cut off, reads as silence. This check runs before the file is read for real; it decodes
    frame by frame and stops at the first error the decoder reports (lost sync, a bad header, a
    frame whose check sum does not match), at the end of the stream, or once it has the
    promised samples. A stream whose header states no length (one written as a stream) is
    decoded to its end.

    @code
    juce::int64 numSamples = 0;
    auto check = FlacStreamCheck::check (stream, numSamples);
    if (check.failed()) log << check.getErrorMessage();   // "the FLAC stream ends early (...)"
    @endcode
*/
struct FlacStreamCheck
{
    /** Reads the stream from its current position; fails with a one-line text (without the
        file name) for a stream without a readable header, a damaged one, or one that ends
        before the samples its header promises. numSamples is then the number of samples (per
        channel) that decode.
    */
    static juce::Result check (juce::InputStream& stream, juce::int64& numSamples);
};

} // namespace mavo::tool
