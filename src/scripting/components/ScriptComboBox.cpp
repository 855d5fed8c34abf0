#include "scripting/components/ScriptComboBox.h"

namespace kobu::ScriptingApi
{

Content::ScriptComboBox::ScriptComboBox (ProcessorWithScriptingContent* processor, const juce::Identifier& componentName, int px, int py)
    : ScriptComponent (processor, componentName)
{
    addPropertyId ("items");

    setDefaultValue ("x", px);
    setDefaultValue ("y", py);
    setDefaultValue ("width", 128);
    setDefaultValue ("height", 32);
    setDefaultValue ("min", 1.0);
    setDefaultValue ("max", 1.0);
    setDefaultValue ("items", juce::String());
}

Content::ScriptComboBox::~ScriptComboBox()
{
    masterReference.clear();
}

juce::StringArray Content::ScriptComboBox::getItemList() const
{
    return juce::StringArray::fromLines (getPropertyValue ("items").toString());
}

void Content::ScriptComboBox::addItem (const juce::String& itemText)
{
    auto items = getItemList();
    items.removeEmptyStrings();
    items.add (itemText);
    setScriptObjectPropertyWithChangeMessage ("items", items.joinIntoString ("\n"), juce::dontSendNotification);
}

juce::String Content::ScriptComboBox::getItemText() const
{
    return getItemList()[(int) getValue() - 1];
}

void Content::ScriptComboBox::setScriptObjectPropertyWithChangeMessage (const juce::Identifier& id, juce::var newValue,
                                                                       juce::NotificationType notify)
{
    ScriptComponent::setScriptObjectPropertyWithChangeMessage (id, newValue, notify);

    if (id == juce::Identifier ("items"))
    {
        auto items = getItemList();
        items.removeEmptyStrings();
        ScriptComponent::setScriptObjectPropertyWithChangeMessage ("max", juce::jmax (1, items.size()), notify);
    }
}

} // namespace kobu::ScriptingApi
