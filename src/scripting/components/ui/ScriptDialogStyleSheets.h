#pragma once

#include <juce_core/juce_core.h>

namespace kobu
{

/** The built-in style sheets of a script's multi-page dialog, chosen by its "StyleSheet"
    property.

    Every choice starts with the base sheet (fonts, text colour and headline colour from the
    dialog's style variables). "None" adds only the dialog's own "Style" text; the themes
    "Property Editor", "RawHTML", "Dark", "Bright" (the dark sheet recoloured) and "ModalPopup"
    add their theme and the sheets of the popup menu, tables, errors and help, progress bars,
    fold bars and tag buttons. The "Style" text always comes last, so that it wins.
*/
struct ScriptDialogStyleSheets
{
    /** The six names that "StyleSheet" offers. */
    static const juce::StringArray& getNames();

    /** The CSS text of the named choice followed by the style text, or an empty text for a
        name that is none of the six (the dialog then has no style sheet at all).
    */
    static juce::String getCode (const juce::String& name, const juce::String& style);

    /** The sheet that every choice starts with; it also declares the variable
        --triangle-icon, the arrow that choices, fold bars and submenus draw.
    */
    static const juce::String& getBaseSheet();
};

} // namespace kobu
