#pragma once

#include "nodegraph/routing/GlobalCableNode.h"
#include "nodegraph/routing/ui/SlotBaseEditor.h"
#include "nodegraph/ui/ModulationSourceBaseComponent.h"
#include "nodegraph/ui/ParameterSlider.h"

namespace vantra::routing
{

/** The editor of "global_cable" (256 x 114): the cable chooser with the "new" button, a
    meter of the cable's value, and the drag handle of the node's modulation output.

    While the modulation output drives parameters, the node box's "Value" slider (its first
    parameter slider) is hidden; each tick shows it again once the output is unconnected.
*/
class GlobalCableNode::Editor : public SlotBaseEditor<GlobalCableNode>
{
public:
    Editor (GlobalCableNode* node, kobu::PooledUIUpdater* updater);

    /** The editor factory of "routing.global_cable" (object: the node). */
    static juce::Component* createExtraComponent (void* object, kobu::PooledUIUpdater* updater);

    ModulationSourceBaseComponent& getDragHandle() noexcept { return dragHandle; }

    /** True while the node's "ModulationTargets" hold a connection. */
    bool isOutputConnected() const;

    /** The first parameter slider of the node box around the editor, or null. */
    ParameterSlider* findValueSlider() const;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

private:
    ModulationSourceBaseComponent dragHandle;

    JUCE_DECLARE_NON_COPYABLE (Editor)
};

} // namespace vantra::routing
