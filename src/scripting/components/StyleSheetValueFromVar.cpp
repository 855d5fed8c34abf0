/*
 * Converts by kind, and a value without a conversion passes through unchanged.
 */
#include "scripting/components/StyleSheetValueFromVar.h"

#include "scripting/engine/ColourValueFromVar.h"
#include "scripting/graphics/PathObject.h"

namespace kobu
{

juce::var getStyleSheetValueFromVar (const juce::var& value, const juce::String& kind)
{
    if (kind == "path")
    {
        if (auto* path = dynamic_cast<ScriptingObjects::PathObject*> (value.getObject()))
            return path->toBase64();

        return value;
    }

    // Hexadecimal text has no leading zeros, so a colour 0x00FF0000 gives "ff0000" and needs the
    // padding to become "#00FF0000".
    if (kind == "color")
        return "#" + juce::String::toHexString ((int) getColourValueFromVar (value)).paddedLeft ('0', 8).toUpperCase();

    return value;
}

} // namespace kobu
