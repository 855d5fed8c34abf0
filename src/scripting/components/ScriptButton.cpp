#include "scripting/components/ScriptButton.h"

#include "scripting/graphics/RectangleDynamicObject.h"

#include <cmath>

namespace kobu::ScriptingApi
{

using ScriptButton = Content::ScriptButton;

namespace
{
    const juce::Identifier radioGroupId ("radioGroup");
}

ScriptButton::ScriptButton (ProcessorWithScriptingContent* processor, const juce::Identifier& componentName, int px, int py)
    : ScriptComponent (processor, componentName)
{
    for (auto* id : { "filmstripImage", "numStrips", "isVertical", "scaleFactor", "radioGroup",
                      "isMomentary", "enableMidiLearn", "setValueOnClick", "mouseCursor" })
        addPropertyId (id);

    deactivateDefaultProperties();

    setDefaultValue ("x", px);
    setDefaultValue ("y", py);
    setDefaultValue ("width", 128);
    setDefaultValue ("height", 28);
    setDefaultValue ("filmstripImage", juce::String());
    setDefaultValue ("numStrips", "2");
    setDefaultValue ("isVertical", true);
    setDefaultValue ("scaleFactor", 1.0);
    setDefaultValue ("radioGroup", 0);
    setDefaultValue ("isMomentary", 0);
    setDefaultValue ("enableMidiLearn", true);
    setDefaultValue ("setValueOnClick", false);
    setDefaultValue ("mouseCursor", "ParentCursor");

    initPropertyFromTreeOrDefault (filmstripImage);
    radioGroupCache.store ((int) getPropertyValueByIndex (radioGroup));

    registerMethod2 ("setPopupData", [] (ApiClass* o, const juce::var& data, const juce::var& position)
    {
        if (auto* b = dynamic_cast<ScriptButton*> (o))
            b->setPopupData (data, position);

        return juce::var::undefined();
    });
}

ScriptButton::~ScriptButton()
{
    masterReference.clear();
}

void ScriptButton::setPopupData (const juce::var& data, const juce::var& position)
{
    popupData = data;

    if (auto* r = dynamic_cast<RectangleDynamicObject*> (position.getObject()))
    {
        popupPosition = r->getRectangle().toNearestInt();
        return;
    }

    if (auto* list = position.getArray(); list != nullptr && list->size() == 4)
    {
        popupPosition = { (int) list->getReference (0), (int) list->getReference (1),
                          (int) list->getReference (2), (int) list->getReference (3) };
        return;
    }

    popupPosition = {};
    throw juce::String ("position must be an array with this structure: [x, y, w, h]");
}

void ScriptButton::resetValueToDefault()
{
    const auto f = (float) (double) getPropertyValueByIndex (ScriptComponent::defaultValue);
    setValue (std::fpclassify (f) == FP_NORMAL ? (double) f : 0.0);
}

void ScriptButton::deactivateDefaultProperties()
{
    addDeactivatedProperty ("max");
    addDeactivatedProperty ("min");
    addDeactivatedProperty ("isPluginParameter");
}

void ScriptButton::propertyStored (const juce::Identifier& id, const juce::var& newValue)
{
    if (id == radioGroupId)
        radioGroupCache.store ((int) newValue);
}

} // namespace kobu::ScriptingApi
