#pragma once

#include <juce_graphics/juce_graphics.h>

namespace kobu::multipage
{

/** The dialog's built-in icons, kept as path data: "stop", "retry", "close", "help", "add" and
    "edit", each in a 1 x 1 box.
*/
class DialogIcons
{
public:
    /** The icon of that name; an empty path for any other name. */
    static juce::Path create (const juce::String& name);
};

} // namespace kobu::multipage
