#pragma once

#include "scripting/components/ScriptPanel.h"
#include "scripting/components/ui/BorderPanel.h"

namespace kobu::ScriptCreatedComponentWrappers
{

//==============================================================================
/**
    How the widget of a script panel takes the panel's settings: one set-up for the widget of a
    panel of the content (PanelWrapper) and for the widget of a child panel
    (ChildPanelWidget), so that both show a panel the same way.

    Some settings are taken once, when the widget is made (a later change reaches the next
    widget): dragging and its dragging bounds, the popup-panel flag, image buffering, the
    file-drop level and wildcards, and the popup layout. The widget also follows the panel's
    mouse cursor and animation, and its close button closes the panel as a popup (which tells
    the script). The other settings follow every change: tooltip, colours, border, opacity,
    callback level, the popup menu and its flags, the value range and, for a panel that has a
    slot of its own in its script processor, the MIDI-learn menu.

    Message thread only.
*/
class BorderPanelSetup
{
public:
    using ScriptPanel = ScriptingApi::Content::ScriptPanel;

    /** Whether the panel has a slot of its own in its script processor (a panel of the
        content), which its MIDI-learn menu learns, or none (a child panel), whose widget
        keeps its right click for the script.
    */
    enum class Slot
    {
        ofProcessor,
        none
    };

    /** Takes the settings of creation, shows the panel's animation and cursor from now on
        (the listener is told of later animations) and lets the close button close the panel
        as a popup.
    */
    static void applySettingsOfCreation (BorderPanel& widget, ScriptPanel& panel, ScriptPanel::AnimationListener& animationListener);

    /** Stops following the panel's cursor and animation, and lets the close button go. */
    static void stopFollowing (BorderPanel& widget, ScriptPanel* panel, ScriptPanel::AnimationListener& animationListener);

    /** Applies one of the settings that follow every change; false for a property that is
        none of them.
    */
    static bool applyProperty (BorderPanel& widget, const ScriptPanel& panel, int propertyIndex, Slot slot);

    /** Applies all the settings that follow every change. */
    static void applyFollowedProperties (BorderPanel& widget, const ScriptPanel& panel, Slot slot);
};

} // namespace kobu::ScriptCreatedComponentWrappers
