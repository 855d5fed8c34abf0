#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kobu
{

/** Inserts the text at the caret of the code editor nearest to the component: the first
    vesk::FullEditor among the component and its parents (from the component upwards), or else
    among its direct children (in child order). Without one nothing happens. Returns whether
    an editor took the text.

    Tools use it to put a reference to what they show (a pool entry, a value) into the script.
*/
bool insertTextInCodeEditor (juce::Component* component, const juce::String& text);

} // namespace kobu
