#pragma once

#include "ui/css/ColourInfo.h"

namespace kobu::simple_css
{

/** A border whose sides differ in width or colour: one area and colour per side (top, left,
    bottom, right), with the uniform "border-width" and "border-color" it was made from.

    StyleSheet::getNonUniformBorder() computes it; when it is active, the box painters draw it
    with draw() instead of stroking the outline. The default value is inactive.
*/
struct NonUniformBorderData
{
    /** The sides, in the order of their indices. */
    enum Side
    {
        top = 0,
        left,
        bottom,
        right,
        notASide
    };

    struct SideData
    {
        juce::Rectangle<float> area;
        ColourInfo colour;
    };

    /** The side that a property name starting with "border-" names ("border-top-width" and
        "border-top-left-radius" name the top), and the name without "border-"; notASide (and
        the name unchanged) for any other name.
    */
    static int getBorderSide (juce::String& name);

    /** True when two colours differ in their flat colour or in their gradient (end points,
        kind, or any stop).
    */
    static bool differ (const ColourInfo& a, const ColourInfo& b);

    /** Fills every side that is not fully transparent as a quadrilateral whose two ends are
        cut at 45 degrees by the side's own thickness, with its gradient or flat colour.
    */
    void draw (juce::Graphics& g) const;

    SideData sides[4];
    juce::Rectangle<float> totalArea;
    float borderWidth = 0.0f;
    ColourInfo borderColour;
    bool active = false;
};

} // namespace kobu::simple_css
