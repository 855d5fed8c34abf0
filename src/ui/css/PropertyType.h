#pragma once

#include <juce_core/juce_core.h>

namespace kobu::simple_css
{

/** The group of a property name, which decides how the builder stores its declarations and
    whether a sheet has something to paint (see getPropertyType()).
*/
enum class PropertyType : int
{
    Layout = 0,         ///< "padding...", "margin...", "layout..."
    Positioning,        ///< "left", "width", "opacity", "gap" and the other box positions
    Transform,          ///< "transform"
    Border,             ///< "border..." except the radii
    BorderRadius,       ///< "border...radius"
    Background,         ///< "background..."
    Transition,         ///< "transition..."
    Shadow,             ///< "...-shadow"
    Font,               ///< "font...", "letter...", "line..."
    Variable,           ///< "--name", or a "var(--" reference
    Other               ///< everything else
};

/** The kind of a value text (see Parser::getValueType()). Time is never detected: callers
    ask for it when a text is a duration.
*/
enum class ValueType : int
{
    Undefined = 0,
    Colour,
    Gradient,
    Size,
    Number,
    Time,
    Variable
};

/** The group of a property name, by these tests in order: "--" or "var(--" at the start
    (Variable), "transform", "border...radius", "border...", "padding...", the box positions,
    "margin...", "layout...", "background...", "transition...", "...-shadow", "font...",
    "letter..." or "line..." (Font), else Other.
*/
PropertyType getPropertyType (const juce::String& name);

/** True for the groups whose properties make a sheet paint something: transform, border,
    border radius, background, shadow, font and variables.
*/
bool isPaintPropertyType (PropertyType type) noexcept;

} // namespace kobu::simple_css
