/*
 * Creates the data objects a compiled node asks for, hands their current data to the node and
 * answers lookups by kind and index. The position in dataObjects doubles as the absolute index the
 * node knows, so creation order, binding and lookup have to agree. Later switches arrive through
 * setExternalData(), which translates the index within the kind.
 */
#include "nodegraph/data/OpaqueNodeDataHolder.h"

#include "nodegraph/core/OpaqueNode.h"
#include "nodegraph/data/DynamicAudioFile.h"
#include "nodegraph/data/DynamicDisplayBuffer.h"
#include "nodegraph/data/DynamicSliderPack.h"
#include "nodegraph/data/DynamicT.h"
#include "complexdata/FilterDataObject.h"
#include "complexdata/MultiChannelAudioBuffer.h"
#include "complexdata/Table.h"
#include "complexdata/SimpleRingBuffer.h"

namespace vantra
{

using DataType = brel::ExternalData::DataType;

OpaqueNodeDataHolder::OpaqueNodeDataHolder (OpaqueNode& n, NodeBase* parent)
    : opaqueNode (&n), parentNode (parent)
{
    // With two tables and one slider pack, the tables take positions 0 and 1 and the pack position
    // 2. A negative count makes no objects.
    for (int k = 0; k < (int) DataType::numDataTypes; ++k)
        for (int i = 0; i < juce::jmax (0, n.numDataObjects[k]); ++i)
            dataObjects.add (createDataObject ((DataType) k, i).release());

    if (parent != nullptr)
    {
        if (auto* source = dynamic_cast<brel::ExternalDataHolderWithForcedUpdate*> (parent->getExternalDataHolder()))
        {
            networkData = source;
            source->attachForcedUpdateListener (this);
        }
    }

    // A second pass, so that getObject() already finds every slot filled while an object
    // initialises.
    for (int i = 0; i < dataObjects.size(); ++i)
    {
        auto* object = dataObjects[i];

        if (parent != nullptr)
            object->initialise (parent);

        // Also needed without a parent, where initialise() is skipped and the node would get no
        // data from it.
        bind (*object, i);
    }
}

OpaqueNodeDataHolder::~OpaqueNodeDataHolder()
{
    // The reference is weak because the network's holder may be gone before this one.
    if (auto* source = networkData.get())
        source->detachForcedUpdateListener (this);

    // Weak references to this holder turn null before its objects are deleted.
    masterReference.clear();

    for (int i = dataObjects.size(); --i >= 0;)
        dataObjects.remove (i);

    // Cleared last, so getParentNode() can still answer while the objects are being destroyed.
    parentNode = nullptr;
}

std::unique_ptr<data::pimpl::dynamic_base> OpaqueNodeDataHolder::createDataObject (DataType t, int i)
{
    switch (t)
    {
        case DataType::Table:              return std::make_unique<data::pimpl::dynamicT<kobu::SampleLookupTable>> (*this, i);
        case DataType::SliderPack:         return std::make_unique<data::dynamic::sliderpack> (*this, i);
        case DataType::AudioFile:          return std::make_unique<data::dynamic::audiofile> (*this, i);
        case DataType::FilterCoefficients: return std::make_unique<data::pimpl::dynamicT<kobu::FilterDataObject>> (*this, i);
        case DataType::DisplayBuffer:      return std::make_unique<data::dynamic::displaybuffer> (*this, i);
        case DataType::numDataTypes:       break;
    }

    jassertfalse;
    return {};
}

void OpaqueNodeDataHolder::bind (data::pimpl::dynamic_base& object, int absoluteIndex)
{
    auto* data = object.getCurrentData();

    if (data == nullptr)
        return;

    // The block is a local passed by address, so the pointer is valid only during the call. The
    // write lock keeps readers of this data out while the node switches to it.
    const brel::ExternalData block (data);
    kobu::ReadWriteSpinLock::ScopedWriteLock sl (data->getDataLock());
    opaqueNode->setExternalData (&block, absoluteIndex);
}

void OpaqueNodeDataHolder::setExternalData (const brel::ExternalData& data, int indexWithinKind)
{
    data::base::setExternalData (data, indexWithinKind);

    // An empty block names no kind, so no absolute index can be worked out for it.
    if (data.dataType == DataType::numDataTypes)
        return;

    opaqueNode->setExternalData (&data, getAbsoluteIndex (data.dataType, indexWithinKind));

    // Only ring buffers pass the cast. The ring is asked to update to the class index it already
    // has, or to 1000 when it has no property object.
    if (auto* rb = dynamic_cast<kobu::SimpleRingBuffer*> (data.obj))
        rb->updatePropertyObject (rb->getPropertyObject() != nullptr ? rb->getPropertyObject()->getClassIndex() : 1000);
}

void OpaqueNodeDataHolder::onSlotReplaced (DataType type, int slotIndex)
{
    sendForcedUpdate (type, slotIndex, this);
}

int OpaqueNodeDataHolder::getNumDataObjects (DataType t) const
{
    const int k = (int) t;
    // The range check keeps an invalid kind, numDataTypes included, from reading past the count
    // array.
    return juce::isPositiveAndBelow (k, (int) DataType::numDataTypes) ? juce::jmax (0, opaqueNode->numDataObjects[k]) : 0;
}

data::pimpl::dynamic_base* OpaqueNodeDataHolder::getObject (DataType t, int indexWithinKind) const
{
    // Checked against the count of this kind: with two tables, table index 2 would otherwise land
    // on the first slider pack.
    if (! juce::isPositiveAndBelow (indexWithinKind, getNumDataObjects (t)))
        return nullptr;

    return dataObjects[getAbsoluteIndex (t, indexWithinKind)];
}

// The index picks the data object, which is then asked for its own slot 0; an index out of range
// gives null. The four getters below work the same way.
kobu::Table* OpaqueNodeDataHolder::getTable (int i)
{
    auto* o = getObject (DataType::Table, i);
    return o != nullptr ? o->getTable (0) : nullptr;
}

kobu::SliderPackData* OpaqueNodeDataHolder::getSliderPack (int i)
{
    auto* o = getObject (DataType::SliderPack, i);
    return o != nullptr ? o->getSliderPack (0) : nullptr;
}

kobu::MultiChannelAudioBuffer* OpaqueNodeDataHolder::getAudioFile (int i)
{
    auto* o = getObject (DataType::AudioFile, i);
    return o != nullptr ? o->getAudioFile (0) : nullptr;
}

kobu::FilterDataObject* OpaqueNodeDataHolder::getFilterData (int i)
{
    auto* o = getObject (DataType::FilterCoefficients, i);
    return o != nullptr ? o->getFilterData (0) : nullptr;
}

kobu::SimpleRingBuffer* OpaqueNodeDataHolder::getDisplayBuffer (int i)
{
    auto* o = getObject (DataType::DisplayBuffer, i);
    return o != nullptr ? o->getDisplayBuffer (0) : nullptr;
}

} // namespace vantra
