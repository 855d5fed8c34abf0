/*
 * Gives each shortcut action a juce::Identifier constant whose text equals its own name, plus an
 * array of pointers for looping over the whole set. The constants have internal linkage, so each
 * source file including them gets its own objects: compare the identifiers, not their addresses.
 */
#pragma once

#include <juce_core/juce_core.h>

/** The action names of the node-graph editor's keyboard shortcuts. */
namespace vantra::EditorShortcutIds
{
    // The table at the end points at these objects, so a new identifier needs an entry there too.
    const juce::Identifier vn_deselect_all ("vn_deselect_all");
    const juce::Identifier vn_duplicate ("vn_duplicate");
    const juce::Identifier vn_new_node ("vn_new_node");
    const juce::Identifier vn_fold ("vn_fold");
    const juce::Identifier vn_add_bookmark ("vn_add_bookmark");
    const juce::Identifier vn_zoom_in ("vn_zoom_in");
    const juce::Identifier vn_zoom_out ("vn_zoom_out");
    const juce::Identifier vn_zoom_fit ("vn_zoom_fit");
    const juce::Identifier vn_zoom_reset ("vn_zoom_reset");
    const juce::Identifier vn_edit_property ("vn_edit_property");
    const juce::Identifier vn_toggle_bypass ("vn_toggle_bypass");
    const juce::Identifier vn_toggle_cables ("vn_toggle_cables");

    /** The 12 members, in declaration order. */
    const juce::Identifier* const allIds[] =
    {
        &vn_deselect_all, &vn_duplicate, &vn_new_node, &vn_fold, &vn_add_bookmark, &vn_zoom_in,
        &vn_zoom_out, &vn_zoom_fit, &vn_zoom_reset, &vn_edit_property, &vn_toggle_bypass, &vn_toggle_cables
    };
} // namespace vantra::EditorShortcutIds
