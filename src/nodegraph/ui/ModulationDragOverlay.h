#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vantra
{

/** The layer of the graph view that shows a running modulation drag.

    While a modulation source's drag bar is dragged (setActive (true)), the layer outlines,
    in the translucent accent, every enabled parameter knob of the graph that the drag may end
    on. Each change of the state restarts its 30 ms timer, which repaints the layer and stops
    itself once the drag is over. The layer lets every mouse event through to the graph.

    Message thread only.
*/
class ModulationDragOverlay : public juce::Component,
                              private juce::Timer
{
public:
    static constexpr int timerIntervalMilliseconds = 30;

    ModulationDragOverlay();
    ~ModulationDragOverlay() override;

    /** Switches the drag state; a change restarts the timer. Returns the state before. */
    bool setActive (bool shouldBeActive);

    bool isActive() const noexcept                          { return active; }

    /** The areas (in this layer's coordinates) of the knobs outlined while active. */
    juce::Array<juce::Rectangle<int>> getTargetAreas() const;

    void paint (juce::Graphics& g) override;

private:
    void timerCallback() override;

    bool active = false;

    JUCE_DECLARE_NON_COPYABLE (ModulationDragOverlay)
};

} // namespace vantra
