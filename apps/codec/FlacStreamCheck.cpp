/*
 * Decodes a FLAC stream with libFLAC and throws the samples away, to learn how many there really
 * are and whether the stream is damaged inside or stops early. check() drives the decoder, and the
 * callbacks record what happens in one Decoding object that libFLAC hands back to them as a plain
 * pointer. The metadata has to be processed before the frames, because the length it states
 * decides where the decoding loop stops. The verdict is formed from the record once the loop has
 * ended.
 */
#include "FlacStreamCheck.h"

#include <FLAC/stream_decoder.h>

#include <memory>

namespace mavo::tool
{

namespace
{
    /** The state the decoder's callbacks share. */
    struct Decoding
    {
        // Belongs to the caller and is read from its current position on.
        juce::InputStream& stream;
        // FLAC uses 0 for a length that is not known.
        juce::uint64 statedSamples = 0;
        bool hasStreamInfo = false;
        juce::uint64 decodedSamples = 0;

        /** The first error the decoder reported, and the samples decoded after it. */
        juce::String error;
        // Both count samples per channel.
        juce::uint64 errorPosition = 0, decodedAfterError = 0;
    };

    FLAC__StreamDecoderReadStatus readBytes (const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* bytes, void* data)
    {
        auto& d = *static_cast<Decoding*> (data);
        // Limited to 1048576 bytes a call, so that the size fits the int that read() takes.
        const int wanted = (int) juce::jmin (*bytes, (size_t) (1 << 20));
        const int numRead = d.stream.read (buffer, wanted);
        *bytes = (size_t) juce::jmax (0, numRead);
        // A failed read, reported as a negative number, has become 0 above and so ends the stream
        // like a real end.
        return *bytes == 0 ? FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM : FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
    }

    FLAC__bool isAtEnd (const FLAC__StreamDecoder*, void* data)
    {
        return static_cast<Decoding*> (data)->stream.isExhausted();
    }

    // The block size is per channel: a stereo frame of 4096 samples adds 4096. The samples
    // themselves are ignored.
    FLAC__StreamDecoderWriteStatus countFrame (const FLAC__StreamDecoder*, const FLAC__Frame* frame, const FLAC__int32* const[], void* data)
    {
        auto& d = *static_cast<Decoding*> (data);
        d.decodedSamples += frame->header.blocksize;

        if (d.error.isNotEmpty())
            d.decodedAfterError += frame->header.blocksize;

        return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
    }

    void takeMetadata (const FLAC__StreamDecoder*, const FLAC__StreamMetadata* metadata, void* data)
    {
        if (metadata->type != FLAC__METADATA_TYPE_STREAMINFO)
            return;

        auto& d = *static_cast<Decoding*> (data);
        d.statedSamples = metadata->data.stream_info.total_samples;
        d.hasStreamInfo = true;
    }

    // Keeps the first error only, since the decoder may report more while it searches for the next
    // good frame. The position is the number of samples decoded up to then.
    void noteError (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus status, void* data)
    {
        auto& d = *static_cast<Decoding*> (data);

        if (d.error.isNotEmpty())
            return;

        const char* what = "it does not decode";

        switch (status)
        {
            case FLAC__STREAM_DECODER_ERROR_STATUS_LOST_SYNC:           what = "a frame is missing or broken (lost sync)"; break;
            case FLAC__STREAM_DECODER_ERROR_STATUS_BAD_HEADER:          what = "a frame header is damaged"; break;
            case FLAC__STREAM_DECODER_ERROR_STATUS_FRAME_CRC_MISMATCH:  what = "a frame does not match its check sum"; break;
            case FLAC__STREAM_DECODER_ERROR_STATUS_UNPARSEABLE_STREAM:  what = "it uses a form the decoder cannot read"; break;
            default: break;
        }

        d.error = what;
        d.errorPosition = d.decodedSamples;
    }

    // Lets the unique_ptr free the decoder on each way out of check().
    struct DecoderDeleter
    {
        void operator() (FLAC__StreamDecoder* decoder) const noexcept    { FLAC__stream_decoder_delete (decoder); }
    };
} // namespace

juce::Result FlacStreamCheck::check (juce::InputStream& stream, juce::int64& numSamples)
{
    numSamples = 0;
    std::unique_ptr<FLAC__StreamDecoder, DecoderDeleter> decoder (FLAC__stream_decoder_new());

    if (decoder == nullptr)
        return juce::Result::fail ("the FLAC decoder could not be made");

    Decoding d { stream };

    // The three null callbacks are those for seeking, telling the position and the length; the
    // stream is decoded straight through without them.
    if (FLAC__stream_decoder_init_stream (decoder.get(), readBytes, nullptr, nullptr, nullptr, isAtEnd,
                                          countFrame, takeMetadata, noteError, &d) != FLAC__STREAM_DECODER_INIT_STATUS_OK)
        return juce::Result::fail ("the FLAC decoder could not be started");

    // An error reported this early counts as a bad header, as no frame has been decoded yet.
    if (! FLAC__stream_decoder_process_until_end_of_metadata (decoder.get()) || ! d.hasStreamInfo || d.error.isNotEmpty())
        return juce::Result::fail ("the FLAC stream has no readable header");

    // The decoder goes on after an error: frames that decode after it tell damage inside the
    // stream from a stream that stops.
    const bool lengthStated = d.statedSamples > 0;

    // With a stated length the loop stops once that many samples are decoded, so data behind the
    // last frame is not taken for damage. Otherwise it runs to the end of the stream. The state is
    // tested each time because process_single() also returns true at the end, and the loop would
    // never finish.
    while (! lengthStated || d.decodedSamples < d.statedSamples)
    {
        if (FLAC__stream_decoder_get_state (decoder.get()) == FLAC__STREAM_DECODER_END_OF_STREAM
            || ! FLAC__stream_decoder_process_single (decoder.get()))
            break;
    }

    // Set before the verdict, so the caller gets the count for a failed stream too.
    numSamples = (juce::int64) d.decodedSamples;

    // If the first error comes at sample 4096 and another frame decodes later, the damage lies
    // inside the stream. If nothing decodes after it, the stream counts as one that ends early.
    if (d.error.isNotEmpty() && d.decodedAfterError > 0)
        return juce::Result::fail ("the FLAC stream is damaged after sample " + juce::String ((juce::int64) d.errorPosition) + ": " + d.error);

    // With no stated length to compare with, the error is the only sign that the stream was cut
    // off.
    if (d.error.isNotEmpty() && ! lengthStated)
        return juce::Result::fail ("the FLAC stream ends early (it stops after sample " + juce::String ((juce::int64) d.errorPosition)
                                   + ": " + d.error + ")");

    if (lengthStated && d.decodedSamples < d.statedSamples)
        return juce::Result::fail ("the FLAC stream ends early (it holds " + juce::String ((juce::int64) d.decodedSamples)
                                   + " of the " + juce::String ((juce::int64) d.statedSamples) + " samples its header promises)");

    return juce::Result::ok();
}

} // namespace mavo::tool
