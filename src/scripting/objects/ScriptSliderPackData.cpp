/*
 * Lets a script read and write a slider pack that belongs to a holder. The constructor registers
 * the script methods as lambdas without captures: they get the called object, cast it back and,
 * where they need the pack, look it up on the spot, so a call after the pack is gone does nothing
 * or gives a neutral result. Single values go straight to the pack, while resizing, bulk writes
 * and the shared buffer pass through the member functions. The index syntax has its own way
 * through assign() and getAssignedValue(), and assignIsUndoable counts only there.
 */
#include "scripting/objects/ScriptSliderPackData.h"

#include "core/modulation/ExternalDataOwners.h"
#include "frontend/controller/MainController.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"
#include "scripting/processors/VariantBuffer.h"

namespace kobu::ScriptingObjects
{

namespace
{
    ScriptSliderPackData* asSliderPackReference (ApiClass* o) noexcept   { return dynamic_cast<ScriptSliderPackData*> (o); }

    // Null stands for two cases, an object of another class and a reference whose pack is gone, so
    // callers need a single check.
    SliderPackData* packOf (ApiClass* o) noexcept
    {
        auto* r = asSliderPackReference (o);
        return r != nullptr ? r->getSliderPack() : nullptr;
    }
}

ScriptSliderPackData::ScriptSliderPackData (ProcessorWithScriptingContent* processor, int index, brel::ExternalDataHolder* holder)
    : ScriptComplexDataReferenceBase (processor, index, DataType::SliderPack, holder)
{
    registerMethod2 ("setValue", [] (ApiClass* o, const juce::var& i, const juce::var& v) -> juce::var
    {
        // The index goes to the pack as it is. The false at the end asks for no undo step;
        // "setValueWithUndo" differs in that flag alone.
        if (auto* d = packOf (o)) d->setValue ((int) i, (float) (double) v, juce::sendNotification, false);
        return juce::var::undefined();
    });

    registerMethod1 ("setNumSliders", [] (ApiClass* o, const juce::var& n) -> juce::var
    {
        // Goes through the reference and not straight to the pack, because a resize also needs the
        // main controller, which setNumSliders() looks up.
        if (auto* r = asSliderPackReference (o))
            r->setNumSliders ((int) n);

        return juce::var::undefined();
    });

    registerMethod1 ("getValue", [] (ApiClass* o, const juce::var& i) -> juce::var
    {
        auto* d = packOf (o);
        return d != nullptr ? juce::var ((double) d->getValue ((int) i)) : juce::var (0);
    });

    registerMethod0 ("getNumSliders", [] (ApiClass* o) -> juce::var
    {
        auto* d = packOf (o);
        return d != nullptr ? d->getNumSliders() : 0;
    });

    registerMethod3 ("setRange", [] (ApiClass* o, const juce::var& lo, const juce::var& hi, const juce::var& step) -> juce::var
    {
        // An upper limit below the lower one is raised to it: setRange (1, 0, 0.1) reaches the
        // pack as 1 to 1 with step 0.1.
        if (auto* d = packOf (o)) d->setRange ((double) lo, juce::jmax ((double) lo, (double) hi), (double) step);
        return juce::var::undefined();
    });

    registerSharedMethod (SharedMethod::getCurrentlyDisplayedIndex);
    registerSharedMethod (SharedMethod::setDisplayCallback);
    registerSharedMethod (SharedMethod::setContentCallback);

    registerMethod1 ("setUsePreallocatedLength", [] (ApiClass* o, const juce::var& n) -> juce::var
    {
        if (auto* d = packOf (o)) d->setUsePreallocatedLength ((int) n);
        return juce::var::undefined();
    });

    registerSharedMethod (SharedMethod::linkTo);

    registerMethod1 ("setAllValuesWithUndo", [] (ApiClass* o, const juce::var& v) -> juce::var
    {
        if (auto* r = asSliderPackReference (o)) r->setAllValues (v, true);
        return juce::var::undefined();
    });

    registerMethod1 ("setAllValues", [] (ApiClass* o, const juce::var& v) -> juce::var
    {
        if (auto* r = asSliderPackReference (o)) r->setAllValues (v, false);
        return juce::var::undefined();
    });

    registerMethod2 ("setValueWithUndo", [] (ApiClass* o, const juce::var& i, const juce::var& v) -> juce::var
    {
        if (auto* d = packOf (o)) d->setValue ((int) i, (float) (double) v, juce::sendNotification, true);
        return juce::var::undefined();
    });

    registerMethod0 ("getDataAsBuffer", [] (ApiClass* o) -> juce::var
    {
        auto* r = asSliderPackReference (o);
        return r != nullptr ? r->getDataAsBuffer() : juce::var();
    });

    registerMethod1 ("setAssignIsUndoable", [] (ApiClass* o, const juce::var& v) -> juce::var
    {
        if (auto* r = asSliderPackReference (o)) r->assignIsUndoable = (bool) v;
        return juce::var::undefined();
    });

    registerMethod0 ("toBase64", [] (ApiClass* o) -> juce::var
    {
        auto* d = packOf (o);
        return d != nullptr ? d->toBase64() : juce::String();
    });

    registerMethod1 ("fromBase64", [] (ApiClass* o, const juce::var& text) -> juce::var
    {
        if (auto* d = packOf (o)) d->fromBase64 (text.toString());
        return juce::var::undefined();
    });
}

ScriptSliderPackData::~ScriptSliderPackData() = default;

juce::Identifier ScriptSliderPackData::getObjectName() const
{
    static const juce::Identifier name ("SliderPackData");
    return name;
}

// Buffers and arrays keep their own length and ignore numSliders. Anything else is one number
// repeated: 0.5 with 4 sliders gives [0.5, 0.5, 0.5, 0.5], while the array [1, 0] gives two values
// even for 4 sliders.
juce::Array<float> ScriptSliderPackData::valuesFromVar (const juce::var& v, int numSliders)
{
    juce::Array<float> values;

    if (auto* b = juce::VariantBuffer::fromVar (v))
    {
        for (int i = 0; i < b->size(); ++i)
            values.add (b->getReadPointer()[i]);
    }
    else if (auto* list = v.getArray())
    {
        for (const auto& x : *list)
            values.add ((float) (double) x);
    }
    else
    {
        // The clamp turns a negative count into an empty list.
        values.insertMultiple (0, (float) (double) v, juce::jmax (0, numSliders));
    }

    return values;
}

void ScriptSliderPackData::setNumSliders (int numSliders)
{
    auto* d = getSliderPack();

    if (d == nullptr)
        return;

    // A callback on the audio thread (onNoteOn) asks the message thread.
    ProcessorWithExternalData::resizeSliderPack (ProcessorWithScriptingContent::getMainControllerOf (getScriptProcessor()), *d, numSliders);
}

void ScriptSliderPackData::setAllValues (const juce::var& v, bool useUndo)
{
    auto* d = getSliderPack();

    if (d == nullptr)
        return;

    // The present slider count only matters when v is a single number; a list of another length
    // reaches the pack with that length.
    auto values = valuesFromVar (v, d->getNumSliders());
    d->setAllValues (values, juce::sendNotificationAsync, useUndo);
}

juce::var ScriptSliderPackData::getDataAsBuffer() const
{
    auto* d = getSliderPack();

    if (d == nullptr)
        return {};

    // Pointer, count and storage come from one call, so the buffer's length belongs to the memory
    // it shows. The storage goes along as the third argument, which is what keeps that memory
    // alive.
    auto shared = d->getSharedValues();
    return juce::var (new juce::VariantBuffer (shared.storage->get(), shared.numSliders, shared.storage.get()));
}

void ScriptSliderPackData::assign (int sliderIndex, juce::var newValue)
{
    // The same write as "setValue", except that the undo flag is the one the script chose with
    // "setAssignIsUndoable".
    if (auto* d = getSliderPack())
        d->setValue (sliderIndex, (float) (double) newValue, juce::sendNotification, assignIsUndoable);
}

juce::var ScriptSliderPackData::getAssignedValue (int sliderIndex) const
{
    auto* d = getSliderPack();
    return d != nullptr ? (double) d->getValue (sliderIndex) : 0.0;
}

} // namespace kobu::ScriptingObjects
