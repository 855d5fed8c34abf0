#pragma once

#include "scripting/api/PlaceholderApiObject.h"

namespace kobu::ScriptingApi
{

/** The script object "Colours": colours as 32-bit integers 0xAARRGGBB and what derives new
    ones from them.

    Its twelve methods are in place, in their order ("withAlpha", "withHue",
    "withBrightness", "withSaturation", "withMultipliedAlpha", "withMultipliedBrightness",
    "withMultipliedSaturation" with two arguments, "mix" with three, "toVec4", "fromVec4",
    "toHsl", "fromHsl" with one); their bodies and the named colour constants come later. The
    object is bound to no processor. Only script MIDI processors register it.
*/
class Colours : public PlaceholderApiObject
{
public:
    Colours();
    ~Colours() override;

    juce::Identifier getObjectName() const override;

private:
    JUCE_DECLARE_NON_COPYABLE (Colours)
};

} // namespace kobu::ScriptingApi
