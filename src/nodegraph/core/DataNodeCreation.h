#pragma once

#include "nodegraph/data/OpaqueNodeDataHolder.h"
#include "nodegraph/interpreted/ExtraComponentCreatorMap.h"
#include "nodegraph/interpreted/InterpretedModNode.h"
#include "nodegraph/interpreted/InterpretedNode.h"
#include "nodegraph/wrap/data.h"

#include <memory>
#include <type_traits>

namespace vantra
{

/** Creates a wrapper node (Wrapper: InterpretedNode or InterpretedModNode) around a node class
    with one complex-data slot of the given kind: the node gets a data holder of its own, which
    binds the slot's object (its own, or one of the network's) to the object, and shows the
    data's editor unless the shared editor map lists one for the node's path.

    For a modulation source Normalised tells whether connected parameters read its value as a
    position in 0 ... 1.
*/
template <typename T, typename Wrapper, brel::ExternalData::DataType Type, bool Normalised = false>
NodeBase* createDataNode (DspNetwork* network, juce::ValueTree nodeTree)
{
    constexpr bool isModNode = std::is_same_v<Wrapper, InterpretedModNode>;

    auto node = std::make_unique<Wrapper> (network, nodeTree);
    auto& opaque = node->getOpaqueNode();
    opaque.template create<T>();
    opaque.numDataObjects[(int) Type] = 1;

    if constexpr (isModNode)
        opaque.isNormalised = Normalised;

    node->opaqueDataHolder = std::make_unique<OpaqueNodeDataHolder> (opaque, node.get());
    node->setOpaqueDataEditor (*node, isModNode);
    return Wrapper::finishCreation (std::move (node), nodeTree);
}

/** Creates a wrapper node around T with its data holder D inside the object
    (wrap::data<T, D>) through create (InterpretedNode::createNode, a modulation source's
    creator, ...), and tells the node where the holder lies: its editor is made for the holder.
*/
template <typename T, typename D, typename Creator>
NodeBase* createWrappedDataNode (Creator create, DspNetwork* network, juce::ValueTree tree)
{
    using W = wrap::data<T, D>;
    auto* node = static_cast<WrapperNode*> (create (network, tree));
    node->extraComponentObjectOffset = static_cast<W*> (node->getObjectPtr())->getDataHolderOffset();
    return node;
}

} // namespace vantra
