#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace kobu
{

/** The side of a plotter that the engine sees: the audio thread appends the values a
    modulation computed. The plotter component implements it; modulations hold it by weak
    reference, so engine code never needs the component itself.

    A sink is fed by one modulation at a time. The modulation that links it sets
    detachCallback; a sink that goes calls detachFromFeeder() first thing in its destructor
    (before any of its parts are destroyed), so that the modulation drops its link, waiting
    for a push that is running, and no push reaches a sink being destroyed.
*/
class PlotterSink
{
public:
    virtual ~PlotterSink()                              { detachFromFeeder(); masterReference.clear(); }

    /** Appends count values, starting at the start index of the values. Audio thread; never
        allocates or waits.
    */
    virtual void addValues (const float* values, int startIndex, int count) noexcept = 0;

    /** Called on the message thread when a modulation links the sink: the modulation's mode
        and the text of its values (empty when its chain has none). Does nothing by default.
    */
    virtual void modulationLinked (int modulationMode, const std::function<juce::String (float)>& valueToText)
    {
        juce::ignoreUnused (modulationMode, valueToText);
    }

    /** Tells the feeding modulation to drop its link (and forgets it). Message thread. */
    void detachFromFeeder()
    {
        if (auto f = std::move (detachCallback))
        {
            detachCallback = nullptr;
            f (*this);
        }
    }

    /** Set by the modulation that feeds the sink (see the class comment). Message thread. */
    std::function<void (PlotterSink&)> detachCallback;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (PlotterSink)
};

} // namespace kobu
