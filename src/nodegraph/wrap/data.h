#pragma once

#include "nodegraph/ObjectWithValueTree.h"
#include "nodegraph/core/NodeTraits.h"
#include "nodegraph/core/PrepareSpecs.h"
#include "nodegraph/parameter/Definition.h"
#include "complexdata/ExternalDataHolder.h"

namespace vantra::wrap
{

/** A node object N paired with the holder D of its data slot (a data::pimpl::dynamicT).

    The holder is made right after the node with the node as its receiver, so the node is
    connected to the holder's own data object from the start; initialise() initialises the
    node (when it has initialise()) and then lets the holder follow the slot in the node's tree
    and switch to the object the slot names. Every other operation is the node's, the output
    of a control node (getParameter()) and its normalisation flag included.

    @code
    using node = wrap::data<filters::FilterNodeBase<kobu::MultiChannelFilter<kobu::LadderSubType>, 1>,
                            data::pimpl::dynamicT<kobu::FilterDataObject>>;
    @endcode
*/
template <class N, class D>
class data
{
public:
    data() : holder (node, 0) {}

    static constexpr bool isPolyphonic()            { return NodeTraits::isPolyphonic<N>(); }
    static constexpr bool isProcessingKobuEvent()   { return NodeTraits::isProcessingKobuEvent<N>(); }
    static constexpr bool hasTail()                 { return NodeTraits::hasTail<N>(); }

    static constexpr bool isNormalisedModulation() requires requires { N::isNormalisedModulation(); }
    {
        return N::isNormalisedModulation();
    }

    static juce::String getDescription()
    {
        if constexpr (requires { N::getDescription(); })
            return N::getDescription();
        else
            return {};
    }

    //==============================================================================
    void prepare (PrepareSpecs specs)                           { node.prepare (specs); }
    void reset() noexcept                                       { node.reset(); }

    template <typename PD>
    void process (PD& d) noexcept                               { node.process (d); }

    template <typename FD>
    void processFrame (FD& frame) noexcept                      { node.processFrame (frame); }

    void initialise (void* ownerNode)
    {
        NodeTraits::forwardInitialise (node, ownerNode);
        holder.initialise (static_cast<ObjectWithValueTree*> (ownerNode));
    }

    void setExternalData (const brel::ExternalData& d, int index) { node.setExternalData (d, index); }

    void connectToRuntimeTarget (bool shouldAdd, const kobu::runtime_target::connection& c) requires (NodeTraits::hasRuntimeTargets<N>())
    {
        NodeTraits::forwardRuntimeConnection (node, shouldAdd, c);
    }

    /** The node's runtime target (a pickup of a source of the module tree), as the opaque
        node reports it for an unwrapped node (OpaqueNode::getRuntimeTarget()). The network
        connects the node through connectToRuntimeTarget() above, not through this.
    */
    kobu::runtime_target::target_base* getRuntimeTarget() noexcept requires NodeTraits::hasRuntimeTarget<N>
    {
        return node.getRuntimeTarget();
    }

    void handleKobuEvent (kobu::KobuEvent& e) noexcept requires NodeTraits::hasEvents<N> { node.handleKobuEvent (e); }

    void createParameters (juce::Array<parameter::Definition>& list)
    {
        if constexpr (requires { node.createParameters (list); })
            node.createParameters (list);
    }

    /** The node's modulation output, when it has one. */
    bool handleModulation (double& value) noexcept requires NodeTraits::hasModulation<N>
    {
        return node.handleModulation (value);
    }

    /** The output of a wrapped control node. */
    auto& getParameter() noexcept requires requires (N& n) { n.getParameter(); }
    {
        return node.getParameter();
    }

    //==============================================================================
    N& getWrappedObject() noexcept                              { return node; }
    const N& getWrappedObject() const noexcept                  { return node; }
    D& getDataHolder() noexcept                                 { return holder; }

    /** Where the holder lies inside the object, in bytes (the node's editor is made for it). */
    int64_t getDataHolderOffset() const noexcept
    {
        return reinterpret_cast<const char*> (&holder) - reinterpret_cast<const char*> (this);
    }

private:
    N node;
    D holder;

    JUCE_DECLARE_NON_COPYABLE (data)
};

} // namespace vantra::wrap
