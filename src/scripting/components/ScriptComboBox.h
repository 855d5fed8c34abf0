#pragma once

#include "scripting/components/ScriptComponent.h"

namespace kobu::ScriptingApi
{

//==============================================================================
/**
    A combo box of a script interface ("ScriptComboBox"). Its "items" property is the list of
    item texts, one a line; the value is the 1-based index of the chosen item, so its "min" is
    1 and its "max" the number of items. A new combo box is 128 x 32.

    The built-in MIDI processors build it from C++; the script function "addComboBox" does not
    make one yet.
*/
class Content::ScriptComboBox : public Content::ScriptComponent
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<ScriptComboBox>;

    ScriptComboBox (ProcessorWithScriptingContent* processor, const juce::Identifier& name, int x, int y);
    ~ScriptComboBox() override;

    static juce::Identifier getStaticObjectName()           { return "ScriptComboBox"; }
    juce::Identifier getObjectName() const override         { return getStaticObjectName(); }

    /** Appends an item (a line of "items") and raises "max" to the number of items. */
    void addItem (const juce::String& itemText);

    /** The item texts, in order. */
    juce::StringArray getItemList() const;

    /** The text of the chosen item (empty outside the list). */
    juce::String getItemText() const;

    /** Keeps "max" at the number of items when "items" is set. */
    void setScriptObjectPropertyWithChangeMessage (const juce::Identifier& id, juce::var newValue,
                                                   juce::NotificationType notify = juce::sendNotification) override;

    bool isAutomatable() const override                     { return true; }

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (ScriptComboBox)
    JUCE_DECLARE_NON_COPYABLE (ScriptComboBox)
};

} // namespace kobu::ScriptingApi
