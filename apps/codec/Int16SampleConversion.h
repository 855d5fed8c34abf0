#pragma once

#include <cstdint>

namespace mavo::tool
{

/** The conversions that make the codec tool exact for 16-bit material.

    JUCE's readers deliver a 16-bit file as value / 32768; the tool takes each input sample back
    as that 16-bit value and writes the values themselves into the stream (the writer's 16-bit
    path), so every value, -32768 included, is stored as it is. The stream's reader delivers
    value / 32767, which the tool turns back into the 16-bit value when it decodes.
*/
struct Int16SampleConversion
{
    /** A sample as JUCE's readers deliver it (a 16-bit file's value / 32768; deeper files in
        the same scale) as the nearest 16-bit value (-32768 to 32767); 0 for a value that is not
        a number.
    */
    static std::int16_t fromInputSample (float sample) noexcept;

    /** A decoded float back as the stream's 16-bit value: the stream's reader delivers
        value / 32767 (a normalised stretch divided by its shift on top), a legacy stream
        value / 32768. 0 for a value that is not a number.
    */
    static std::int16_t fromDecodedSample (float sample, bool legacyStream) noexcept;
};

} // namespace mavo::tool
