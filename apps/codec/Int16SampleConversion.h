#pragma once

#include <cstdint>

namespace mavo::tool
{

/** The conversions that make the codec tool exact for 16-bit material.

    A mavo stream holds 16-bit values; its encoder takes floats and converts them with its own
    rule (x * 32767 rounded to the nearest integer, and in normalisation mode 2 the shifted
    value truncated), while JUCE's readers deliver a 16-bit file as value / 32768. Feeding the
    encoder the reader's floats would change about half the samples by one step. The tool
    therefore takes each input sample as a 16-bit value, hands the encoder a float that both
    of the encoder's rules turn back into exactly that value, and decodes to 16-bit values
    again with the inverse of the reader's scale.

    The stream holds -32767 to 32767: the one 16-bit value outside, -32768, becomes -32767.
*/
struct Int16SampleConversion
{
    /** A sample as JUCE's readers deliver it (a 16-bit file's value / 32768; deeper files
        in the same scale) as the nearest value the stream holds (-32767 to 32767); 0 for a
        value that is not a number.
    */
    static std::int16_t fromInputSample (float sample) noexcept;

    /** The float the encoder converts into exactly this value, in both normalisation modes. */
    static float toEncoderInput (std::int16_t value) noexcept;

    /** A decoded float back as the stream's 16-bit value: the stream's reader delivers
        value / 32767 (a normalised stretch divided by its shift on top), a legacy stream
        value / 32768. 0 for a value that is not a number.
    */
    static std::int16_t fromDecodedSample (float sample, bool legacyStream) noexcept;
};

} // namespace mavo::tool
