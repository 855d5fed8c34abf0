#pragma once

#include "nodegraph/mothernode.h"
#include "nodegraph/ui/ParameterWatcherBase.h"
#include "nodegraph/ui/VantraExtraComponent.h"

namespace vantra::control
{

/** The display of "control.blend": the blend position ("Alpha") as a knob in a horizontal
    slot, and below it the blended output, (1 - Alpha) * Value1 + Alpha * Value2, with two
    decimals ("0.50"), both in the node colour.

    Keeps no drawing state: every paint draws from the watched values (0 before the first
    poll: the knob at the left end, "0.00"). 224 x 50; the control family wraps it with the
    output's drag handle on the left. Message thread only.
*/
class blend_editor : public VantraExtraComponent<mothernode>,
                     public ParameterWatcherBase
{
public:
    blend_editor (mothernode* object, kobu::PooledUIUpdater* updater);
    ~blend_editor() override;

    void paint (juce::Graphics& g) override;
    void timerCallback() override;

    /** The slot: the right two thirds of the editor less 40 across and 15 up and down. */
    juce::Rectangle<float> getSlotArea() const;

    /** The knob's circle for the watched Alpha. */
    juce::Rectangle<float> getKnobArea() const;

    /** The text drawn below the slot. */
    juce::String getOutputText() const;

private:
    JUCE_DECLARE_NON_COPYABLE (blend_editor)
};

} // namespace vantra::control
