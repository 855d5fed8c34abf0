#include "Int16SampleConversion.h"

#include <algorithm>
#include <cmath>

namespace mavo::tool
{

namespace
{
    /** The nearest 16-bit value (infinities give the ends of the range). */
    std::int16_t roundIntoInt16 (double scaled) noexcept
    {
        return (std::int16_t) std::clamp (std::nearbyint (scaled), -32768.0, 32767.0);
    }
} // namespace

std::int16_t Int16SampleConversion::fromInputSample (float sample) noexcept
{
    if (sample != sample)
        return 0;

    return roundIntoInt16 ((double) sample * 32768.0);
}

std::int16_t Int16SampleConversion::fromDecodedSample (float sample, bool legacyStream) noexcept
{
    if (sample != sample)
        return 0;

    return roundIntoInt16 ((double) sample * (legacyStream ? 32768.0 : 32767.0));
}

} // namespace mavo::tool
