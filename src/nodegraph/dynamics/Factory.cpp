#include "nodegraph/dynamics/Factory.h"

#include "nodegraph/data/DynamicDisplayBuffer.h"
#include "nodegraph/dynamics/dynamics_wrapper.h"
#include "nodegraph/dynamics/envelope_follower.h"
#include "nodegraph/interpreted/InterpretedModNode.h"
#include "nodegraph/wrap/data.h"
#include "nodegraph/wrap/illegal_poly.h"

namespace vantra::dynamics
{

namespace
{
    template <typename T>
    using WithDisplay = wrap::data<T, data::dynamic::displaybuffer>;

    /** A node around T in its display-buffer wrapper, whose editor is made for the slot. */
    template <typename T, bool Normalised>
    NodeBase* createDisplayNode (DspNetwork* network, juce::ValueTree tree)
    {
        auto* node = static_cast<InterpretedModNode*> (InterpretedModNode::createModulationSource<T, Normalised> (network, tree));
        auto* object = static_cast<T*> (node->getObjectPtr());

        if constexpr (requires { object->getDataHolderOffset(); })
            node->extraComponentObjectOffset = object->getDataHolderOffset();
        else
            node->extraComponentObjectOffset = (reinterpret_cast<char*> (&object->getObject()) - reinterpret_cast<char*> (object))
                                                 + object->getObject().getDataHolderOffset();

        return node;
    }

    template <typename Processor>
    void registerDynamics (NodeFactory& f, const juce::Identifier& id)
    {
        using Node = WithDisplay<dynamics_wrapper<Processor>>;
        f.registerNode (id, createDisplayNode<Node, true>, createDisplayNode<wrap::illegal_poly<Node>, false>);
    }
} // namespace

Factory::Factory (DspNetwork* network)
    : NodeFactory (network)
{
    registerDynamics<chunkware_simple::SimpleGate> (*this, "gate");
    registerDynamics<chunkware_simple::SimpleComp> (*this, "comp");
    registerDynamics<chunkware_simple::SimpleLimit> (*this, "limiter");

    registerNode ("envelope_follower",
                  createDisplayNode<WithDisplay<envelope_follower<1>>, true>,
                  createDisplayNode<WithDisplay<envelope_follower<256>>, true>);
}

juce::Identifier Factory::getId() const
{
    static const juce::Identifier id ("dynamics");
    return id;
}

} // namespace vantra::dynamics
