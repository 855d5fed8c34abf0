#pragma once

#include "complexdata/ComplexDataUIBase.h"
#include "complexdata/ExternalData.h"
#include "complexdata/ExternalDataHolder.h"
#include "scripting/components/ScriptComponent.h"

#include <atomic>

namespace kobu::ScriptingApi
{

//==============================================================================
/**
    The base of the interface components that show complex data: the table, the slider pack
    and the audio waveform.

    Each component owns a data object of its kind from the start (attached to the pooled UI
    updater and the control undo manager of its main controller). What it shows, its used
    data, is resolved in this order:

    - the linked holder at the component's index property, once referToData() or
      registerAtParent() set one;
    - else the module named by "processorId" at the index property, when it holds data;
    - else its own object.

    referToData() takes a data reference (the holder and index of the reference), another
    complex-data component (whatever that one shows) or -1 (back to the module or the own
    object). registerAtParent() stores the own object in the script processor's list (when the
    processor keeps such lists) and answers a new data reference to it.

    The component is a data holder itself: asked for its kind at any index it answers the data
    it shows, so that another component or a node can follow it.

    Threads: the used data is resolved on the thread that sets the properties; it is published
    as an atomic pointer that the audio thread may read (getCurrentDataObject()). Every object that was
    once shown stays alive until the component goes, so such a read never meets a freed object.
    Interface wrappers hear of a new source through a property change of the index property.
*/
class Content::ComplexDataScriptComponent : public Content::ScriptComponent,
                                            public brel::ExternalDataHolder,
                                            public ComplexDataUIUpdaterBase::EventListener
{
public:
    using DataType = brel::ExternalData::DataType;

    ~ComplexDataScriptComponent() override;

    DataType getDataType() const noexcept                   { return dataType; }

    /** The object shown now; null while the holder has no object of the kind at the index.
        Any thread, no lock.
    */
    ComplexDataUIBase* getCurrentDataObject() const noexcept { return usedData.load (std::memory_order_acquire); }

    /** The object that the component made for itself. */
    ComplexDataUIBase* getOwnData() const noexcept          { return ownData.get(); }

    /** The holder that referToData() or registerAtParent() set, or null. */
    brel::ExternalDataHolder* getLinkedHolder() const noexcept { return linkedHolder.get(); }

    /** True when the object shown belongs to another module: the "processorId" module's, or
        one that a data reference of another module's data brought (a link to the script
        processor's own objects, or to another component, is not). Such data keeps its own
        shape: the interface does not write the component's range into it.
    */
    bool showsModuleData() const;

    /** Resolves the used data again (see the class description); a new object is listened to
        and announced to the wrappers.
    */
    void refreshUsedData();

    /** Shows the data of a reference, of another complex-data component, or (with the integer
        -1) falls back to the module or the own object. Anything else does nothing.
    */
    void referToData (const juce::var& dataOrComponent);

    /** Publishes the own object at the index of the script processor's list of the kind and
        answers a new data reference to it; void (and nothing changes) when the processor keeps
        no such lists.
    */
    juce::var registerAtParent (int index);

    /** The property that holds the index in the connected holder ("tableIndex", ...). */
    virtual juce::Identifier getIndexPropertyId() const = 0;

    //==============================================================================
    int getNumDataObjects (DataType t) const override       { return t == dataType ? 1 : 0; }
    Table* getTable (int index) override;
    SliderPackData* getSliderPack (int index) override;
    MultiChannelAudioBuffer* getAudioFile (int index) override;
    FilterDataObject* getFilterData (int index) override;
    SimpleRingBuffer* getDisplayBuffer (int index) override;
    bool isDataHolderActive() const override                { return true; }

    /** For "processorId": an empty choice, then every module below the script processor's
        nearest parent sound generator (getParentSoundGenerator()) that holds data of the
        component's kind, in tree order (collected under the IteratorLock).
    */
    juce::StringArray getOptionsForProperty (const juce::Identifier& id) const override;

    /** The nearest sound generator above the script processor (null outside a tree). */
    Processor* getParentSoundGenerator() const;

    /** The kinds hear of their data's events here (the base does nothing). */
    void onComplexDataEvent (ComplexDataUIUpdaterBase::EventType type, juce::var value) override;

protected:
    /** Hides what a component that shows data has no use for: "macroControl", "parameterId",
        "linkedTo", "isMetaParameter", "isPluginParameter", "pluginParameterName" and
        "automationID". The kinds add their own after these.
    */
    void deactivateDefaultProperties() override;

    /** Makes the own object of the kind. The concrete class calls refreshUsedData() once its
        properties are in place.
    */
    ComplexDataScriptComponent (ProcessorWithScriptingContent* processor, const juce::Identifier& name, DataType type);

    /** Register the script methods "referToData" and "registerAtParent": each kind calls them
        where the two stand among its own methods.
    */
    void registerReferToDataMethod();
    void registerRegisterAtParentMethod();

    /** Re-resolves when "processorId" or the index property was stored. */
    void propertyStored (const juce::Identifier& id, const juce::var& newValue) override;

    /** Called after the used data changed (old may be null). */
    virtual void usedDataChanged (ComplexDataUIBase* oldData, ComplexDataUIBase* newData) { juce::ignoreUnused (oldData, newData); }

private:
    ComplexDataUIBase* resolveDataObject() const;
    ComplexDataUIBase* getUsedData (DataType t) const noexcept;

    const DataType dataType;
    const ComplexDataUIBase::Ptr ownData;
    juce::WeakReference<brel::ExternalDataHolder> linkedHolder;
    std::atomic<ComplexDataUIBase*> usedData { nullptr };

    // Every object shown so far: an audio-thread reader of the used pointer never meets a
    // freed object. Guarded by the resolving thread's order (script or message thread).
    juce::ReferenceCountedArray<ComplexDataUIBase> shownObjects;
    juce::CriticalSection resolveLock;

    JUCE_DECLARE_NON_COPYABLE (ComplexDataScriptComponent)
};

} // namespace kobu::ScriptingApi
