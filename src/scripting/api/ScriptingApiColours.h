#pragma once

#include "scripting/api/ApiClass.h"

namespace kobu::ScriptingApi
{

/** The script object "Colours": colours as 32-bit integers 0xAARRGGBB and what derives new
    ones from them.

    Its 139 constants name colours: "transparentBlack", "transparentWhite" and the named
    colours of CSS (grey spellings only; "darkgrey" is 0xFF555555, darker than "grey"). A
    constant holds its colour as an unsigned value (opaque white is 4294967295); a method
    returns its colour as a signed 32-bit value with the same bits (opaque red is -65536).

    The twelve methods are pure functions of their arguments, so a call with constant
    arguments is itself a constant: "withAlpha", "withHue", "withBrightness", "withSaturation"
    (each with the value clamped to 0 ... 1), "withMultipliedAlpha", "withMultipliedBrightness",
    "withMultipliedSaturation" (a negative factor counts as 0), "mix" (colour1, colour2,
    proportion: JUCE's premultiplied interpolation), "toVec4" and "fromVec4" (red, green,
    blue and alpha as fractions), "toHsl" and "fromHsl" (hue, saturation, lightness, alpha).

    A colour argument is read with getColourValueFromVar(): an integer, a "0x" hexadecimal or
    a decimal text; anything else, doubles included, is transparent black. "fromVec4" and
    "fromHsl" give 0 for anything but an array of four numbers; "fromVec4" keeps the low 8
    bits of each scaled fraction without clamping.

    The object holds no state and no processor. Only script MIDI processors register it.
*/
class Colours : public ApiClass
{
public:
    static constexpr int numColourConstants = 139;

    Colours();
    ~Colours() override;

    juce::Identifier getObjectName() const override;

    //==============================================================================
    // The method bodies, on colour integers.

    static juce::uint32 withAlpha (juce::uint32 colour, float alpha) noexcept;
    static juce::uint32 withHue (juce::uint32 colour, float hue) noexcept;
    static juce::uint32 withBrightness (juce::uint32 colour, float brightness) noexcept;
    static juce::uint32 withSaturation (juce::uint32 colour, float saturation) noexcept;
    static juce::uint32 withMultipliedAlpha (juce::uint32 colour, float factor) noexcept;
    static juce::uint32 withMultipliedBrightness (juce::uint32 colour, float factor) noexcept;
    static juce::uint32 withMultipliedSaturation (juce::uint32 colour, float factor) noexcept;
    static juce::uint32 mix (juce::uint32 colour1, juce::uint32 colour2, float proportion) noexcept;

    static juce::var toVec4 (juce::uint32 colour);
    static juce::uint32 fromVec4 (const juce::var& fractions) noexcept;
    static juce::var toHsl (juce::uint32 colour);
    static juce::uint32 fromHsl (const juce::var& hsla) noexcept;

private:
    JUCE_DECLARE_NON_COPYABLE (Colours)
};

} // namespace kobu::ScriptingApi
