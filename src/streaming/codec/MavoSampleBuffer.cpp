/*
 * Stores one or two channels as floats or 16-bit integers and keeps the 16-bit samples in step
 * with the ranges that say how far they were shifted up. For a decode,
 * prepareNormalisationTables() sizes the amount tables, the decoder fills them, and
 * buildNormalisationRanges() turns them into ranges. convertToFloat() then scales by those ranges,
 * and bakeNormalisation() works them into the samples. Code that replaces or clears 16-bit samples
 * therefore has to update the ranges too, or the new samples would be scaled by old shifts.
 */
#include "streaming/codec/MavoSampleBuffer.h"

#include "streaming/codec/StreamFormat.h"

#include <algorithm>
#include <cmath>

namespace mavo
{

using namespace StreamFormat;

// floatBuffer is built from numChannels, size and isFloat, so those members must stay declared
// before it in the class. A 16-bit buffer gets an empty float buffer, and both of its channels are
// allocated even when it is mono.
MavoSampleBuffer::MavoSampleBuffer (bool shouldBeFloat, int channels, int numSamples)
    : mono (channels == 1),
      numChannels (juce::jlimit (1, 2, channels)),
      size (std::max (0, numSamples)),
      isFloat (shouldBeFloat),
      floatBuffer (numChannels, isFloat ? size : 0)
{
    if (isFloat)
    {
        // JUCE leaves the memory of a new AudioBuffer undefined; clearing zeroes it and also sets
        // the cleared mark that clear() and addFrom() test.
        floatBuffer.clear();
    }
    else
    {
        left.allocate (size);
        right.allocate (size);
    }
}

MavoSampleBuffer::MavoSampleBuffer (const juce::AudioBuffer<float>& source)
    : mono (source.getNumChannels() == 1),
      numChannels (source.getNumChannels()),
      size (source.getNumSamples()),
      isFloat (true),
      floatBuffer (source)
{
}

MavoSampleBuffer::MavoSampleBuffer (float* const* channels, int channelCount, int numSamples)
    : mono (channelCount == 1),
      numChannels (channelCount),
      size (std::max (0, numSamples)),
      isFloat (true),
      floatBuffer (channels, channelCount, size)
{
}

MavoSampleBuffer::MavoSampleBuffer (std::int16_t* leftData, std::int16_t* rightData, int numSamples)
    : mono (rightData == nullptr),
      numChannels (rightData == nullptr ? 1 : 2),
      size (std::max (0, numSamples)),
      isFloat (false)
{
    left.setExternalData (leftData, size);

    if (rightData != nullptr)
        right.setExternalData (rightData, size);
}

MavoSampleBuffer::~MavoSampleBuffer() = default;

int MavoSampleBuffer::getWritableSize() const noexcept
{
    return isFloat ? floatBuffer.getNumSamples() : left.getSize();
}

//==============================================================================
void MavoSampleBuffer::setSize (int newNumChannels, int newNumSamples)
{
    numChannels = juce::jlimit (1, 2, newNumChannels);
    size = std::max (0, newNumSamples);

    if (isFloat)
    {
        floatBuffer.setSize (numChannels, size, false, false, false);
        return;
    }

    left.allocate (size);
    left.setNumAmounts (0);

    if (numChannels == 2)
    {
        right.allocate (size);
        right.setNumAmounts (0);
    }
    else
    {
        right.reset();
    }

    // The ranges describe samples that are gone; left in place, they would scale down whatever is
    // written next.
    ranges.clear();
}

void MavoSampleBuffer::setSizeWithoutClearing (int newNumChannels, int newNumSamples)
{
    if (! isFloat)
    {
        setSize (newNumChannels, newNumSamples);
        return;
    }

    numChannels = juce::jlimit (1, 2, newNumChannels);
    size = std::max (0, newNumSamples);

    // A buffer made afresh is not marked as cleared, so its memory is not zeroed.
    floatBuffer = juce::AudioBuffer<float> (numChannels, size);
}

void MavoSampleBuffer::clear()
{
    if (isFloat)
    {
        floatBuffer.clear();
        return;
    }

    std::fill (left.getData(), left.getData() + left.getSize(), (std::int16_t) 0);

    if (numChannels == 2)
        std::fill (right.getData(), right.getData() + right.getSize(), (std::int16_t) 0);

    ranges.clear();
}

void MavoSampleBuffer::clear (int start, int count)
{
    if (count <= 0 || start < 0)
        return;

    if (isFloat)
    {
        const int n = std::min (count, floatBuffer.getNumSamples() - start);

        // A buffer marked as cleared is silent throughout, so there is nothing to do.
        if (n > 0 && ! floatBuffer.hasBeenCleared())
            floatBuffer.clear (start, n);

        return;
    }

    for (auto* channel : { &left, &right })
    {
        if (channel == &right && numChannels != 2)
            break;

        const int n = std::min (count, channel->getSize() - start);

        if (n > 0)
            std::fill (channel->getData() + start, channel->getData() + start + n, (std::int16_t) 0);
    }

    // count is above zero here, which matters because an empty interval would drop every range
    // instead of none.
    removeNormalisationRanges (start, start + count);
}

//==============================================================================
void MavoSampleBuffer::cutInterval (int start, int end, bool /*zeroInside*/)
{
    for (int i = 0; i < ranges.size();)
    {
        auto r = ranges[i];

        // A range wholly inside the interval goes. The index stays put, since the next range moves
        // into this slot.
        if (r.start >= start && r.end <= end)
        {
            ranges.remove (i);
            continue;
        }

        // The interval lies inside the range and splits it: cutting 1000 to 2000 out of 0 to 3000
        // leaves 0 to 1000 and 2000 to 3000. r is a copy, so the tail keeps the old end after the
        // first part is shortened. Stepping by two passes over the tail.
        if (r.start < start && r.end > end)
        {
            ranges[i].end = start;
            auto tail = r;
            tail.start = end;
            ranges.insert (i + 1, tail);
            i += 2;
            continue;
        }

        // One side overlaps: cutting 1000 to 2000 turns 1500 to 3000 into 2000 to 3000, and 500 to
        // 1500 into 500 to 1000. Ranges that only touch the interval stay as they are.
        if (r.start >= start && r.start < end)
            ranges[i].start = end;
        else if (r.end > start && r.end <= end)
            ranges[i].end = start;

        ++i;
    }
}

void MavoSampleBuffer::removeNormalisationRanges (int start, int end)
{
    if (start == end)
    {
        ranges.clear();
        return;
    }

    cutInterval (start, end, false);
}

void MavoSampleBuffer::copyFrom (const MavoSampleBuffer& source, int destStart, int sourceStart, int count)
{
    if (count <= 0 || source.isFloat != isFloat || destStart < 0 || sourceStart < 0)
        return;

    // Clamps to what both buffers hold; a start beyond either end makes the count negative, and
    // the copy is left out.
    count = std::min ({ count, size - destStart, source.size - sourceStart });

    if (count <= 0)
        return;

    if (isFloat)
    {
        floatBuffer.copyFrom (0, destStart, source.floatBuffer, 0, sourceStart, count);

        // A mono source feeds both channels of a stereo buffer, here and in the 16-bit path below.
        if (numChannels == 2 && floatBuffer.getNumChannels() > 1)
            floatBuffer.copyFrom (1, destStart, source.floatBuffer, source.numChannels > 1 ? 1 : 0, sourceStart, count);

        return;
    }

    const auto copyChannel = [&] (Int16ChannelBuffer& dest, const Int16ChannelBuffer& src)
    {
        const int n = std::min ({ count, dest.getSize() - destStart, src.getSize() - sourceStart });

        if (n > 0)
            std::copy (src.getData() + sourceStart, src.getData() + sourceStart + n, dest.getData() + destStart);
    };

    copyChannel (left, source.left);

    if (numChannels == 2)
        copyChannel (right, source.numChannels > 1 ? source.right : source.left);

    takeRangesFrom (source, destStart, sourceStart, count);
}

void MavoSampleBuffer::takeRangesFrom (const MavoSampleBuffer& source, int destStart, int sourceStart, int count)
{
    if (count <= 0 || isFloat || source.isFloat)
        return;

    // The old ranges go even when the source has none to give, because the samples they described
    // have been replaced.
    cutInterval (destStart, destStart + count, true);
    ranges.ensureCapacity (ranges.size() + source.ranges.size());

    // Channel 1 of a mono source's copy holds channel 0's samples, so it takes channel 0's
    // shift as well (a mono range carries no right amount).
    const bool rightFromLeft = numChannels == 2 && source.numChannels < 2;

    for (auto r : source.ranges)
    {
        if (rightFromLeft)
            r.rightShift = r.leftShift;

        if (! r.hasAmounts())
            continue;

        // Clips the range to the copied stretch, then moves it. With sourceStart 1000, count 1000
        // and destStart 0, a source range of 500 to 1500 is clipped to 1000 to 1500 and lands at 0
        // to 500.
        r.start = std::max (r.start, sourceStart);
        r.end = std::min (r.end, sourceStart + count);

        if (r.end <= r.start)
            continue;

        r.start += destStart - sourceStart;
        r.end += destStart - sourceStart;
        ranges.addJoining (r);
    }
}

void MavoSampleBuffer::addFrom (const MavoSampleBuffer& source, int sourceStart, int count)
{
    if (count < 1 || source.isFloat != isFloat || sourceStart < 0)
        return;

    // There is no destination offset: the source is mixed in from this buffer's sample 0.
    count = std::min ({ count, size, source.size - sourceStart });

    if (count <= 0)
        return;

    if (isFloat)
    {
        if (source.floatBuffer.hasBeenCleared())
            return;

        for (int ch = 0; ch < std::min (numChannels, floatBuffer.getNumChannels()); ++ch)
        {
            const int sourceChannel = std::min (ch, source.floatBuffer.getNumChannels() - 1);

            // On a silent buffer a copy gives the same result as a sum. The copy takes the cleared
            // mark away, so a second channel goes through addFrom() instead, onto memory that is
            // still zero.
            if (floatBuffer.hasBeenCleared())
                floatBuffer.copyFrom (ch, 0, source.floatBuffer, sourceChannel, sourceStart, count);
            else
                floatBuffer.addFrom (ch, 0, source.floatBuffer, sourceChannel, sourceStart, count);
        }

        return;
    }

    const auto addChannel = [&] (Int16ChannelBuffer& dest, const Int16ChannelBuffer& src)
    {
        const int n = std::min ({ count, dest.getSize(), src.getSize() - sourceStart });
        auto* d = dest.getData();
        const auto* s = src.getData() + sourceStart;

        for (int i = 0; i < n; ++i)
            d[i] = (std::int16_t) (d[i] + s[i]);
    };

    addChannel (left, source.left);

    if (numChannels == 2)
        addChannel (right, source.numChannels > 1 ? source.right : source.left);
}

//==============================================================================
void MavoSampleBuffer::convertToFloat (float* const* channels, int numChannelsToWrite, int start, int count) const
{
    if (isFloat || channels == nullptr || numChannelsToWrite <= 0 || start < 0)
        return;

    count = std::min (count, left.getSize() - start);

    if (count <= 0)
        return;

    const auto convertChannel = [&] (float* dest, const Int16ChannelBuffer& src)
    {
        const auto* s = src.getData() + start;

        for (int i = 0; i < count; ++i)
            dest[i] = (float) s[i] * int16ToFloat;
    };

    // Works in place on samples already converted, so convertChannel() has to run first.
    const auto scaleRanges = [&] (float* dest, bool useLeft)
    {
        for (const auto& r : ranges)
        {
            const int shift = useLeft ? r.leftShift : r.rightShift;

            if (shift == 0)
                continue;

            const int from = std::max (r.start, start);
            const int to = std::min (r.end, start + count);

            // dest[0] stands for sample start, hence the subtraction. For a range of 1024 to 2048
            // and a request of 200 samples from 1500, dest[0] to dest[199] are scaled; a shift of
            // 3 multiplies them by 1/8.
            if (to > from)
                juce::FloatVectorOperations::multiply (dest + (from - start), 1.0f / (float) (1 << std::min (shift, 16)), to - from);
        }
    };

    if (channels[0] != nullptr)
    {
        convertChannel (channels[0], left);
        scaleRanges (channels[0], true);
    }

    if (numChannelsToWrite < 2 || channels[1] == nullptr)
        return;

    // Without enough right samples, channel 1 repeats channel 0, including its left shifts. The
    // finished channel is copied where there is one, and otherwise converted afresh from the left
    // samples.
    if (mono || numChannels == 1 || right.getSize() < start + count)
    {
        if (channels[0] != nullptr)
            juce::FloatVectorOperations::copy (channels[1], channels[0], count);
        else
        {
            convertChannel (channels[1], left);
            scaleRanges (channels[1], true);
        }

        return;
    }

    convertChannel (channels[1], right);
    scaleRanges (channels[1], false);
}

void MavoSampleBuffer::bakeNormalisation (bool keepFloatCopy)
{
    if (isFloat || size == 0 || left.getSize() == 0)
        return;

    juce::AudioBuffer<float> temporary;
    // With keepFloatCopy the converted samples stay in floatBuffer, though the buffer still counts
    // as 16-bit; otherwise they last only for this call.
    auto& target = keepFloatCopy ? floatBuffer : temporary;
    target.setSize (numChannels, left.getSize(), true, false, false);

    float* channels[2] = { target.getWritePointer (0), numChannels > 1 ? target.getWritePointer (1) : nullptr };
    convertToFloat (channels, numChannels, 0, left.getSize());

    const auto bake = [] (Int16ChannelBuffer& channel, const float* values)
    {
        auto* d = channel.getData();

        // The cast to int drops the fraction, so values move towards zero rather than to the
        // nearest integer.
        for (int i = 0; i < channel.getSize(); ++i)
            d[i] = (std::int16_t) (int) (values[i] * 32767.0f);
    };

    bake (left, channels[0]);

    if (numChannels == 2 && right.getSize() > 0 && channels[1] != nullptr)
        bake (right, channels[1]);

    // The shifts are now part of the samples; keeping the ranges would make the next conversion
    // apply them twice.
    ranges.clear();
}

//==============================================================================
void MavoSampleBuffer::prepareNormalisationTables (juce::int64 startSample)
{
    // Segments are counted from the start of a block, so a decode that begins inside one needs its
    // distance from there. A negative start counts as 0.
    const int offset = startSample > 0 ? (int) (startSample % samplesPerBlock) : 0;
    const int length = getWritableSize();

    for (auto* channel : { &left, &right })
    {
        if (channel == &right && numChannels != 2)
            break;

        channel->normalisationOffset = offset;
        channel->normalised = (offset + length) > 0;

        // Extra amounts are asked for only when the inner ones cannot cover the offset plus the
        // length. With 1024-sample segments, offset 1000 and length 20000 give 21000 / 1024 + 4 =
        // 24; the division rounds down, and the added 4 covers the partly used last segment.
        const int needed = (offset + length) > samplesPerSegment * Int16ChannelBuffer::numInnerAmounts
                               ? (offset + length) / samplesPerSegment + 4
                               : 0;
        channel->setNumAmounts (needed);
    }

    const int segments = size / samplesPerSegment;
    // This equals the larger of 16 and segments + 3, as 13 segments also give 16. It leaves room
    // for one range per whole segment and a few more.
    ranges.ensureCapacity (segments < 14 ? 16 : segments + 3);
}

void MavoSampleBuffer::buildNormalisationRanges (int numSamples)
{
    const int n = std::min (std::max (numSamples, 0), getWritableSize());
    int currentIndex = -1;

    for (int pieceStart = 0; pieceStart < n;)
    {
        // Pieces end on segment borders of the stream, not of the buffer. With offset 1000 and
        // 1024-sample segments, the first piece is 0 to 24 and the next 24 to 1048. The last is
        // cut at n.
        const int segment = (left.normalisationOffset + pieceStart) / samplesPerSegment;
        const int pieceEnd = std::min (n, (segment + 1) * samplesPerSegment - left.normalisationOffset);

        NormalisationRange piece;
        piece.leftShift = left.getAmountForSample (pieceStart);
        piece.rightShift = numChannels == 2 ? right.getAmountForSample (pieceStart) : 0;
        piece.start = pieceStart;
        piece.end = pieceEnd;
        pieceStart = pieceEnd;

        // Pieces without amounts would be dropped at the end anyway; they only break a run.
        if (! piece.hasAmounts())
        {
            currentIndex = -1;
            continue;
        }

        // A piece that carries on the current run with equal amounts on both channels just
        // lengthens it.
        if (currentIndex >= 0 && ranges[currentIndex].hasSameAmounts (piece) && ranges[currentIndex].end == piece.start)
        {
            ranges[currentIndex].end = piece.end;
            continue;
        }

        ranges.addJoining (piece);
        currentIndex = -1;

        // addJoining() may have merged the piece into a range already there, so the run is found
        // again by its amounts and end. If none matches, the index stays -1 and the next piece
        // goes through addJoining() too.
        for (int i = 0; i < ranges.size(); ++i)
            if (ranges[i].hasSameAmounts (piece) && ranges[i].end == piece.end)
                currentIndex = i;
    }

    ranges.removeEmptyRanges();
}

} // namespace mavo
