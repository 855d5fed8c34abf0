/*
 * Answers the default of a dynamic component's property from a table that is built on the first
 * request and only read afterwards. The builder copies a list of identifiers and values into a
 * NamedValueSet, and getDefaultProperty() looks the id up there.
 */
#include "scripting/components/dynamic/ComponentPropertyDefaults.h"

#include "identifiers/SharedIdentifiers.h"

namespace kobu
{

namespace
{
    struct DynamicDefaultEntry
    {
        // Points at the shared identifier, which has to exist when the table is built; the pointer
        // is not kept beyond that.
        const juce::Identifier* id;
        juce::var value;
    };

    juce::NamedValueSet makeDynamicComponentDefaults()
    {
        namespace C = dyncomp::ComponentIds;

        // The type of each literal becomes the type of the var: 0 is an int, 0.0 a double, false a
        // bool. The colours are cast to int64 because 0x80000000 is 2147483648, one more than a
        // signed 32-bit int can hold.
        const DynamicDefaultEntry entries[] =
        {
            { &C::id,              juce::String() },
            { &C::type,            juce::String() },
            { &C::text,            juce::String() },
            { &C::enabled,         true },
            { &C::visible,         true },
            { &C::tooltip,         juce::String() },
            { &C::class_,          juce::String() },
            { &C::defaultValue,    0.0 },
            { &C::useUndoManager,  false },
            { &C::elementStyle,    juce::String() },
            { &C::parentComponent, juce::String() },
            { &C::x,               0 },
            { &C::y,               0 },
            { &C::width,           128 },
            { &C::height,          50 },
            { &C::isMomentary,     false },
            { &C::radioGroupId,    0 },
            { &C::setValueOnClick, false },
            { &C::useCustomPopup,  false },
            { &C::items,           juce::String() },
            { &C::editable,        true },
            { &C::multiline,       false },
            { &C::updateEachKey,   false },
            { &C::min,             0.0 },
            { &C::max,             1.0 },
            { &C::middlePosition,  -10 },
            { &C::stepSize,        0.01 },
            { &C::mode,            juce::String() },
            { &C::suffix,          juce::String() },
            { &C::style,           juce::String ("Knob") },
            { &C::showValuePopup,  false },
            { &C::processorId,     juce::String() },
            { &C::parameterId,     juce::String() },
            { &C::filmstripImage,  juce::String() },
            { &C::numStrips,       64 },
            { &C::isVertical,      true },
            { &C::scaleFactor,     1.0 },
            { &C::popupMenuAlign,  false },
            { &C::index,           0 },
            { &C::bgColour,        (juce::int64) 0x80000000 },
            { &C::itemColour,      (juce::int64) 0x33FFFFFF },
            { &C::itemColour2,     (juce::int64) 0x33FFFFFF },
            { &C::textColour,      (juce::int64) 0xCCFFFFFF },
        };

        juce::NamedValueSet defaults;

        // Setting an id again replaces its value, so of two entries with the same id the later one
        // would win.
        for (const auto& e : entries)
            defaults.set (*e.id, e.value);

        return defaults;
    }
} // namespace

juce::var dyncomp::getDefaultProperty (const juce::Identifier& id)
{
    static const juce::NamedValueSet defaults = makeDynamicComponentDefaults();

    // The pointer tells a missing entry from one whose default is an empty string or false; only
    // the missing one falls through to the void var.
    if (auto* v = defaults.getVarPointer (id))
        return *v;

    return {};
}

} // namespace kobu
