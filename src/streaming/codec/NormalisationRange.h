#pragma once

#include <cstdint>

namespace mavo
{

/** The shift amounts of a stretch [start, end) of a 16-bit sample buffer: the stored values of
    channel 0 are the samples times 2^leftShift, those of channel 1 times 2^rightShift.
*/
struct NormalisationRange
{
    std::uint8_t leftShift = 0;
    std::uint8_t rightShift = 0;
    std::int32_t start = 0;
    std::int32_t end = 0;

    bool hasAmounts() const noexcept                                 { return leftShift != 0 || rightShift != 0; }
    bool hasSameAmounts (const NormalisationRange& other) const noexcept
    {
        return leftShift == other.leftShift && rightShift == other.rightShift;
    }
};

} // namespace mavo
