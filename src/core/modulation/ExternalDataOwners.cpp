/*
 * Creates, stores and shares the tables, slider packs, audio files, filter data and display
 * buffers that modules own. The base class prepares new objects and records links; its subclasses
 * differ in their slots: one list of one kind, fixed lists per kind, or lists that grow on
 * request. Getters hand out plain pointers while the reference-counted lists keep the objects
 * alive. A link looks up the other owner's object, swaps it into the local slot under the audio
 * lock and then runs the base step, which writes the records and notifies the subclass. The owner
 * of tables also hands its tables a text function for the y axis.
 */
#include "core/modulation/ExternalDataOwners.h"

#include "core/modules/Processor.h"
#include "frontend/controller/MainController.h"
#include "update/threading/ScopedEngineLock.h"

namespace kobu
{

//==============================================================================
ProcessorWithExternalData::ProcessorWithExternalData (MainController* mc)
    : dataMainController (mc)
{
}

// A record holds numbers and no pointer, so clearing the list touches neither the shared objects
// nor the matching records on other owners.
ProcessorWithExternalData::~ProcessorWithExternalData()
{
    links.clear();
}

// The object comes back without an owner: the caller must put it into a reference-counted pointer
// or array, which deletes it with the last reference.
ComplexDataUIBase* ProcessorWithExternalData::createDataObject (DataType t)
{
    switch (t)
    {
        case DataType::Table:               return new SampleLookupTable();
        case DataType::SliderPack:          return new SliderPackData();
        case DataType::AudioFile:           return new MultiChannelAudioBuffer();
        case DataType::FilterCoefficients:  return new FilterDataObject();
        case DataType::DisplayBuffer:       return new SimpleRingBuffer();
        case DataType::numDataTypes:
        default:                            return nullptr;
    }
}

ComplexDataUIBase* ProcessorWithExternalData::createInitialisedDataObject (DataType t)
{
    auto* object = createDataObject (t);

    // An unknown kind gives null, and an owner without a main controller gets a bare object.
    // Neither may reach the calls below, which use both pointers.
    if (object != nullptr && dataMainController != nullptr)
    {
        object->setGlobalUIUpdater (dataMainController->getGlobalUIUpdater());
        object->setUndoManager (dataMainController->getControlUndoManager());

        // Of the five kinds only audio files need the registry and a file provider; for the others
        // the cast gives null and the object is finished here.
        if (auto* audioFile = dynamic_cast<MultiChannelAudioBuffer*> (object))
        {
            // A module's audio files load through their own instance's pools, as a node's do.
            if (auto* registry = dataMainController->getMultiSampleRegistry())
            {
                audioFile->setMultiSampleRegistry (registry);

                if (auto provider = registry->createFileProvider())
                    audioFile->setProvider (provider.get());
            }
        }
    }

    return object;
}

void ProcessorWithExternalData::resizeSliderPack (SliderPackData& pack, int numSliders)
{
    resizeSliderPack (dataMainController, pack, numSliders);
}

void ProcessorWithExternalData::resizeSliderPack (MainController* mc, SliderPackData& pack, int numSliders)
{
    // A null controller has no locks to ask, so it is tested first and the pack is then resized at
    // once. The thread is checked on each call, since the same pack can be resized from the audio
    // thread and from others.
    if (mc != nullptr && mc->getEngineLocks().isAudioThread (juce::Thread::getCurrentThreadId()))
        pack.requestNumSliders (numSliders);
    else
        pack.setNumSliders (numSliders);
}

void ProcessorWithExternalData::linkTo (DataType t, brel::ExternalDataHolder& other, int otherIndex, int localIndex)
{
    const int linkId = juce::Random().nextInt();

    auto* otherOwner = dynamic_cast<ProcessorWithExternalData*> (&other);

    // A holder of another class has no list of records, so nothing is recorded on either side and
    // dataObjectLinked() is not called.
    if (otherOwner == nullptr)
        return;

    // Adds a record unless the list already has one for this kind and index, so linking the same
    // slot again does not make the list grow.
    auto addRecord = [t, linkId] (juce::Array<LinkRecord>& list, int index)
    {
        for (const auto& r : list)
            if (r.dataType == (int) t && r.index == index)
                return;

        list.add ({ (int32_t) t, (int32_t) index, (int32_t) linkId });
    };

    // Both ends get the same id with their own index: linking the local table 0 to table 2 of the
    // other owner adds (Table, 2, id) there and (Table, 0, id) here.
    addRecord (otherOwner->links, otherIndex);
    addRecord (links, localIndex);

    // Comes last so that an override finds the records in place. The linkTo() overrides of the
    // subclasses change their slot before they call this base step, so the shared object can be
    // read from it by then.
    dataObjectLinked (t, localIndex);
}

void ProcessorWithExternalData::changeSlotsUnderAudioLock (const std::function<void()>& change)
{
    if (dataMainController == nullptr)
    {
        change();
        return;
    }

    // The lock is held until the end of the function and so covers the whole change. The linkTo()
    // overrides look up the new object and take a reference to the old one before they get here,
    // which keeps that work out of the locked part.
    const ScopedEngineLock audioLock (dataMainController->getEngineLocks(), LockHelpers::Type::AudioLock);
    change();
}

//==============================================================================
ProcessorWithSingleStaticExternalData::ProcessorWithSingleStaticExternalData (MainController* mc, DataType t, int numObjects)
    : ProcessorWithExternalData (mc),
      dataType (t)
{
    // At least one object is made: a count of 0 or -3 gives one, a count of 4 gives four.
    for (int i = 0; i < juce::jmax (1, numObjects); ++i)
        objects.add (createInitialisedDataObject (t));
}

ProcessorWithSingleStaticExternalData::~ProcessorWithSingleStaticExternalData()
{
    // Lets go of the references from the last slot to the first. An object that a linked owner
    // also holds outlives this loop.
    while (! objects.isEmpty())
        objects.removeLast();
}

int ProcessorWithSingleStaticExternalData::getNumDataObjects (DataType t) const
{
    return t == dataType ? objects.size() : 0;
}

// The typed getters below all read the list through this method. A kind other than the owner's
// gives null whatever the index, so getSliderPack (0) on an owner of tables is null, as is index 2
// in a list of two.
ComplexDataUIBase* ProcessorWithSingleStaticExternalData::getObject (DataType t, int index) const
{
    if (t != dataType || ! juce::isPositiveAndBelow (index, objects.size()))
        return nullptr;

    return objects[index].get();
}

Table* ProcessorWithSingleStaticExternalData::getTable (int index)
{
    return dynamic_cast<Table*> (getObject (DataType::Table, index));
}

SliderPackData* ProcessorWithSingleStaticExternalData::getSliderPack (int index)
{
    return dynamic_cast<SliderPackData*> (getObject (DataType::SliderPack, index));
}

MultiChannelAudioBuffer* ProcessorWithSingleStaticExternalData::getAudioFile (int index)
{
    return dynamic_cast<MultiChannelAudioBuffer*> (getObject (DataType::AudioFile, index));
}

FilterDataObject* ProcessorWithSingleStaticExternalData::getFilterData (int index)
{
    return dynamic_cast<FilterDataObject*> (getObject (DataType::FilterCoefficients, index));
}

SimpleRingBuffer* ProcessorWithSingleStaticExternalData::getDisplayBuffer (int index)
{
    return dynamic_cast<SimpleRingBuffer*> (getObject (DataType::DisplayBuffer, index));
}

void ProcessorWithSingleStaticExternalData::linkTo (DataType t, brel::ExternalDataHolder& other, int otherIndex, int localIndex)
{
    if (otherIndex >= other.getNumDataObjects (dataType))
        return;

    // Keeps the object that is replaced alive until the link is complete.
    const ComplexDataUIBase::Ptr previous (getObject (t, localIndex));
    // A reference of its own keeps the shared object alive through the swap, whatever the other
    // owner does with its slot meanwhile.
    ComplexDataUIBase::Ptr shared (other.getComplexBaseType (t, otherIndex));

    if (localIndex >= 0)
    {
        changeSlotsUnderAudioLock ([&]
        {
            if (localIndex < objects.size())
                objects.set (localIndex, shared.get());
            else
                objects.add (shared.get());
        });
    }

    ProcessorWithExternalData::linkTo (t, other, otherIndex, localIndex);
}

//==============================================================================
ProcessorWithStaticExternalData::ProcessorWithStaticExternalData (MainController* mc, int numTables, int numSliderPacks)
    : ProcessorWithExternalData (mc)
{
    // The counts are taken as they are here: 0 or less leaves a list empty. Each cast matches the
    // kind asked for and only turns the base pointer into the element type of the list.
    for (int i = 0; i < numTables; ++i)
        tables.add (dynamic_cast<Table*> (createInitialisedDataObject (DataType::Table)));

    for (int i = 0; i < numSliderPacks; ++i)
        sliderPacks.add (dynamic_cast<SliderPackData*> (createInitialisedDataObject (DataType::SliderPack)));

    // One display buffer is made whatever the counts are. The list of audio files stays empty
    // here, so getAudioFile() answers null unless a subclass fills it.
    displayBuffers.add (dynamic_cast<SimpleRingBuffer*> (createInitialisedDataObject (DataType::DisplayBuffer)));
}

ProcessorWithStaticExternalData::~ProcessorWithStaticExternalData()
{
    while (! displayBuffers.isEmpty())
        displayBuffers.removeLast();

    while (! audioFiles.isEmpty())
        audioFiles.removeLast();

    while (! sliderPacks.isEmpty())
        sliderPacks.removeLast();

    while (! tables.isEmpty())
        tables.removeLast();
}

int ProcessorWithStaticExternalData::getNumDataObjects (DataType t) const
{
    switch (t)
    {
        case DataType::Table:           return tables.size();
        case DataType::SliderPack:      return sliderPacks.size();
        case DataType::AudioFile:       return audioFiles.size();
        case DataType::DisplayBuffer:   return displayBuffers.size();
        // Filter data has no list in this class: its count is 0, and getFilterData() keeps the
        // base answer, null.
        case DataType::FilterCoefficients:
        case DataType::numDataTypes:
        default:                        return 0;
    }
}

Table* ProcessorWithStaticExternalData::getTable (int index)
{
    return juce::isPositiveAndBelow (index, tables.size()) ? tables[index].get() : nullptr;
}

SliderPackData* ProcessorWithStaticExternalData::getSliderPack (int index)
{
    return juce::isPositiveAndBelow (index, sliderPacks.size()) ? sliderPacks[index].get() : nullptr;
}

MultiChannelAudioBuffer* ProcessorWithStaticExternalData::getAudioFile (int index)
{
    return juce::isPositiveAndBelow (index, audioFiles.size()) ? audioFiles[index].get() : nullptr;
}

SimpleRingBuffer* ProcessorWithStaticExternalData::getDisplayBuffer (int index)
{
    return juce::isPositiveAndBelow (index, displayBuffers.size()) ? displayBuffers[index].get() : nullptr;
}

void ProcessorWithStaticExternalData::linkTo (DataType t, brel::ExternalDataHolder& other, int otherIndex, int localIndex)
{
    // Only an existing slot can be linked: with two tables, a local index of 2 ends here, and
    // neither a slot nor a record changes.
    if (t == DataType::FilterCoefficients || localIndex < 0 || localIndex >= getNumDataObjects (t))
        return;

    // Keeps the object that is replaced alive until the audio lock is let go.
    const ComplexDataUIBase::Ptr previous (getComplexBaseType (t, localIndex));
    // Looked up before the lock is taken, so that whatever the other owner does to find the object
    // does not hold up the audio callback.
    auto* shared = other.getComplexBaseType (t, otherIndex);

    changeSlotsUnderAudioLock ([&]
    {
        switch (t)
        {
            // Each list takes its own class only: an object of another class becomes null in the
            // cast and leaves the slot empty.
            case DataType::Table:           tables.set (localIndex, dynamic_cast<Table*> (shared)); break;
            case DataType::SliderPack:      sliderPacks.set (localIndex, dynamic_cast<SliderPackData*> (shared)); break;
            case DataType::AudioFile:       audioFiles.set (localIndex, dynamic_cast<MultiChannelAudioBuffer*> (shared)); break;
            case DataType::DisplayBuffer:   displayBuffers.set (localIndex, dynamic_cast<SimpleRingBuffer*> (shared)); break;
            case DataType::FilterCoefficients:
            case DataType::numDataTypes:
            default:                        break;
        }
    });

    ProcessorWithExternalData::linkTo (t, other, otherIndex, localIndex);
}

//==============================================================================
ProcessorWithDynamicExternalData::ProcessorWithDynamicExternalData (MainController* mc)
    : ProcessorWithExternalData (mc)
{
}

ProcessorWithDynamicExternalData::~ProcessorWithDynamicExternalData()
{
    // The decrement sits in the test, so t runs from the last kind down to 0 and is never
    // numDataTypes inside the loop.
    for (int t = (int) DataType::numDataTypes; --t >= 0;)
        while (! lists[t].isEmpty())
            lists[t].removeLast();
}

int ProcessorWithDynamicExternalData::getNumDataObjects (DataType t) const
{
    // numDataTypes is the length of the array and not a kind, so it must not be used as an index
    // into the lists.
    return juce::isPositiveAndBelow ((int) t, (int) DataType::numDataTypes) ? lists[(int) t].size() : 0;
}

// Every typed getter goes through here, so asking for an object can allocate and change a list.
// getNumDataObjects() tells what is there without creating anything.
ComplexDataUIBase* ProcessorWithDynamicExternalData::getOrCreate (DataType t, int index)
{
    if (index < 0 || ! juce::isPositiveAndBelow ((int) t, (int) DataType::numDataTypes))
        return nullptr;

    auto& list = lists[(int) t];

    // An empty entry counts as missing, so it is filled with a new object below instead of being
    // returned as null.
    if (index < list.size() && list[index] != nullptr)
        return list[index].get();

    // Held by a pointer of its own until the list has taken a reference. The plain pointer
    // returned at the end is then kept valid by the slot.
    ComplexDataUIBase::Ptr object (createInitialisedDataObject (t));

    // Fills the gap with empty entries so that the object lands on its index: asking for index 3
    // of an empty list adds three of them, then the object, and the count becomes 4.
    while (list.size() < index)
        list.add (nullptr);

    if (index < list.size())
        list.set (index, object.get());
    else
        list.add (object.get());

    return object.get();
}

Table* ProcessorWithDynamicExternalData::getTable (int index)
{
    return dynamic_cast<Table*> (getOrCreate (DataType::Table, index));
}

SliderPackData* ProcessorWithDynamicExternalData::getSliderPack (int index)
{
    return dynamic_cast<SliderPackData*> (getOrCreate (DataType::SliderPack, index));
}

MultiChannelAudioBuffer* ProcessorWithDynamicExternalData::getAudioFile (int index)
{
    return dynamic_cast<MultiChannelAudioBuffer*> (getOrCreate (DataType::AudioFile, index));
}

FilterDataObject* ProcessorWithDynamicExternalData::getFilterData (int index)
{
    return dynamic_cast<FilterDataObject*> (getOrCreate (DataType::FilterCoefficients, index));
}

SimpleRingBuffer* ProcessorWithDynamicExternalData::getDisplayBuffer (int index)
{
    return dynamic_cast<SimpleRingBuffer*> (getOrCreate (DataType::DisplayBuffer, index));
}

void ProcessorWithDynamicExternalData::setDataObject (DataType t, int index, ComplexDataUIBase* object)
{
    if (index < 0 || ! juce::isPositiveAndBelow ((int) t, (int) DataType::numDataTypes))
        return;

    // Stays null for an object that does not fit the kind. The entry stored then is empty only
    // until a getter asks for it, as getOrCreate() puts a new object there.
    ComplexDataUIBase* typed = nullptr;

    switch (t)
    {
        case DataType::Table:               typed = dynamic_cast<Table*> (object); break;
        case DataType::SliderPack:          typed = dynamic_cast<SliderPackData*> (object); break;
        case DataType::AudioFile:           typed = dynamic_cast<MultiChannelAudioBuffer*> (object); break;
        case DataType::FilterCoefficients:  typed = dynamic_cast<FilterDataObject*> (object); break;
        case DataType::DisplayBuffer:       typed = dynamic_cast<SimpleRingBuffer*> (object); break;
        case DataType::numDataTypes:
        default:                            break;
    }

    auto& list = lists[(int) t];

    if (index < list.size())
        list.set (index, typed);
    else
        list.add (typed);
}

void ProcessorWithDynamicExternalData::linkTo (DataType t, brel::ExternalDataHolder& other, int otherIndex, int localIndex)
{
    // A link replaces an entry and does not add one, unlike the getters: an index that no getter
    // or restore has reached yet cannot be linked.
    if (localIndex >= getNumDataObjects (t))
        return;

    // Keeps the object that is replaced alive until the audio lock is let go.
    const ComplexDataUIBase::Ptr previous (getComplexBaseType (t, localIndex));
    auto* shared = other.getComplexBaseType (t, otherIndex);

    // setDataObject() takes no lock itself, so the change is wrapped here, where the audio
    // callback may be reading the slot.
    changeSlotsUnderAudioLock ([&] { setDataObject (t, localIndex, shared); });
    ProcessorWithExternalData::linkTo (t, other, otherIndex, localIndex);
}

void ProcessorWithDynamicExternalData::saveComplexDataTypeAmounts (juce::ValueTree& v) const
{
    for (int t = 0; t < (int) DataType::numDataTypes; ++t)
    {
        // The size includes empty entries: a list with a single object at index 3 is stored as 4,
        // and restoring it creates all four.
        const int num = lists[t].size();

        if (num > 0)
            v.setProperty ("Num" + brel::ExternalData::getDataTypeName ((DataType) t, true), num, nullptr);
    }
}

void ProcessorWithDynamicExternalData::restoreComplexDataTypes (const juce::ValueTree& v)
{
    for (int t = 0; t < (int) DataType::numDataTypes; ++t)
    {
        // Must build the same name as saveComplexDataTypeAmounts(), or the count is not found and
        // reads as 0. A kind saved without objects has no property and also reads as 0.
        const auto id = juce::Identifier ("Num" + brel::ExternalData::getDataTypeName ((DataType) t, true));

        // A stored count comes from a preset or a host: keep it within what an owner can hold.
        const int num = juce::jlimit (0, 1024, (int) v.getProperty (id, 0));

        // Existing objects stay as they are and none is removed: a count of 2 leaves a list of
        // five unchanged, and a count of 5000 is cut to 1024 above.
        for (int i = 0; i < num; ++i)
            getOrCreate ((DataType) t, i);
    }
}

//==============================================================================
LookupTableProcessor::LookupTableProcessor (MainController* mc, int numTables)
    : ProcessorWithSingleStaticExternalData (mc, DataType::Table, numTables),
      ownYConverter (Table::defaultValueToText)
{
    // The base constructor has filled the list by now, so the new tables get the default function
    // at once.
    updateYValueConverter();
}

LookupTableProcessor::~LookupTableProcessor() = default;

void LookupTableProcessor::addYValueConverter (const YValueConverter& f, Processor* module)
{
    // The cast brings both pointers to one type before they are compared, since the base classes
    // of one object can lie at different addresses.
    if (dynamic_cast<LookupTableProcessor*> (module) == this)
    {
        ownYConverter = f;
    }
    else
    {
        // Runs backwards so that a removal does not shift entries still to be visited. Dropping
        // the module's earlier entry before the new one is added keeps a module that contributes
        // twice from counting as two.
        for (int i = yConverters.size(); --i >= 0;)
        {
            auto* m = yConverters.getReference (i).module.get();

            if (m == nullptr || m == module)
                yConverters.remove (i);
        }

        yConverters.add ({ f, module });
    }

    updateYValueConverter();
}

juce::String LookupTableProcessor::getOwnYValueText (float value) const
{
    // Calling an empty std::function throws, so an owner that was given one falls back to the
    // default text.
    return ownYConverter ? ownYConverter (value) : Table::defaultValueToText (value);
}

void LookupTableProcessor::refreshYValueConverters()
{
    // The weak reference turns null when its module is deleted, but the entry goes on counting
    // until it is removed. With contributions from two modules the tables use the owner's
    // function; once one module is gone and this has run, they use the function of the other.
    for (int i = yConverters.size(); --i >= 0;)
        if (yConverters.getReference (i).module.get() == nullptr)
            yConverters.remove (i);

    updateYValueConverter();
}

void LookupTableProcessor::updateYValueConverter()
{
    const auto f = yConverters.size() == 1 ? yConverters.getReference (0).function : ownYConverter;

    if (dataType != DataType::Table)
        return;

    // A table shared through a link is in this list too, so its other owners also see the function
    // set here. The cast skips empty slots.
    for (auto* o : objects)
        if (auto* t = dynamic_cast<Table*> (o))
            t->setYTextConverter (f);
}

//==============================================================================
SliderPackProcessor::SliderPackProcessor (MainController* mc, int numSliderPacks)
    : ProcessorWithSingleStaticExternalData (mc, DataType::SliderPack, numSliderPacks)
{
}

SliderPackProcessor::~SliderPackProcessor() = default;

} // namespace kobu
