/*
 * Finds the side that a border property names, compares side colours and paints the four sides.
 * The Side values double as indices into the sides array, so the loop in draw() and the order of
 * the enum belong together.
 */
#include "ui/css/NonUniformBorderData.h"

namespace kobu::simple_css
{

int NonUniformBorderData::getBorderSide (juce::String& name)
{
    if (! name.startsWith ("border-"))
        return notASide;

    // The 7 characters of "border-" go even when no side follows: "border-top-width" leaves
    // "top-width", and "border-width" leaves "width" with notASide.
    name = name.substring (7);

    if (name.startsWith ("top"))       return top;
    if (name.startsWith ("left"))      return left;
    if (name.startsWith ("right"))     return right;
    if (name.startsWith ("bottom"))    return bottom;

    return notASide;
}

bool NonUniformBorderData::differ (const ColourInfo& a, const ColourInfo& b)
{
    if (a.colour != b.colour)
        return true;

    const auto& ga = a.gradient;
    const auto& gb = b.gradient;

    // The numbers of stops are compared first, so the loop below can use one index for both
    // gradients.
    if (ga.point1 != gb.point1 || ga.point2 != gb.point2 || ga.isRadial != gb.isRadial
        || ga.getNumColours() != gb.getNumColours())
        return true;

    for (int i = 0; i < ga.getNumColours(); ++i)
        if (ga.getColourPosition (i) != gb.getColourPosition (i) || ga.getColour (i) != gb.getColour (i))
            return true;

    return false;
}

void NonUniformBorderData::draw (juce::Graphics& g) const
{
    for (int i = 0; i < 4; ++i)
    {
        const auto& side = sides[i];

        // A gradient with stops is drawn even if the flat colour is transparent.
        if (side.colour.colour.getAlpha() == 0 && side.colour.gradient.getNumColours() == 0)
            continue;

        const auto x = side.area.getX(), y = side.area.getY();
        const auto w = side.area.getWidth(), h = side.area.getHeight();

        juce::Path p;

        switch (i)
        {
            case top:
                // The thickness here is the height: an area of 100 by 4 at the origin gives the
                // corners (0, 0), (100, 0), (96, 4) and (4, 4). For left and right the width takes
                // that role.
                p.startNewSubPath (x, y);
                p.lineTo (x + w, y);
                p.lineTo (x + w - h, y + h);
                p.lineTo (x + h, y + h);
                break;

            case left:
                p.startNewSubPath (x, y);
                p.lineTo (x + w, y + w);
                p.lineTo (x + w, y + h - w);
                p.lineTo (x, y + h);
                break;

            case bottom:
                p.startNewSubPath (x, y + h);
                p.lineTo (x + h, y);
                p.lineTo (x + w - h, y);
                p.lineTo (x + w, y + h);
                break;

            case right:
            default:
                p.startNewSubPath (x + w, y);
                p.lineTo (x + w, y + h);
                p.lineTo (x, y + h - w);
                p.lineTo (x, y + w);
                break;
        }

        p.closeSubPath();

        // The gradient wins over the flat colour whenever it has stops.
        if (side.colour.gradient.getNumColours() > 0)
            g.setGradientFill (side.colour.gradient);
        else
            g.setColour (side.colour.colour);

        g.fillPath (p);
    }
}

} // namespace kobu::simple_css
