#include "scripting/components/ScriptFloatingTile.h"

#include "scripting/components/ScriptLabel.h"

namespace kobu::ScriptingApi
{

namespace tileLiterals
{
    const juce::Identifier x ("x");
    const juce::Identifier y ("y");
    const juce::Identifier width ("width");
    const juce::Identifier height ("height");
    const juce::Identifier saveInPreset ("saveInPreset");
    const juce::Identifier itemColour3 ("itemColour3");
    const juce::Identifier updateAfterInit ("updateAfterInit");
    const juce::Identifier ContentType ("ContentType");
    const juce::Identifier Font ("Font");
    const juce::Identifier FontSize ("FontSize");
    const juce::Identifier Data ("Data");
    const juce::Identifier Type ("Type");
    const juce::Identifier ColourData ("ColourData");
} // namespace tileLiterals

using ScriptFloatingTile = Content::ScriptFloatingTile;

ScriptFloatingTile::ScriptFloatingTile (ProcessorWithScriptingContent* processor, const juce::Identifier& componentName, int px, int py)
    : ScriptComponent (processor, componentName)
{
    namespace L = tileLiterals;

    for (auto* id : { &L::itemColour3, &L::updateAfterInit, &L::ContentType, &L::Font, &L::FontSize, &L::Data })
        addPropertyId (*id);

    // The panel type must be in place before its data arrives.
    addPriorityProperty (L::ContentType);

    setDefaultValue (L::x, px);
    setDefaultValue (L::y, py);
    setDefaultValue (L::width, 200);
    setDefaultValue (L::height, 100);
    setDefaultValue (L::saveInPreset, false);
    setDefaultValue (L::itemColour3, 0);
    setDefaultValue (L::updateAfterInit, true);
    setDefaultValue (L::ContentType, "Empty");
    setDefaultValue (L::Font, "Default");
    setDefaultValue (L::FontSize, 14.0);
    setDefaultValue (L::Data, "{\n}");

    deactivateDefaultProperties();

    registerMethod1 ("setContentData", [] (ApiClass* o, const juce::var& data)
    {
        if (auto* t = dynamic_cast<ScriptFloatingTile*> (o))
            t->setContentData (data);

        return juce::var::undefined();
    });
}

ScriptFloatingTile::~ScriptFloatingTile()
{
    clearDispatchableReferences();
    masterReference.clear();
}

void ScriptFloatingTile::setContentData (const juce::var& data)
{
    jsonData = data;

    if (auto* o = data.getDynamicObject())
    {
        // Written directly: the data is shown as it was given, not merged with the properties.
        const auto type = o->getProperty (tileLiterals::Type).toString();
        setPropertyValueByIndex (ContentType, juce::String(), 0);
        const auto unchanged = getPropertyValueByIndex (ContentType).toString() == type;
        setPropertyValueByIndex (ContentType, type, 1);

        // An unchanged value sends no message of its own: the panel is built again anyway.
        if (unchanged)
            sendPropertyChangeMessage (tileLiterals::ContentType);
    }
}

juce::DynamicObject& ScriptFloatingTile::ensureObject()
{
    if (jsonData.getDynamicObject() == nullptr)
        jsonData = juce::var (new juce::DynamicObject());

    return *jsonData.getDynamicObject();
}

juce::Identifier ScriptFloatingTile::getColourKey (const juce::Identifier& id)
{
    if (id == juce::Identifier ("itemColour"))
        return "itemColour1";

    for (auto* name : { "bgColour", "itemColour2", "itemColour3", "textColour" })
        if (id == juce::Identifier (name))
            return id;

    return {};
}

void ScriptFloatingTile::setScriptObjectPropertyWithChangeMessage (const juce::Identifier& id, juce::var newValue, juce::NotificationType notify)
{
    namespace L = tileLiterals;

    if (id == L::ContentType)
    {
        ensureObject().setProperty (L::Type, newValue.toString());
    }
    else if (id == L::Data)
    {
        const auto parsed = juce::JSON::parse (newValue.toString());

        if (auto* source = parsed.getDynamicObject())
        {
            auto& target = ensureObject();

            for (const auto& p : source->getProperties())
                target.setProperty (p.name, p.value);
        }
    }
    else if (id == L::Font || id == L::FontSize)
    {
        ensureObject().setProperty (id, newValue);
    }
    else if (const auto key = getColourKey (id); key.isValid())
    {
        auto& o = ensureObject();

        if (o.getProperty (L::ColourData).getDynamicObject() == nullptr)
            o.setProperty (L::ColourData, juce::var (new juce::DynamicObject()));

        o.getProperty (L::ColourData).getDynamicObject()->setProperty (key, newValue);
    }

    ScriptComponent::setScriptObjectPropertyWithChangeMessage (id, newValue, notify);
}

const juce::StringArray& ScriptFloatingTile::getPanelTypeNames()
{
    static const juce::StringArray names { "Empty", "PresetBrowser", "AboutPagePanel", "Keyboard", "PerformanceLabel",
                                           "MidiOverlayPanel", "ActivityLed", "CustomSettings", "MidiSources",
                                           "MidiChannelList", "TooltipPanel", "MidiLearnPanel", "FrontendMacroPanel",
                                           "Plotter", "AudioAnalyser", "Waveform", "FilterDisplay",
                                           "DraggableFilterPanel", "WavetableWaterfall", "MPEPanel", "ModulationMatrix",
                                           "ModulationMatrixController", "AHDSRGraph", "FlexAHDSRGraph",
                                           "MarkdownPanel", "MatrixPeakMeter" };
    return names;
}

juce::StringArray ScriptFloatingTile::getOptionsForProperty (const juce::Identifier& id) const
{
    if (id == tileLiterals::ContentType)
        return getPanelTypeNames();

    if (id == tileLiterals::Font)
        return ScriptLabel::getFontNameOptions (getMainControllerOfComponent());

    return ScriptComponent::getOptionsForProperty (id);
}

void ScriptFloatingTile::deactivateDefaultProperties()
{
    ScriptComponent::deactivateDefaultProperties();

    for (auto* name : { "saveInPreset", "macroControl", "isPluginParameter", "min", "max", "defaultValue",
                        "pluginParameterName", "text", "tooltip", "useUndoManager", "processorId", "parameterId",
                        "isMetaParameter", "linkedTo", "automationID", "deferControlCallback", "pluginParameterGroup" })
        addDeactivatedProperty (juce::Identifier (name));
}

} // namespace kobu::ScriptingApi
