#include "nodegraph/routing/Factory.h"

#include "nodegraph/interpreted/InterpretedNode.h"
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

    registerNode ("send", InterpretedNode::createNode<send<1, cable::dynamic_cable<1>>>,
                          InterpretedNode::createNode<send<256, cable::dynamic_cable<256>>>);
    registerNode ("receive", InterpretedNode::createNode<receive<1, cable::dynamic_cable<1>>>,
                             InterpretedNode::createNode<receive<256, cable::dynamic_cable<256>>>);
    registerNode ("ms_encode", InterpretedNode::createNode<ms_encode>);
    registerNode ("ms_decode", InterpretedNode::createNode<ms_decode>);
    registerNode ("public_mod", InterpretedNode::createNode<public_mod>);
    registerNode ("selector", InterpretedNode::createNode<selector<1>>, InterpretedNode::createNode<selector<256>>);
}

juce::Identifier Factory::getId() const
{
    static const juce::Identifier id ("routing");
    return id;
}

} // namespace vantra::routing
