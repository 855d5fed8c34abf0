/*
 * Creates a module's filter statistics on first request and supplies the defaults that a concrete
 * statistics class can fall back on. Parameters travel as plain ints between the gesture table,
 * the name lookup and the subclasses. The name list therefore has to keep the order of the
 * Parameter enum, and the gesture table that of DragAction.
 */
#include "core/effects/ProcessorFilterStatistics.h"

namespace kobu
{

ProcessorFilterStatistics::Holder::~Holder() = default;

ProcessorFilterStatistics::Ptr ProcessorFilterStatistics::Holder::getFilterStatistics()
{
    if (filterStatistics == nullptr)
        filterStatistics = createFilterStatistics();

    return filterStatistics;
}

ProcessorFilterStatistics::ProcessorFilterStatistics (Processor* p)
    : owner (p)
{
    // Band events are delivered one by one, none lost to a later one.
    eventBroadcaster.setEnableQueue();
}

ProcessorFilterStatistics::~ProcessorFilterStatistics() = default;

int ProcessorFilterStatistics::getParameterForDragAction (int dragAction) const
{
    // Indexed by DragAction, so DragY (1) gives GainParameter. Negative or too large actions give
    // noParameter.
    static constexpr int defaults[numDragActions] = { FrequencyParameter, GainParameter, QParameter, EnabledParameter, noParameter };
    return juce::isPositiveAndBelow (dragAction, (int) numDragActions) ? defaults[dragAction] : (int) noParameter;
}

int ProcessorFilterStatistics::getParameterIndexForName (const juce::String& name)
{
    // The position in this list is the result, so "Q" gives 2, which is QParameter. The comparison
    // is case-sensitive: "freq" gives 5.
    static const juce::StringArray names { "Gain", "Freq", "Q", "Enabled", "Type" };
    const int index = names.indexOf (name);
    return index >= 0 ? index : (int) noParameter;
}

juce::var ProcessorFilterStatistics::createDefaultFilterStatistics()
{
    auto* d = new juce::DynamicObject();
    d->setProperty ("NumFilterBands", 1);
    d->setProperty ("FilterDataSlot", 0);
    d->setProperty ("FirstBandOffset", 0);
    d->setProperty ("TypeList", juce::Array<juce::var> { "Low Pass", "High Pass", "Low Shelf", "High Shelf", "Peak" });
    d->setProperty ("ParameterOrder", juce::Array<juce::var> { "Gain", "Freq", "Q", "Enabled", "Type" });
    d->setProperty ("FFTDisplayBufferIndex", -1);

    auto* drag = new juce::DynamicObject();
    drag->setProperty ("DragX", "Freq");
    drag->setProperty ("DragY", "Gain");
    drag->setProperty ("ShiftDrag", "Q");
    drag->setProperty ("DoubleClick", "Enabled");
    drag->setProperty ("RightClick", "");
    d->setProperty ("DragActions", juce::var (drag));

    return juce::var (d);
}

} // namespace kobu
