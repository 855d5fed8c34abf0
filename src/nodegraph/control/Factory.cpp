/*
 * Fills the "control" family's node list once, when the factory is constructed for a network. Some
 * nodes are registered directly and the larger groups through helper functions that receive this
 * factory, so the order of the calls is the order of the list. Each entry pairs an id with a
 * creator, or with two where a 256-voice form exists.
 */
#include "nodegraph/control/Factory.h"

#include "nodegraph/control/CableDataNodes.h"
#include "nodegraph/control/CloneNodes.h"
#include "nodegraph/control/SmootherAndLogicNodes.h"
#include "nodegraph/control/brel_timer.h"
#include "nodegraph/control/conversion_logic/dynamic.h"
#include "nodegraph/control/converter.h"
#include "nodegraph/control/dynamic_list.h"
#include "nodegraph/control/faders/dynamic.h"
#include "nodegraph/control/file_analyser.h"
#include "nodegraph/control/file_analysers/dynamic.h"
#include "nodegraph/control/input_toggle.h"
#include "nodegraph/control/midi.h"
#include "nodegraph/control/midi_cc.h"
#include "nodegraph/control/midi_logic/dynamic.h"
#include "nodegraph/control/random.h"
#include "nodegraph/control/tempo_sync.h"
#include "nodegraph/control/timer.h"
#include "nodegraph/control/transport.h"
#include "nodegraph/control/voice_bang.h"
#include "nodegraph/control/xfader.h"
#include "nodegraph/control/xy.h"
#include "nodegraph/data/DynamicAudioFile.h"
#include "nodegraph/wrap/data.h"
#include "nodegraph/interpreted/InterpretedCableNode.h"
#include "nodegraph/interpreted/InterpretedModNode.h"
#include "nodegraph/interpreted/InterpretedNode.h"

namespace vantra::control
{

Factory::Factory (DspNetwork* network)
    : NodeFactory (network)
{
    using M = InterpretedModNode;
    using C = InterpretedCableNode;
    using H = parameter::dynamic_base_holder;
    using FileAnalyser = wrap::data<file_analyser<H, file_analysers::dynamic>, data::dynamic::audiofile>;

    // The order of the family's table: the logic nodes, the pack, branch, lookup and
    // forwarding nodes, random, input toggle, converter, the clone nodes, the crossfader, the XY pad, the resetter and the smoothed parameters, the
    // MIDI node, the timer, MIDI CC, voice bang, file analyser, tempo sync, transport, ppq.
    registerLogicNodes (*this);
    // The helpers append at the point where they are called, so moving one moves its whole group
    // in the list.
    registerCableDataNodes (*this);
    registerNode ("random", C::createNode<random<H>>);
    // The one-voice creator comes first and the 256-voice creator second; swapping them would
    // still compile.
    registerNode ("input_toggle", C::createNode<input_toggle<1, H>>, C::createNode<input_toggle<256, H>>);
    registerNode ("converter", C::createNode<converter<H, conversion_logic::dynamic>>);
    registerCloneNodes (*this);
    // The crossfader and the XY pad drive several outputs, so they take a dynamic list where the
    // single-output nodes take H.
    registerNode ("xfader", C::createNode<xfader<parameter::dynamic_list, faders::dynamic>>);
    registerNode ("xy", C::createNode<xy<parameter::dynamic_list>>);
    // Kept apart from the logic nodes because this group comes much later in the order.
    registerSmootherNodes (*this);
    // The last template argument is the flag that the smoothed parameters fill with their
    // IsScaled. It is true for the MIDI node and the timer, and false for tempo sync, transport
    // and ppq.
    registerNode ("midi", M::createModulationSource<midi<midi_logic::dynamic>, true>);
    registerNode ("timer", M::createModulationSource<timer<1, brel_timer>, true>, M::createModulationSource<timer<256, brel_timer>, true>);
    registerNode ("midi_cc", C::createNode<midi_cc<H>>);
    registerNode ("voice_bang", C::createNode<voice_bang<H>>);
    // The analyser reads an audio file, so the alias above wraps it with the audio file holder.
    registerNode ("file_analyser", C::createNode<FileAnalyser>);
    registerNode ("tempo_sync", M::createModulationSource<tempo_sync<1>, false>, M::createModulationSource<tempo_sync<256>, false>);
    registerNode ("transport", M::createModulationSource<transport<1>, false>, M::createModulationSource<transport<256>, false>);
    registerNode ("ppq", M::createModulationSource<ppq<1>, false>, M::createModulationSource<ppq<256>, false>);
}

juce::Identifier Factory::getId() const
{
    // Built on the first call and kept, so later calls only copy the identifier.
    static const juce::Identifier id ("control");
    return id;
}

} // namespace vantra::control
