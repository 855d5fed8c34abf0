#include "scripting/components/ScriptButton.h"

#include "scripting/components/ScriptPanel.h"
#include "scripting/graphics/RectangleDynamicObject.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kobu::ScriptingApi
{

// The names of the methods and properties, made once.
namespace buttonLiterals
{
    const juce::Identifier x ("x");
    const juce::Identifier y ("y");
    const juce::Identifier width ("width");
    const juce::Identifier height ("height");
    const juce::Identifier filmstripImage ("filmstripImage");
    const juce::Identifier numStrips ("numStrips");
    const juce::Identifier isVertical ("isVertical");
    const juce::Identifier scaleFactor ("scaleFactor");
    const juce::Identifier radioGroup ("radioGroup");
    const juce::Identifier isMomentary ("isMomentary");
    const juce::Identifier enableMidiLearn ("enableMidiLearn");
    const juce::Identifier setValueOnClick ("setValueOnClick");
    const juce::Identifier mouseCursor ("mouseCursor");
    const juce::Identifier setPopupData ("setPopupData");
    const juce::Identifier max ("max");
    const juce::Identifier min ("min");
    const juce::Identifier isPluginParameter ("isPluginParameter");
} // namespace buttonLiterals

using ScriptButton = Content::ScriptButton;

namespace
{
    const juce::Identifier radioGroupId ("radioGroup");
}

ScriptButton::ScriptButton (ProcessorWithScriptingContent* processor, const juce::Identifier& componentName, int px, int py)
    : ScriptComponent (processor, componentName)
{
    for (auto* id : { &buttonLiterals::filmstripImage, &buttonLiterals::numStrips, &buttonLiterals::isVertical, &buttonLiterals::scaleFactor,
                      &buttonLiterals::radioGroup, &buttonLiterals::isMomentary, &buttonLiterals::enableMidiLearn,
                      &buttonLiterals::setValueOnClick, &buttonLiterals::mouseCursor })
        addPropertyId (*id);

    deactivateDefaultProperties();

    setDefaultValue (buttonLiterals::x, px);
    setDefaultValue (buttonLiterals::y, py);
    setDefaultValue (buttonLiterals::width, 128);
    setDefaultValue (buttonLiterals::height, 28);
    setDefaultValue (buttonLiterals::filmstripImage, juce::String());
    setDefaultValue (buttonLiterals::numStrips, "2");
    setDefaultValue (buttonLiterals::isVertical, true);
    setDefaultValue (buttonLiterals::scaleFactor, 1.0);
    setDefaultValue (buttonLiterals::radioGroup, 0);
    setDefaultValue (buttonLiterals::isMomentary, 0);
    setDefaultValue (buttonLiterals::enableMidiLearn, true);
    setDefaultValue (buttonLiterals::setValueOnClick, false);
    setDefaultValue (buttonLiterals::mouseCursor, "ParentCursor");

    initPropertyFromTreeOrDefault (filmstripImage);
    radioGroupCache.store ((int) getPropertyValueByIndex (radioGroup));

    registerMethod2 (buttonLiterals::setPopupData, [] (ApiClass* o, const juce::var& data, const juce::var& position)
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

void ScriptButton::setScriptObjectPropertyWithChangeMessage (const juce::Identifier& id, juce::var newValue,
                                                             juce::NotificationType notify)
{
    if (id == buttonLiterals::filmstripImage)
    {
        // The default skin lets go of the picture; any other text names one of the pools.
        const auto reference = newValue.toString();
        filmstrip = reference.isEmpty() || reference == "Use default skin" ? PooledImage() : loadFilmstripImage (reference);
    }

    ScriptComponent::setScriptObjectPropertyWithChangeMessage (id, newValue, notify);
}

void ScriptButton::setPopupData (const juce::var& data, const juce::var& position)
{
    popupData = data;

    if (auto* r = dynamic_cast<RectangleDynamicObject*> (position.getObject()))
    {
        popupPosition = r->getRectangle().toNearestInt();
        return;
    }

    const auto isNumber = [] (const juce::var& v) { return v.isInt() || v.isInt64() || v.isDouble(); };

    // Four numbers; texts, objects or a shorter list are no position.
    if (auto* list = position.getArray(); list != nullptr && list->size() == 4 && std::all_of (list->begin(), list->end(), isNumber))
    {
        popupPosition = { (int) list->getReference (0), (int) list->getReference (1),
                          (int) list->getReference (2), (int) list->getReference (3) };
        return;
    }

    popupPosition = {};
    throw juce::String ("position must be an array with this structure: [x, y, w, h]");
}

ValueToTextConverter ScriptButton::getValueToTextConverter() const
{
    ValueToTextConverter c;
    c.active = true;
    c.items = { "Off", "On" };
    c.stepSize = 0.01;
    return c;
}

void ScriptButton::resetValueToDefault()
{
    // A whole number, as the button's states are (a default that is no finite number is 0).
    const auto d = (double) getPropertyValueByIndex (ScriptComponent::defaultValue);
    setValue (std::isfinite (d) ? (int) juce::jlimit ((double) std::numeric_limits<int>::min(), (double) std::numeric_limits<int>::max(), d) : 0);
}

juce::StringArray ScriptButton::getOptionsForProperty (const juce::Identifier& id) const
{
    if (id == buttonLiterals::filmstripImage)
        return getFilmstripImageOptions();

    if (id == buttonLiterals::mouseCursor)
        return Content::ScriptPanel::getCursorNames();

    return ScriptComponent::getOptionsForProperty (id);
}

void ScriptButton::deactivateDefaultProperties()
{
    addDeactivatedProperty (buttonLiterals::max);
    addDeactivatedProperty (buttonLiterals::min);

    // A button can be a host parameter (its range is fixed: off and on).
    removeDeactivatedProperty (buttonLiterals::isPluginParameter);
}

void ScriptButton::propertyStored (const juce::Identifier& id, const juce::var& newValue)
{
    if (id == radioGroupId)
        radioGroupCache.store ((int) newValue);
}

} // namespace kobu::ScriptingApi
