#pragma once

#include "scripting/components/ScriptComponent.h"

namespace kobu::ScriptingApi
{

//==============================================================================
/**
    A drop-down list of a script interface ("ScriptComboBox", made by Content.addComboBox).

    Its "items" property holds the entry texts, one a line; the entry list drops the lines
    that are empty or hold only white space. The value is the 1-based number of the chosen
    entry (0: nothing chosen). "max" follows the number of entries: setting "items" sets it to
    the count (0 for a box without entries), and addItem() raises it by one, so it stays the
    count as long as it was in step before. "min" and "max" are hidden; a combo box may be a
    plug-in parameter. A new combo box is 128 x 32 with "defaultValue" 1.

    With "useCustomPopup" on, the entries are read with the popup markup: a line with "**" is
    a header and one with "___" a separator (neither takes a number), "::" separates a path of
    sub-menus from the shown text, "~~" disables an entry and "%SKIP%" uses up a number
    without showing an entry.

    The properties of the kind follow the 29 base ones (indexes 29 to 35, see Properties).
*/
class Content::ScriptComboBox : public Content::ScriptComponent
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<ScriptComboBox>;

    enum Properties
    {
        items = ScriptComponent::numProperties,
        fontName,
        fontSize,
        fontStyle,
        enableMidiLearn,
        popupAlignment,
        useCustomPopup,
        numComboBoxProperties
    };

    ScriptComboBox (ProcessorWithScriptingContent* processor, const juce::Identifier& name, int x, int y);
    ~ScriptComboBox() override;

    static juce::Identifier getStaticObjectName()           { static const juce::Identifier name ("ScriptComboBox"); return name; }
    juce::Identifier getObjectName() const override         { return getStaticObjectName(); }

    /** Appends a line break and the first 128 characters of the text to "items" (with
        notification), then sets "min" to 1 and "max" to its previous value plus one.
    */
    void addItem (const juce::String& itemText);

    /** The entries: "items" cut at each line feed, without the empty and blank lines. */
    juce::StringArray getItemList() const;

    /** The text of the chosen entry: the empty text for 0, "No options" for a value outside
        the list; with the custom popup, headers and separators are not counted and only the
        part after the last "::" is given.
    */
    juce::String getItemText() const;

    /** For "items": stores the entries, then sets "max" to their number; then the base. */
    void setScriptObjectPropertyWithChangeMessage (const juce::Identifier& id, juce::var newValue,
                                                   juce::NotificationType notify = juce::sendNotification) override;

    /** The choices of "fontName", "fontStyle" and "popupAlignment"; the base's for others. */
    juce::StringArray getOptionsForProperty (const juce::Identifier& id) const override;

    /** An active converter whose item names are the entries. */
    ValueToTextConverter getValueToTextConverter() const override;

    /** "defaultValue" as an integer. */
    void resetValueToDefault() override;

    /** The base's list and "items": a linked box takes over the entries. */
    juce::Array<std::pair<juce::Identifier, juce::var>> getLinkProperties() const override;

    bool isAutomatable() const override                     { return true; }

    /** The entry list of an "items" text (see getItemList()). */
    static juce::StringArray parseItemList (const juce::String& itemsText);

protected:
    void deactivateDefaultProperties() override;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (ScriptComboBox)
    JUCE_DECLARE_NON_COPYABLE (ScriptComboBox)
};

} // namespace kobu::ScriptingApi
