#pragma once

#include <juce_core/juce_core.h>

namespace kobu
{

/** The side of a plotter that the engine sees: the audio thread appends the values a
    modulation computed. The plotter component implements it; modulations hold it by weak
    reference, so engine code never needs the component itself.
*/
class PlotterSink
{
public:
    virtual ~PlotterSink()                              { masterReference.clear(); }

    /** Appends count values, starting at the start index of the values. Audio thread; never
        allocates or waits.
    */
    virtual void pushValues (const float* values, int startIndex, int count) noexcept = 0;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (PlotterSink)
};

} // namespace kobu
