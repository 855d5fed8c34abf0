#pragma once

#include "nodegraph/ui/ModulationSourceBaseComponent.h"
#include "update/PooledUIUpdater.h"

namespace vantra::control
{

/** The editor of "control.transport" and "control.ppq": a play icon (a triangle pointing
    right) while the host plays, a stop icon (a square) otherwise, in a square at the left,
    and the drag handle of the node's output over the rest. The icons are the MIDI player's
    transport icons (kobu::MidiPlayerBaseType::TransportPaths, "Start" and "Stop").

    The play state is the host's, as the node's network last received it (not the node's own
    value); it is read at every tick of the pooled UI updater once the display sits in a node
    component, and the display repaints when it changed.

    128 x 32 pixels. Message thread only.
*/
class TransportDisplay : public juce::Component,
                         public kobu::PooledUIUpdater::SimpleTimer
{
public:
    explicit TransportDisplay (kobu::PooledUIUpdater* updater);
    ~TransportDisplay() override;

    /** The editor factory of both nodes (the node object is not needed). */
    static juce::Component* createExtraComponent (void* object, kobu::PooledUIUpdater* updater);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

    bool isShowingPlay() const noexcept                     { return isPlaying; }
    juce::Rectangle<float> getIconArea() const noexcept     { return iconArea; }
    ModulationSourceBaseComponent& getDragHandle() noexcept { return dragSource; }

private:
    bool isPlaying = false;
    ModulationSourceBaseComponent dragSource;
    juce::Rectangle<float> iconArea;

    JUCE_DECLARE_NON_COPYABLE (TransportDisplay)
};

} // namespace vantra::control
