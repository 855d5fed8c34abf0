#include "scripting/components/ScriptComboBox.h"

#include "scripting/components/ScriptLabel.h"

namespace kobu::ScriptingApi
{

using ScriptComboBox = Content::ScriptComboBox;

// The names of the methods and properties, made once.
namespace comboBoxLiterals
{
    const juce::Identifier x ("x");
    const juce::Identifier y ("y");
    const juce::Identifier width ("width");
    const juce::Identifier height ("height");
    const juce::Identifier min ("min");
    const juce::Identifier max ("max");
    const juce::Identifier defaultValue ("defaultValue");
    const juce::Identifier isPluginParameter ("isPluginParameter");
    const juce::Identifier items ("items");
    const juce::Identifier fontName ("fontName");
    const juce::Identifier fontSize ("fontSize");
    const juce::Identifier fontStyle ("fontStyle");
    const juce::Identifier enableMidiLearn ("enableMidiLearn");
    const juce::Identifier popupAlignment ("popupAlignment");
    const juce::Identifier useCustomPopup ("useCustomPopup");
    const juce::Identifier addItem ("addItem");
    const juce::Identifier getItemText ("getItemText");
} // namespace comboBoxLiterals

ScriptComboBox::ScriptComboBox (ProcessorWithScriptingContent* processor, const juce::Identifier& componentName, int px, int py)
    : ScriptComponent (processor, componentName)
{
    namespace lit = comboBoxLiterals;

    for (auto* id : { &lit::items, &lit::fontName, &lit::fontSize, &lit::fontStyle, &lit::enableMidiLearn, &lit::popupAlignment, &lit::useCustomPopup })
        addPropertyId (*id);

    addPriorityProperty (lit::items);

    setDefaultValue (lit::x, px);
    setDefaultValue (lit::y, py);
    setDefaultValue (lit::width, 128);
    setDefaultValue (lit::height, 32);
    setDefaultValue (lit::items, juce::String());
    setDefaultValue (lit::popupAlignment, "bottom");
    setDefaultValue (lit::fontStyle, "plain");
    setDefaultValue (lit::fontSize, 13.0);
    setDefaultValue (lit::fontName, "Default");
    setDefaultValue (lit::defaultValue, 1);
    setDefaultValue (lit::min, 1.0);
    setDefaultValue (lit::enableMidiLearn, false);
    setDefaultValue (lit::useCustomPopup, false);

    deactivateDefaultProperties();

    // The stored entries go through the property setter, so that "max" is their number from
    // the start (0 for a box without entries).
    initPropertyFromTreeOrDefault (Properties::items);

    registerMethod1 (comboBoxLiterals::addItem, [] (ApiClass* o, const juce::var& text)
    {
        if (auto* box = dynamic_cast<ScriptComboBox*> (o))
            box->addItem (text.toString());

        return juce::var::undefined();
    });

    registerMethod0 (comboBoxLiterals::getItemText, [] (ApiClass* o)
    {
        if (auto* box = dynamic_cast<ScriptComboBox*> (o))
            return juce::var (box->getItemText());

        return juce::var();
    });
}

ScriptComboBox::~ScriptComboBox()
{
    masterReference.clear();
}

juce::StringArray ScriptComboBox::parseItemList (const juce::String& itemsText)
{
    juce::StringArray list;

    // Cut at line feeds only; no quoting. A line of blanks is no entry.
    for (auto start = itemsText.getCharPointer();;)
    {
        auto end = start;

        while (! end.isEmpty() && *end != '\n')
            ++end;

        const juce::String line (start, end);

        if (line.trim().isNotEmpty())
            list.add (line);

        if (end.isEmpty())
            break;

        start = end + 1;
    }

    return list;
}

juce::StringArray ScriptComboBox::getItemList() const
{
    return parseItemList (getPropertyValueByIndex (Properties::items).toString());
}

void ScriptComboBox::addItem (const juce::String& itemText)
{
    const auto current = getPropertyValueByIndex (Properties::items).toString();
    setPropertyValueByIndex (Properties::items, current + "\n" + itemText.substring (0, 128), 1);

    const auto previousMax = (int) getPropertyValueByIndex (ScriptComponent::max);
    setPropertyValueByIndex (ScriptComponent::min, 1, 0);
    setPropertyValueByIndex (ScriptComponent::max, previousMax + 1, 0);
}

juce::String ScriptComboBox::getItemText() const
{
    auto list = getItemList();
    const auto custom = (bool) getPropertyValueByIndex (Properties::useCustomPopup);

    if (custom)
    {
        for (int i = list.size(); --i >= 0;)
            if (list[i].startsWith ("**") || list[i].startsWith ("___"))
                list.remove (i);
    }

    const auto v = (int) getValue();

    if (v < 0 || v > list.size())
        return "No options";

    if (v == 0)
        return {};

    const auto& entry = list.getReference (v - 1);

    if (custom && entry.contains ("::"))
        return entry.fromLastOccurrenceOf ("::", false, false);

    return entry;
}

void ScriptComboBox::setScriptObjectPropertyWithChangeMessage (const juce::Identifier& id, juce::var newValue,
                                                              juce::NotificationType notify)
{
    if (id == comboBoxLiterals::items)
    {
        setPropertyValueByIndex (Properties::items, newValue, 1);
        setPropertyValueByIndex (ScriptComponent::max, parseItemList (newValue.toString()).size(), 1);
    }

    ScriptComponent::setScriptObjectPropertyWithChangeMessage (id, newValue, notify);
}

juce::StringArray ScriptComboBox::getOptionsForProperty (const juce::Identifier& id) const
{
    if (id == comboBoxLiterals::fontName)
        return ScriptLabel::getFontNameOptions (getMainControllerOfComponent());

    if (id == comboBoxLiterals::fontStyle)
        return ScriptLabel::getSystemFontStyles();

    if (id == comboBoxLiterals::popupAlignment)
        return { "bottom", "top", "topRight", "bottomRight" };

    return ScriptComponent::getOptionsForProperty (id);
}

ValueToTextConverter ScriptComboBox::getValueToTextConverter() const
{
    ValueToTextConverter c;
    c.active = true;
    c.items = getItemList();
    c.stepSize = 0.01;
    return c;
}

void ScriptComboBox::resetValueToDefault()
{
    setValue ((int) getPropertyValueByIndex (ScriptComponent::defaultValue));
}

juce::Array<std::pair<juce::Identifier, juce::var>> ScriptComboBox::getLinkProperties() const
{
    auto list = ScriptComponent::getLinkProperties();
    list.add ({ comboBoxLiterals::items, juce::var::undefined() });
    return list;
}

void ScriptComboBox::deactivateDefaultProperties()
{
    // The range follows the entries and stays hidden. A combo box may be a host parameter, as a
    // button may: the switch that the base hides is listed and reached by subscript (hidden,
    // Box["isPluginParameter"] = true would be dropped without a word).
    addDeactivatedProperty (comboBoxLiterals::max);
    addDeactivatedProperty (comboBoxLiterals::min);
    removeDeactivatedProperty (comboBoxLiterals::isPluginParameter);
}

} // namespace kobu::ScriptingApi
