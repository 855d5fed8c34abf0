#pragma once

#include "scripting/components/ScriptComponent.h"

namespace kobu::ScriptingApi
{

//==============================================================================
/**
    A text label of a script interface ("ScriptLabel", made by Content.addLabel), which the
    user may edit.

    Its value is its "text" property: getValue() reads "text" and setValue() writes it (a
    value that is not a text is ignored). A new label shows its own name, is 128 x 28, centred,
    editable, transparent with white text, and is not saved in presets. "fontStyle" "Password"
    masks the text; "updateEachKey" makes the shown label report its text while the user
    types, not only when the editor closes. setEditable() works only while onInit runs.

    The properties of the kind follow the 29 base ones (indexes 29 to 35, see Properties);
    "defaultValue", "min", "max", "automationID" and "isPluginParameter" are hidden.
*/
class Content::ScriptLabel : public Content::ScriptComponent
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<ScriptLabel>;

    enum Properties
    {
        fontName = ScriptComponent::numProperties,
        fontSize,
        fontStyle,
        alignment,
        editable,
        multiline,
        updateEachKey,
        numLabelProperties
    };

    ScriptLabel (ProcessorWithScriptingContent* processor, const juce::Identifier& name, int x, int y);
    ~ScriptLabel() override;

    static juce::Identifier getStaticObjectName()           { static const juce::Identifier name ("ScriptLabel"); return name; }
    juce::Identifier getObjectName() const override         { return getStaticObjectName(); }

    //==============================================================================
    /** The "text" property. */
    juce::var getValue() const override;

    /** Writes a text into "text" (without notification) and queues the interface's update;
        any other value is ignored. Linked components and the value listener are not told.
    */
    void setValue (juce::var newValue) override;

    /** The empty text. */
    void resetValueToDefault() override;

    /** The value of the tree's "value", the empty text when it has none. */
    void restoreFromValueTree (const juce::ValueTree& v) override;

    /** Sets "editable" while onInit runs; later calls change nothing. */
    void setEditable (bool shouldBeEditable);

    /** "text" also sets the value; every property then goes to the base. */
    void setScriptObjectPropertyWithChangeMessage (const juce::Identifier& id, juce::var newValue,
                                                   juce::NotificationType notify = juce::sendNotification) override;

    /** Only an editable, enabled label takes clicks. */
    bool isClickable() const override;

    /** The choices of "fontName", "fontStyle" and "alignment"; the base's for others. */
    juce::StringArray getOptionsForProperty (const juce::Identifier& id) const override;

    //==============================================================================
    /** "Default", "Oxygen", "Source Code Pro", the custom fonts of the main controller (by
        the name they are registered under, else their typeface's name), then the system's
        typeface names.
    */
    static juce::StringArray getFontNameOptions (MainController* mc);

    /** The font of the label's and the combo box's font properties: "Default" and "Oxygen"
        are the framework's regular typeface (its bold one for the style "Bold"), "Source
        Code Pro" its monospaced face, a custom font of the main controller that answers to
        the name is that typeface, and any other name is the system font of that name and
        style (the system's substitute when it has none). Always at the size.
    */
    static juce::Font createFont (MainController* mc, const juce::String& fontName, const juce::String& fontStyle, float fontSize);

    /** The styles the system offers for "Arial". */
    static juce::StringArray getSystemFontStyles();

    /** The justification names, in their order: "left", "right", "top", "bottom", "centred",
        "centredTop", "centredBottom", "topLeft", "topRight", "bottomLeft", "bottomRight".
    */
    static const juce::StringArray& getJustificationNames();

    /** The justification of a name; "centred" for a name that is none. */
    static juce::Justification getJustificationForName (const juce::String& justificationName);

protected:
    void deactivateDefaultProperties() override;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (ScriptLabel)
    JUCE_DECLARE_NON_COPYABLE (ScriptLabel)
};

} // namespace kobu::ScriptingApi
