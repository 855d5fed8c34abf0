/*
 * Decides which object a node's data slot uses and delivers it to the receiver. initialise(), a
 * changed "Index" and forced updates lead through selectSlot() to setCurrentData(), which moves
 * the event listener and ends in publishData(). Events of the object in use return through
 * onComplexDataEvent(), which saves internal content to the slot child and publishes again. Since
 * the tree callbacks are synchronous, such a save re-enters onDataPropertyChange() before it
 * returns.
 */
#include "nodegraph/data/DynamicBase.h"

#include "frontend/controller/MainController.h"

namespace vantra::data::pimpl
{

namespace holderIds
{
    const juce::Identifier ComplexData ("ComplexData");
    const juce::Identifier Index ("Index");
    const juce::Identifier EmbeddedData ("EmbeddedData");

    /** "-1" (the stored marker of "nothing stored") reads as an empty text. */
    juce::String toStoredText (const juce::var& value)
    {
        if (value.isVoid())
            return {};

        // The marker is stored as the integer -1, which turns into the text "-1" here, so number
        // and text forms are handled alike.
        auto text = value.toString();
        return text == "-1" ? juce::String() : text;
    }

    /** A missing "Index" counts as embedded. */
    int toSlotIndex (const juce::var& value)
    {
        return value.isVoid() ? -1 : (int) value;
    }
} // namespace holderIds

//==============================================================================
dynamic_base::dynamic_base (data::base& receiver, DataType type, int slotIndex)
    : dataReceiver (receiver), dataType (type), index (juce::jmax (0, slotIndex))
{
}

dynamic_base::~dynamic_base()
{
    // The source is held weakly and may be gone already. Detaching comes first so that no forced
    // update reaches a holder that is being taken down.
    if (auto* source = forcedUpdateSource.get())
        source->detachForcedUpdateListener (this);

    masterReference.clear();
    propertyListener.cancel();
    dataTree = {};
}

//==============================================================================
void dynamic_base::initialise (ObjectWithValueTree* node)
{
    auto* owner = dynamic_cast<NodeBase*> (node);
    jassert (owner != nullptr); // the node that owns the holder, nothing else

    // Without a node the holder goes on with the internal object it received at construction and
    // has no slot child.
    if (owner == nullptr)
        return;

    parentNode = owner;

    if (auto* source = dynamic_cast<brel::ExternalDataHolderWithForcedUpdate*> (owner->getExternalDataHolder()))
    {
        forcedUpdateSource = source;
        source->attachForcedUpdateListener (this);
    }

    auto* um = owner->getUndoManager();
    auto nodeTree = owner->getValueTree();

    auto complexData = nodeTree.getChildWithName (holderIds::ComplexData);

    if (! complexData.isValid())
    {
        complexData = juce::ValueTree (holderIds::ComplexData);
        nodeTree.addChild (complexData, -1, um);
    }

    const juce::Identifier listId (brel::ExternalData::getDataTypeName (dataType, true));
    const juce::Identifier slotId (brel::ExternalData::getDataTypeName (dataType, false));

    auto list = complexData.getChildWithName (listId);

    if (! list.isValid())
    {
        list = juce::ValueTree (listId);
        complexData.addChild (list, -1, um);
    }

    // Pads the list up to this holder's position, whatever order the holders are set up in: slot 2
    // on an empty list adds three children, all embedded. The properties are set before the child
    // joins the tree, so undo sees one step per child.
    while (list.getNumChildren() <= index)
    {
        juce::ValueTree slot (slotId);
        slot.setProperty (holderIds::Index, -1, nullptr);
        slot.setProperty (holderIds::EmbeddedData, -1, nullptr);
        list.addChild (slot, -1, um);
    }

    dataTree = list.getChild (index);

    propertyListener.setCallback (dataTree, { holderIds::Index, holderIds::EmbeddedData },
                                  kobu::valuetree::AsyncMode::Synchronously,
                                  [this] (const juce::Identifier& id, const juce::var& value)
                                  {
                                      onDataPropertyChange (id, value);
                                  });

    if (auto* own = getOwnedData())
    {
        if (auto* mc = owner->getMainController())
            own->setGlobalUIUpdater (mc->getGlobalUIUpdater());

        own->addEventListener (this);
    }

    // Forced, because the object may be the one published at construction. At that time there was
    // no node, so it still lacks the controller's updater and undo manager.
    selectSlot (holderIds::toSlotIndex (dataTree[holderIds::Index]), true);
}

void dynamic_base::selectSlot (int slotIndex, bool force)
{
    kobu::ComplexDataUIBase* object = nullptr;

    // Only real slot numbers reach the network's holder: a damaged negative number other
    // than -1 reads as embedded, as -1 does.
    if (slotIndex >= 0)
        if (auto* node = parentNode.get())
            if (auto* holder = node->getExternalDataHolder())
                object = holder->getComplexBaseType (dataType, slotIndex);

    // "Index" keeps its number in this fallback, so a later forced update can still find the
    // external object once it exists.
    if (object == nullptr)
        object = getOwnedData();

    setCurrentData (object, force);
}

void dynamic_base::setCurrentData (kobu::ComplexDataUIBase* newData, bool force)
{
    if (newData == currentData && ! force)
        return;

    // An object left behind must stop reporting here, or its content events would publish the new
    // object again.
    if (currentData != nullptr && currentData != newData)
        currentData->removeEventListener (this);

    currentData = newData;

    if (currentData != nullptr)
        currentData->addEventListener (this);

    publishData();
}

void dynamic_base::publishData()
{
    if (currentData == nullptr)
        return;

    auto* node = parentNode.get();
    auto* mc = node != nullptr ? node->getMainController() : nullptr;

    if (mc != nullptr)
    {
        currentData->setGlobalUIUpdater (mc->getGlobalUIUpdater());
        currentData->setUndoManager (mc->getControlUndoManager());
    }
    else
    {
        currentData->setUndoManager (nullptr);
    }

    const brel::ExternalData block (currentData.get());

    {
        // Makes the exchange exclusive with an audio thread that reads the receiver's block under
        // the read side.
        ReadWriteSpinLock::ScopedWriteLock sl (currentData->getDataLock());
        dataReceiver.setExternalData (block, index);
    }

    // Told after the lock is released, since source listeners may do slower work such as writing
    // tree properties.
    sourceWatcher.setNewSource (currentData.get());
}

//==============================================================================
void dynamic_base::onDataPropertyChange (const juce::Identifier& id, const juce::var& value)
{
    if (id == holderIds::Index)
    {
        selectSlot (holderIds::toSlotIndex (value), false);
    }
    else if (id == holderIds::EmbeddedData)
    {
        const auto newText = holderIds::toStoredText (value);
        auto* own = getOwnedData();

        // The text is loaded only while the slot is embedded; with an external slot chosen, the
        // internal object stays as it is.
        if (own != nullptr && holderIds::toSlotIndex (dataTree[holderIds::Index]) == -1)
        {
            const auto ownText = holderIds::toStoredText (own->toBase64String());

            // onComplexDataEvent() writes this same text to the property and thereby lands here
            // again. Equal texts end that loop and spare a reload of identical content.
            if (ownText != newText)
                own->fromBase64String (newText);
        }
    }
    else
    {
        return;
    }

    // Passing this holder as the sender keeps it from being told of its own change. The number may
    // be -1, which is harmless to the other holders as they look up their own "Index".
    if (auto* source = forcedUpdateSource.get())
        source->sendForcedUpdate (dataType, holderIds::toSlotIndex (dataTree[holderIds::Index]), this);
}

void dynamic_base::onComplexDataEvent (kobu::ComplexDataUIUpdaterBase::EventType type, juce::var)
{
    using EventType = kobu::ComplexDataUIUpdaterBase::EventType;

    if (type != EventType::ContentChange && type != EventType::ContentReplaced)
        return;

    auto* node = parentNode.get();

    // Only internal content is saved with the node; the content of a borrowed object stays out of
    // this tree.
    if (node != nullptr && dataTree.isValid() && currentData != nullptr && currentData == getOwnedData())
        dataTree.setProperty (holderIds::EmbeddedData, currentData->toBase64String(), node->getUndoManager());

    // The event may mean new storage, so the receiver needs a block made from the object's present
    // state.
    publishData();
}

void dynamic_base::onSlotReplaced (DataType type, int)
{
    if (! dataTree.isValid() || type != dataType)
        return;

    const int slotIndex = holderIds::toSlotIndex (dataTree[holderIds::Index]);

    // The reported slot number is not compared. A holder on slot 2 that hears of slot 5 resolves
    // slot 2 again, finds the same object and stops in setCurrentData(). An embedded slot depends
    // on no external object and is left out.
    if (slotIndex != -1)
        selectSlot (slotIndex, false);
}

//==============================================================================
kobu::Table* dynamic_base::getTable (int)                       { return dynamic_cast<kobu::Table*> (currentData.get()); }
// These getters ignore the slot number, as a holder has one object; asking for another kind fails
// the cast and gives null.
kobu::SliderPackData* dynamic_base::getSliderPack (int)         { return dynamic_cast<kobu::SliderPackData*> (currentData.get()); }
kobu::MultiChannelAudioBuffer* dynamic_base::getAudioFile (int) { return dynamic_cast<kobu::MultiChannelAudioBuffer*> (currentData.get()); }
kobu::FilterDataObject* dynamic_base::getFilterData (int)       { return dynamic_cast<kobu::FilterDataObject*> (currentData.get()); }
kobu::SimpleRingBuffer* dynamic_base::getDisplayBuffer (int)    { return dynamic_cast<kobu::SimpleRingBuffer*> (currentData.get()); }

} // namespace vantra::data::pimpl
