#pragma once

#include "nodegraph/data/ExternalDataHolderWithForcedUpdate.h"
#include "nodegraph/NodeBase.h"
#include "nodegraph/data/DataBase.h"
#include "nodegraph/data/HolderBase.h"
#include "update/ValueTreePropertyListeners.h"

namespace vantra::data::pimpl
{

/** Holds the complex-data object of one data slot of a node.

    The holder owns an internal object of its kind (see dynamicT) and uses it while the slot is
    embedded; or it borrows the object of a slot of the network's external data holder (the
    data of the module that hosts the network), chosen by the slot child's "Index" (-1 =
    embedded). Slot children live in the node's tree under "ComplexData" > "Tables" (...) >
    "Table" (...), the child at position i belonging to the holder of slot i; "EmbeddedData"
    keeps the internal object's text form.

    Whenever the object in use, or its storage, changes the holder hands a fresh
    brel::ExternalData block to its receiver under the object's write lock and tells the
    editors (source listeners) about a new object. Content changes of the internal object are
    written back to "EmbeddedData".
*/
class dynamic_base : public base,
                     public brel::ExternalDataHolder,
                     public brel::ExternalDataHolderWithForcedUpdate::ForcedUpdateListener,
                     public kobu::ComplexDataUIUpdaterBase::EventListener
{
public:
    using DataType = brel::ExternalData::DataType;

    ~dynamic_base() override;

    //==============================================================================
    /** Finds or creates the slot child, follows its properties and resolves "Index". */
    void initialise (ObjectWithValueTree* node) override;

    /** Uses the object of the external slot (the internal object for -1, or when the network
        has no object there).
    */
    void selectSlot (int slotIndex, bool force);

    /** Hands the object in use to the receiver again and tells the editors about a new one. */
    void publishData();

    //==============================================================================
    void onComplexDataEvent (kobu::ComplexDataUIUpdaterBase::EventType type, juce::var value) override;
    void onSlotReplaced (DataType type, int slotIndex) override;

    /** The holder's own object. */
    virtual kobu::ComplexDataUIBase* getOwnedData() = 0;

    //==============================================================================
    int getNumDataObjects (DataType t) const override       { return t == dataType ? 1 : 0; }

    kobu::Table* getTable (int) override;
    kobu::SliderPackData* getSliderPack (int) override;
    kobu::MultiChannelAudioBuffer* getAudioFile (int) override;
    kobu::FilterDataObject* getFilterData (int) override;
    kobu::SimpleRingBuffer* getDisplayBuffer (int) override;

    bool isDataHolderActive() const override                { return true; }

    //==============================================================================
    kobu::ComplexDataUIBase* getCurrentData() const noexcept { return currentData.get(); }
    DataType getDataType() const noexcept                   { return dataType; }
    int getSlotIndex() const noexcept                       { return index; }
    juce::ValueTree getDataTree() const                     { return dataTree; }

    /** The editors register here to hear of every exchange of the object in use. */
    kobu::ComplexDataUIBase::SourceWatcher& getSourceWatcher() noexcept { return sourceWatcher; }

    /** The node object the holder hands its data to (the object whose slot this is). */
    data::base& getDataReceiver() const noexcept            { return dataReceiver; }

    /** The node whose slot this is (null before initialise() or once the node is gone). */
    NodeBase* getParentNode() const noexcept                { return parentNode.get(); }

protected:
    dynamic_base (data::base& receiver, DataType type, int slotIndex);

    /** Switches to the object (construction, slot changes and replaced slots). */
    void setCurrentData (kobu::ComplexDataUIBase* newData, bool force);

private:
    void onDataPropertyChange (const juce::Identifier& id, const juce::var& value);

    juce::WeakReference<NodeBase> parentNode;
    data::base& dataReceiver;
    // Counted: an object of the module's data stays valid for the node as long as it uses it,
    // also when the network outlives the module (a script of another module may hold it).
    kobu::ComplexDataUIBase::Ptr currentData;
    kobu::ComplexDataUIBase::SourceWatcher sourceWatcher;
    juce::WeakReference<brel::ExternalDataHolderWithForcedUpdate> forcedUpdateSource;
    const DataType dataType;
    const int index;
    juce::ValueTree dataTree;
    kobu::valuetree::PropertyListener propertyListener;

    JUCE_DECLARE_WEAK_REFERENCEABLE (dynamic_base)
    JUCE_DECLARE_NON_COPYABLE (dynamic_base)
};

} // namespace vantra::data::pimpl
