#pragma once

#include <juce_core/juce_core.h>

/*  The identifiers of the interface: the actions of the main window and the fields of a
    rectangle. They are declared as the shared identifier constants are (see
    SharedIdentifiers.h): every unit that includes this header builds its own copy at load time,
    and all copies compare equal.
*/

#define KOBU_DECLARE_ID(name)              const juce::Identifier name (#name);
#define KOBU_DECLARE_ID_TEXT(name, text)   const juce::Identifier name (text);


//==============================================================================================
/** Actions of the main window. */
namespace kobu::MainShortcutIds
{
    KOBU_DECLARE_ID (fold_editor)
    KOBU_DECLARE_ID (fold_interface)
    KOBU_DECLARE_ID (fold_browser)
    KOBU_DECLARE_ID (focus_editor)
    KOBU_DECLARE_ID (fold_watch)
    KOBU_DECLARE_ID (fold_map)
    KOBU_DECLARE_ID (fold_list)
    KOBU_DECLARE_ID (fold_console)
    KOBU_DECLARE_ID (fold_properties)
    KOBU_DECLARE_ID (focus_interface)
    KOBU_DECLARE_ID (focus_browser)
    KOBU_DECLARE_ID (cycle_editor)
    KOBU_DECLARE_ID (cycle_browser)
    KOBU_DECLARE_ID (save_kip)
    KOBU_DECLARE_ID (save_xml)

    /** The 15 members, in declaration order. */
    const juce::Identifier* const allIds[] =
    {
        &fold_editor, &fold_interface, &fold_browser, &focus_editor, &fold_watch, &fold_map,
        &fold_list, &fold_console, &fold_properties, &focus_interface, &focus_browser,
        &cycle_editor, &cycle_browser, &save_kip, &save_xml
    };
} // namespace kobu::MainShortcutIds

//==============================================================================================
/** The fields of a rectangle. */
namespace kobu::BoundsIds
{
    KOBU_DECLARE_ID (x)
    KOBU_DECLARE_ID (y)
    KOBU_DECLARE_ID (width)
    KOBU_DECLARE_ID (height)

    /** The 4 members, in declaration order. */
    const juce::Identifier* const allIds[] =
    {
        &x, &y, &width, &height
    };
} // namespace kobu::BoundsIds

#undef KOBU_DECLARE_ID
#undef KOBU_DECLARE_ID_TEXT
