#pragma once

#include "nodegraph/interpreted/InterpretedNode.h"
#include "nodegraph/interpreted/ModulationSourceNode.h"
#include "nodegraph/wrap/mod.h"

namespace vantra
{

/** A node around a compiled object with a modulation output: after each block, frame, reset
    (unless bypassed) and event (always) the object is asked for a new modulation value, and a
    new one is sent through the output holder (locked, a forwarder). After a reset, and after
    the object's preparation, the object gets the values of the node's parameters again.
*/
class InterpretedModNode : public ModulationSourceNode,
                           public InterpretedNodeBase<bypass::simple<wrap::mod<parameter::dynamic_base_holder, OpaqueNode>>>
{
public:
    InterpretedModNode (DspNetwork* network, juce::ValueTree nodeTree);
    ~InterpretedModNode() override;

    template <typename T>
    static NodeBase* createNode (DspNetwork* network, juce::ValueTree nodeTree)
    {
        return InterpretedNode::createNode<T, InterpretedModNode> (network, nodeTree);
    }

    /** A modulation source whose value connected parameters read as a position in 0 ... 1
        (normalised) or take as it is.
    */
    template <typename T, bool Normalised>
    static NodeBase* createModulationSource (DspNetwork* network, juce::ValueTree nodeTree)
    {
        auto* node = createNode<T> (network, nodeTree);
        static_cast<InterpretedModNode*> (node)->getOpaqueNode().isNormalised = Normalised;
        return node;
    }

    /** createModulationSource() for T in a display-buffer wrapper (wrap::data, directly or
        inside a wrapper that holds it as getObject()): the node's editor is made for the
        wrapper's data slot.
    */
    template <typename T, bool Normalised>
    static NodeBase* createDisplaySource (DspNetwork* network, juce::ValueTree nodeTree)
    {
        auto* node = static_cast<InterpretedModNode*> (createModulationSource<T, Normalised> (network, nodeTree));
        auto* object = static_cast<T*> (node->getObjectPtr());

        if constexpr (requires { object->getDataHolderOffset(); })
            node->extraComponentObjectOffset = object->getDataHolderOffset();
        else
            node->extraComponentObjectOffset = (reinterpret_cast<char*> (&object->getObject()) - reinterpret_cast<char*> (object))
                                                 + object->getObject().getDataHolderOffset();

        return node;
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

    bool isNormalisedModulation() const override;
    parameter::dynamic_base_holder* getParameterHolder() override   { return &obj.obj.p; }

    virtual void postInit();

    void* externalObjectPtr = nullptr;
};

} // namespace vantra
