// The interface side of the "project" family: the editors its nodes show, installed once by
// the product's editor.

#include "networks/hosts/FrontendHostFactory.h"

#include "nodegraph/analyse/Factory.h"
#include "nodegraph/control/Factory.h"
#include "nodegraph/dynamics/Factory.h"
#include "nodegraph/envelope/Factory.h"
#include "nodegraph/filters/Factory.h"
#include "nodegraph/fx/Factory.h"
#include "nodegraph/interpreted/WrapperNode.h"
#include "nodegraph/math/Factory.h"
#include "nodegraph/routing/Factory.h"
#include "nodegraph/ui/ContainerToolbars.h"
#include "nodegraph/ui/ModulationSourceBaseComponent.h"
#include "nodegraph/ui/OpaqueNodeDataHolderEditor.h"

#include <mutex>

namespace kobu
{

void FrontendHostFactory::installEditorCreators()
{
    static std::once_flag installed;

    std::call_once (installed, []
    {
        vantra::WrapperNode::EditorCreators creators;

        creators.dataEditor = [] (vantra::OpaqueNodeDataHolder& holder, PooledUIUpdater* updater, bool addDragger) -> juce::Component*
        {
            return new vantra::OpaqueNodeDataHolder::Editor (holder, updater, addDragger);
        };

        // A modulation output without complex data shows the bare handle.
        creators.modulationDragger = [] (vantra::WrapperNode&, PooledUIUpdater* updater) -> juce::Component*
        {
            auto* handle = new vantra::ModulationSourceBaseComponent (updater);
            handle->setSize (256, 32);
            return handle;
        };

        vantra::WrapperNode::setEditorCreators (std::move (creators));

        // The filter graph of the interpreted filter nodes.
        vantra::filters::Factory::installGraphEditor();

        // The toolbars of the clone, variable fixed-block and oversampling containers.
        vantra::ContainerToolbars::registerCreators();

        // The editors of the control, math, routing, analyse, fx, dynamics and envelope nodes.
        vantra::control::Factory::installEditors();
        vantra::math::Factory::installEditors();
        vantra::routing::Factory::installEditors();
        vantra::analyse::Factory::installEditors();
        vantra::fx::Factory::installEditors();
        vantra::dynamics::Factory::installEditors();
        vantra::envelope::Factory::installEditors();
    });
}

} // namespace kobu
