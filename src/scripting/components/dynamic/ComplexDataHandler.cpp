/*
 * Carries content both ways between a module's data object and one value in the values tree. An
 * edit arrives as an event, waits for the async update and is written as Base64 text; a changed
 * value reaches onValueChange() and is loaded into the object. reconnect() moves the event
 * registration when the node names another object and writes the new content at once. Both
 * directions share the writing flag, which keeps the handler's own write from being loaded back.
 */
#include "scripting/components/dynamic/ComplexDataHandler.h"

#include "complexdata/ExternalDataHolder.h"
#include "complexdata/FilterDataObject.h"
#include "complexdata/MultiChannelAudioBuffer.h"
#include "complexdata/SimpleRingBuffer.h"
#include "complexdata/SliderPackData.h"
#include "complexdata/Table.h"
#include "core/modules/ProcessorHelpers.h"
#include "frontend/controller/MainController.h"
#include "identifiers/SharedIdentifiers.h"

namespace kobu::dyncomp
{

namespace C = ComponentIds;

Data::ComplexDataHandler::ComplexDataHandler (Data& model, const juce::ValueTree& node, DataType type)
    : SubDataHandler (model, node),
      dataType (type)
{
    processorListener.setCallback (data, { C::processorId, C::index }, valuetree::AsyncMode::Synchronously,
                                   [this] (const juce::Identifier&, const juce::var&) { reconnect(); });
    initValueListener();
}

Data::ComplexDataHandler::~ComplexDataHandler()
{
    // The registration goes first, so no further edit can trigger an update after
    // cancelPendingUpdate() below.
    if (dataObject != nullptr)
        dataObject->removeEventListener (this);

    dataObject = nullptr;
    processorListener.cancel();
    cancelPendingUpdate();
}

ComplexDataUIBase* Data::ComplexDataHandler::getComplexDataObject (MainController* mc, const juce::ValueTree& node, DataType type)
{
    if (mc == nullptr)
        return nullptr;

    const auto processorId = node[C::processorId].toString();
    const auto index = (int) node[C::index];

    auto* holder = dynamic_cast<brel::ExternalDataHolder*> (ProcessorHelpers::getFirstProcessorWithId (mc->getMainSynthChain(), processorId));

    // An unknown module id ends here too, because the cast of null is null. With two objects,
    // indexes 0 and 1 pass while -1 and 2 are refused.
    if (holder == nullptr || ! juce::isPositiveAndBelow (index, holder->getNumDataObjects (type)))
        return nullptr;

    switch (type)
    {
        case DataType::Table:              return holder->getTable (index);
        case DataType::SliderPack:         return holder->getSliderPack (index);
        case DataType::AudioFile:          return holder->getAudioFile (index);
        case DataType::FilterCoefficients: return holder->getFilterData (index);
        case DataType::DisplayBuffer:      return holder->getDisplayBuffer (index);
        default:                           return nullptr;
    }
}

void Data::ComplexDataHandler::reconnect()
{
    auto* object = getComplexDataObject (getMainController(), data, dataType);

    if (object == dataObject.get())
        return;

    if (dataObject != nullptr)
        dataObject->removeEventListener (this);

    dataObject = object;

    if (dataObject != nullptr)
        dataObject->addEventListener (this);

    // Called directly, not triggered, so the tree has the new content when reconnect() returns.
    // Without an object it returns early and the last text stays.
    handleAsyncUpdate();
}

void Data::ComplexDataHandler::handleAsyncUpdate()
{
    if (dataObject == nullptr || id.isNull())
        return;

    auto* mc = getMainController();
    auto* um = (mc != nullptr && (bool) data[C::useUndoManager]) ? mc->getControlUndoManager() : nullptr;

    const juce::ScopedValueSetter<bool> svs (writing, true);
    values.setPropertyExcludingListener (&valueListener, id, dataObject->toBase64String(), um);
}

void Data::ComplexDataHandler::onValueChange (const juce::Identifier&, const juce::var& newValue)
{
    // Void and undefined leave the object as it is; an empty string is still passed on to be
    // loaded.
    if (writing || newValue.isVoid() || newValue.isUndefined())
        return;

    if (dataObject != nullptr)
        dataObject->fromBase64String (newValue.toString());
}

void Data::ComplexDataHandler::onComplexDataEvent (ComplexDataUIUpdaterBase::EventType type, juce::var)
{
    if (type == ComplexDataUIUpdaterBase::EventType::ContentChange || type == ComplexDataUIUpdaterBase::EventType::ContentReplaced)
        triggerAsyncUpdate();
}

} // namespace kobu::dyncomp
