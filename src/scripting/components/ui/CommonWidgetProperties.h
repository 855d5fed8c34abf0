#pragma once

#include "scripting/components/ScriptComponent.h"
#include "ui/widgets/MacroControlledObject.h"

#include <type_traits>

namespace kobu::ScriptCreatedComponentWrappers
{

//==============================================================================
/**
    The properties of a script component that the wrappers of the knob, the button, the combo
    box and the label apply to their widgets in the same way: the tooltip, the four colours
    and, on a macro-controlled widget (the knob, the button, the combo box), "enabled" (whether
    its macro and gestures move it) and "useUndoManager".

    A wrapper hands a changed property to apply() first and handles it itself only where
    apply() returns false. The colours are read together: the wrapper says how, and apply()
    calls that for any one of them.

    @code
    if (CommonWidgetProperties::apply (*b, index, value, [&] { applyColours (*b, *sb); }))
        return;
    @endcode
*/
struct CommonWidgetProperties
{
    using ScriptComponent = ScriptingApi::Content::ScriptComponent;

    /** True for "bgColour", "itemColour", "itemColour2" and "textColour". */
    static constexpr bool isColour (int index) noexcept
    {
        return index == ScriptComponent::bgColour || index == ScriptComponent::itemColour
            || index == ScriptComponent::itemColour2 || index == ScriptComponent::textColour;
    }

    /** Applies the property when it is one of the common ones (see the class description) and
        returns true; false for any other property, which changes nothing.
    */
    template <typename Widget, typename ColourFunction>
    static bool apply (Widget& widget, int index, const juce::var& value, ColourFunction&& applyColours)
    {
        if (isColour (index))
        {
            applyColours();
            return true;
        }

        if (index == ScriptComponent::tooltip)
        {
            widget.setTooltip (value.toString());
            return true;
        }

        if constexpr (std::is_base_of_v<MacroControlledObject, Widget>)
        {
            if (index == ScriptComponent::enabled)
            {
                widget.enableMacroControlledComponent ((bool) value);
                return true;
            }

            if (index == ScriptComponent::useUndoManager)
            {
                widget.setUseUndoManagerForEvents ((bool) value);
                return true;
            }
        }

        return false;
    }
};

} // namespace kobu::ScriptCreatedComponentWrappers
