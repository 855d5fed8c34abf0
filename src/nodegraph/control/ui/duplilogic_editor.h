#pragma once

#include "nodegraph/control/clone/clone_cable.h"
#include "nodegraph/control/clone/clone_holder.h"
#include "nodegraph/control/duplilogic/dynamic.h"
#include "nodegraph/ui/ComboBoxWithModeProperty.h"
#include "nodegraph/ui/ModulationSourceBaseComponent.h"
#include "nodegraph/ui/VantraExtraComponent.h"

namespace vantra::duplilogic
{

/** The editor of "control.clone_cable": the distribution box across the top (bound to the
    node's "Mode" once the editor sits in the node's component), a plot of the value that each
    clone receives for the cable's current "NumClones", "Value", "Gamma" and mode, and the
    drag handle of the cable's output along the bottom.

    The plot draws one faint horizontal line per clone at its value (1 at the top, 0 at the
    bottom), a band between the lowest and the highest value and, from two clones on, one
    column per clone with a dot where the clone's value lies, joined by a line in the node's
    colour. It is redrawn on every tick.

    150 x 236 pixels: the box (0, 0, 150, 28), the plot (0, 38, 150, 150), the handle
    (0, 198, 150, 28). Message thread only; it refers to the cable weakly.
*/
class dynamic::editor : public VantraExtraComponent<mothernode>
{
public:
    using CableType = control::clone_cable<parameter::clone_holder, dynamic>;

    editor (CableType* cable, kobu::PooledUIUpdater* updater);
    ~editor() override;

    /** The editor factory of "control.clone_cable" (object: the node's clone cable). */
    static juce::Component* createExtraComponent (void* object, kobu::PooledUIUpdater* updater);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

    /** The cable, or null when the editor was made without one or it is gone. */
    CableType* getCable() const;

    /** The colour of the curve: the node colour, 0xffdadada for a node without one, white at
        0x99 outside a node component.
    */
    juce::Colour getCurveColour() const;

    juce::Rectangle<float> getPlotArea() const noexcept     { return area; }
    ComboBoxWithModeProperty& getModeSelector() noexcept    { return modeSelector; }
    ModulationSourceBaseComponent& getDragHandle() noexcept { return dragHandle; }
    bool isInitialised() const noexcept                     { return initialised; }

private:
    juce::Rectangle<float> area;
    ModulationSourceBaseComponent dragHandle;
    ComboBoxWithModeProperty modeSelector { "Spread", "Mode" };
    bool initialised = false;

    JUCE_DECLARE_NON_COPYABLE (editor)
};

} // namespace vantra::duplilogic
