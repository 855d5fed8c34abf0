/*
 * Fills the "routing" node family with one creator function per node id, so that a network can
 * make these nodes from their value trees. Nodes that differ by voice count are registered with
 * two creators, the one-voice form first and the 256-voice form second. The "matrix" creator alone
 * comes from outside, through a static pointer that all factories share.
 */
#include "nodegraph/routing/Factory.h"

#include "nodegraph/interpreted/InterpretedCableNode.h"
#include "nodegraph/interpreted/InterpretedModNode.h"
#include "nodegraph/interpreted/InterpretedNode.h"
#include "nodegraph/routing/GlobalCableNode.h"
#include "nodegraph/routing/GlobalReceiveNode.h"
#include "nodegraph/routing/GlobalSendNode.h"
#include "nodegraph/routing/event_data.h"
#include "nodegraph/routing/local_cable.h"
#include "nodegraph/routing/ms_decode.h"
#include "nodegraph/routing/ms_encode.h"
#include "nodegraph/routing/public_mod.h"
#include "nodegraph/routing/receive.h"
#include "nodegraph/routing/selector.h"
#include "nodegraph/routing/send.h"

namespace vantra::routing
{

Factory::Factory (DspNetwork* network)
    : NodeFactory (network)
{
    public_mod::registerProperty();

    using Reader1 = event_data_reader<1, ProcessingCheck>;
    using Reader256 = event_data_reader<256, ProcessingCheck>;
    using Writer1 = event_data_writer<1, ProcessingCheck>;
    using Writer256 = event_data_writer<256, ProcessingCheck>;

    // The lambda reads the pointer when a node is made, not when it is registered. A factory built
    // before setMatrixCreator therefore makes matrix nodes as soon as the creator is set; until
    // then the result is null.
    registerNode ("matrix", [] (DspNetwork* n, juce::ValueTree tree) -> NodeBase*
    {
        auto* create = matrixCreator.load();
        return create != nullptr ? create (n, tree) : nullptr;
    });
    registerNode ("send", InterpretedNode::createNode<send<1, cable::dynamic_cable<1>>>,
                          InterpretedNode::createNode<send<256, cable::dynamic_cable<256>>>);
    registerNode ("receive", InterpretedNode::createNode<receive<1, cable::dynamic_cable<1>>>,
                             InterpretedNode::createNode<receive<256, cable::dynamic_cable<256>>>);
    registerNode ("ms_encode", InterpretedNode::createNode<ms_encode>);
    registerNode ("ms_decode", InterpretedNode::createNode<ms_decode>);
    registerNode ("public_mod", InterpretedNode::createNode<public_mod>);
    registerNode ("selector", InterpretedNode::createNode<selector<1>>, InterpretedNode::createNode<selector<256>>);
    registerNode ("global_send", GlobalSendNode::createNode);
    registerNode ("global_receive", GlobalReceiveNode<1>::createNode, GlobalReceiveNode<256>::createNode);
    registerNode ("global_cable", GlobalCableNode::createNode);
    registerNode ("local_cable", InterpretedCableNode::createNode<local_cable>);
    registerNode ("local_cable_unscaled", InterpretedCableNode::createNode<local_cable_unscaled>);
    registerNode ("event_data_reader", InterpretedModNode::createModulationSource<Reader1, false>,
                                       InterpretedModNode::createModulationSource<Reader256, false>);
    registerNode ("event_data_writer", InterpretedNode::createNode<Writer1>, InterpretedNode::createNode<Writer256>);
}

// Atomic, because the pointer may be set on one thread while another makes a node. It starts as a
// constant null, before any dynamic initialisation runs.
std::atomic<Factory::MatrixCreator> Factory::matrixCreator { nullptr };

void Factory::setMatrixCreator (MatrixCreator creator)
{
    matrixCreator.store (creator);
}

juce::Identifier Factory::getId() const
{
    // Built once, on the first call; later calls copy the same identifier.
    static const juce::Identifier id ("routing");
    return id;
}

} // namespace vantra::routing
