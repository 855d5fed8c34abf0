#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kobu
{

/** Gives a cell component of a script's table list (a combo box, a button or a slider) the
    framework's default widget colours (KobuColourIds), before the script's own colours are
    applied: a transparent background, the dark widget gradient, a faint white outline and
    white text.
*/
void setDefaultCellColours (juce::Component& c);

} // namespace kobu
