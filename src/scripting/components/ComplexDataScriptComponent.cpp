/*
 * Keeps a component's own data object and decides which object it shows at the moment. Property
 * changes, referToData() and registerAtParent() change the inputs of that choice (the linked
 * holder, the processor and the index) and then meet in refreshUsedData(), which resolves the
 * object, moves the event listener to it, publishes the pointer and tells the wrappers. The typed
 * getters at the end hand the published object to others that use the component as a data holder.
 * A link must therefore be set before the refresh that is to see it.
 */
#include "scripting/components/ComplexDataScriptComponent.h"

#include "core/modulation/ExternalDataOwners.h"
#include "core/modules/ProcessorHelpers.h"
#include "frontend/controller/MainController.h"
#include "scripting/objects/ScriptAudioFile.h"
#include "scripting/objects/ScriptComplexDataReferenceBase.h"
#include "scripting/objects/ScriptSliderPackData.h"
#include "scripting/objects/ScriptTableData.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"

namespace kobu::ScriptingApi
{

using ComplexDataScriptComponent = Content::ComplexDataScriptComponent;

namespace
{
    // The result may be null, and the callers' checks of the own object allow for that. Without a
    // main controller the object is still returned, only without updater, undo manager and file
    // provider.
    ComplexDataUIBase* makeOwnComplexData (ProcessorWithScriptingContent* processor, brel::ExternalData::DataType t)
    {
        auto* object = ProcessorWithExternalData::createDataObject (t);
        auto* module = dynamic_cast<Processor*> (processor);
        auto* mc = module != nullptr ? module->getMainController() : nullptr;

        if (object != nullptr && mc != nullptr)
        {
            object->setGlobalUIUpdater (mc->getGlobalUIUpdater());
            object->setUndoManager (mc->getControlUndoManager());

            if (auto* audioFile = dynamic_cast<MultiChannelAudioBuffer*> (object))
            {
                if (auto* registry = mc->getMultiSampleRegistry())
                {
                    audioFile->setMultiSampleRegistry (registry);

                    if (auto provider = registry->createFileProvider())
                        audioFile->setProvider (provider.get());
                }
            }
        }

        return object;
    }
} // namespace

ComplexDataScriptComponent::ComplexDataScriptComponent (ProcessorWithScriptingContent* processor, const juce::Identifier& componentName, DataType type)
    : ScriptComponent (processor, componentName),
      dataType (type),
      ownData (makeOwnComplexData (processor, type))
{
    // The own object is shown at first without resolving: getIndexPropertyId() is pure virtual and
    // cannot be called until the concrete class is constructed.
    usedData.store (ownData.get());

    if (ownData != nullptr)
    {
        shownObjects.add (ownData.get());
        ownData->addEventListener (this);
    }
}

void ComplexDataScriptComponent::registerReferToDataMethod()
{
    registerMethod1 ("referToData", [] (ApiClass* o, const juce::var& target) -> juce::var
    {
        if (auto* c = dynamic_cast<ComplexDataScriptComponent*> (o))
            c->referToData (target);

        return juce::var::undefined();
    });
}

void ComplexDataScriptComponent::registerRegisterAtParentMethod()
{
    registerMethod1 ("registerAtParent", [] (ApiClass* o, const juce::var& index) -> juce::var
    {
        if (auto* c = dynamic_cast<ComplexDataScriptComponent*> (o))
            return c->registerAtParent ((int) index);

        return {};
    });
}

ComplexDataScriptComponent::~ComplexDataScriptComponent()
{
    // The list also contains the own object and the one shown now, so no object is left with a
    // pointer to the destroyed listener.
    for (auto* shown : shownObjects)
        shown->removeEventListener (this);
}

//==============================================================================
ComplexDataUIBase* ComplexDataScriptComponent::resolveDataObject() const
{
    // The link is weak: once its holder is deleted this reads null, and the choice falls back to
    // the connected processor and then to the own object.
    auto* holder = linkedHolder.get();

    if (holder == nullptr)
        holder = dynamic_cast<brel::ExternalDataHolder*> (getConnectedProcessor());

    if (holder == nullptr)
        return ownData.get();

    const auto index = (int) getPropertyValue (getIndexPropertyId());

    // A component never shows itself through itself.
    if (holder == static_cast<const brel::ExternalDataHolder*> (this))
        return ownData.get();

    // A holder without an object at the index gives null, not the own object: with a single table
    // in the holder, index 3 shows nothing.
    return holder->getComplexBaseType (dataType, index);
}

void ComplexDataScriptComponent::refreshUsedData()
{
    ComplexDataUIBase* oldData = nullptr;
    ComplexDataUIBase* newData = nullptr;

    {
        const juce::ScopedLock sl (resolveLock);
        newData = resolveDataObject();
        oldData = usedData.load();

        // An unchanged object ends the refresh without a message, so callers may refresh again
        // after a property change that has already done it.
        if (newData == oldData)
            return;

        if (newData != nullptr)
        {
            // The reference is taken before the pointer is published below; the other way round, a
            // reader could get an object that nothing here keeps alive yet. Entries are not
            // removed when another object is shown.
            shownObjects.addIfNotAlreadyThere (newData);
            newData->addEventListener (this);
        }

        usedData.store (newData, std::memory_order_release);

        if (oldData != nullptr)
            oldData->removeEventListener (this);
    }

    // The hook and the message come after the lock is released, so the code they reach does not
    // run under resolveLock.
    usedDataChanged (oldData, newData);

    // The wrappers re-read the data when they hear of the index property.
    sendPropertyChangeMessage (getIndexPropertyId());
}

void ComplexDataScriptComponent::propertyStored (const juce::Identifier& id, const juce::var& newValue)
{
    ScriptComponent::propertyStored (id, newValue);

    static const juce::Identifier processorIdProperty ("processorId");

    // These are the two properties that resolveDataObject() depends on. While a holder is linked,
    // a new "processorId" resolves to the same object and the refresh returns early.
    if (id == processorIdProperty || id == getIndexPropertyId())
        refreshUsedData();
}

juce::StringArray ComplexDataScriptComponent::getOptionsForProperty (const juce::Identifier& id) const
{
    static const juce::Identifier processorIdProperty ("processorId");

    if (id != processorIdProperty)
        return ScriptComponent::getOptionsForProperty (id);

    // The empty choice first: the default " " connects nothing and shows the own object.
    juce::StringArray options { " " };

    for (auto& p : ProcessorHelpers::collectUnderIteratorLock (getParentSoundGenerator()))
    {
        auto* module = p.get();

        // Modules that can hold data but have none of this kind are left out: a module with two
        // tables and no slider pack is offered to a table component only.
        if (auto* holder = dynamic_cast<brel::ExternalDataHolder*> (module);
            holder != nullptr && holder->getNumDataObjects (dataType) > 0)
            options.add (module->getId());
    }

    return options;
}

Processor* ComplexDataScriptComponent::getParentSoundGenerator() const
{
    auto* owner = getOwnerProcessor();
    return owner != nullptr ? ProcessorHelpers::findParentProcessor (owner, true) : nullptr;
}

void ComplexDataScriptComponent::referToData (const juce::var& target)
{
    if (auto* reference = dynamic_cast<ScriptingObjects::ScriptComplexDataReferenceBase*> (target.getObject()))
    {
        if (reference->getDataType() != dataType)
            reportSilently ("Data Type mismatch");

        // The link goes first: if storing the index already refreshes through propertyStored(),
        // the new index is looked up in the new holder and not in the old one. The explicit
        // refresh covers a reference with the same index as before, where only the holder differs.
        linkedHolder = reference->getHolder();
        setPropertyValueByIndex (getIndexFor (getIndexPropertyId()), reference->getIndex(), 1);
        refreshUsedData();
        return;
    }

    if (auto* other = dynamic_cast<ComplexDataScriptComponent*> (target.getObject()))
    {
        if (other->getDataType() != dataType)
            reportSilently ("Data Type mismatch");

        // Following oneself would leave nothing to show.
        linkedHolder = other != this ? static_cast<brel::ExternalDataHolder*> (other) : nullptr;
        refreshUsedData();
        return;
    }

    // Only the integer -1 falls back; the number -1.0 (or any other value) keeps the link.
    if ((target.isInt() || target.isInt64()) && (juce::int64) target == -1)
    {
        linkedHolder = nullptr;
        refreshUsedData();
    }
}

bool ComplexDataScriptComponent::showsModuleData() const
{
    auto* used = getCurrentDataObject();

    // The own object counts as own even when it is reached through the script processor's list
    // after registerAtParent().
    if (used == nullptr || used == ownData.get())
        return false;

    if (auto* holder = linkedHolder.get())
    {
        // A linked component is no Processor, so the cast gives null and the answer is false, even
        // if that component itself shows a module's data.
        auto* module = dynamic_cast<const Processor*> (holder);
        return module != nullptr && module != getOwnerProcessor();
    }

    return getConnectedProcessor() != nullptr;
}

juce::var ComplexDataScriptComponent::registerAtParent (int index)
{
    auto* processor = getScriptProcessor();
    auto* dynamicData = dynamic_cast<ProcessorWithDynamicExternalData*> (processor);

    if (dynamicData == nullptr || index < 0 || ownData == nullptr)
        return {};

    // The object is stored in the processor's list before the index property changes, so a refresh
    // set off by that change finds it there. For index 2 the link, slot 2 and the property then
    // all lead back to the own object.
    linkedHolder = static_cast<brel::ExternalDataHolder*> (dynamicData);
    dynamicData->setDataObject (dataType, index, ownData.get());
    setPropertyValueByIndex (getIndexFor (getIndexPropertyId()), index, 1);
    refreshUsedData();

    // The other kinds have no script reference here: their object is registered and linked all the
    // same, but the script gets a void value.
    switch (dataType)
    {
        case DataType::Table:       return juce::var (new ScriptingObjects::ScriptTableData (processor, index));
        case DataType::SliderPack:  return juce::var (new ScriptingObjects::ScriptSliderPackData (processor, index));
        case DataType::AudioFile:   return juce::var (new ScriptingObjects::ScriptAudioFile (processor, index));
        case DataType::FilterCoefficients:
        case DataType::DisplayBuffer:
        case DataType::numDataTypes:
        default:                    return {};
    }
}

void ComplexDataScriptComponent::deactivateDefaultProperties()
{
    for (auto* id : { "macroControl", "parameterId", "linkedTo", "isMetaParameter", "isPluginParameter",
                      "pluginParameterName", "automationID" })
        addDeactivatedProperty (id);
}

void ComplexDataScriptComponent::onComplexDataEvent (ComplexDataUIUpdaterBase::EventType, juce::var)
{
}

//==============================================================================
ComplexDataUIBase* ComplexDataScriptComponent::getUsedData (DataType t) const noexcept
{
    // The kind is checked here and the getters ignore their index: a table component answers
    // getTable(0) and getTable(7) with the same table, and getSliderPack() with null.
    return t == dataType ? getCurrentDataObject() : nullptr;
}

Table* ComplexDataScriptComponent::getTable (int)
{
    return dynamic_cast<Table*> (getUsedData (DataType::Table));
}

SliderPackData* ComplexDataScriptComponent::getSliderPack (int)
{
    return dynamic_cast<SliderPackData*> (getUsedData (DataType::SliderPack));
}

MultiChannelAudioBuffer* ComplexDataScriptComponent::getAudioFile (int)
{
    return dynamic_cast<MultiChannelAudioBuffer*> (getUsedData (DataType::AudioFile));
}

FilterDataObject* ComplexDataScriptComponent::getFilterData (int)
{
    return dynamic_cast<FilterDataObject*> (getUsedData (DataType::FilterCoefficients));
}

SimpleRingBuffer* ComplexDataScriptComponent::getDisplayBuffer (int)
{
    return dynamic_cast<SimpleRingBuffer*> (getUsedData (DataType::DisplayBuffer));
}

} // namespace kobu::ScriptingApi
