/*
 * Measures how many bits a run of signed 16-bit samples needs and lends out the packer for that
 * depth. getBitDepth() reduces the values to their two extremes, getBitDepthOfRange() turns these
 * into a depth, and the caller takes that depth to getCompressor(). The packers are built once and
 * handed out by reference, so the set must outlive their use.
 */
#include "streaming/codec/BitCompressorSet.h"

#include "streaming/codec/compressors/EightBit.h"
#include "streaming/codec/compressors/FourBit.h"
#include "streaming/codec/compressors/FourteenBit.h"
#include "streaming/codec/compressors/OneBit.h"
#include "streaming/codec/compressors/SixBit.h"
#include "streaming/codec/compressors/SixteenBit.h"
#include "streaming/codec/compressors/TenBit.h"
#include "streaming/codec/compressors/TwelveBit.h"
#include "streaming/codec/compressors/TwoBit.h"
#include "streaming/codec/compressors/ZeroBit.h"

#include <algorithm>
#include <cassert>

namespace mavo
{

std::uint8_t getBitDepth (const std::int16_t* values, int count) noexcept
{
    if (count <= 0)
        return 0;

    // Two reductions the compiler vectorises (in 16-bit lanes); the depth follows from the
    // extremes.
    std::int16_t lowest = values[0];
    std::int16_t highest = values[0];

    for (int i = 1; i < count; ++i)
    {
        lowest = std::min (lowest, values[i]);
        highest = std::max (highest, values[i]);
    }

    return getBitDepthOfRange (lowest, highest);
}

std::uint8_t getBitDepthOfRange (int lowest, int highest) noexcept
{
    if (lowest == 0 && highest == 0)
        return 0;

    // One bit has no room for a sign, so it only suits 0 and 1: a range of -1 to 0 goes on and
    // gets depth 2.
    if (lowest >= 0 && highest <= 1)
        return 1;

    // Worked out in int, since 32768 does not fit 16 bits. Extremes of -5 and 7 give 7 and so
    // depth 4; a lowest value of -8 gives 8, which is not below 2^3, and so depth 5.
    const int magnitude = std::max (highest, -lowest);
    int depth = 2;

    while (depth < 16 && magnitude >= (1 << (depth - 1)))
        ++depth;

    return (std::uint8_t) depth;
}

//==============================================================================
BitCompressorSet::BitCompressorSet()
{
    using namespace BitCompressors;

    compressors[0] = std::make_unique<ZeroBit>();
    compressors[1] = std::make_unique<OneBit>();
    compressors[2] = std::make_unique<TwoBit>();
    compressors[3] = std::make_unique<FourBit>();
    compressors[4] = std::make_unique<FourBit>();
    compressors[5] = std::make_unique<SixBit>();
    compressors[6] = std::make_unique<SixBit>();
    compressors[7] = std::make_unique<EightBit>();
    compressors[8] = std::make_unique<EightBit>();
    compressors[9] = std::make_unique<TenBit>();
    compressors[10] = std::make_unique<TenBit>();
    compressors[11] = std::make_unique<TwelveBit>();
    compressors[12] = std::make_unique<TwelveBit>();
    compressors[13] = std::make_unique<FourteenBit>();
    compressors[14] = std::make_unique<FourteenBit>();
    compressors[15] = std::make_unique<SixteenBit>();
    compressors[16] = std::make_unique<SixteenBit>();
}

BitCompressorSet::~BitCompressorSet()
{
    for (auto i = compressors.size(); i-- > 0;)
        compressors[i].reset();
}

const BitCompressors::Base& BitCompressorSet::getCompressor (int bitDepth) const noexcept
{
    assert (isValidWidth (bitDepth));
    // Where asserts are compiled out, the clamp still keeps the index inside the array: 17 takes
    // the 16-bit packer, -1 the zero-bit one.
    return *compressors[(size_t) std::clamp (bitDepth, 0, maxBitDepth)];
}

} // namespace mavo
