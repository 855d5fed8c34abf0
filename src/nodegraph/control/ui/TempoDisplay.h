#pragma once

#include "nodegraph/control/tempo_sync.h"
#include "nodegraph/ui/ModulationSourceBaseComponent.h"

namespace vantra::control
{

/** The editor of "control.tempo_sync": a pill with the drag-source icon, the node's current
    duration ("500 ms") and a ring whose dot blinks at that duration; the whole display is the
    drag handle of the node's output.

    At every tick of the pooled UI updater it reads the duration of the node's first voice
    (weakly referenced; the last duration stays on screen once the node is gone) and repaints
    when it changed. The dot changes state at the first tick that comes more than one
    duration after its last change.

    200 x 40 pixels. Message thread only; the node publishes the duration in an atomic word,
    since the audio thread changes it with the tempo.
*/
class TempoDisplay : public ModulationSourceBaseComponent
{
public:
    TempoDisplay (mothernode* object, kobu::PooledUIUpdater* updater);
    ~TempoDisplay() override;

    /** The editor factory of "control.tempo_sync" (object: the node object, whose first base
        is its mothernode).
    */
    static juce::Component* createExtraComponent (void* object, kobu::PooledUIUpdater* updater);

    void paint (juce::Graphics& g) override;
    void timerCallback() override;

    /** One tick at the given millisecond counter (timerCallback() passes JUCE's counter). */
    void tick (juce::uint32 nowMs);

    /** Where paint() draws at the current size. */
    struct Areas
    {
        juce::Rectangle<float> pill, icon, text, ring, dot;
    };

    Areas getAreas() const;

    /** "166 ms": the duration truncated toward zero. */
    static juce::String getDurationText (double durationMs);

    double getShownDuration() const noexcept        { return shownDuration; }
    bool isDotShown() const noexcept                { return blinkOn; }

    /** The node shown, or null when it is gone or the object was no tempo-sync node. */
    tempo_sync_base* getNode() const noexcept       { return node.get(); }

private:
    double shownDuration = 0.0;
    bool blinkOn = false;
    juce::uint32 lastToggleTime = 0;
    juce::WeakReference<tempo_sync_base> node;

    JUCE_DECLARE_NON_COPYABLE (TempoDisplay)
};

} // namespace vantra::control
