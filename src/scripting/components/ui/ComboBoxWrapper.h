#pragma once

#include "scripting/components/ScriptComboBox.h"
#include "ui/laf/PopupLookAndFeel.h"
#include "ui/widgets/KoComboBox.h"

namespace kobu::ScriptCreatedComponentWrappers
{

//==============================================================================
/**
    Shows a script combo box as a KoComboBox bound to the script processor's attribute at the
    component's index: a choice writes the entry's number there, which sets the component's
    value and runs its control callback.

    The entries are the component's entry list, numbered from 1; with "useCustomPopup" the
    widget builds its menu from the entry markup. The font properties reach the wrapper's own
    popup look-and-feel as its combo-box font. applyProperty() applies one of the box's own
    properties (the wrapper base handles visibility, position and the other shared ones).
*/
class ComboBoxWrapper
{
public:
    using ScriptComboBox = ScriptingApi::Content::ScriptComboBox;

    /** Applies the property at the index to the widget (and the font properties to the
        look-and-feel); indexes the box does not handle change nothing.
    */
    static void applyProperty (KoComboBox& widget, PopupLookAndFeel& laf, const ScriptComboBox& component,
                               int index, const juce::var& value);

    /** Puts the entries into the widget (numbered from 1), rebuilds the custom menu when it
        is on and selects the component's value without notification (0 or a number without
        an entry selects nothing).
    */
    static void applyItems (KoComboBox& widget, const ScriptComboBox& component);

    /** The font of "fontName", "fontStyle" and "fontSize" as the look-and-feel's combo-box
        font; the widget is laid out again.
    */
    static void applyFont (KoComboBox& widget, PopupLookAndFeel& laf, const ScriptComboBox& component);
};

} // namespace kobu::ScriptCreatedComponentWrappers
