#pragma once

#include "frontend/controller/NodePropertyRegistry.h"
#include "nodegraph/bypass/simple.h"
#include "nodegraph/core/OpaqueNode.h"
#include "nodegraph/interpreted/ExtraComponentCreatorMap.h"
#include "nodegraph/interpreted/InterpretedNodeBase.h"
#include "nodegraph/interpreted/WrapperNode.h"

namespace vantra
{

/** A processing node around one compiled object behind an OpaqueNode.

    Every operation is one call through the opaque node's table behind a test of the bypass
    flag; events reach the object also while it is bypassed. Errors the object raises while it
    is prepared go to the network's error list and do not stop the preparation.

    Node types register a creator per template:

    @code
    registerNode ("gain", InterpretedNode::createNode<core::gain<1>>,
                          InterpretedNode::createNode<core::gain<256>>);
    @endcode
*/
class InterpretedNode : public WrapperNode,
                        public InterpretedNodeBase<bypass::simple<OpaqueNode>>
{
public:
    InterpretedNode (DspNetwork* network, juce::ValueTree nodeTree);
    ~InterpretedNode() override;

    //==============================================================================
    /** Makes a node for the template T: the object in the opaque node, its description,
        parameters and initialisation against the node; types that the node property registry
        lists as runtime targets join the module's runtime targets; the editor is the one the
        shared editor map lists for the node's path (none when it lists none).
    */
    template <typename T, typename WrapperType = InterpretedNode>
    static NodeBase* createNode (DspNetwork* network, juce::ValueTree nodeTree)
    {
        auto node = std::make_unique<WrapperType> (network, nodeTree);
        node->getOpaqueNode().template create<T>();
        return finishCreation (std::move (node), nodeTree);
    }

    //==============================================================================
    void process (ProcessData& data) override;
    void prepare (PrepareSpecs specs) override;
    void processMonoFrame (span<1>& frame) override;
    void connectToRuntimeTargets (bool shouldAdd) override;
    void processStereoFrame (span<2>& frame) override;
    bool isProcessingKobuEvent() const override;
    void handleKobuEvent (kobu::KobuEvent& e) override;
    void reset() override;
    juce::String getNodeDescription() const override;
    juce::Array<parameter::Definition> createInternalParameterList() const override;
    void setBypassed (bool shouldBeBypassed) override;
    bool isPolyphonic() const override;
    void* getObjectPtr() override;

    /** Creates the node's parameters from the object's descriptions. */
    virtual void postInit();

    /** Set when the external data of the object lives elsewhere than the object itself. */
    void* externalObjectPtr = nullptr;
};

} // namespace vantra
