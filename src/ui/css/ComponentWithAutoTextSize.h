#pragma once

#include <juce_core/juce_core.h>

namespace kobu::simple_css
{

/** A component whose natural size in a flex layout is the room its text needs under its style
    sheet (StyleSheet::getPreferredTextBounds()), plus four pixels of width.
*/
class ComponentWithAutoTextSize
{
public:
    virtual ~ComponentWithAutoTextSize() = default;

    /** The text that sizes the component. */
    virtual juce::String getTextForAutoSize() = 0;
};

} // namespace kobu::simple_css
