#pragma once

#include <juce_core/juce_core.h>

namespace kobu::simple_css
{

/** The property names that the layout and painting code asks sheets for, made once and pooled
    as the parser pools the names it reads. A look-up by one of them builds no text, and finds
    its property by the pointer comparison that comes before any character is compared.
*/
namespace PropertyNames
{
    inline juce::String pooled (const char* name)
    {
        return juce::StringPool::getGlobalPool().getPooledString (name);
    }

    inline const juce::String alignContent = pooled ("align-content");
    inline const juce::String alignItems = pooled ("align-items");
    inline const juce::String alignSelf = pooled ("align-self");
    inline const juce::String bottom = pooled ("bottom");
    inline const juce::String content = pooled ("content");
    inline const juce::String cursor = pooled ("cursor");
    inline const juce::String display = pooled ("display");
    inline const juce::String flexBasis = pooled ("flex-basis");
    inline const juce::String flexDirection = pooled ("flex-direction");
    inline const juce::String flexGrow = pooled ("flex-grow");
    inline const juce::String flexShrink = pooled ("flex-shrink");
    inline const juce::String flexWrap = pooled ("flex-wrap");
    inline const juce::String fontFamily = pooled ("font-family");
    inline const juce::String fontSize = pooled ("font-size");
    inline const juce::String fontStretch = pooled ("font-stretch");
    inline const juce::String fontStyle = pooled ("font-style");
    inline const juce::String fontWeight = pooled ("font-weight");
    inline const juce::String gap = pooled ("gap");
    inline const juce::String height = pooled ("height");
    inline const juce::String justifyContent = pooled ("justify-content");
    inline const juce::String left = pooled ("left");
    inline const juce::String letterSpacing = pooled ("letter-spacing");
    inline const juce::String margin = pooled ("margin");
    inline const juce::String marginBottom = pooled ("margin-bottom");
    inline const juce::String marginLeft = pooled ("margin-left");
    inline const juce::String marginRight = pooled ("margin-right");
    inline const juce::String marginTop = pooled ("margin-top");
    inline const juce::String maxHeight = pooled ("max-height");
    inline const juce::String maxWidth = pooled ("max-width");
    inline const juce::String minHeight = pooled ("min-height");
    inline const juce::String minWidth = pooled ("min-width");
    inline const juce::String order = pooled ("order");
    inline const juce::String padding = pooled ("padding");
    inline const juce::String paddingBottom = pooled ("padding-bottom");
    inline const juce::String paddingLeft = pooled ("padding-left");
    inline const juce::String paddingRight = pooled ("padding-right");
    inline const juce::String paddingTop = pooled ("padding-top");
    inline const juce::String position = pooled ("position");
    inline const juce::String right = pooled ("right");
    inline const juce::String textAlign = pooled ("text-align");
    inline const juce::String textTransform = pooled ("text-transform");
    inline const juce::String top = pooled ("top");
    inline const juce::String verticalAlign = pooled ("vertical-align");
    inline const juce::String width = pooled ("width");

    /** The name of one side of a box property ("padding" and "left" give "padding-left"): the
        pooled constant for margin and padding, a new text for any other. A name that already
        ends with the side ("padding-left") is that side's name.
    */
    inline juce::String getSideName (const juce::String& base, const juce::String& side)
    {
        if (base.endsWith (side))
            return base;

        if (base == margin)
        {
            if (side == left)   return marginLeft;
            if (side == right)  return marginRight;
            if (side == top)    return marginTop;
            if (side == bottom) return marginBottom;
        }
        else if (base == padding)
        {
            if (side == left)   return paddingLeft;
            if (side == right)  return paddingRight;
            if (side == top)    return paddingTop;
            if (side == bottom) return paddingBottom;
        }

        return base + "-" + side;
    }
} // namespace PropertyNames

} // namespace kobu::simple_css
