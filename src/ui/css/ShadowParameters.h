#pragma once

#include <juce_graphics/juce_graphics.h>

namespace kobu::simple_css
{

/** One layer of a shadow: its colour, blur radius, offset and spread in pixels, and whether it
    falls inside the shape (an inset shadow) or around it (a drop shadow).

    The blur radius is the CSS one: the shadow's edge fades over about the radius on either
    side of the (offset and spread) shape's outline.
*/
struct ShadowParameters
{
    bool operator== (const ShadowParameters& other) const noexcept
    {
        return colour == other.colour && radius == other.radius && offset == other.offset
            && spread == other.spread && inner == other.inner;
    }

    bool operator!= (const ShadowParameters& other) const noexcept   { return ! (*this == other); }

    juce::Colour colour { 0xff000000 };
    int radius = 0;
    juce::Point<int> offset;
    int spread = 0;
    bool inner = false;
};

} // namespace kobu::simple_css
