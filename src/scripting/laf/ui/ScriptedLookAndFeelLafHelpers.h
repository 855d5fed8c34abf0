#pragma once

// The property names, colour ids and small helpers that the ScriptedLookAndFeel::Laf*.cpp
// files share when they build the objects given to the paint functions.

#include "scripting/laf/ui/ScriptedLookAndFeelLaf.h"

#include "scripting/api/ApiClass.h"
#include "ui/laf/ModulationDisplayProperties.h"
#include "ui/tiles/FloatingTile.h"
#include "ui/tiles/FloatingTileContent.h"

namespace kobu::ScriptingObjects
{

namespace scriptedLafHelpers
{
    /** A property name of the objects given to paint functions, written as a literal: several
        objects are built per widget and paint, and each name is looked up in JUCE's
        identifier pool once per process.
    */
    inline juce::Identifier scriptedLafName (const char* literal)
    {
        return ApiClass::getLiteralIdentifier (literal);
    }

    /** The colour ids of script components that the property objects carry. */
    namespace scriptedLafColours
    {
        constexpr int bg = (int) 0xff123535;
        constexpr int item1 = (int) 0xff123533;
        constexpr int item2 = (int) 0xff123534;
        constexpr int text = (int) 0xff123536;
    }

    inline FloatingTile* scriptedLafFindTile (juce::Component& c)
    {
        return c.findParentComponentOfClass<FloatingTile>();
    }

    inline juce::String scriptedLafTileType (juce::Component& c)
    {
        if (auto* tile = scriptedLafFindTile (c))
            if (auto* content = tile->getCurrentContent())
                return content->getTypeId().toString();

        return {};
    }

    /** Writes the four colours of a script component in the order the paint functions see.
        The modulation drag drawings name their first item colour "itemColour" (not
        "itemColour1" as most drawings do): scripts written for the popup read that key.
    */
    inline void scriptedLafWriteColours (juce::DynamicObject& obj, juce::Component& c,
                                         const char* firstItemColourName = "itemColour1")
    {
        using L = ScriptedLookAndFeel::Laf;
        L::setColourProperty (obj, scriptedLafName ("bgColour"), c, scriptedLafColours::bg);
        L::setColourProperty (obj, scriptedLafName (firstItemColourName), c, scriptedLafColours::item1);
        L::setColourProperty (obj, scriptedLafName ("itemColour2"), c, scriptedLafColours::item2);
        L::setColourProperty (obj, scriptedLafName ("textColour"), c, scriptedLafColours::text);
    }

    inline juce::var scriptedLafAreaOf (juce::Component& c)
    {
        return ScriptedLookAndFeel::Laf::rectangleToScriptValue (c.getLocalBounds().toFloat());
    }

    /** The seven modulation keys of a slider; without active modulation "valueNormalized"
        is the slider's own position.
    */
    inline void scriptedLafWriteModulation (juce::DynamicObject& obj, juce::Slider& s)
    {
        auto values = readModulationDisplayValues (s.getProperties());

        if (! values.modulationActive)
            values.valueNormalized = ScriptedLookAndFeel::Laf::getProportion (s.getMinimum(), s.getMaximum(), s.getSkewFactor(), s.getValue());

        // The keys and order of ModulationDisplayValue::writeToDynamicObject(), under names
        // made once: each knob of every paint writes them.
        auto& p = obj.getProperties();
        p.set (scriptedLafName ("valueNormalized"), values.valueNormalized);
        p.set (scriptedLafName ("scaledValue"), values.scaledValue);
        p.set (scriptedLafName ("addValue"), values.addValue);
        p.set (scriptedLafName ("modulationActive"), values.modulationActive);
        p.set (scriptedLafName ("modMinValue"), values.modMinValue);
        p.set (scriptedLafName ("modMaxValue"), values.modMaxValue);
        p.set (scriptedLafName ("lastModValue"), values.lastModValue);
    }
} // namespace scriptedLafHelpers

} // namespace kobu::ScriptingObjects
