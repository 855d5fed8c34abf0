/*
 * Turns events of complex data objects inside modules into broadcaster messages of module id,
 * index and value. The static attach resolves the requested kind, modules and indexes against the
 * main synth chain and makes one item per data object it finds. From then on an item works by
 * itself: registered with its data object, it refills the last slot of a prepared argument list
 * and sends it through its broadcaster. The source that owns the items also reads them on demand,
 * to describe its children and to hand the present state to a target.
 */
#include "scripting/api/broadcaster/ComplexDataListener.h"

#include "complexdata/ExternalData.h"
#include "complexdata/ExternalDataHolder.h"
#include "core/modules/Processor.h"
#include "core/modules/ProcessorHelpers.h"
#include "frontend/controller/MainController.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"

namespace kobu::ScriptingObjects
{

using ComplexDataItem = ScriptBroadcaster::ComplexDataListener::Item;

// The id and index in the argument list stay fixed for the item's life; the 0 is a placeholder
// that is replaced before each send.
ComplexDataItem::Item (ScriptBroadcaster& b, ComplexDataUIBase& d, const juce::String& id, int i, bool isDisplay)
    : arguments ({ id, i, 0 }), display (isDisplay), broadcaster (&b), data (&d), moduleId (id), index (i)
{
    data->addEventListener (this);
}

ComplexDataItem::~Item()
{
    // Members are destroyed after this body has run, so the data pointer can still be used here to
    // unregister.
    data->removeEventListener (this);
}

void ComplexDataItem::onComplexDataEvent (ComplexDataUIUpdaterBase::EventType eventType, juce::var value)
{
    // Lets through only the item's own event family. A content item (display false) that gets a
    // DisplayIndex event compares false with true and returns; a display item returns on
    // everything but DisplayIndex.
    if (display != (eventType == ComplexDataUIUpdaterBase::EventType::DisplayIndex))
        return;

    // A display item forwards the position that came with the event. A content item ignores the
    // passed value and writes the whole object out as text at the time of the event.
    arguments.set (2, display ? value : juce::var (data->toBase64String()));

    // The broadcaster is held weakly, so an item whose broadcaster has been deleted sends nothing.
    if (auto* b = broadcaster.get())
        b->sendMessageInternal (juce::var (arguments), false);
}

juce::var ComplexDataItem::getCurrentValue() const
{
    if (display)
        return (double) data->getLastDisplayIndex();

    return data->toBase64String();
}

//==============================================================================
void ScriptBroadcaster::ComplexDataListener::attach (ScriptBroadcaster& owner, const juce::var& dataTypeAndEvent,
                                                     const juce::var& moduleIds, const juce::var& dataIndexes,
                                                     const juce::var& metadataValue)
{
    // Splits at the first dot: "AudioFile.Content" gives "AudioFile" and "Content". Text without a
    // dot leaves the event part empty and is reported.
    const auto typeText = dataTypeAndEvent.toString();
    const auto kindText = typeText.upToFirstOccurrenceOf (".", false, false);
    const auto eventText = typeText.fromFirstOccurrenceOf (".", false, false);

    if (kindText.isEmpty() || eventText.isEmpty())
        owner.reportScriptFailure ("dataTypeAndEvent must be formatted like `AudioFile.Content`");

    // numDataTypes doubles as the mark for "no match" and is what remains when no type name equals
    // the text exactly.
    auto kind = brel::ExternalData::DataType::numDataTypes;

    for (int k = 0; k < (int) brel::ExternalData::DataType::numDataTypes; ++k)
        if (brel::ExternalData::getDataTypeName ((brel::ExternalData::DataType) k) == kindText)
            kind = (brel::ExternalData::DataType) k;

    // Every other event text, not just "Content", selects the content family.
    const auto display = eventText == "Display" || eventText == "DisplayIndex";

    if (owner.getNumArguments() != 3)
        owner.reportScriptFailure ("If you want to attach a broadcaster to complex data events, it needs three parameters (processorId, index, value)");

    auto* processor = owner.getScriptProcessor();
    auto* mc = ProcessorWithScriptingContent::getMainControllerOf (processor);
    auto* root = mc != nullptr ? mc->getMainSynthChain() : nullptr;

    // The holder is a raw pointer to the same object as the weak reference, so the loops below
    // test the weak reference before they touch the holder.
    juce::Array<std::pair<juce::WeakReference<Processor>, brel::ExternalDataHolder*>> modules;

    auto addModule = [&] (const juce::var& idValue)
    {
        // A missing root, an unknown id and a module that holds no complex data all end as a null
        // holder: they are reported and add no entry.
        auto* m = root != nullptr ? ProcessorHelpers::getFirstProcessorWithId (root, idValue.toString()) : nullptr;

        if (auto* holder = dynamic_cast<brel::ExternalDataHolder*> (m))
            modules.add ({ m, holder });
        else
            owner.reportScriptFailure (idValue.toString() + " is not a complex data module");
    };

    if (auto* a = moduleIds.getArray())
        for (auto& v : *a)
            addModule (v);
    else
        addModule (moduleIds);

    juce::Array<int> indexes;

    if (auto* a = dataIndexes.getArray())
        for (auto& v : *a)
            indexes.add ((int) v);
    else
        indexes.add ((int) dataIndexes);

    const auto kindIsKnown = kind != brel::ExternalData::DataType::numDataTypes;

    // A kind that is none of the five is never looked up: the source stays empty.
    if (! kindIsKnown && kindText.isNotEmpty())
        owner.reportScriptFailure (kindText + " is not a complex data type");

    // Every index that a module does not have is named first, index by index; an index within
    // a module's count whose slot holds no object only makes no item.
    if (kindIsKnown)
        for (auto i : indexes)
            for (auto& [weak, holder] : modules)
                if (weak != nullptr && (unsigned int) i >= (unsigned int) holder->getNumDataObjects (kind))
                    owner.reportScriptFailure ("illegal index: " + juce::String (i));

    // The type text is stored as it was passed in, because it becomes the item type id and the
    // "type" of each child.
    auto source = std::make_unique<ComplexDataListener> (metadataValue, typeText);

    for (auto& [weak, holder] : modules)
    {
        auto* m = weak.get();

        if (m == nullptr || ! kindIsKnown)
            continue;

        // With modules A (two objects) and B (one object) and indexes 0 and 1, this makes items
        // for A 0, A 1 and B 0. The signed range test also keeps out negative indexes, which the
        // unsigned comparison above has reported as too large. An index listed twice makes two
        // items, and so two messages per event.
        for (auto i : indexes)
            if (auto* data = juce::isPositiveAndBelow (i, holder->getNumDataObjects (kind)) ? holder->getComplexBaseType (kind, i) : nullptr)
                source->items.add (new Item (owner, *data, m->getId(), i, display));
    }

    owner.addSource (source.release());
    // Counts the requested indexes and the modules found, not the items made: one module with
    // indexes 0 and 1 turns the queue on even if only one of them exists.
    owner.setEnableQueue (indexes.size() > 1 || modules.size() > 1);
}

juce::Array<juce::var> ScriptBroadcaster::ComplexDataListener::createChildArray() const
{
    juce::Array<juce::var> children;

    // Children follow the order of the items, so child n describes the same data object as initial
    // message n.
    for (auto* item : items)
    {
        auto* o = new juce::DynamicObject();
        o->setProperty ("processorId", item->moduleId);
        o->setProperty ("type", type);
        o->setProperty ("index", item->index);
        children.add (juce::var (o));
    }

    return children;
}

juce::Array<juce::var> ScriptBroadcaster::ComplexDataListener::getInitialMessageArgs (int index) const
{
    // The array gives null for an index out of range, which leads to the empty list below.
    if (auto* item = items[index])
        return { item->moduleId, item->index, item->getCurrentValue() };

    return {};
}

juce::Result ScriptBroadcaster::ComplexDataListener::sendStateToTarget (TargetBase* target)
{
    // Values are read from the data now, not taken from the last message. The first target failure
    // ends the loop, so later items are not delivered; without items the result is ok.
    for (auto* item : items)
        if (auto r = target->callSync ({ item->moduleId, item->index, item->getCurrentValue() }); r.failed())
            return r;

    return juce::Result::ok();
}

} // namespace kobu::ScriptingObjects
