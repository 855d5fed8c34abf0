/*
 * Fills the "core" family with creator functions, one or two for each node id; no node is made
 * while it does so. The constructor hands the creators to the base class's registerNode(), and a
 * creator later takes a network and a ValueTree and returns the node it builds. Nodes registered
 * without a data holder go straight to InterpretedNode::createNode. The local templates pair the
 * others with their holder and pick the plain or the modulation creator, so that a registration
 * names just the node class and, for display sources, whether its value is normalised.
 */
#include "nodegraph/core/Factory.h"

#include "nodegraph/core/DataNodeCreation.h"
#include "nodegraph/core/clock_ramp.h"
#include "nodegraph/core/extra_mod.h"
#include "nodegraph/core/faust.h"
#include "nodegraph/core/file_player.h"
#include "nodegraph/core/fix_delay.h"
#include "nodegraph/core/fm.h"
#include "nodegraph/core/gain.h"
#include "nodegraph/core/global_mod.h"
#include "nodegraph/core/granulator.h"
#include "nodegraph/core/matrix_mod.h"
#include "nodegraph/core/mono2stereo.h"
#include "nodegraph/core/oscillator.h"
#include "nodegraph/core/peak.h"
#include "nodegraph/core/phasor.h"
#include "nodegraph/core/pitch_mod.h"
#include "nodegraph/core/ramp.h"
#include "nodegraph/core/recorder.h"
#include "nodegraph/core/smoother.h"
#include "nodegraph/core/stretch_player.h"
#include "nodegraph/core/table.h"
#include "nodegraph/data/DynamicAudioFile.h"
#include "nodegraph/data/DynamicDisplayBuffer.h"
#include "nodegraph/interpreted/InterpretedModNode.h"
#include "nodegraph/interpreted/InterpretedNode.h"
#include "nodegraph/wrap/data.h"

namespace vantra::core
{

namespace
{
using M = InterpretedModNode;
constexpr auto displayBuffer = brel::ExternalData::DataType::DisplayBuffer;

/** An ordinary node with its data holder D inside the object. */
template <typename T, typename D>
NodeBase* createHeldDataNode (DspNetwork* network, juce::ValueTree tree)
{
    // T and D are named twice, in the class that the creator builds and in the call that wraps it,
    // so a change of holder has to be made in both.
    return createWrappedDataNode<T, D> (InterpretedNode::createNode<wrap::data<T, D>>, network, tree);
}

// Fixes the holder to an audio file, so the player, recorder and granulator registrations differ
// in T alone.
template <typename T>
NodeBase* createFileNode (DspNetwork* network, juce::ValueTree tree)
{
    return createHeldDataNode<T, data::dynamic::audiofile> (network, tree);
}

/** The oscillator with its display buffer, which shows one cycle of its wave. */
template <int NV>
NodeBase* createOscillator (DspNetwork* network, juce::ValueTree tree)
{
    // NV goes through to oscillator<NV>, so createOscillator<1> and createOscillator<256> are two
    // separate creators with the same kind of holder.
    return createHeldDataNode<oscillator<NV>, data::dynamic::displaybuffer> (network, tree);
}

/** A modulation source with its display buffer inside the object (the pickups, the peak
    followers, the ramps), which plots the values it sends: its editor is the slot editor of
    that buffer, with the output's drag handle.
*/
template <typename T, bool Normalised>
NodeBase* createHeldDisplaySource (DspNetwork* network, juce::ValueTree tree)
{
    // Unlike createHeldDataNode(), this does not go through createWrappedDataNode(): the
    // modulation creator gets the wrapped class and the Normalised flag directly.
    return M::createDisplaySource<wrap::data<T, data::dynamic::displaybuffer>, Normalised> (network, tree);
}

// Combines the two routes above: the data holder is attached by createWrappedDataNode(), but the
// creator given to it is the modulation one, since the table also sends a value. The flag true
// marks that value as normalised.
NodeBase* createTableNode (DspNetwork* network, juce::ValueTree tree)
{
    using D = data::pimpl::dynamicT<kobu::SampleLookupTable>;
    return createWrappedDataNode<table, D> (M::createModulationSource<wrap::data<table, D>, true>, network, tree);
}
} // namespace

Factory::Factory (DspNetwork* network)
    : NodeFactory (network)
{
    // In the order of the family's table.
    registerNode ("fix_delay", InterpretedNode::createNode<fix_delay>);
    registerNode ("fm", InterpretedNode::createNode<fm>);
    registerNode ("table", createTableNode);
    registerNode ("file_player", createFileNode<file_player<1>>, createFileNode<file_player<256>>);
    // The same creator stands in both places, so a request for the 256-voice form also gets
    // stretch_player<1>.
    registerNode ("stretch_player", createFileNode<stretch_player<1>>, createFileNode<stretch_player<1>>);
    // With a single creator, no 256-voice form is given for this id.
    registerNode ("recorder", createFileNode<recorder>);
    registerNode ("gain", InterpretedNode::createNode<gain<1>>, InterpretedNode::createNode<gain<256>>);
    registerNode ("smoother", InterpretedNode::createNode<smoother<1>>, InterpretedNode::createNode<smoother<256>>);
    registerNode ("faust", InterpretedNode::createNode<faust>);
    registerNode ("global_mod", createHeldDisplaySource<global_mod<1>, true>, createHeldDisplaySource<global_mod<256>, true>);
    // The flag is false here, while the other three pickups pass true: the pitch value is sent as
    // it is and not as a normalised position. Both voice forms must carry the same flag, or the
    // value's meaning would change with the form.
    registerNode ("pitch_mod", createHeldDisplaySource<pitch_mod<1>, false>, createHeldDisplaySource<pitch_mod<256>, false>);
    registerNode ("extra_mod", createHeldDisplaySource<extra_mod<1>, true>, createHeldDisplaySource<extra_mod<256>, true>);
    registerNode ("matrix_mod", createHeldDisplaySource<matrix_mod<1>, true>, createHeldDisplaySource<matrix_mod<256>, true>);
    registerNode ("peak", createHeldDisplaySource<peak, true>);
    // Differs from "peak" in the class as well as in the flag, and the two have to agree.
    registerNode ("peak_unscaled", createHeldDisplaySource<peak_unscaled, false>);
    registerNode ("ramp", createHeldDisplaySource<ramp<1>, true>, createHeldDisplaySource<ramp<256>, true>);
    registerNode ("clock_ramp", createHeldDisplaySource<clock_ramp<1>, true>, createHeldDisplaySource<clock_ramp<256>, true>);
    registerNode ("mono2stereo", InterpretedNode::createNode<mono2stereo>);
    registerNode ("oscillator", createOscillator<1>, createOscillator<256>);
    registerNode ("phasor", InterpretedNode::createNode<phasor<1>>, InterpretedNode::createNode<phasor<256>>);
    registerNode ("phasor_fm", InterpretedNode::createNode<phasor_fm<1>>, InterpretedNode::createNode<phasor_fm<256>>);
    registerNode ("granulator", createFileNode<granulator>);
}

juce::Identifier Factory::getId() const
{
    // Built on the first call and kept, so later calls copy it and need not look the text up in
    // JUCE's string pool again.
    static const juce::Identifier id ("core");
    return id;
}

} // namespace vantra::core
