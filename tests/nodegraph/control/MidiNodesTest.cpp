// The MIDI-driven control nodes: the event filter of "midi_cc" by controller number with its
// value scaling, "DefaultValue" sent at once; the modes of "midi" with repeated values not sent
// again; the MIDI-context check under "no_midi" and "midichain" containers in one-voice and
// polyphonic networks; "voice_bang" refusing a monophonic network and sending at every
// note-on. Interpreted nodes in restored networks and compiled forms.

#include "ControlNodesINetwork.h"

#include "update/events/KobuEvent.h"
#include "nodegraph/control/MidiContext.h"
#include "nodegraph/control/midi.h"
#include "nodegraph/control/midi_cc.h"
#include "nodegraph/control/midi_logic/dynamic.h"
#include "nodegraph/control/voice_bang.h"
#include "nodegraph/parameter/plain.h"

namespace vantra::control
{

using namespace controltest;
using Type = kobu::KobuEvent::Type;

namespace
{
    // The casts keep only the low eight bits of number and value, so 255 goes through unchanged
    // while 256 would become 0. The channel is 1 unless a test is about channels.
    kobu::KobuEvent event (Type t, int number, int value, int channel = 1)
    {
        return kobu::KobuEvent (t, (uint8_t) channel, (uint8_t) number, (uint8_t) value);
    }

    // The recorder is cleared first, so the result holds only what this one event caused, and an
    // empty vector means the node filtered it out. The event is taken by value, so the node works
    // on a copy.
    std::vector<double> send (midi_cc<parameter::dynamic_base_holder>& node, ValueRecorder& r, kobu::KobuEvent e)
    {
        r.clear();
        node.handleKobuEvent (e);
        return r.get();
    }
} // namespace

TEST (MidiCcNode, PassesOnlyTheChosenEventScaledToZeroToOne)
{
    // Declared before the node so that it is destroyed after it, since locals are destroyed in
    // reverse order.
    NodePropertyRegistry::ScopedReference registry;
    midi_cc<parameter::dynamic_base_holder> node;
    ValueRecorder r;
    r.connect (node.getParameter());

    EXPECT_EQ (send (node, r, event (Type::Controller, 1, 127, 5)), std::vector<double> { 1.0 }) << "the mod wheel by default, any channel";

    // The choice takes effect with the next event: controller 1, accepted just above, is now
    // dropped. A note-on with number 64 is dropped too, because the event type has to match as
    // well as the number.
    node.setParameter<0> (64.0);
    EXPECT_TRUE (send (node, r, event (Type::Controller, 1, 100)).empty());
    EXPECT_EQ (send (node, r, event (Type::Controller, 64, 127, 16)), std::vector<double> { 1.0 });
    EXPECT_TRUE (send (node, r, event (Type::NoteOn, 64, 100)).empty());

    // From 128 on the parameter selects a kind of event instead of a controller. For a pitch bend,
    // number holds the low seven bits and value the high seven: (0, 64) is 64 * 128 = 8192, and
    // 8192 / 16384 = 0.5.
    node.setParameter<0> (128.0);
    EXPECT_EQ (send (node, r, event (Type::PitchBend, 0, 64)), std::vector<double> { 0.5 });
    // The largest bend is 127 + 127 * 128 = 16383, and it is divided by 16384, so a full bend
    // stays just below 1.0.
    EXPECT_EQ (send (node, r, event (Type::PitchBend, 127, 127)), std::vector<double> { 16383.0 / 16384.0 });
    EXPECT_TRUE (send (node, r, event (Type::Controller, 1, 100)).empty());

    node.setParameter<0> (129.0);
    // The pressure is read from the number byte, not the value byte: 127 in the first and 0 in the
    // second gives 1.0.
    EXPECT_EQ (send (node, r, event (Type::Aftertouch, 127, 0)), std::vector<double> { 1.0 });

    // Here the value byte, the velocity, is scaled by 127 and the note number does not filter:
    // notes 12 and 99 both pass.
    node.setParameter<0> (130.0);
    EXPECT_EQ (send (node, r, event (Type::NoteOn, 12, 100)), std::vector<double> { 100.0 / 127.0 });
    EXPECT_EQ (send (node, r, event (Type::NoteOn, 99, 127)), std::vector<double> { 1.0 });
    EXPECT_TRUE (send (node, r, event (Type::NoteOff, 99, 50)).empty());

    node.setParameter<0> (131.0);
    EXPECT_EQ (send (node, r, event (Type::NoteOff, 99, 50)), std::vector<double> { 50.0 / 127.0 });

    // Rounded halves to even; what is no number keeps the choice; EnableMPE changes nothing.
    node.setParameter<0> (64.5);
    // 64.5 lies halfway between 64 and 65 and goes to the even one. The parameter held 131 before,
    // so reading 64 also shows that the new value was taken.
    EXPECT_EQ (node.getControllerNumber(), 64);
    node.setParameter<0> (std::nan (""));
    EXPECT_EQ (node.getControllerNumber(), 64);
    node.setParameter<1> (1.0);
    EXPECT_TRUE (node.isMpeEnabled());
    EXPECT_EQ (send (node, r, event (Type::Controller, 64, 0)), std::vector<double> { 0.0 });

    // A number beyond the event kinds matches no controller.
    node.setParameter<0> (200.0);
    EXPECT_EQ (node.getExpectedEventType(), NoteEvent::Kind::Controller);
    // 127 would match if 200 were clamped to the last controller number, and 255 if it were
    // clamped to the largest byte. Neither may happen, although the expected kind is Controller.
    EXPECT_TRUE (send (node, r, event (Type::Controller, 127, 1)).empty());
    EXPECT_TRUE (send (node, r, event (Type::Controller, 255, 1)).empty());

    // This step bypasses send(), so the recorder has to be cleared by hand. The 0.3 arrives as it
    // was set, without the division by 127 that controller values get.
    r.clear();
    node.setParameter<2> (0.3);
    EXPECT_EQ (r.get(), std::vector<double> { 0.3 }) << "DefaultValue is sent at once";
}

TEST (MidiCcNode, RestoredNodeSendsItsDefaultAndItsController)
{
    ControlNodesINetwork n (networkXml (nodeXml ("cc", "control.midi_cc", "<Parameters><Parameter ID=\"CCNumber\" Value=\"64\"/>"
                                                                          "<Parameter ID=\"EnableMPE\" Value=\"0\"/>"
                                                                          "<Parameter ID=\"DefaultValue\" Value=\"0.25\"/></Parameters>")));
    auto* node = n.node ("cc");
    EXPECT_TRUE (n.network->getErrorHandler().isEmpty());
    auto* holder = dynamic_cast<ModulationSourceNode*> (node)->getParameterHolder();
    EXPECT_DOUBLE_EQ (holder->getDisplayValue(), 0.25) << "sent when the parameter was made";

    EXPECT_EQ (node->getNodeDescription(), "sends a MIDI cc value");
    ASSERT_EQ (node->getNumParameters(), 3);
    auto* ccNumber = node->getParameter (0);
    ASSERT_NE (ccNumber, nullptr);
    // One name for each of the controllers 0 to 127, plus four for the event kinds 128 to 131.
    EXPECT_EQ (ccNumber->valueNames.size(), 132);
    EXPECT_EQ (ccNumber->valueNames[64], "Sustain");
    EXPECT_EQ (ccNumber->valueNames[130], "Stroke");
    EXPECT_EQ (ccNumber->valueNames[3], "CC 3");
    EXPECT_TRUE (dynamic_cast<ModulationSourceNode*> (node)->isNormalisedModulation());

    ValueRecorder r;
    n.connect ("cc", r);
    auto cc64 = event (Type::Controller, 64, 127);
    auto cc1 = event (Type::Controller, 1, 127);
    node->handleKobuEvent (cc1);
    node->handleKobuEvent (cc64);
    // One value for two events: controller 1 is filtered out because the stored CCNumber is 64.
    // The 0.25 sent while loading is not in the list either, as the recorder was connected later.
    EXPECT_EQ (r.get(), std::vector<double> { 1.0 });
}

//==============================================================================
TEST (MidiNode, ModesMakeTheirValuesAndRepeatsAreNotSentAgain)
{
    NodePropertyRegistry::ScopedReference registry;

    // Feeds the events one by one and polls after each, collecting a value only when the node
    // reports a new one. A result shorter than the event list therefore shows which events sent
    // nothing.
    auto run = [] (const char* mode, std::initializer_list<kobu::KobuEvent> events)
    {
        // A new node for each run, so the last value sent in one mode cannot suppress an equal
        // first value in the next.
        midi<midi_logic::dynamic> node;
        node.getLogic().setMode ("Value", mode);
        std::vector<double> sent;

        for (auto e : events)
        {
            node.handleKobuEvent (e);

            // v has no initial value and is read only when handleModulation returns true.
            if (double v; node.handleModulation (v))
                sent.push_back (v);
        }

        return sent;
    };

    // The second note-on would give 1.0 again and is left out. The gate does not count held notes:
    // the note-off of 60 closes it while 62 is still down.
    EXPECT_EQ (run ("Gate", { event (Type::NoteOn, 60, 100), event (Type::NoteOn, 62, 100), event (Type::NoteOff, 60, 0) }),
               (std::vector<double> { 1.0, 0.0 }));
    // The expected value is divided in float and then widened, because an exact comparison with
    // 64.0 / 127.0 in double would fail.
    EXPECT_EQ (run ("Velocity", { event (Type::NoteOn, 60, 64) }), std::vector<double> { (double) (64.0f / 127.0f) });
    EXPECT_EQ (run ("Velocity", { event (Type::NoteOn, 60, 127), event (Type::NoteOff, 60, 0) }), std::vector<double> { 1.0 });

    auto transposed = event (Type::NoteOn, 127, 100);
    transposed.setTransposeAmount (12);
    // The transposition is added before scaling and the result is not limited to 1.0: 127 + 12 =
    // 139, and 139 / 127 is about 1.094.
    EXPECT_EQ (run ("NoteNumber", { transposed }), std::vector<double> { (double) (float) (139.0 / 127.0) });

    // Note 69 is 440 Hz in standard tuning, and 440 / 20000 = 0.022. The size is asserted first
    // because a4[0] on an empty vector would be undefined.
    const auto a4 = run ("Frequency", { event (Type::NoteOn, 69, 100) });
    ASSERT_EQ (a4.size(), 1u);
    EXPECT_NEAR (a4[0], 0.022, 1e-7);

    // Coarse detune counts semitones, so 1 multiplies the frequency by 2^(1/12), to about 0.02331.
    // Fine detune counts hundredths of a semitone, so 50 gives the exponent 0.5 / 12 and about
    // 0.02264.
    auto coarse = event (Type::NoteOn, 69, 100);
    coarse.setCoarseDetune (1);
    EXPECT_NEAR (run ("Frequency", { coarse })[0], 0.022 * std::pow (2.0, 1.0 / 12.0), 1e-7);
    auto fine = event (Type::NoteOn, 69, 100);
    fine.setFineDetune (50);
    EXPECT_NEAR (run ("Frequency", { fine })[0], 0.022 * std::pow (2.0, 0.5 / 12.0), 1e-7);

    const auto randoms = run ("Random", { event (Type::NoteOn, 60, 1), event (Type::NoteOff, 60, 0), event (Type::NoteOn, 60, 1) });
    ASSERT_EQ (randoms.size(), 2u) << "a note-off sends nothing";
    EXPECT_NE (randoms[0], randoms[1]);

    for (const auto v : randoms)
        EXPECT_TRUE (v >= 0.0 && v < 1.0);

    // A text that names no mode keeps the mode.
    EXPECT_EQ (run ("gate", { event (Type::NoteOn, 60, 64) }), std::vector<double> { 1.0 });
}

TEST (MidiNode, AResetDropsAValueNotYetPolled)
{
    NodePropertyRegistry::ScopedReference registry;
    midi<midi_logic::gate> node;
    auto on = event (Type::NoteOn, 60, 100);
    node.handleKobuEvent (on);
    // The note-on left a 1.0 waiting for the next poll; the reset has to discard it, or the old
    // note would still reach the target afterwards.
    node.reset();

    double v = 0.0;
    EXPECT_FALSE (node.handleModulation (v));
}

TEST (MidiNode, RestoredNodeSendsAtTheEventInsideAMidiChain)
{
    ControlNodesINetwork n (networkXml (nodeXml ("mc", "container.midichain",
                                                 "<Nodes>" + nodeXml ("m", "control.midi", "<Properties><Property ID=\"Mode\" Value=\"Velocity\"/></Properties>")
                                                     + "</Nodes>")));
    n.prepare();
    EXPECT_EQ (n.errorCode ("m"), 0) << n.errorText ("m");
    EXPECT_EQ (n.node ("m")->getNodeDescription(), "Create a modulation signal from MIDI input");

    ValueRecorder r;
    n.connect ("m", r);
    auto on = event (Type::NoteOn, 60, 127);
    n.node ("m")->handleKobuEvent (on);
    // No block is processed in this test, so the value can only have come from handleKobuEvent
    // itself. The compiled form above has to be polled through handleModulation instead.
    EXPECT_EQ (r.get(), std::vector<double> { 1.0 }) << "sent at the event, not at the end of the block";

    n.node ("m")->reset();
    EXPECT_EQ (r.numValues, 1) << "a reset sends nothing";

    n.setProperty ("m", "Mode", "Gate");
    auto off = event (Type::NoteOff, 60, 0);
    n.node ("m")->handleKobuEvent (off);
    // Changing the mode on the live node sends nothing by itself; the 0.0 comes from the note-off,
    // which Velocity mode would have ignored.
    EXPECT_EQ (r.get(), (std::vector<double> { 1.0, 0.0 }));
}

TEST (MidiContextCheck, OnlyAMidiChainOrAPolyphonicNetworkWithoutNoMidiPasses)
{
    const auto midiNode = nodeXml ("m", "control.midi");
    const auto inside = [] (const char* path, const juce::String& inner) { return nodeXml (juce::String ("c") + path, juce::String ("container.") + path, "<Nodes>" + inner + "</Nodes>"); };

    // The midichain may be several levels up, with plain chains in between. A no_midi above the
    // node blocks it whether it lies inside or outside the midichain, and in a polyphonic network
    // too.
    const struct { juce::String nodes; bool polyphonic; bool passes; } cases[] = {
        { midiNode, false, false },
        { midiNode, true, true },
        { inside ("midichain", midiNode), false, true },
        { inside ("chain", inside ("midichain", inside ("chain", midiNode))), false, true },
        { inside ("no_midi", midiNode), true, false },
        { inside ("no_midi", inside ("midichain", midiNode)), false, false },
        { inside ("midichain", inside ("no_midi", midiNode)), true, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.nodes + (c.polyphonic ? " (polyphonic)" : ""));
        ControlNodesINetwork n (networkXml (c.nodes), c.polyphonic);
        n.prepare();

        if (c.passes)
        {
            EXPECT_EQ (n.errorCode ("m"), 0) << n.errorText ("m");
        }
        else
        {
            // In a network the failure is read as an error code after prepare(), and no exception
            // reaches the caller.
            EXPECT_EQ (n.errorCode ("m"), (int) Error::NoParentFound);
            EXPECT_TRUE (n.errorText ("m").contains ("Can't find suitable parent node")) << n.errorText ("m");
        }
    }

    EXPECT_NO_THROW (checkMidiContext (nullptr));
}

//==============================================================================
TEST (VoiceBangNode, AMonophonicNetworkIsRefused)
{
    ControlNodesINetwork n (networkXml (nodeXml ("vb", "control.voice_bang")));
    n.prepare();
    EXPECT_EQ (n.errorCode ("vb"), (int) Error::PolyOnlyNode);
    EXPECT_TRUE (n.errorText ("vb").contains ("Can't use this node in a monophonic network")) << n.errorText ("vb");

    ControlNodesINetwork poly (networkXml (nodeXml ("vb", "control.voice_bang")), true);
    poly.prepare();
    EXPECT_EQ (poly.errorCode ("vb"), 0) << poly.errorText ("vb");

    // The compiled form needs the voice index its network gives.
    NodePropertyRegistry::ScopedReference registry;
    voice_bang<parameter::dynamic_base_holder> compiled;
    // The fourth member, the voice handler, is left out here. Without a network to record the
    // error, the compiled node throws from prepare().
    EXPECT_THROW (compiled.prepare ({ 44100.0, 512, 2 }), Error);
    brel::Types::PolyHandler voice { true };
    EXPECT_NO_THROW (compiled.prepare ({ 44100.0, 512, 2, &voice }));

    // A handler being present is not enough: it must also be enabled, so this one is refused like
    // a missing one.
    brel::Types::PolyHandler switchedOff { false };
    EXPECT_THROW (compiled.prepare ({ 44100.0, 512, 2, &switchedOff }), Error) << "a handler that renders no voices";
}

TEST (VoiceBangNode, EveryNoteOnSendsTheValueAndNothingElseDoes)
{
    ControlNodesINetwork n (networkXml (nodeXml ("vb", "control.voice_bang")), true);
    n.prepare();
    ValueRecorder r;
    n.connect ("vb", r);
    auto* node = n.node ("vb");
    EXPECT_EQ (node->getNodeDescription(), "sends out the current value when a voice is started (note-on is received)");

    auto on = event (Type::NoteOn, 60, 100);
    auto off = event (Type::NoteOff, 60, 0);
    auto cc = event (Type::Controller, 1, 10);

    node->handleKobuEvent (on);
    EXPECT_EQ (r.get(), std::vector<double> { 0.0 }) << "the default";

    // The new value is only stored; the next note-on picks it up.
    n.setParameter ("vb", "Value", 0.6);
    EXPECT_EQ (r.numValues, 1) << "a change alone sends nothing";

    node->handleKobuEvent (on);
    node->handleKobuEvent (off);
    node->handleKobuEvent (cc);
    node->handleKobuEvent (on);
    // The note-off and the controller in between add nothing. Unlike the midi node, this one does
    // not suppress repeats, since each note-on starts a voice that needs the value.
    EXPECT_EQ (r.get(), (std::vector<double> { 0.0, 0.6, 0.6 })) << "two note-ons send twice";
}

} // namespace vantra::control
