#pragma once

#include "streaming/codec/BitCompressorSet.h"
#include "streaming/codec/Int16ChannelBuffer.h"
#include "streaming/codec/MavoSampleBuffer.h"
#include "streaming/codec/VectorLevel.h"

#include <juce_core/juce_core.h>

namespace mavo
{

/** Turns the 4096-sample blocks of a mavo stream back into samples.

    decode() starts at the input's current position, which must be the first byte of the block
    holding startSample (streamPosition names that block's first sample), decodes whole blocks
    (whole pairs for stereo) and hands the samples of the request to the destination: as 16-bit
    values, or as floats scaled by 1/32767 and by the normalisation amounts of version-3 streams.

    The stream is never trusted: a width the compressors do not have (above 16), a sub-block
    longer than the rest of its block, a diff length outside 4..4096, a cut-off stream or a
    block position beyond the table's data stop the decode. The request's samples then become
    silence, the decode returns false and the error (what and which block) is kept until the
    next decode; the next read seeks afresh. The buffers are allocated once by reset(), so a
    decode allocates nothing apart from normalisation tables of long requests.
*/
class MavoBlockDecoder
{
public:
    enum class Error
    {
        none,
        truncated,
        unknownWidth,
        subBlockTooLong,
        badDiffLength,
        misplacedStart
    };

    /** Told about the parts of every block as decodeBlock() reads them, for a check of the
        rules of the stream beyond what decoding needs (MavoStreamVerifier). The pointers are
        valid during the call only.
    */
    struct Inspector
    {
        virtual ~Inspector() = default;

        /** A block's leading words: its normalisation word (null before version 3) and its
            check value.
        */
        virtual void blockStarted (int channel, const std::uint8_t* normalisationWord, const std::uint8_t* checkValue) = 0;

        /** One run of packed values of a sub-block (a plain sub-block's values, a diff
            sub-block's anchors or its errors): the width its header names, the packed bytes
            (packedSize of them) and the values they unpack to (null when the width is 0: all
            zero).
        */
        virtual void valuesUnpacked (int width, const std::uint8_t* packed, int packedSize, const std::int16_t* values, int count) = 0;

        /** A sub-block read whole, after the runs of its values: its header byte and
            parameter, and the samples it decoded to (null: all zero).
        */
        virtual void subBlockDecoded (int header, int parameter, const std::int16_t* samples, int count) = 0;
    };

    MavoBlockDecoder();

    /** The inspector told about the blocks decoded from now on (null for none). */
    void setInspector (Inspector* newInspector) noexcept    { inspector = newInspector; }

    /** Allocates the work buffers and forgets the stream position. */
    void reset();

    /** Decodes numSamples samples from startSample (negative: the destination's size) into the
        destination. Returns false on a damaged stream (the samples are then silence).
    */
    bool decode (MavoSampleBuffer& dest, bool stereo, juce::InputStream& input, juce::int64 startSample, int numSamples);

    /** Decodes one block of one channel; false when the destination had no room or on damage
        (then getError() says which).
    */
    bool decodeBlock (MavoSampleBuffer& dest, bool stereo, juce::InputStream& input, int channel);

    /** The number of blocks in the stream; decoding stops with silence at this block. */
    void setNumBlocks (juce::int64 numBlocks) noexcept      { blockLimit = numBlocks; }

    /** Caps the vector instructions the decoder uses (it starts at the best the processor
        runs, up to the highest its loops have forms for). Every level decodes the same
        samples; a lower one is slower.
    */
    void setVectorLevel (VectorLevel newLevel) noexcept    { vectorLevel = capVectorLevel (newLevel, getBestLevel()); }
    VectorLevel getVectorLevel() const noexcept             { return vectorLevel; }

    Error getError() const noexcept                         { return error; }
    juce::int64 getErrorBlock() const noexcept              { return errorBlock; }
    static juce::String getErrorText (Error e);

    /** The first sample of the block at which the input stands; -1 when unknown. */
    juce::int64 streamPosition = 0;

    /** The stream version: 3 and above carry normalisation words. */
    int version = 3;

    MavoBlockDecoder (const MavoBlockDecoder&) = delete;
    MavoBlockDecoder& operator= (const MavoBlockDecoder&) = delete;

private:
    void writeToDestination (bool copy, bool fromDelta, MavoSampleBuffer& dest, int channel, int count);
    void writeSamples (MavoSampleBuffer& dest, int channel, int destIndex, const std::int16_t* source, int count, bool copy);
    /** The next numBytes bytes of the input: where they lie in a memory stream, else read into
        the buffer given. Null when the input ends first.
    */
    const std::uint8_t* take (juce::InputStream& input, int numBytes, std::uint8_t* buffer);

    /** Rebuilds the first groups of four of a diff sub-block with vector arithmetic (up to the
        level given) and returns how many it did; the rest follow one by one.
    */
    static int rebuildDiffGroups (std::int16_t* cycle, const std::int16_t* anchors, const std::int16_t* errors, int m,
                                  VectorLevel level) noexcept;

    /** d[i] = source[i] * gain, with vector instructions up to the level given. */
    static void convertToFloat (float* d, const std::int16_t* source, int count, float gain, VectorLevel level) noexcept;
    bool fail (Error e) noexcept;

    BitCompressorSet compressors;
    /** The best level of this processor that the decoder's loops have a form for. */
    static VectorLevel getBestLevel() noexcept              { return capVectorLevel (getBestVectorLevel(), VectorLevel::avx2); }

    VectorLevel vectorLevel = getBestLevel();
    Int16ChannelBuffer cycleBuffer, deltaBuffer;
    std::uint16_t decodedInBlock = 0;
    int writeIndex[2] = {};
    int skip[2] = {};
    juce::HeapBlock<std::uint8_t> byteBuffer;
    const std::uint8_t* memoryData = nullptr;
    size_t memorySize = 0, memoryPosition = 0;
    int decodedInRead = 0;
    juce::int64 blockLimit = 0;
    Error error = Error::none;
    juce::int64 errorBlock = -1;
    Inspector* inspector = nullptr;
};

} // namespace mavo
