#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace kobu::simple_css
{

/** Reads the "transform" property: a text of transform functions such as
    "translate(10px, 20%)rotate(45deg)scale(2)" becomes a list of TransformData, one per
    function, which turns into an affine transform about the centre of a box, interpolates
    towards another list while a transition runs, and writes itself back as text.

    Translations are in pixels (a percentage of the box's width for the first value, of its
    height for the second), angles in radians ("deg" converted), scales and shears as plain
    factors (50% is 0.5). A single value applies to both axes. The axis variants (translateX,
    scaleY ...) act as their base function: the values decide the axes, not the name. An
    unknown function changes nothing.
*/
class TransformParser
{
public:
    /** The transform functions, in the order of the keyword database's "transform" list. */
    enum class TransformType : int
    {
        none, matrix,
        translate, translateX, translateY, translateZ,
        scale, scaleX, scaleY, scaleZ,
        rotate, rotateX, rotateY, rotateZ,
        skew, skewX, skewY,
        numTransformTypes
    };

    /** One transform function and its values. */
    struct TransformData
    {
        /** An entry of the type with both values at the type's default (1 for the scales and
            shears, else 0) and no values given.
        */
        static TransformData withDefaults (TransformType type) noexcept;

        /** The default value of a type: 1 for scale and skew, 0 for the others. */
        static float getDefaultValue (TransformType type) noexcept;

        /** The functions applied in list order about the centre: the first function of the
            text acts first on the box.
        */
        static juce::AffineTransform toTransform (const std::vector<TransformData>& list, juce::Point<float> centre);

        /** The text form that parse() reads back to the same list: the functions apart by
            a space, their values as plain numbers ("rotate(0.785398) scale(2)"; a function
            that changes nothing is "none").
        */
        static juce::String toString (const std::vector<TransformData>& list);

        TransformType type = TransformType::none;
        float values[2] = { 0.0f, 0.0f };
        int numValues = 0;
    };

    /** The functions of a text; area is the box that percentages of translations refer to.
        White space between functions is skipped and ends a name (a name without "(" has
        no values); names and values longer than 20 characters
        are cut; an expression that does not parse gives 16 and one that is not a normal
        number 0; values after the second are ignored.
    */
    static std::vector<TransformData> parse (const juce::String& text, juce::Rectangle<float> area);

    /** The list between a and b at t, entry by entry: an entry that one side lacks stands in
        with the other side's type at its defaults; the larger of two types wins.
    */
    static std::vector<TransformData> interpolate (const std::vector<TransformData>& a,
                                                   const std::vector<TransformData>& b, float t);

    static constexpr int maxNameLength = 20;
    static constexpr int maxValueLength = 20;
};

} // namespace kobu::simple_css
