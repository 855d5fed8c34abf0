#pragma once

#include "nodegraph/routing/local_cable.h"
#include "nodegraph/ui/ComboBoxWithModeProperty.h"
#include "nodegraph/ui/ModulationSourceBaseComponent.h"
#include "nodegraph/ui/VantraExtraComponent.h"
#include "nodegraph/routing/ui/RoutingEditorPathFactory.h"
#include "ui/laf/KobuShapeButton.h"

namespace vantra::routing
{

/** The editor of "local_cable" and "local_cable_unscaled" (128 x 66): a box choosing the
    node's "LocalId" among the ids of the network, a button that asks for a new id (shown
    while the id is empty), a button that shows every node of the id in the graph (shown
    otherwise), and the drag handle of the node's modulation output.

    The box is bound to the node on the first tick inside a node component; after that the
    list of ids is compared with the network's every eleventh tick. Message thread only.
*/
class local_cable_base::editor : public VantraExtraComponent<local_cable_base>
{
public:
    editor (local_cable_base* cable, kobu::PooledUIUpdater* updater);

    /** The editor factory of both node types (object: the node's cable). */
    static juce::Component* createExtraComponent (void* object, kobu::PooledUIUpdater* updater);

    /** Drops the network's nodes that its tree no longer holds, then asks (without a modal
        loop) for the name of a local cable that replaces the connection, offering
        LocalCableHelpers::getProposedName() (also as the question's title), and replaces it
        when the answer is not empty; a cancelled question leaves the tree as it was.
    */
    static void replaceWithLocalCable (DspNetwork& network, const juce::ValueTree& connection);

    /** Asks for a new id for the node; an empty answer changes nothing. */
    void askForNewId();

    ComboBoxWithModeProperty& getIdBox() noexcept          { return idBox; }
    juce::ShapeButton& getNewButton() noexcept              { return newButton; }
    juce::ShapeButton& getShowButton() noexcept             { return showButton; }
    ModulationSourceBaseComponent& getDragHandle() noexcept { return dragHandle; }

    void resized() override;
    void timerCallback() override;

private:
    int tickCounter = 0;
    ModulationSourceBaseComponent dragHandle;
    ComboBoxWithModeProperty idBox { "", "LocalId" };
    kobu::KobuShapeButton newButton { "new", nullptr, RoutingEditorPathFactory() };
    kobu::KobuShapeButton showButton { "debug", nullptr, RoutingEditorPathFactory() };

    JUCE_DECLARE_NON_COPYABLE (editor)
};

} // namespace vantra::routing
