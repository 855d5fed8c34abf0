#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace kobu
{

/** Opens a context or choice menu of a framework widget, without a modal loop.

    With alignToTarget the menu opens beside the target as JUCE places it; otherwise at the
    mouse pointer. The callback gets the chosen item's id on the message thread, 0 when the
    menu was dismissed; it is not called when the target is deleted before.
*/
void showPopupMenuAtComponent (juce::PopupMenu& menu, juce::Component* target, bool alignToTarget,
                               std::function<void (int result)> onResult);

/** The options of such a menu: the target component, and with alignToTarget false the empty
    area at the mouse position on screen (each coordinate rounded).
*/
juce::PopupMenu::Options getPopupMenuOptionsAtComponent (juce::Component* target, bool alignToTarget);

} // namespace kobu
