/*
 * Fills the family's node list during construction, giving each id two creation functions, one for
 * monophonic and one for polyphonic networks.
 */
#include "nodegraph/fx/Factory.h"

#include "nodegraph/fx/bitcrush.h"
#include "nodegraph/fx/haas.h"
#include "nodegraph/fx/phase_delay.h"
#include "nodegraph/fx/pitch_shift.h"
#include "nodegraph/fx/reverb.h"
#include "nodegraph/fx/sampleandhold.h"
#include "nodegraph/interpreted/InterpretedNode.h"
#include "nodegraph/wrap/illegal_poly.h"

namespace vantra::fx
{

namespace
{
    /** A node of one voice for monophonic networks and of 256 for polyphonic ones. */
    template <template <int> class Node>
    void registerVoices (NodeFactory& f, const juce::Identifier& id)
    {
        f.registerNode (id, InterpretedNode::createNode<Node<1>>, InterpretedNode::createNode<Node<256>>);
    }
} // namespace

Factory::Factory (DspNetwork* network)
    : NodeFactory (network)
{
    // The reverb class is not a template over a voice count, so it cannot go through
    // registerVoices and names its polyphonic counterpart itself.
    registerNode ("reverb", InterpretedNode::createNode<reverb>, InterpretedNode::createNode<wrap::illegal_poly<reverb>>);
    registerVoices<sampleandhold> (*this, "sampleandhold");
    registerVoices<bitcrush> (*this, "bitcrush");
    registerVoices<haas> (*this, "haas");
    registerVoices<pitch_shift> (*this, "pitch_shift");
    registerVoices<phase_delay> (*this, "phase_delay");
}

juce::Identifier Factory::getId() const
{
    // Built on the first call and shared by all factories afterwards, so later calls only copy the
    // identifier.
    static const juce::Identifier id ("fx");
    return id;
}

} // namespace vantra::fx
