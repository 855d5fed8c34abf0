/*
 * Walks the three kinds of runtime source of one plug-in instance and hands the node a connection
 * for each. The same walk serves connecting and disconnecting; only shouldAdd differs, so a kind
 * of source added here is covered in both directions.
 */
#include "core/modules/RuntimeTargetConnector.h"

#include "core/modulation/GlobalModulationLinks.h"
#include "frontend/controller/MainController.h"
#include "neural/NeuralNetwork.h"
#include "nodegraph/core/OpaqueNode.h"
#include "nodegraph/math/NeuralNetworkSource.h"
#include "nodegraph/routing/GlobalRoutingManager.h"

namespace kobu
{

void RuntimeTargetConnector::connectToRuntimeTargets (MainController* mc, vantra::OpaqueNode& node, bool shouldAdd)
{
    // Tested before anything is asked of the controller, as the lines below call it without a
    // further check.
    if (mc == nullptr || mc->isBeingDeleted())
        return;

    // The cast gives null for a missing manager as well as for one of another type; the cables are
    // then skipped and the other sources still handled.
    if (auto* manager = dynamic_cast<vantra::routing::GlobalRoutingManager*> (mc->getGlobalRoutingManager()))
        for (auto* cable : manager->getCableList())
            node.connectToRuntimeTarget (shouldAdd, cable->createConnection());

    if (auto* source = findFirstGlobalModulatorContainer (ProcessorHelpers::getMainSynthChain (mc)))
        source->connectToRuntimeTargets (node, shouldAdd);

    if (auto* holder = dynamic_cast<NeuralNetwork::Holder*> (mc->getNeuralNetworks()))
    {
        // The ids are copied first: a network made meanwhile waits for the next connection.
        const auto ids = holder->getNeuralNetworkIds();

        for (const auto& id : ids)
            if (auto network = holder->getOrCreateNeuralNetwork (id))
                node.connectToRuntimeTarget (shouldAdd, vantra::math::NeuralNetworkSource::getOrCreate (*network).createConnection());
    }
}

} // namespace kobu
