#include "Int16SampleConversion.h"

#include <algorithm>
#include <cmath>

namespace mavo::tool
{

namespace
{
    /** The nearest whole number from lowest to 32767 (infinities give the ends). */
    std::int16_t roundInto (double scaled, double lowest) noexcept
    {
        return (std::int16_t) std::clamp (std::nearbyint (scaled), lowest, 32767.0);
    }
} // namespace

std::int16_t Int16SampleConversion::fromInputSample (float sample) noexcept
{
    if (sample != sample)
        return 0;

    return roundInto ((double) sample * 32768.0, -32767.0);
}

float Int16SampleConversion::toEncoderInput (std::int16_t value) noexcept
{
    // value / 32767 rounded to a float: times 32767 in float precision that gives the value
    // exactly (mode 2 scales it by a power of two first, which changes nothing of that), and
    // in double precision a number that rounds to it. The codec tests check every value.
    return (float) ((double) value / 32767.0);
}

std::int16_t Int16SampleConversion::fromDecodedSample (float sample, bool legacyStream) noexcept
{
    if (sample != sample)
        return 0;

    return roundInto ((double) sample * (legacyStream ? 32768.0 : 32767.0), -32768.0);
}

} // namespace mavo::tool
