#include "nodegraph/dynamics/Factory.h"

#include "nodegraph/data/DynamicDisplayBuffer.h"
#include "nodegraph/dynamics/dynamics_wrapper.h"
#include "nodegraph/dynamics/envelope_follower.h"
#include "nodegraph/dynamics/updown_comp.h"
#include "nodegraph/interpreted/InterpretedModNode.h"
#include "nodegraph/wrap/data.h"
#include "nodegraph/wrap/illegal_poly.h"

namespace vantra::dynamics
{

namespace
{
    template <typename T>
    using WithDisplay = wrap::data<T, data::dynamic::displaybuffer>;

    template <typename Processor>
    void registerDynamics (NodeFactory& f, const juce::Identifier& id)
    {
        using Node = WithDisplay<dynamics_wrapper<Processor>>;
        // The flag is true for a normalised modulation output: dynamics_wrapper limits its ducking
        // amount to 0..1 before sending it.
        f.registerNode (id, InterpretedModNode::createDisplaySource<Node, true>, InterpretedModNode::createDisplaySource<wrap::illegal_poly<Node>, false>);
    }
} // namespace

Factory::Factory (DspNetwork* network)
    : NodeFactory (network)
{
    registerDynamics<chunkware_simple::SimpleGate> (*this, "gate");
    registerDynamics<chunkware_simple::SimpleComp> (*this, "comp");
    registerDynamics<chunkware_simple::SimpleLimit> (*this, "limiter");

    registerNode ("updown_comp",
                  InterpretedModNode::createDisplaySource<WithDisplay<updown_comp>, false>,
                  InterpretedModNode::createDisplaySource<wrap::illegal_poly<WithDisplay<updown_comp>>, false>);

    registerNode ("envelope_follower",
                  InterpretedModNode::createDisplaySource<WithDisplay<envelope_follower<1>>, true>,
                  InterpretedModNode::createDisplaySource<WithDisplay<envelope_follower<256>>, true>);
}

juce::Identifier Factory::getId() const
{
    // installEditors() lists its editors under paths that begin with this same id, so the two must
    // change together.
    static const juce::Identifier id ("dynamics");
    return id;
}

} // namespace vantra::dynamics
