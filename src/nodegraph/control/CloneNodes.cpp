/*
 * Binds the ids of the clone control nodes to their creators. The first two send through a
 * clone_holder, while the pack node is a ready-made type that takes no output argument.
 */
#include "nodegraph/control/CloneNodes.h"

#include "nodegraph/NodeFactory.h"
#include "nodegraph/control/clone/clone_cable.h"
#include "nodegraph/control/clone/clone_forward.h"
#include "nodegraph/control/clone/clone_holder.h"
#include "nodegraph/control/clone/dynamic_dupli_pack.h"
#include "nodegraph/control/duplilogic/dynamic.h"
#include "nodegraph/interpreted/InterpretedCableNode.h"

namespace vantra::control
{

void registerCloneNodes (NodeFactory& factory)
{
    using H = parameter::clone_holder;

    factory.registerNode ("clone_forward", InterpretedCableNode::createNode<clone_forward<H>>);
    // The logic that spreads the value over the clones is the dynamic type, not one fixed at
    // compile time.
    factory.registerNode ("clone_cable", InterpretedCableNode::createNode<clone_cable<H, duplilogic::dynamic>>);
    factory.registerNode ("clone_pack", InterpretedCableNode::createNode<dynamic_dupli_pack>);
}

} // namespace vantra::control
