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

    const juce::String alignContent = pooled ("align-content");
    const juce::String alignItems = pooled ("align-items");
    const juce::String alignSelf = pooled ("align-self");
    const juce::String bottom = pooled ("bottom");
    const juce::String content = pooled ("content");
    const juce::String cursor = pooled ("cursor");
    const juce::String display = pooled ("display");
    const juce::String flexBasis = pooled ("flex-basis");
    const juce::String flexDirection = pooled ("flex-direction");
    const juce::String flexGrow = pooled ("flex-grow");
    const juce::String flexShrink = pooled ("flex-shrink");
    const juce::String flexWrap = pooled ("flex-wrap");
    const juce::String fontFamily = pooled ("font-family");
    const juce::String fontSize = pooled ("font-size");
    const juce::String fontStretch = pooled ("font-stretch");
    const juce::String fontStyle = pooled ("font-style");
    const juce::String fontWeight = pooled ("font-weight");
    const juce::String gap = pooled ("gap");
    const juce::String height = pooled ("height");
    const juce::String justifyContent = pooled ("justify-content");
    const juce::String left = pooled ("left");
    const juce::String letterSpacing = pooled ("letter-spacing");
    const juce::String margin = pooled ("margin");
    const juce::String marginBottom = pooled ("margin-bottom");
    const juce::String marginLeft = pooled ("margin-left");
    const juce::String marginRight = pooled ("margin-right");
    const juce::String marginTop = pooled ("margin-top");
    const juce::String maxHeight = pooled ("max-height");
    const juce::String maxWidth = pooled ("max-width");
    const juce::String minHeight = pooled ("min-height");
    const juce::String minWidth = pooled ("min-width");
    const juce::String order = pooled ("order");
    const juce::String padding = pooled ("padding");
    const juce::String paddingBottom = pooled ("padding-bottom");
    const juce::String paddingLeft = pooled ("padding-left");
    const juce::String paddingRight = pooled ("padding-right");
    const juce::String paddingTop = pooled ("padding-top");
    const juce::String position = pooled ("position");
    const juce::String right = pooled ("right");
    const juce::String textAlign = pooled ("text-align");
    const juce::String textTransform = pooled ("text-transform");
    const juce::String top = pooled ("top");
    const juce::String verticalAlign = pooled ("vertical-align");
    const juce::String width = pooled ("width");

    /** The name of one side of a box property ("padding" and "left" give "padding-left"): the
        pooled constant for margin and padding, a new text for any other.
    */
    inline juce::String getSideName (const juce::String& base, const juce::String& side)
    {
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
