#pragma once

#include "scripting/components/ScriptLabel.h"
#include "ui/widgets/MultilineLabel.h"

namespace kobu::ScriptCreatedComponentWrappers
{

//==============================================================================
/**
    Shows a script label as a MultilineLabel: its text is the component's value, its font,
    colours and alignment come from the label's properties, and an editable label lets the
    user type a new text, which the wrapper hands back to the component (value, then control
    callback) when the editor closes, or while typing with "updateEachKey".

    The steps that set the widget up from the properties are static, so that they can be
    used on a widget of their own.
*/
class LabelWrapper
{
public:
    using ScriptLabel = ScriptingApi::Content::ScriptLabel;
    using ScriptComponent = ScriptingApi::Content::ScriptComponent;

    /** The font from "fontName", "fontStyle" and "fontSize", the password mode ("fontStyle"
        "Password") and the justification of "alignment" ("centred" for a name that is none),
        for the widget and its editor.
    */
    static void applyFontProperties (MultilineLabel& widget, const ScriptLabel& component);

    /** The label's and its editor's colours from "textColour", "bgColour" and "itemColour";
        highlighted text is black on a bright text colour, else white.
    */
    static void applyColourProperties (MultilineLabel& widget, const ScriptComponent& component);

    /** The widget's text from the component's value (listeners not told), editing on a single
        click when "editable" is on (an uneditable label lets clicks pass through), and the
        multi-line flag.
    */
    static void applyEditableProperties (MultilineLabel& widget, const ScriptLabel& component);

    /** The colour of highlighted text in the editor for a text colour: opaque black when its
        perceived brightness is 0.5 or more, else opaque white.
    */
    static juce::Colour getHighlightedTextColour (juce::uint32 textColour);
};

} // namespace kobu::ScriptCreatedComponentWrappers
