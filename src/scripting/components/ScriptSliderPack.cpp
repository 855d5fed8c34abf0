#include "scripting/components/ScriptSliderPack.h"

#include "complexdata/ExternalDataHolder.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"

namespace kobu::ScriptingApi
{

Content::ScriptSliderPack::ScriptSliderPack (ProcessorWithScriptingContent* processor, const juce::Identifier& componentName, int px, int py)
    : ScriptComponent (processor, componentName),
      data (new SliderPackData())
{
    for (auto* id : { "sliderAmount", "stepSize" })
        addPropertyId (id);

    setDefaultValue ("x", px);
    setDefaultValue ("y", py);
    setDefaultValue ("width", 200);
    setDefaultValue ("height", 100);
    setDefaultValue ("min", 0.0);
    setDefaultValue ("max", 1.0);
    setDefaultValue ("sliderAmount", 16);
    setDefaultValue ("stepSize", 0.01);

    applyPropertiesToData();
}

Content::ScriptSliderPack::~ScriptSliderPack()
{
    masterReference.clear();
}

bool Content::ScriptSliderPack::registerAtParent (int index)
{
    auto* holder = dynamic_cast<brel::ExternalDataHolder*> (getScriptProcessor());
    auto* d = holder != nullptr && index >= 0 ? holder->getSliderPack (index) : nullptr;

    if (d == nullptr)
        return false;

    d->setDefaultValue (data->getDefaultValue());
    data = d;
    applyPropertiesToData();
    return true;
}

void Content::ScriptSliderPack::applyPropertiesToData()
{
    const auto minimum = (double) getPropertyValue ("min");
    const auto maximum = (double) getPropertyValue ("max");
    const auto step = (double) getPropertyValue ("stepSize");

    if (minimum < maximum)
        data->setRange (minimum, maximum, step > 0.0 ? step : 0.01);

    data->setNumSliders (juce::jmax (1, (int) getPropertyValue ("sliderAmount")));
}

void Content::ScriptSliderPack::setAllValues (const juce::var& value)
{
    juce::Array<float> values;

    if (auto* a = value.getArray())
    {
        for (auto& v : *a)
            values.add ((float) (double) v);
    }
    else
    {
        for (int i = 0; i < data->getNumSliders(); ++i)
            values.add ((float) (double) value);
    }

    data->setAllValues (values, juce::sendNotificationAsync);
}

float Content::ScriptSliderPack::getSliderValue (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, data->getNumSliders()) ? data->getValue (index) : 0.0f;
}

void Content::ScriptSliderPack::setScriptObjectPropertyWithChangeMessage (const juce::Identifier& id, juce::var newValue,
                                                                         juce::NotificationType notify)
{
    ScriptComponent::setScriptObjectPropertyWithChangeMessage (id, newValue, notify);

    for (auto* dataProperty : { "sliderAmount", "min", "max", "stepSize" })
        if (id == juce::Identifier (dataProperty))
            applyPropertiesToData();
}

juce::ValueTree Content::ScriptSliderPack::exportAsValueTree() const
{
    juce::ValueTree v ("Control");
    v.setProperty ("type", getObjectName().toString(), nullptr);
    v.setProperty ("id", getName().toString(), nullptr);
    v.setProperty ("value", data->toBase64(), nullptr);
    return v;
}

void Content::ScriptSliderPack::restoreFromValueTree (const juce::ValueTree& v)
{
    const auto text = v.getProperty ("value").toString();

    if (text.isEmpty() || ! data->fromBase64String (text))
        resetValueToDefault();
}

void Content::ScriptSliderPack::resetValueToDefault()
{
    setAllValues (data->getDefaultValue());
}

} // namespace kobu::ScriptingApi
