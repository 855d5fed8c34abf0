#include "scripting/components/ui/SliderPackWrapper.h"

#include "scripting/engine/ColourValueFromVar.h"

#include <cmath>

namespace kobu::ScriptCreatedComponentWrappers
{

SliderPackWrapper::SliderPackWrapper (Holder& holder, int index)
    : ScriptCreatedComponentWrapper (holder, index)
{
    auto* shown = getScriptSliderPack();
    auto editor = std::make_unique<SliderPack> (shown != nullptr ? shown->getSliderPackData() : nullptr);

    if (shown != nullptr)
        editor->setName (shown->getName().toString());

    widget = std::move (editor);
    applyAllProperties();
    updateWidget();

    // The widths come at once (those set before the interface was shown) and then on the
    // message thread after each setWidthArray().
    if (auto* sp = getScriptSliderPack())
        sp->getWidthArrayBroadcaster().addListener (*this, [] (SliderPackWrapper& w, const juce::var& widths)
        {
            w.applyWidths (widths);
        });
}

SliderPackWrapper::~SliderPackWrapper()
{
    if (auto* sp = getScriptSliderPack())
        sp->getWidthArrayBroadcaster().removeListener (*this);

    masterReference.clear();
}

void SliderPackWrapper::applyWidths (const juce::var& widths)
{
    // The editor uses an array of one more entry than it has sliders and ignores any other.
    if (auto* editor = getSliderPack())
        if (auto* a = widths.getArray())
            editor->setSliderWidths (*a);
}

void SliderPackWrapper::reconnect()
{
    if (auto* editor = getSliderPack(); editor != nullptr)
        if (auto* sp = getScriptSliderPack())
            editor->setSliderPackData (sp->getSliderPackData());  // null: no pack at the index
}

void SliderPackWrapper::applyRange()
{
    auto* sp = getScriptSliderPack();
    auto* editor = getSliderPack();

    // A module's data keeps its own range, whether "processorId" or a data reference shows it.
    if (sp == nullptr || editor == nullptr || sp->showsModuleData())
        return;

    const auto minimum = (double) sp->getPropertyValue ("min");
    const auto maximum = (double) sp->getPropertyValue ("max");
    const auto step = (double) sp->getPropertyValue ("stepSize");

    if (auto* data = sp->getSliderPackData();
        data != nullptr && std::isfinite (minimum) && std::isfinite (maximum) && std::isfinite (step) && step > 0.0)
        data->setRange (minimum, juce::jmax (minimum, maximum), step);

    // A range brings no data event: the slider children take it (and show their values in
    // it) here, or they would clip to the old range until the values next change.
    editor->rebuildSliders();
    editor->repaint();
}

void SliderPackWrapper::updateWidget()
{
    auto* sp = getScriptSliderPack();
    auto* editor = getSliderPack();

    if (sp == nullptr || editor == nullptr)
        return;

    const auto colour = [sp] (const char* id) { return juce::Colour (getColourValueFromVar (sp->getPropertyValue (id))); };

    editor->setColour (juce::Slider::thumbColourId, colour ("itemColour"));
    editor->setColour (juce::Slider::textBoxOutlineColourId, colour ("itemColour2"));
    editor->setColour (juce::Slider::backgroundColourId, colour ("bgColour"));
    editor->setColour (juce::Slider::trackColourId, colour ("textColour"));
    editor->repaint();
}

void SliderPackWrapper::updateWidgetProperty (int index, const juce::var& newValue)
{
    ScriptCreatedComponentWrapper::updateWidgetProperty (index, newValue);

    auto* sp = getScriptSliderPack();
    auto* editor = getSliderPack();

    if (sp == nullptr || editor == nullptr)
        return;

    const auto id = sp->getIdFor (index);

    if (index == ScriptSliderPack::processorId || id == sp->getIndexPropertyId())
        reconnect();
    else if (index == ScriptSliderPack::tooltip)
        editor->setTooltip (newValue.toString());
    else if (index == ScriptSliderPack::min || index == ScriptSliderPack::max || id == juce::Identifier ("stepSize"))
        applyRange();
    else if (index == ScriptSliderPack::itemColour || index == ScriptSliderPack::itemColour2
             || index == ScriptSliderPack::textColour || index == ScriptSliderPack::bgColour)
        updateWidget();
    else if (id == juce::Identifier ("mouseUpCallback"))
        editor->setMouseUpCallback ((bool) newValue);
    else if (id == juce::Identifier ("stepSequencerMode"))
        editor->setStepSequencerMode ((bool) newValue);
    else if (auto* data = sp->getSliderPackData(); data != nullptr && id == juce::Identifier ("flashActive"))
        data->setFlashActive ((bool) newValue);
    else if (data != nullptr && id == juce::Identifier ("showValueOverlay"))
        data->setShowValueOverlay ((bool) newValue);
}

} // namespace kobu::ScriptCreatedComponentWrappers
