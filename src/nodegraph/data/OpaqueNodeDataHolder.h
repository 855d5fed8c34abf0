#pragma once

#include "nodegraph/data/DynamicBase.h"
#include "nodegraph/data/ExternalDataHolderWithForcedUpdate.h"

namespace vantra
{

class OpaqueNode;

/** The complex data of a compiled node that brings no data wrapper of its own.

    The holder makes as many data objects of each kind as the opaque node's numDataObjects
    asks for, ordered by kind (tables, slider packs, audio files, filters, display buffers)
    and by index within the kind, and binds each to the node's object through its
    external-data function under the write side of the object's data lock, with the object's
    absolute index (the counts of all lower kinds plus its index within the kind).

    Each data object follows its slot child in the node's tree: "Index" -1 uses its own
    object, another index the object of the network's data holder at that slot. Whenever an
    object switches, the node's object gets the new one at the same absolute index.

    Editors and the network ask the holder for its objects by kind and index; forced updates
    of the network's data are passed on to the holder's own listeners.

    Threads: made, changed and destroyed on the message thread; the node reads its data on
    the audio thread under the read side of each object's data lock.
*/
class OpaqueNodeDataHolder : public data::base,
                             public brel::ExternalDataHolderWithForcedUpdate,
                             public brel::ExternalDataHolderWithForcedUpdate::ForcedUpdateListener
{
public:
    class Editor;

    /** Makes and binds the data objects of the opaque node for the wrapper node (which must
        outlive the holder or tell it through its weak reference).
    */
    OpaqueNodeDataHolder (OpaqueNode& node, NodeBase* parentNode);
    ~OpaqueNodeDataHolder() override;

    //==============================================================================
    /** Passes a data block to the node's object. Blocks from the data objects carry their
        index within their kind; the object gets the absolute index.
    */
    void setExternalData (const brel::ExternalData& data, int indexWithinKind) override;

    /** A slot of the network's data was replaced: tells the holder's own listeners. */
    void onSlotReplaced (DataType type, int slotIndex) override;

    //==============================================================================
    int getNumDataObjects (DataType t) const override;

    kobu::Table* getTable (int index) override;
    kobu::SliderPackData* getSliderPack (int index) override;
    kobu::MultiChannelAudioBuffer* getAudioFile (int index) override;
    kobu::FilterDataObject* getFilterData (int index) override;
    kobu::SimpleRingBuffer* getDisplayBuffer (int index) override;

    bool isDataHolderActive() const override                { return true; }

    //==============================================================================
    int getNumAllDataObjects() const noexcept               { return dataObjects.size(); }

    /** The data object at an absolute index, or null. */
    data::pimpl::dynamic_base* getDataObject (int absoluteIndex) const noexcept { return dataObjects[absoluteIndex]; }

    NodeBase* getParentNode() const noexcept                { return parentNode.get(); }

private:
    data::pimpl::dynamic_base* getObject (DataType t, int indexWithinKind) const;
    std::unique_ptr<data::pimpl::dynamic_base> createDataObject (DataType t, int indexWithinKind);
    void bind (data::pimpl::dynamic_base& object, int absoluteIndex);

    OpaqueNode* opaqueNode;
    juce::WeakReference<NodeBase> parentNode;
    juce::WeakReference<brel::ExternalDataHolderWithForcedUpdate> networkData;
    juce::OwnedArray<data::pimpl::dynamic_base> dataObjects;

    JUCE_DECLARE_WEAK_REFERENCEABLE (OpaqueNodeDataHolder)
    JUCE_DECLARE_NON_COPYABLE (OpaqueNodeDataHolder)
};

} // namespace vantra
