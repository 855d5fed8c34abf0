#include "nodegraph/envelope/Factory.h"

#include "nodegraph/NodeBase.h"
#include "nodegraph/Parameter.h"
#include "nodegraph/control/dynamic_list.h"
#include "nodegraph/data/DynamicDisplayBuffer.h"
#include "nodegraph/envelope/ahdsr.h"
#include "nodegraph/envelope/simple_ar.h"
#include "nodegraph/interpreted/InterpretedModNode.h"
#include "nodegraph/wrap/data.h"

namespace vantra::envelope
{

namespace
{
    template <typename T>
    using WithDisplay = wrap::data<T, data::dynamic::displaybuffer>;

    /** An envelope in its one-voice and 256-voice forms, each with its display buffer, as a
        modulation-source node (whose modulation output never fires: the envelope sends
        through its CV and Gate outputs).
    */
    template <typename Mono, typename Poly>
    void registerEnvelope (NodeFactory& f, const juce::Identifier& id)
    {
        f.registerNode (id,
                        InterpretedModNode::createDisplaySource<WithDisplay<Mono>, true>,
                        InterpretedModNode::createDisplaySource<WithDisplay<Poly>, true>);
    }
} // namespace

//==============================================================================
Factory::parameter_handler::~parameter_handler() = default;

void Factory::parameter_handler::setNode (NodeBase* n)
{
    node = n;
}

NodeBase* Factory::parameter_handler::getNode() const
{
    return node.get();
}

bool Factory::parameter_handler::setParameterValue (int index, double value)
{
    auto* n = node.get();

    if (n == nullptr || ! juce::isPositiveAndBelow (index, n->getNumParameters()))
        return false;

    auto* p = n->getParameter (index);

    if (p == nullptr)
        return false;

    p->getTreeWithValue().setProperty ("Value", value, n->getUndoManager());
    return true;
}

//==============================================================================
Factory::Factory (DspNetwork* network)
    : NodeFactory (network)
{
    using P = parameter::dynamic_list;

    // The family's table, in this order (both lists keep it):
    registerEnvelope<simple_ar<1, P>, simple_ar<256, P>> (*this, "simple_ar");
    registerEnvelope<ahdsr<1, P>, ahdsr<256, P>> (*this, "ahdsr");

    // "flex_ahdsr": flex_ahdsr<NV, P, parameter_handler> with its display buffer, as
    // registerEnvelope does.

    // "voice_manager": one form (the one-voice list) for every network.

    // "global_mod_gate", "extra_mod_gate": global_mod_gate<NV, fix_hash<1>> and
    // extra_mod_gate<NV, fix_hash<5000>>, modulation-source nodes.

    // "silent_killer": silent_killer<NV>, plain nodes.
}

juce::Identifier Factory::getId() const
{
    static const juce::Identifier id ("envelope");
    return id;
}

juce::StringArray Factory::getNodeIds()
{
    return { "simple_ar", "ahdsr", "flex_ahdsr", "voice_manager", "global_mod_gate", "extra_mod_gate", "silent_killer" };
}

} // namespace vantra::envelope
