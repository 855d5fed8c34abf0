/*
 * Fills the envelope family's table of node types and lets a graph write node parameters. The
 * constructor registers creators under each id, with a one-voice and a 256-voice form for all but
 * voice_manager, and registerEnvelope() adds the display-buffer wrapper for the three envelopes.
 * Separately, parameter_handler turns an index and a value into a write on the parameter's tree,
 * through a weak reference to its node.
 */
#include "nodegraph/envelope/Factory.h"

#include "nodegraph/NodeBase.h"
#include "nodegraph/Parameter.h"
#include "nodegraph/control/dynamic_list.h"
#include "nodegraph/data/DynamicDisplayBuffer.h"
#include "nodegraph/envelope/ahdsr.h"
#include "nodegraph/envelope/extra_mod_gate.h"
#include "nodegraph/envelope/flex_ahdsr.h"
#include "nodegraph/envelope/global_mod_gate.h"
#include "nodegraph/envelope/silent_killer.h"
#include "nodegraph/envelope/voice_manager.h"
#include "nodegraph/envelope/simple_ar.h"
#include "nodegraph/interpreted/InterpretedModNode.h"
#include "nodegraph/interpreted/InterpretedNode.h"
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
        // The one-voice creator comes before the 256-voice one, the same order as in the direct
        // registrations below.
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
    // Null before setNode() and again once the node has been deleted, because the weak reference
    // does not keep it alive.
    return node.get();
}

bool Factory::parameter_handler::setParameterValue (int index, double value)
{
    auto* n = node.get();

    // The index is checked against the node's current parameter count, so 0 is refused too when
    // the node has no parameters.
    if (n == nullptr || ! juce::isPositiveAndBelow (index, n->getNumParameters()))
        return false;

    auto* p = n->getParameter (index);

    if (p == nullptr)
        return false;

    // The value is written as given, without a range check here; true means only that the write
    // was made.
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

    // Only this envelope takes parameter_handler as a template argument, as its graph can be
    // dragged.
    registerEnvelope<flex_ahdsr<1, P, parameter_handler>, flex_ahdsr<256, P, parameter_handler>> (*this, "flex_ahdsr");
    // A single creator, with no separate 256-voice form.
    registerNode ("voice_manager", InterpretedNode::createNode<voice_manager>);
    registerNode ("global_mod_gate", InterpretedModNode::createNode<global_mod_gate<1>>, InterpretedModNode::createNode<global_mod_gate<256>>);
    registerNode ("extra_mod_gate", InterpretedModNode::createNode<extra_mod_gate<1>>, InterpretedModNode::createNode<extra_mod_gate<256>>);
    registerNode ("silent_killer", InterpretedNode::createNode<silent_killer<1>>, InterpretedNode::createNode<silent_killer<256>>);
}

juce::Identifier Factory::getId() const
{
    static const juce::Identifier id ("envelope");
    return id;
}

juce::StringArray Factory::getNodeIds()
{
    // Written out by hand, apart from the registrations: a node added to or moved in the
    // constructor needs the same change here, or the two lists disagree.
    return { "simple_ar", "ahdsr", "flex_ahdsr", "voice_manager", "global_mod_gate", "extra_mod_gate", "silent_killer" };
}

} // namespace vantra::envelope
