#pragma once

#include "nodegraph/control/input_toggle.h"
#include "nodegraph/ui/ModulationSourceBaseComponent.h"
#include "nodegraph/ui/VantraExtraComponent.h"

namespace vantra::control
{

/** The editor of "control.input_toggle": the drag handle of the node's output (10 pixels
    from the top, at most 24 high) and, below it, two bars for "Input 1" and "Input 2" in the
    right two thirds; the selected one is drawn opaque, the other faint. The bars take the
    node component's colour, a grey (0xADADAD) when the node has none.

    300 x 59 pixels. It shows the first voice's record, read on the message thread without a
    lock (display only), and repaints on every tick.
*/
class input_toggle_editor : public VantraExtraComponent<input_toggle_base>
{
public:
    input_toggle_editor (input_toggle_base* node, kobu::PooledUIUpdater* updater);
    ~input_toggle_editor() override;

    /** The editor factory of "control.input_toggle" (object: either variant of the node,
        whose first base is its mothernode).
    */
    static juce::Component* createExtraComponent (void* object, kobu::PooledUIUpdater* updater);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override                           { repaint(); }

    /** The areas of the two bars for the current size (empty when there is no room). */
    std::array<juce::Rectangle<float>, 2> getBarAreas() const noexcept;

    ModulationSourceBaseComponent& getDragHandle() noexcept { return dragHandle; }

private:
    ModulationSourceBaseComponent dragHandle;

    JUCE_DECLARE_NON_COPYABLE (input_toggle_editor)
};

} // namespace vantra::control
