/*
 * Keeps nine named values with defaults and derives one font from them. The constructor registers
 * the defaults and then loads empty data, so the font is set before any real data arrives. Reads
 * go by name through indexOf() to the value at that position, and the number and colour getters
 * convert what comes back. The font is rebuilt on loading, not on reading.
 */
#include "scripting/components/ui/ScriptValuePopupProperties.h"

#include "frontend/controller/MainController.h"
#include "scripting/engine/ColourValueFromVar.h"

#include <cmath>

namespace kobu
{

ScriptValuePopupProperties::ScriptValuePopupProperties (MainController* mc)
    : ControlledObject (mc)
{
    juce::Array<std::pair<juce::Identifier, juce::var>> defaults;

    for (const auto& id : getPropertyIds())
        defaults.add ({ id, getDefaultValue (id) });

    setDefaultValues (defaults);
    fromDynamicObject ({});
}

int ScriptValuePopupProperties::indexOf (const juce::Identifier& id) const
{
    for (int i = 0; i < getNumDefaultableProperties(); ++i)
        if (getDefaultablePropertyId (i) == id)
            return i;

    return -1;
}

const juce::Array<juce::Identifier>& ScriptValuePopupProperties::getPropertyIds()
{
    static const juce::Array<juce::Identifier> ids { "fontName", "fontSize", "borderSize", "borderRadius", "margin",
                                                     "bgColour", "itemColour", "itemColour2", "textColour" };
    return ids;
}

juce::var ScriptValuePopupProperties::getDefaultValue (const juce::Identifier& id)
{
    static const juce::NamedValueSet defaults = []
    {
        juce::NamedValueSet d;
        d.set ("fontName", "Default");
        d.set ("fontSize", 14.0);
        d.set ("borderSize", 2.0);
        d.set ("borderRadius", 2.0);
        d.set ("margin", 3.0);
        // The 64-bit cast keeps the ARGB number positive: 0xFFFFFFFF stays 4294967295, where a
        // 32-bit int would hold -1.
        d.set ("bgColour", (juce::int64) 0xFFFFFFFF);
        d.set ("itemColour", (juce::int64) 0xAA222222);
        d.set ("itemColour2", (juce::int64) 0xAA222222);
        d.set ("textColour", (juce::int64) 0xFFFFFFFF);
        return d;
    }();

    return defaults[id];
}

void ScriptValuePopupProperties::fromDynamicObject (const juce::var& data)
{
    // The base class takes the data first, so that the two reads below see the new values.
    ObjectWithDefaultProperties::fromDynamicObject (data);

    const auto name = getProperty ("fontName").toString();
    const auto size = getFloat ("fontSize");

    if (auto* mc = getMainController())
        font = mc->getFontFromString (name, size).withHeight (size);
    else
        font = juce::Font (size);
}

juce::var ScriptValuePopupProperties::getProperty (const juce::Identifier& id) const
{
    const auto index = indexOf (id);
    return index >= 0 ? getValue (index).getValue() : juce::var();
}

float ScriptValuePopupProperties::getFloat (const juce::Identifier& id) const
{
    // A void value, as an unknown name gives, converts to 0; NaN and infinity are turned into 0 as
    // well.
    const auto v = (float) (double) getProperty (id);
    return std::isfinite (v) ? v : 0.0f;
}

juce::Colour ScriptValuePopupProperties::getColour (const juce::Identifier& id) const
{
    return juce::Colour (getColourValueFromVar (getProperty (id)));
}

juce::Rectangle<float> ScriptValuePopupProperties::getGeometry() const
{
    // The rectangle is only a carrier for three numbers: x, y and width. The defaults give (2, 2,
    // 3, 0).
    return { getFloat ("borderRadius"), getFloat ("borderSize"), getFloat ("margin"), 0.0f };
}

float ScriptValuePopupProperties::getTextWidth (const juce::String& t) const
{
    const auto name = getProperty ("fontName").toString();
    const auto* mc = getMainController();

    // Without a controller, or for a name it has no typeface for, the font measures the text
    // itself. Both ways use the font's height.
    if (mc != nullptr && name != "Default" && mc->findCustomTypeface (name) != nullptr)
        return mc->getStringWidth (t, name, font.getHeight());

    return font.getStringWidthFloat (t);
}

} // namespace kobu
