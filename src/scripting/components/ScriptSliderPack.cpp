/*
 * Connects a row of sliders in a script interface to slider-pack data. Script calls and property
 * changes reach the data through getSliderPackData(), which can be null; content changes come back
 * through onComplexDataEvent(), which stores the changed index and runs the control callback. The
 * component therefore has two values: getValue() gives the slider values, getIndexValue() the
 * index changed last, with -1 for the whole pack. setValue() serves both and tells them apart by
 * whether it receives a list or a single number.
 */
#include "scripting/components/ScriptSliderPack.h"

#include "core/modulation/ExternalDataOwners.h"
#include "frontend/controller/MainController.h"

#include "scripting/objects/ScriptSliderPackData.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"
#include "scripting/processors/VariantBuffer.h"

#include <cmath>

namespace kobu::ScriptingApi
{

using ScriptSliderPack = Content::ScriptSliderPack;

namespace sliderPackComponentIds
{
    const juce::Identifier sliderAmount ("sliderAmount");
    const juce::Identifier stepSize ("stepSize");
    const juce::Identifier flashActive ("flashActive");
    const juce::Identifier showValueOverlay ("showValueOverlay");
    // Identifiers are case-sensitive: this text must match getIndexPropertyId() and the list in
    // the constructor, although the constant's own name starts in lower case.
    const juce::Identifier sliderPackIndex ("SliderPackIndex");
    const juce::Identifier mouseUpCallback ("mouseUpCallback");
    const juce::Identifier stepSequencerMode ("stepSequencerMode");
    const juce::Identifier min ("min");
    const juce::Identifier max ("max");
} // namespace sliderPackComponentIds

// The order matters: the property ids are added before their defaults are set and before
// getIndexFor() looks them up, and refreshUsedData() runs once processorId and SliderPackIndex
// have their values.
ScriptSliderPack::ScriptSliderPack (ProcessorWithScriptingContent* processor, const juce::Identifier& componentName, int px, int py)
    : ComplexDataScriptComponent (processor, componentName, DataType::SliderPack)
{
    namespace ids = sliderPackComponentIds;

    for (auto* id : { &ids::sliderAmount, &ids::stepSize, &ids::flashActive, &ids::showValueOverlay,
                      &ids::sliderPackIndex, &ids::mouseUpCallback, &ids::stepSequencerMode })
        addPropertyId (*id);

    setDefaultValue ("x", px);
    setDefaultValue ("y", py);
    setDefaultValue ("width", 200);
    setDefaultValue ("height", 100);
    setDefaultValue ("min", 0.0);
    setDefaultValue ("max", 1.0);
    setDefaultValue ("defaultValue", 1.0);
    // Colours are held as int64 because an opaque ARGB value such as 0xffffffff does not fit a
    // signed 32-bit int.
    setDefaultValue ("bgColour", (juce::int64) 0);
    setDefaultValue ("itemColour", (juce::int64) 0x77ffffff);
    setDefaultValue ("itemColour2", (juce::int64) 0x77ffffff);
    setDefaultValue ("textColour", (juce::int64) 0x33ffffff);
    setDefaultValue (ids::sliderAmount, 16);
    setDefaultValue (ids::stepSize, 0.01);
    setDefaultValue (ids::flashActive, true);
    setDefaultValue (ids::showValueOverlay, true);
    setDefaultValue (ids::sliderPackIndex, 0);
    setDefaultValue (ids::mouseUpCallback, false);
    setDefaultValue (ids::stepSequencerMode, false);

    deactivateDefaultProperties();

    // min comes before max because applyPropertyToData() checks each against the range it finds.
    // For stored values of -10 and -5 on a range of 0 to 1, min first gives -10 to 1 and then -10
    // to -5; max first would be held at the start, 0, and end as -10 to 0. The settings that go to
    // the data also come before processorId, so that they reach the pack's own data and not a
    // module's.
    for (auto* id : { "sliderAmount", "min", "max", "stepSize", "flashActive", "showValueOverlay",
                      "processorId", "SliderPackIndex", "mouseUpCallback", "stepSequencerMode" })
        initPropertyFromTreeOrDefault (getIndexFor (id));

    refreshUsedData();

    // The object arrives as a plain ApiClass, so the lambdas here cast it first; after a failed
    // cast they do nothing or return a neutral result.
    registerMethod2 ("setSliderAtIndex", [] (ApiClass* o, const juce::var& i, const juce::var& v) -> juce::var
    {
        if (auto* p = dynamic_cast<ScriptSliderPack*> (o)) p->setSliderAtIndex ((int) i, (double) v);
        return juce::var::undefined();
    });

    registerMethod1 ("getSliderValueAt", [] (ApiClass* o, const juce::var& i) -> juce::var
    {
        auto* p = dynamic_cast<ScriptSliderPack*> (o);
        auto* d = p != nullptr ? p->getSliderPackData() : nullptr;

        if (d == nullptr)
            return 0.0;

        // Reading a slider also makes it the displayed one, so this call has a side effect on the
        // editors.
        d->setDisplayedIndex ((int) i);
        return (double) d->getValue ((int) i);
    });

    registerMethod1 ("setAllValues", [] (ApiClass* o, const juce::var& v) -> juce::var
    {
        if (auto* p = dynamic_cast<ScriptSliderPack*> (o)) p->setAllValues (v);
        return juce::var::undefined();
    });

    registerMethod1 ("setAllValuesWithUndo", [] (ApiClass* o, const juce::var& v) -> juce::var
    {
        if (auto* p = dynamic_cast<ScriptSliderPack*> (o)) p->setAllValuesWithUndo (v);
        return juce::var::undefined();
    });

    registerMethod0 ("getNumSliders", [] (ApiClass* o) -> juce::var
    {
        auto* p = dynamic_cast<ScriptSliderPack*> (o);
        auto* d = p != nullptr ? p->getSliderPackData() : nullptr;
        return d != nullptr ? d->getNumSliders() : 0;
    });

    registerMethod0 ("getDataAsBuffer", [] (ApiClass* o) -> juce::var
    {
        auto* p = dynamic_cast<ScriptSliderPack*> (o);
        return p != nullptr ? p->getValue() : juce::var();
    });

    registerReferToDataMethod();

    registerMethod1 ("setWidthArray", [] (ApiClass* o, const juce::var& widths) -> juce::var
    {
        if (auto* p = dynamic_cast<ScriptSliderPack*> (o)) p->setWidthArray (widths);
        return juce::var::undefined();
    });

    registerRegisterAtParentMethod();

    registerMethod1 ("setAllValueChangeCausesCallback", [] (ApiClass* o, const juce::var& flag) -> juce::var
    {
        if (auto* p = dynamic_cast<ScriptSliderPack*> (o)) p->setAllValueChangeCausesCallback ((bool) flag);
        return juce::var::undefined();
    });

    registerMethod1 ("setUsePreallocatedLength", [] (ApiClass* o, const juce::var& length) -> juce::var
    {
        // The length goes to the data shown at the time of the call and is not kept in the
        // component, so linking to other data later does not carry it over.
        if (auto* p = dynamic_cast<ScriptSliderPack*> (o))
            if (auto* d = p->getSliderPackData())
                d->setUsePreallocatedLength ((int) length);

        return juce::var::undefined();
    });
}

ScriptSliderPack::~ScriptSliderPack()
{
    masterReference.clear();
}

SliderPackData* ScriptSliderPack::getSliderPackData() const noexcept
{
    // The kind getters only ever resolve slider packs for this component; null while the
    // holder has no pack at the index.
    return static_cast<SliderPackData*> (getCurrentDataObject());
}

void ScriptSliderPack::applyPropertyToData (const juce::Identifier& id, const juce::var& value)
{
    namespace ids = sliderPackComponentIds;

    auto* data = getSliderPackData();

    if (data == nullptr)
        return;

    // Read up front because setRange() takes start, end and step together: a branch that changes
    // one needs the others from here.
    const auto range = data->getRange();
    const auto step = data->getStepSize();

    if (id == ids::sliderAmount)
    {
        data->setNumSliders ((int) value);
    }
    else if (id == juce::Identifier ("defaultValue"))
    {
        const auto d = (float) (double) value;
        // isnormal() rejects NaN, infinity and subnormal values; zero is not normal either, but
        // ends as 0.0f all the same.
        data->setDefaultValue (std::isnormal (d) ? d : 0.0f);
    }
    else if (id == ids::min)
    {
        // The end is pushed up with the start so that the range does not invert: on 0 to 1, a min
        // of 2 gives 2 to 2.
        if (const auto start = (double) value; std::isfinite (start))
            data->setRange (start, juce::jmax (range.getEnd(), start), step);
    }
    else if (id == ids::max)
    {
        // Here the start stays and the end is held at it: on 0 to 1, a max of -1 gives 0 to 0.
        if (const auto end = (double) value; std::isfinite (end))
            data->setRange (range.getStart(), juce::jmax (end, range.getStart()), step);
    }
    else if (id == ids::stepSize)
    {
        if (const auto newStep = (double) value; std::isfinite (newStep) && newStep > 0.0)
            data->setRange (range.getStart(), range.getEnd(), newStep);
    }
    else if (id == ids::flashActive)
    {
        data->setFlashActive ((bool) value);
    }
    else if (id == ids::showValueOverlay)
    {
        data->setShowValueOverlay ((bool) value);
    }
}

void ScriptSliderPack::setAllValues (const juce::var& value)
{
    auto* data = getSliderPackData();

    if (data == nullptr)
        return;

    auto values = ScriptingObjects::ScriptSliderPackData::valuesFromVar (value, data->getNumSliders());

    // Written silently so that one event below can report the whole pack, with -1 standing for no
    // particular slider.
    data->setAllValues (values, juce::dontSendNotification, false);

    // With the flag set, the event reaches onComplexDataEvent() and the control callback runs with
    // -1; otherwise a display event goes out, which that method ignores.
    if (allValueChangeCausesCallback)
        data->sendEvent (ComplexDataUIUpdaterBase::EventType::ContentChange, -1, juce::sendNotificationAsync);
    else
        data->setDisplayedIndex (-1);
}

void ScriptSliderPack::setAllValuesWithUndo (const juce::var& value)
{
    auto* data = getSliderPackData();

    if (data == nullptr)
        return;

    auto values = ScriptingObjects::ScriptSliderPackData::valuesFromVar (value, data->getNumSliders());
    data->setAllValues (values, juce::sendNotificationAsync, true);
}

void ScriptSliderPack::setSliderAtIndex (int index, double value)
{
    auto* data = getSliderPackData();

    if (data == nullptr)
        return;

    // A plain number takes the early return in setValue(), so this just records the index. It is
    // recorded even when the flag below keeps the callback from running, so getIndexValue() stays
    // current.
    setValue (index);
    data->setValue (index, (float) value, allValueChangeCausesCallback ? juce::sendNotificationAsync : juce::dontSendNotification);

    if (allValueChangeCausesCallback)
        data->setDisplayedIndex (index);
}

float ScriptSliderPack::getSliderValue (int index) const noexcept
{
    auto* data = getSliderPackData();

    if (data == nullptr)
        return 0.0f;

    // With 16 sliders, index 15 is read from the data, while 16 and -1 give the default.
    return juce::isPositiveAndBelow (index, data->getNumSliders()) ? data->getValue (index) : data->getDefaultValue();
}

void ScriptSliderPack::onComplexDataEvent (ComplexDataUIUpdaterBase::EventType type, juce::var value)
{
    // setValue() itself sends ContentReplaced and DisplayIndex events; letting those through would
    // run the control callback for values that the script has just set.
    if (type != ComplexDataUIUpdaterBase::EventType::ContentChange)
        return;

    // The index is stored before changed() runs, because changed() hands getIndexValue() to the
    // callback.
    setValue ((int) value);
    changed();
}

void ScriptSliderPack::setWidthArray (const juce::var& widths)
{
    // A pack that shows no data has no sliders: one entry is the right length then.
    auto* data = getSliderPackData();
    const auto expected = data != nullptr ? data->getNumSliders() + 1 : 1;

    if (auto* a = widths.getArray(); a == nullptr || a->size() != expected)
        reportSilently ("Width array length must be numSliders + 1");

    auto* list = widths.getArray();

    if (list == nullptr)
        return;

    // A copy: the shown pack reads it on the message thread while the script may go on
    // changing its own array.
    if (list != widthArray.getArray())
        widthArray = juce::var (juce::Array<juce::var> (*list));
    // Sent also when the list is the stored array itself, as when a caller changed in place the
    // array that getWidthArray() returned; juce::var shares arrays by reference.
    widthArrayBroadcaster.sendMessage (juce::sendNotificationAsync, widthArray);
}

void ScriptSliderPack::setScriptObjectPropertyWithChangeMessage (const juce::Identifier& id, juce::var newValue,
                                                                juce::NotificationType notify)
{
    // A pack drives no module parameter.
    if (id == juce::Identifier ("parameterId"))
        return;

    // Only the setting of the property changes: the data shown may be a module's, whose
    // other settings (its number of sliders, its range) are its own.
    applyPropertyToData (id, newValue);

    ComplexDataScriptComponent::setScriptObjectPropertyWithChangeMessage (id, newValue, notify);
}

juce::var ScriptSliderPack::getValue() const
{
    auto* data = getSliderPackData();

    if (data == nullptr)
        return {};

    auto shared = data->getSharedValues();

    if (shared.storage == nullptr)
        return {};

    // The buffer refers to the data's own storage, so writing through it alters the pack's values.
    return juce::var (new juce::VariantBuffer (shared.storage->get(), shared.numSliders, shared.storage.get()));
}

void ScriptSliderPack::setValue (juce::var newValue)
{
    ScriptComponent::setValue (newValue);

    const auto* buffer = juce::VariantBuffer::fromVar (newValue);
    // A number or an empty array counts as 0 values and goes no further than the component's own
    // value, which is how an index passes through here without touching the data.
    const int numValues = buffer != nullptr ? buffer->size() : newValue.isArray() ? newValue.size() : 0;

    if (numValues == 0)
        return;

    auto* data = getSliderPackData();

    if (data == nullptr)
        return;

    auto* mc = ProcessorWithScriptingContent::getMainControllerOf (getScriptProcessor());

    if (mc != nullptr && mc->getEngineLocks().isAudioThread (juce::Thread::getCurrentThreadId()))
    {
        // A callback on the audio thread may not swap the storage: the message thread takes
        // the new count, and the values go into the sliders there are now.
        auto values = ScriptingObjects::ScriptSliderPackData::valuesFromVar (newValue, data->getNumSliders());
        ProcessorWithExternalData::resizeSliderPack (mc, *data, values.size());
        data->setAllValues (values, juce::dontSendNotification, false);
    }
    else
    {
        // The values replace the pack's storage, and may change its length: its holders (a
        // node that keeps the pack at its own length among them) hear of it at once, as they
        // do of every other resize.
        data->setValuesFromVar (newValue);
        // Synchronous so that the holders react before this call returns; onComplexDataEvent()
        // skips this event type, so no control callback follows from it.
        data->sendEvent (ComplexDataUIUpdaterBase::EventType::ContentReplaced, {}, juce::sendNotificationSync);
    }

    // The editors read the new values (and count) at the next tick.
    data->sendEvent (ComplexDataUIUpdaterBase::EventType::DisplayIndex, -1, juce::sendNotificationAsync);
}

juce::StringArray ScriptSliderPack::getOptionsForProperty (const juce::Identifier& id) const
{
    if (id == sliderPackComponentIds::stepSize)
        return { "0.01", "0.1", "1.0" };

    return ComplexDataScriptComponent::getOptionsForProperty (id);
}

void ScriptSliderPack::changed()
{
    if (auto* processor = getScriptProcessor())
        processor->controlCallback (this, getIndexValue());
}

juce::ValueTree ScriptSliderPack::exportAsValueTree() const
{
    juce::ValueTree v ("Control");
    v.setProperty ("type", getObjectName().toString(), nullptr);
    v.setProperty ("id", getName().toString(), nullptr);
    v.setProperty ("value", getIndexValue(), nullptr);

    if (auto* data = getSliderPackData())
        v.setProperty ("data", data->toBase64(), nullptr);

    return v;
}

void ScriptSliderPack::restoreFromValueTree (const juce::ValueTree& v)
{
    auto* data = getSliderPackData();

    if (data == nullptr)
        return;

    const auto stored = v.hasProperty ("data") ? v.getProperty ("data") : v.getProperty ("value");
    // A number under "value" is a slider index and no slider content, so only text is accepted; a
    // number becomes empty text here and leads to the default.
    const auto text = stored.isString() ? stored.toString() : juce::String();

    if (text.isEmpty() || ! data->fromBase64String (text))
        resetValueToDefault();
}

void ScriptSliderPack::resetValueToDefault()
{
    // Every slider takes the pack's default as setAllValues() sets them, so the control
    // callback follows only when whole-pack changes are meant to call it.
    const auto d = (float) (double) getPropertyValue ("defaultValue");
    // A single number sets each slider: a default of 0.5 on 16 sliders gives sixteen values of
    // 0.5. The isnormal() test matches the one in applyPropertyToData(), so both places turn an
    // unusable default into 0.
    setAllValues (std::isnormal (d) ? d : 0.0f);
}

} // namespace kobu::ScriptingApi
