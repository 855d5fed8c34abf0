/*
 * Turns a free-form description into the statistics that a filter display queries. The module
 * keeps the description behind a spin lock, and CustomFilterStats keeps its own parsed copy, which
 * is refreshed on the message thread. A description set on another thread is stored at once and
 * applied through one posted message. Queries for coefficients and the analyser buffer go on to
 * the owner's external data, and give an empty result when the owner, the slot or the index does
 * not exist.
 */
#include "core/effects/ProcessorWithCustomFilterStatistics.h"

#include "core/modulation/ExternalDataOwners.h"

#include <juce_events/juce_events.h>

namespace kobu
{

ProcessorWithCustomFilterStatistics::CustomFilterStats::CustomFilterStats (Processor* p)
    : ProcessorFilterStatistics (p)
{
    // Fills in the default gestures, so that a description without "DragActions" still leaves a
    // usable table. The qualified call takes the base class table, not the override, which would
    // search the list being filled.
    for (int i = 0; i < numDragActions; ++i)
        dragActions.emplace_back (i, ProcessorFilterStatistics::getParameterForDragAction (i));
}

void ProcessorWithCustomFilterStatistics::CustomFilterStats::updateFromCustomData (const juce::var& description)
{
    auto* object = description.getDynamicObject();

    if (object == nullptr)
        return;

    // Replaces the whole set, so a key that the new description leaves out reads as void
    // afterwards. Type names and parameter order are emptied in the same way, but the gestures
    // keep their last state unless "DragActions" is an object.
    properties = object->getProperties();

    typeList.clear();

    if (auto* types = properties["TypeList"].getArray())
        for (const auto& t : *types)
            typeList.add (t.toString());

    parameterOrder.clear();

    // An unknown name is stored as 5 and still takes up a position. With "Gain", "Other", "Q" the
    // list is 0, 5, 2, so Q stays the third attribute of its band.
    if (auto* order = properties["ParameterOrder"].getArray())
        for (const auto& p : *order)
            parameterOrder.add (getParameterIndexForName (p.toString()));

    if (auto* drag = properties["DragActions"].getDynamicObject())
    {
        static const char* ids[numDragActions] = { "DragX", "DragY", "ShiftDrag", "DoubleClick", "RightClick" };
        static const char* defaults[numDragActions] = { "Freq", "Gain", "Q", "Enabled", "" };

        dragActions.clear();

        for (int i = 0; i < numDragActions; ++i)
        {
            // A gesture that is left out gets its default, while one given with an unknown name
            // changes no parameter.
            const auto& v = drag->getProperty (ids[i]);
            dragActions.emplace_back (i, getParameterIndexForName (v.isVoid() ? juce::String (defaults[i]) : v.toString()));
        }
    }
}

int ProcessorWithCustomFilterStatistics::CustomFilterStats::getNumFilterBands() const
{
    // A missing key is a void var, which converts to 0 bands.
    return (int) properties["NumFilterBands"];
}

FilterDataObject::CoefficientData ProcessorWithCustomFilterStatistics::CustomFilterStats::getCoefficients (int bandIndex) const
{
    const int slot = (int) properties["FilterDataSlot"];

    // The owner is held weakly. Once the module is gone the cast gives null, and the caller gets
    // default coefficients.
    if (auto* holder = dynamic_cast<ProcessorWithExternalData*> (owner.get()))
    {
        if (juce::isPositiveAndBelow (slot, holder->getNumDataObjects (ProcessorWithExternalData::DataType::FilterCoefficients)))
        {
            if (auto* data = holder->getFilterData (slot))
            {
                if (juce::isPositiveAndBelow (bandIndex, data->getNumFilters()))
                    return data->getCoefficients (bandIndex);
            }
        }
    }

    return {};
}

juce::String ProcessorWithCustomFilterStatistics::CustomFilterStats::getFilterTypeName (int typeIndex) const
{
    return juce::isPositiveAndBelow (typeIndex, typeList.size()) ? typeList[typeIndex] : juce::String();
}

SimpleRingBuffer::Ptr ProcessorWithCustomFilterStatistics::CustomFilterStats::getFFTBuffer() const
{
    const auto& indexValue = properties["FFTDisplayBufferIndex"];
    // Void would convert to 0, which can be a valid buffer, so a missing key has to be turned into
    // -1 here.
    const int index = indexValue.isVoid() ? -1 : (int) indexValue;

    if (auto* holder = dynamic_cast<ProcessorWithExternalData*> (owner.get()))
    {
        if (juce::isPositiveAndBelow (index, holder->getNumDataObjects (ProcessorWithExternalData::DataType::DisplayBuffer)))
        {
            // A buffer is handed out only if its property object reports class index 3001; with
            // another kind of buffer the display gets none.
            if (auto* buffer = holder->getDisplayBuffer (index))
                if (auto* p = buffer->getPropertyObject(); p != nullptr && p->getClassIndex() == 3001)
                    return buffer;
        }
    }

    return nullptr;
}

int ProcessorWithCustomFilterStatistics::CustomFilterStats::getAttributeIndex (int bandIndex, int parameter) const
{
    const int offset = (int) properties["FirstBandOffset"];
    const int position = parameterOrder.indexOf (parameter);

    if (parameterOrder.isEmpty() || position < 0)
        return -1;

    // Bands lie one after the other, each as long as the parameter order. With five parameters and
    // offset 0, Q (position 2) of band 2 is attribute 0 + 2 + 5 * 2 = 12.
    return offset + position + parameterOrder.size() * bandIndex;
}

int ProcessorWithCustomFilterStatistics::CustomFilterStats::getParameterForDragAction (int dragAction) const
{
    for (const auto& [action, parameter] : dragActions)
        if (action == dragAction)
            return parameter;

    return noParameter;
}

//==============================================================================
ProcessorWithCustomFilterStatistics::ProcessorWithCustomFilterStatistics()
    : customStatisticsData (ProcessorFilterStatistics::createDefaultFilterStatistics())
{
}

ProcessorWithCustomFilterStatistics::~ProcessorWithCustomFilterStatistics()
{
    {
        const juce::SpinLock::ScopedLockType sl (descriptionLock);
        customStatisticsData = juce::var();
    }

    // Gives up only the module's own reference; whoever still holds a Ptr keeps the object alive.
    filterStatistics = nullptr;
}

void ProcessorWithCustomFilterStatistics::setCustomStatisticsData (const juce::var& description)
{
    {
        // The lock covers only the assignment. Applying the description takes the same lock again
        // through getCustomStatisticsData(), so it has to be free by then.
        const juce::SpinLock::ScopedLockType sl (descriptionLock);
        customStatisticsData = description;
    }

    auto* mm = juce::MessageManager::getInstanceWithoutCreating();

    if (mm == nullptr || mm->isThisTheMessageThread())
    {
        applyDescriptionToStatistics();
        return;
    }

    // One pending hand-over at a time: it applies whatever description is the last by then.
    if (applyPending.exchange (true))
        return;

    // The module may be deleted before the message arrives, so the lambda holds it weakly and then
    // does nothing.
    juce::WeakReference<Processor> owner (dynamic_cast<Processor*> (this));

    const bool posted = juce::MessageManager::callAsync ([owner]
    {
        if (auto* holder = dynamic_cast<ProcessorWithCustomFilterStatistics*> (owner.get()))
        {
            // Cleared before the description is read: a description set from now on posts its own
            // message. In the opposite order, one set between the read and the clearing would
            // never be applied.
            holder->applyPending.store (false);
            holder->applyDescriptionToStatistics();
        }
    });

    // Without this a failed post would leave the flag set, and no later description would be
    // handed over from another thread.
    if (! posted)
        applyPending.store (false);
}

juce::var ProcessorWithCustomFilterStatistics::getCustomStatisticsData() const
{
    const juce::SpinLock::ScopedLockType sl (descriptionLock);
    // Copying a var that holds an object copies the reference, so the caller shares the object
    // with the module.
    return customStatisticsData;
}

void ProcessorWithCustomFilterStatistics::applyDescriptionToStatistics()
{
    // Nothing to do before the first request, since createFilterStatistics() reads the current
    // description itself.
    if (auto* stats = dynamic_cast<CustomFilterStats*> (filterStatistics.get()))
        stats->updateFromCustomData (getCustomStatisticsData());
}

ProcessorFilterStatistics::Ptr ProcessorWithCustomFilterStatistics::createFilterStatistics()
{
    auto* stats = new CustomFilterStats (dynamic_cast<Processor*> (this));
    stats->updateFromCustomData (getCustomStatisticsData());
    return stats;
}

void ProcessorWithCustomFilterStatistics::sendFilterStatisticsChange (Processor& module)
{
    if (filterStatistics != nullptr)
        module.getDispatcher().getOtherSender().sendChangeMessage ((uint8_t) Processor::CustomContentChanged, dispatch::dispatchAsync);
}

} // namespace kobu
