#pragma once

#include "core/effects/ProcessorFilterStatistics.h"

#include <atomic>
#include <utility>
#include <vector>

namespace kobu
{

/** A module whose filter display is described by a free-form object (scripts set it with
    "setDraggableFilterData"): the band count, the filter-data slot, the first band's attribute,
    the type names, the order of a band's parameters, the analyser buffer and the gestures.

    Every such module starts with ProcessorFilterStatistics::createDefaultFilterStatistics().
    The statistics object is made from the description when it is first asked for, and follows
    a new description when it exists already.

    Threads: the description may be set and read on any thread (a script sets it on the thread
    it runs on). The statistics belong to the message thread, as their readers (the filter
    displays) do: set there, the statistics follow at once; set on another thread, they follow
    on the message thread soon after (several settings before then give the last one).
*/
class ProcessorWithCustomFilterStatistics : public ProcessorFilterStatistics::Holder
{
public:
    /** The statistics made from a description. Adding and removing bands does nothing. */
    class CustomFilterStats : public ProcessorFilterStatistics
    {
    public:
        explicit CustomFilterStats (Processor* owner);

        /** Takes the description's properties (nothing unless it is an object). */
        void updateFromCustomData (const juce::var& description);

        int getNumFilterBands() const override;
        void removeFilterBand (int) override                {}
        void addFilterBand (int, double, double) override   {}
        FilterDataObject::CoefficientData getCoefficients (int bandIndex) const override;
        ReadWriteSpinLock& getLock() override               { return lock; }
        juce::String getFilterTypeName (int typeIndex) const override;
        SimpleRingBuffer::Ptr getFFTBuffer() const override;
        int getAttributeIndex (int bandIndex, int parameter) const override;
        juce::StringArray getFilterModes() const override   { return typeList; }
        int getParameterForDragAction (int dragAction) const override;

    private:
        ReadWriteSpinLock lock;
        juce::NamedValueSet properties;
        juce::StringArray typeList;
        juce::Array<int> parameterOrder;
        std::vector<std::pair<int, int>> dragActions;
    };

    ProcessorWithCustomFilterStatistics();
    ~ProcessorWithCustomFilterStatistics() override;

    /** Replaces the description; an existing statistics object follows it (on the message
        thread).
    */
    void setCustomStatisticsData (const juce::var& description);

    /** The description last set. */
    juce::var getCustomStatisticsData() const;

    /** Tells the module's listeners that its content changed (slot 4 of its "other" sender,
        collected for the interface timer) while a filter display follows its statistics: the
        attribute changes of a module whose filter display draws its parameters call it. Any
        thread.
    */
    void sendFilterStatisticsChange (Processor& module);

protected:
    ProcessorFilterStatistics::Ptr createFilterStatistics() override;

private:
    /** Brings an existing statistics object up to the description (message thread). */
    void applyDescriptionToStatistics();

    mutable juce::SpinLock descriptionLock;
    juce::var customStatisticsData;
    std::atomic<bool> applyPending { false };
};

} // namespace kobu
