#pragma once

#include "nodegraph/NodeBase.h"
#include "nodegraph/NodeFactory.h"
#include "nodegraph/data/OpaqueNodeDataHolder.h"
#include "nodegraph/dll/FactoryBase.h"
#include "nodegraph/interpreted/ExtraComponentCreatorMap.h"
#include "nodegraph/interpreted/ModulationSourceNode.h"
#include "nodegraph/interpreted/NodeWithFactoryConnection.h"
#include "nodegraph/interpreted/WrapperNode.h"
#include "nodegraph/network/DspNetwork.h"

#include <memory>
#include <type_traits>

namespace vantra
{

/** The part of a wrapper node that holds the compiled object, W (a bypass wrapper around an
    OpaqueNode), and what the object is tied to: the module's runtime targets, the
    static-library factory that made it, and its complex data.

    On destruction the node leaves the runtime targets it joined, tells its factory, drops its
    data and destroys the object, in that order.
*/
template <typename W>
class InterpretedNodeBase : public NodeWithFactoryConnection
{
public:
    InterpretedNodeBase() = default;

    ~InterpretedNodeBase() override
    {
        auto& opaque = obj.getOpaqueNode();

        if (auto* p = runtimeTargetProcessor.get())
            p->connectToRuntimeTargets (opaque, false);

        runtimeTargetProcessor = nullptr;

        if (factory != nullptr)
            factory->deinitialiseNode (&opaque);

        opaqueDataHolder = nullptr;
        opaque.callDestructor();
    }

    /** Ends the creation of a node whose object is in its opaque node: initialises the object
        against the node, creates the parameters, joins the module's runtime targets when the
        node property registry lists the type as one, and takes the editor that the shared
        editor map lists for the node's path (keeping the one it has when the map lists none).
    */
    template <typename NodeType>
    static NodeBase* finishCreation (std::unique_ptr<NodeType> node, const juce::ValueTree& nodeTree)
    {
        node->getOpaqueNode().initialise (static_cast<ObjectWithValueTree*> (node.get()));
        node->postInit();
        node->connectIfRuntimeTarget (*node);

        if constexpr (std::is_base_of_v<ModulationSourceNode, NodeType>)
            node->initModulationTargets();

        // An editor the map lists replaces the one a creator gave the node (its data's).
        juce::SharedResourcePointer<ExtraComponentCreatorMap> editors;

        if (auto creator = editors->getCreator (nodeTree))
            node->extraComponentFunction = creator;

        return node.release();
    }

    /** Creates the node's parameters from the object's descriptions. */
    void postInit (NodeBase& node)
    {
        juce::Array<parameter::Definition> list;
        obj.createParameters (list);
        node.createParameters (list);
    }

    /** Joins the module's runtime targets and remembers the module, so that the node leaves
        them when it goes.
    */
    void connectAndStoreRuntimeTargets (NodeBase& node)
    {
        if (auto* network = node.getRootNetwork())
        {
            if (auto* holder = network->getHolder())
            {
                runtimeTargetProcessor = holder;
                holder->connectToRuntimeTargets (obj.getOpaqueNode(), true);
            }
        }
    }

    /** Joins the runtime targets when the node property registry lists the node's type (the
        id of its "FactoryPath") under "IsDynamicRuntimeTarget" or "IsFixRuntimeTarget".
    */
    void connectIfRuntimeTarget (NodeBase& node)
    {
        const auto id = NodeFactory::splitPath (node.getValueTree().getProperty ("FactoryPath").toString()).second;

        if (id.isEmpty())
            return;

        if (NodePropertyRegistry::hasProperty (id, "IsDynamicRuntimeTarget")
            || NodePropertyRegistry::hasProperty (id, "IsFixRuntimeTarget"))
            connectAndStoreRuntimeTargets (node);
    }

    /** Joins or leaves the module's runtime targets on the network's request; leaving forgets
        the module, so the destructor has nothing left to leave.
    */
    void connectWrappedToRuntimeTargets (NodeBase& node, bool shouldAdd)
    {
        if (auto* network = node.getRootNetwork())
            if (auto* holder = network->getHolder())
                holder->connectToRuntimeTargets (obj.getOpaqueNode(), shouldAdd);

        if (! shouldAdd)
            runtimeTargetProcessor = nullptr;
    }

    //==============================================================================
    /** The object's processing calls, each skipped while the node is bypassed. */
    void processWrapped (ProcessData& data)                 { if (! isWrappedBypassed()) obj.obj.process (data); }

    template <typename FrameType>
    void processWrappedFrame (FrameType& frame)              { if (! isWrappedBypassed()) obj.obj.processFrame (frame); }

    void resetWrapped()                                     { if (! isWrappedBypassed()) obj.obj.reset(); }

    /** The node's bypass state, followed by the wrapper around the object. */
    void setWrappedBypassed (NodeBase& node, bool shouldBeBypassed)
    {
        node.NodeBase::setBypassed (shouldBeBypassed);
        obj.bypassed.store (shouldBeBypassed, std::memory_order_relaxed);
    }

    bool isWrappedBypassed() const noexcept                 { return obj.bypassed.load (std::memory_order_relaxed); }

    //==============================================================================
    /** Shows the editor of the node's complex data (with a modulation dragger when asked)
        as the node's extra component, through the creator the UI side installed.
    */
    void setOpaqueDataEditor (WrapperNode& node, bool addDragger)
    {
        juce::WeakReference<OpaqueNodeDataHolder> holder (opaqueDataHolder.get());

        node.extraComponentFunction = [holder, addDragger] (void*, kobu::PooledUIUpdater* updater) -> juce::Component*
        {
            auto creator = WrapperNode::getEditorCreators().dataEditor;

            if (auto* h = holder.get(); h != nullptr && creator)
                return creator (*h, updater, addDragger);

            return nullptr;
        };
    }

    OpaqueNode& getOpaqueNode() noexcept                    { return obj.getOpaqueNode(); }

    /** The module whose runtime targets the node joined, or null. */
    DspNetwork::Holder* getRuntimeTargetProcessor() const noexcept { return runtimeTargetProcessor.get(); }

    juce::WeakReference<DspNetwork::Holder> runtimeTargetProcessor;
    W obj;
    /** The library that made the object, shared with the family that offers it: the node may
        outlive its network and that family (a script can hold it), and tells the library
        when it goes.
    */
    std::shared_ptr<dll::FactoryBase> factory;
    std::unique_ptr<OpaqueNodeDataHolder> opaqueDataHolder;
};

} // namespace vantra
