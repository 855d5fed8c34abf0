#include "scripting/components/ScriptLabel.h"

#include "frontend/controller/MainController.h"
#include "identifiers/StaticTypefaces.h"
#include "scripting/graphics/GraphicsObject.h"

namespace kobu::ScriptingApi
{

using ScriptLabel = Content::ScriptLabel;

// The names of the methods and properties, made once.
namespace labelLiterals
{
    const juce::Identifier x ("x");
    const juce::Identifier y ("y");
    const juce::Identifier width ("width");
    const juce::Identifier height ("height");
    const juce::Identifier saveInPreset ("saveInPreset");
    const juce::Identifier text ("text");
    const juce::Identifier bgColour ("bgColour");
    const juce::Identifier itemColour ("itemColour");
    const juce::Identifier textColour ("textColour");
    const juce::Identifier defaultValue ("defaultValue");
    const juce::Identifier min ("min");
    const juce::Identifier max ("max");
    const juce::Identifier automationID ("automationID");
    const juce::Identifier value ("value");
    const juce::Identifier fontName ("fontName");
    const juce::Identifier fontSize ("fontSize");
    const juce::Identifier fontStyle ("fontStyle");
    const juce::Identifier alignment ("alignment");
    const juce::Identifier editable ("editable");
    const juce::Identifier multiline ("multiline");
    const juce::Identifier updateEachKey ("updateEachKey");
    const juce::Identifier setEditable ("setEditable");
} // namespace labelLiterals

ScriptLabel::ScriptLabel (ProcessorWithScriptingContent* processor, const juce::Identifier& componentName, int px, int py)
    : ScriptComponent (processor, componentName)
{
    namespace lit = labelLiterals;

    for (auto* id : { &lit::fontName, &lit::fontSize, &lit::fontStyle, &lit::alignment, &lit::editable, &lit::multiline, &lit::updateEachKey })
        addPropertyId (*id);

    setDefaultValue (lit::x, px);
    setDefaultValue (lit::y, py);
    setDefaultValue (lit::width, 128);
    setDefaultValue (lit::height, 28);
    setDefaultValue (lit::saveInPreset, false);
    setDefaultValue (lit::text, componentName.toString());
    setDefaultValue (lit::bgColour, (juce::int64) 0);
    setDefaultValue (lit::itemColour, (juce::int64) 0);
    setDefaultValue (lit::textColour, (juce::int64) 0xffffffff);
    setDefaultValue (lit::fontStyle, "plain");
    setDefaultValue (lit::fontSize, 13.0);
    setDefaultValue (lit::fontName, "Arial");
    setDefaultValue (lit::alignment, "centred");
    setDefaultValue (lit::editable, true);
    setDefaultValue (lit::multiline, false);
    setDefaultValue (lit::updateEachKey, false);

    deactivateDefaultProperties();

    // The stored text (else the name) goes through the property setter, so that the value is
    // the text from the start.
    initPropertyFromTreeOrDefault (ScriptComponent::text);

    // The base's own value member is not what a label reports (see getValue()).
    ScriptComponent::setValue (juce::var ("internal"));

    registerMethod1 (labelLiterals::setEditable, [] (ApiClass* o, const juce::var& shouldBeEditable)
    {
        if (auto* l = dynamic_cast<ScriptLabel*> (o))
            l->setEditable ((bool) shouldBeEditable);

        return juce::var::undefined();
    });
}

ScriptLabel::~ScriptLabel()
{
    masterReference.clear();
}

//==============================================================================
juce::var ScriptLabel::getValue() const
{
    return getPropertyValueByIndex (ScriptComponent::text);
}

void ScriptLabel::setValue (juce::var newValue)
{
    if (! newValue.isString())
        return;

    setPropertyValueByIndex (ScriptComponent::text, newValue, 0);
    requestAsyncUpdate();
}

void ScriptLabel::resetValueToDefault()
{
    setValue (juce::String());
}

void ScriptLabel::restoreFromValueTree (const juce::ValueTree& v)
{
    setValue (v.getProperty (labelLiterals::value, juce::String()).toString());
}

void ScriptLabel::setEditable (bool shouldBeEditable)
{
    if (! isContentInOnInit())
    {
        reportSilently ("the editable state of a label can't be changed after onInit()");
        return;
    }

    setPropertyValueByIndex (Properties::editable, shouldBeEditable, 0);
}

void ScriptLabel::setScriptObjectPropertyWithChangeMessage (const juce::Identifier& id, juce::var newValue,
                                                           juce::NotificationType notify)
{
    if (id == labelLiterals::text)
        setValue (newValue.toString());

    ScriptComponent::setScriptObjectPropertyWithChangeMessage (id, newValue, notify);
}

bool ScriptLabel::isClickable() const
{
    return (bool) getPropertyValueByIndex (Properties::editable) && ScriptComponent::isClickable();
}

juce::StringArray ScriptLabel::getOptionsForProperty (const juce::Identifier& id) const
{
    if (id == labelLiterals::fontName)
        return getFontNameOptions (getMainControllerOfComponent());

    if (id == labelLiterals::fontStyle)
    {
        auto styles = getSystemFontStyles();
        styles.add ("Password");
        return styles;
    }

    if (id == labelLiterals::alignment)
        return getJustificationNames();

    return ScriptComponent::getOptionsForProperty (id);
}

void ScriptLabel::deactivateDefaultProperties()
{
    namespace lit = labelLiterals;

    for (auto* id : { &lit::defaultValue, &lit::min, &lit::max, &lit::automationID })
        addDeactivatedProperty (*id);
}

//==============================================================================
juce::StringArray ScriptLabel::getFontNameOptions (MainController* mc)
{
    juce::StringArray names { "Default", "Oxygen", "Source Code Pro" };

    if (mc != nullptr)
        for (const auto& entry : mc->getCustomTypefaces())
            names.add (entry.getKey());

    names.addArray (juce::Font::findAllTypefaceNames());
    return names;
}

juce::Font ScriptLabel::createFont (MainController* mc, const juce::String& fontName, const juce::String& fontStyle, float fontSize)
{
    if (fontName == "Oxygen" || fontName == "Default")
    {
        const auto face = fontStyle == "Bold" ? StaticTypefaces::getBold() : StaticTypefaces::getRegular();
        return juce::Font (face).withHeight (fontSize);
    }

    if (fontName == "Source Code Pro")
        return juce::Font (StaticTypefaces::get (StaticTypefaces::Face::code)).withHeight (fontSize);

    if (mc != nullptr)
        for (const auto& entry : mc->getCustomTypefaces())
            if (entry.typeface != nullptr && entry.matches (fontName))
                return juce::Font (entry.typeface).withHeight (fontSize);

    return juce::Font (fontName, fontStyle, fontSize);
}

juce::StringArray ScriptLabel::getSystemFontStyles()
{
    return juce::Font::findAllTypefaceStyles ("Arial");
}

const juce::StringArray& ScriptLabel::getJustificationNames()
{
    return kobu::getJustificationNames();
}

juce::Justification ScriptLabel::getJustificationForName (const juce::String& justificationName)
{
    return kobu::getJustificationFromName (justificationName);
}

} // namespace kobu::ScriptingApi
