#pragma once

#include "nodegraph/control/pimpl/no_mod_normalisation.h"
#include "nodegraph/interpreted/ExtraComponentCreatorMap.h"
#include "nodegraph/interpreted/InterpretedNode.h"
#include "nodegraph/interpreted/ModulationSourceNode.h"

#include <type_traits>
#include <utility>

namespace vantra
{

/** A control node around a compiled object that sends its values through a parameter output
    of its own (a parameter::dynamic_base_holder inside the object) rather than through the
    audio path: a timer, a resetter, a multi-parameter logic.

    Every operation is one call through the opaque node's table, without a bypass test. The
    node's reset does nothing: the object's reset runs once after each successful prepare of
    the object. Errors the object raises while it is prepared go to the network's error list
    for the node and end that preparation (the node is not marked prepared).

    Node types register a creator per template:

    @code
    registerNode ("resetter", InterpretedCableNode::createNode<control::resetter<parameter::dynamic_base_holder>>);
    @endcode
*/
class InterpretedCableNode : public ModulationSourceNode,
                             public InterpretedNodeBase<bypass::simple<OpaqueNode>>
{
public:
    /** The object's output, from its address. */
    using ParameterFunction = parameter::dynamic_base_holder* (*) (void* object);

    InterpretedCableNode (DspNetwork* network, juce::ValueTree nodeTree);
    ~InterpretedCableNode() override;

    /** Whether an object type sends normalised values: its own answer when it gives one,
        otherwise true unless it derives from control::pimpl::no_mod_normalisation.
    */
    template <typename T>
    static constexpr bool usesNormalisedOutput()
    {
        if constexpr (requires { T::isNormalisedModulation(); })
            return T::isNormalisedModulation();
        else
            return ! std::is_base_of_v<control::pimpl::no_mod_normalisation, T>;
    }

    /** Makes a node for the template T (which has getParameter() returning its output): the
        object, its flags and parameters, its initialisation against the node; types that the
        node property registry lists as runtime targets join the module's runtime targets.

        An output that is a single holder (or a class derived from one) connects to the node's modulation targets when the
        node is prepared. Any other output (a list of outputs, such as the crossfader's) binds
        its own connections when the object is initialised, and the node leaves it alone.
    */
    template <typename T>
    static NodeBase* createNode (DspNetwork* network, juce::ValueTree nodeTree)
    {
        auto node = std::make_unique<InterpretedCableNode> (network, nodeTree);

        // Types without an output (a pack writer) have no accessor at all.
        if constexpr (requires (T& t) { t.getParameter(); })
            if constexpr (std::is_base_of_v<parameter::dynamic_base_holder, std::remove_cvref_t<decltype (std::declval<T&>().getParameter())>>)
                node->getParameterFunction = [] (void* o) -> parameter::dynamic_base_holder* { return &static_cast<T*> (o)->getParameter(); };

        auto& opaque = node->getOpaqueNode();
        opaque.template create<T>();
        opaque.isNormalised = usesNormalisedOutput<T>();
        opaque.numChannels = -1;
        return finishCreation (std::move (node), nodeTree);
    }

    //==============================================================================
    void process (ProcessData& data) override;
    void prepare (PrepareSpecs specs) override;
    void processMonoFrame (span<1>& frame) override;
    void processStereoFrame (span<2>& frame) override;
    void connectToRuntimeTargets (bool shouldAdd) override;
    bool isProcessingKobuEvent() const override;
    void handleKobuEvent (kobu::KobuEvent& e) override;
    void reset() override;
    juce::String getNodeDescription() const override;
    juce::Array<parameter::Definition> createInternalParameterList() const override;
    void setBypassed (bool shouldBeBypassed) override;
    bool isPolyphonic() const override;
    void* getObjectPtr() override;

    bool isNormalisedModulation() const override;

    /** The object's output, or none when the node type has no accessor. */
    parameter::dynamic_base_holder* getParameterHolder() override;

    /** Creates the node's parameters from the object's descriptions. */
    virtual void postInit();

    /** True once a prepare ran through without an error. */
    bool isPrepared() const noexcept                { return prepareWasCalled; }

    ParameterFunction getParameterFunction = nullptr;

    /** Set when editors are to see another object than the one in the opaque node. */
    void* externalObjectPtr = nullptr;
};

} // namespace vantra
