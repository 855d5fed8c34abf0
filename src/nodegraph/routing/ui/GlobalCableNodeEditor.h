#pragma once

#include "nodegraph/routing/GlobalCableNode.h"
#include "nodegraph/routing/ui/SlotBaseEditor.h"
#include "nodegraph/ui/ModulationSourceBaseComponent.h"

namespace vantra::routing
{

/** The editor of "global_cable" (256 x 114): the cable chooser with the "new" button, a
    meter of the cable's value, and the drag handle of the node's modulation output.
*/
class GlobalCableNode::Editor : public SlotBaseEditor<GlobalCableNode>
{
public:
    Editor (GlobalCableNode* node, kobu::PooledUIUpdater* updater);

    /** The editor factory of "routing.global_cable" (object: the node). */
    static juce::Component* createExtraComponent (void* object, kobu::PooledUIUpdater* updater);

    ModulationSourceBaseComponent& getDragHandle() noexcept { return dragHandle; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

private:
    ModulationSourceBaseComponent dragHandle;

    JUCE_DECLARE_NON_COPYABLE (Editor)
};

} // namespace vantra::routing
