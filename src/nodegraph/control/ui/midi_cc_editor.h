#pragma once

#include "nodegraph/control/midi_cc.h"
#include "nodegraph/parameter/dynamic_base_holder.h"
#include "nodegraph/ui/ModulationSourceBaseComponent.h"
#include "nodegraph/ui/VantraExtraComponent.h"

namespace vantra::control
{

/** The editor of "control.midi_cc": a bar that shows the last value the node sent, bright
    when it changes and fading by 10 % per tick down to half brightness, above the drag handle
    of the node's output (a strip of at most 24 pixels along the bottom).

    On its first tick inside a node component it checks where the node sits: a node that MIDI
    events cannot reach gets the error "Can't find suitable parent node" in its network, one
    that they reach loses its errors. Outside a node component it checks again on every tick.

    256 x 32 pixels. Message thread only; it refers to the node object weakly and reads only
    the output's display value.
*/
class midi_cc_editor : public VantraExtraComponent<mothernode>
{
public:
    using NodeType = midi_cc<parameter::dynamic_base_holder>;

    midi_cc_editor (NodeType* node, kobu::PooledUIUpdater* updater);
    ~midi_cc_editor() override;

    /** The editor factory of "control.midi_cc" (object: the node's midi_cc object). */
    static juce::Component* createExtraComponent (void* object, kobu::PooledUIUpdater* updater);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

    /** The node's MIDI context is checked once, from the first tick inside a node component. */
    void checkContext();

    bool isContextChecked() const noexcept                  { return contextChecked; }
    float getAlpha() const noexcept                         { return alpha; }
    float getLastValue() const noexcept                     { return lastValue; }
    ModulationSourceBaseComponent& getDragHandle() noexcept { return dragHandle; }

private:
    float alpha = 0.5f;
    float lastValue = 0.0f;
    ModulationSourceBaseComponent dragHandle;
    bool contextChecked = false;

    JUCE_DECLARE_NON_COPYABLE (midi_cc_editor)
};

} // namespace vantra::control
