// The send, event and frame paths of the transport, ppq, MIDI CC, MIDI, voice bang, file
// analyser, converter, input toggle and random nodes once prepared, over every block size
// (1 to 8192) and sample rate (22.05 to 192 kHz): parameter changes, events, transport and
// position reports, blocks, frames and resets never touch the heap (the heap-call counter in
// the ordinary build, RealtimeSanitizer in its build) and never send a value that is no
// number; the interpreted nodes in one-voice and polyphonic networks restored from a tree, the
// compiled 256-voice forms within a voice and outside one.

#include "ControlNodesINetwork.h"

#include "update/events/KobuEvent.h"
#include "update/RealtimeContext.h"
#include "nodegraph/control/converter.h"
#include "nodegraph/control/conversion_logic/dynamic.h"
#include "nodegraph/control/input_toggle.h"
#include "nodegraph/control/midi.h"
#include "nodegraph/control/midi_cc.h"
#include "nodegraph/control/midi_logic/dynamic.h"
#include "nodegraph/control/transport.h"
#include "nodegraph/control/voice_bang.h"
#include "support/AllocationCounter.h"

#include <cmath>

namespace vantra::control
{

using namespace controltest;
using Type = kobu::KobuEvent::Type;

namespace
{
    // The position of an id here is also the position of its recorder in the test below. The ids
    // have to match those given in allNodes, since nodes are looked up by them.
    const char* const nodeIds[] = { "t", "p", "cc", "m", "vb", "fa", "c", "it", "r" };

    /** Every node; the MIDI node and the voice bang only where they work in a network of
        every block size: a polyphonic one (a "midichain" takes no one-sample blocks).
    */
    juce::String allNodes (bool polyphonic)
    {
        return nodeXml ("t", "control.transport")
               + nodeXml ("p", "control.ppq")
               + nodeXml ("cc", "control.midi_cc", "<Parameters><Parameter ID=\"CCNumber\" Value=\"128\"/><Parameter ID=\"EnableMPE\" Value=\"0\"/>"
                                                   "<Parameter ID=\"DefaultValue\" Value=\"0\"/></Parameters>")
               + (polyphonic ? nodeXml ("m", "control.midi", "<Properties><Property ID=\"Mode\" Value=\"Frequency\"/></Properties>")
                               + nodeXml ("vb", "control.voice_bang")
                             : juce::String())
               + nodeXml ("fa", "control.file_analyser")
               + nodeXml ("c", "control.converter", "<Properties><Property ID=\"Mode\" Value=\"Freq2Samples\"/></Properties>")
               + nodeXml ("it", "control.input_toggle")
               + nodeXml ("r", "control.random");
    }

    // Has to follow the same condition as allNodes. If it returned true for a node left out there,
    // the lookup by id would fail the test; if it returned false for a node that is there, that
    // node would go unchecked.
    bool inNetwork (const juce::String& id, bool polyphonic)
    {
        return polyphonic || (id != "vb" && id != "m");
    }
} // namespace

// One network per voice mode goes through all 35 pairs of rate and block size, so a later prepare
// meets a network that has already run. For each pair the order matters: prepare, connect the
// recorders, look up the nodes, then count heap calls over three rounds.
TEST (ControlNodesIRealtime, RestoredNodesSendWithoutTheHeapAtEveryBlockSizeAndRate)
{
    for (const bool poly : { false, true })
    {
        ControlNodesINetwork n (networkXml (allNodes (poly)), poly);
        auto& syncer = n.network->getTempoSyncer();
        auto* root = n.network->getNodeForValueTree (n.network->getRootTree());
        ASSERT_NE (root, nullptr);

        // Outlive every prepare: preparing sends the re-applied values into them.
        std::array<ValueRecorder, std::size (nodeIds)> recorders;

        for (const double rate : realtimeSampleRates)
        {
            for (const int blockSize : realtimeBlockSizes)
            {
                SCOPED_TRACE (testing::Message() << (poly ? "polyphonic, " : "one voice, ") << rate << " Hz, " << blockSize << " samples");

                n.prepare (rate, blockSize);
                ASSERT_TRUE (n.network->getErrorHandler().isEmpty())
                    << n.network->getErrors (nullptr).getFirst().toString();

                // Connecting clears the recorder, which drops the values of the previous pair and
                // those sent by the prepare above. The counts read at the end thus come from the
                // three rounds alone.
                for (size_t i = 0; i < std::size (nodeIds); ++i)
                    if (inNetwork (nodeIds[i], poly))
                        n.connect (nodeIds[i], recorders[i]);

                std::vector<float> left ((size_t) blockSize, 0.5f), right ((size_t) blockSize, 0.5f);
                float* channels[] = { left.data(), right.data() };

                // Looked up before counting: a lookup by id makes a string.
                std::vector<NodeBase*> nodes;

                for (const auto* id : nodeIds)
                    if (inNetwork (id, poly))
                        nodes.push_back (n.node (id));

                auto& converterNode = n.opaque ("c");
                auto& toggle = n.opaque ("it");
                auto& randomNode = n.opaque ("r");
                auto& ppqNode = n.opaque ("p");
                auto& ccNode = n.opaque ("cc");

                kobu::test::ScopedAllocationCounter allocations;

                {
                    kobu::ScopedRealtimeContext realtime;

                    for (int round = 0; round < 3; ++round)
                    {
                        // Rounds 0, 1 and 2 report playing at 0.3, stopped at 2.0 and playing at
                        // 3.7, so the state changes both ways within each pair.
                        syncer.onTransportChange (round != 1, 0.3 + round * 1.7);
                        syncer.onResync (2.25 * round);

                        // The note number is 60 + round in both the note-on and the note-off, so
                        // each round releases the note it started: 60, 61, then 62.
                        for (auto e : { kobu::KobuEvent (Type::NoteOn, 1, (uint8_t) (60 + round), 100),
                                        kobu::KobuEvent (Type::PitchBend, 1, 12, 90),
                                        kobu::KobuEvent (Type::Controller, 2, 1, 64),
                                        kobu::KobuEvent (Type::NoteOff, 1, (uint8_t) (60 + round), 0) })
                            root->handleKobuEvent (e);

                        // With Freq2Samples the result is the rate divided by this input; at 44100
                        // Hz round 0 gives 44100 / 440, about 100.2 samples.
                        converterNode.setParameter (0, 440.0 + round);
                        // The input goes 0, 1, 0 over the rounds, while parameter 1 takes 0, 0.25
                        // and 0.5 and so never equals the 0.75 of parameter 2.
                        toggle.setParameter (0, round % 2);
                        toggle.setParameter (1, 0.25 * round);
                        toggle.setParameter (2, 0.75);
                        randomNode.setParameter (0, 0.5);
                        ppqNode.setParameter (0, round + 3);
                        ppqNode.setParameter (1, round + 1);
                        ccNode.setParameter (2, 0.125 * round);

                        EXPECT_TRUE (n.processBlockFramesAndResets (channels, blockSize, nodes));
                    }
                }

                if (kobu::test::ScopedAllocationCounter::canCount())
                {
                    EXPECT_EQ (allocations.getCount(), 0);
                }

                // A recorder left unconnected in the one-voice network holds no values and passes.
                // A recorder keeps only its first 1024 values, so later ones count in numValues
                // but are not examined here.
                for (size_t i = 0; i < std::size (nodeIds); ++i)
                    EXPECT_TRUE (recorders[i].allFinite()) << nodeIds[i];

                // Every node that sends on these paths sent something (the file analyser sends
                // only when data is delivered).
                for (size_t i = 0; i < std::size (nodeIds); ++i)
                {
                    const juce::String id (nodeIds[i]);

                    if (id != "fa" && inNetwork (id, poly))
                    {
                        // A node that never sent would pass both the heap check and the finite
                        // check, so silence has to fail here.
                        EXPECT_GT (recorders[i].numValues, 0) << id;
                    }
                }
            }
        }
    }
}

// The nodes and the voice handler are made anew for each pair, so the record of an untouched voice
// must still hold its initial false or 0.0. All the work runs as voice 3, and the checks then
// compare that voice with others.
TEST (ControlNodesIRealtime, The256VoiceFormsChangeOnlyTheCurrentVoicesRecordWithoutTheHeap)
{
    NodePropertyRegistry::ScopedReference registry;
    brel::Types::DllBoundaryTempoSyncer syncer;

    for (const double rate : realtimeSampleRates)
    {
        for (const int blockSize : realtimeBlockSizes)
        {
            SCOPED_TRACE (testing::Message() << rate << " Hz, " << blockSize << " samples");

            brel::Types::PolyHandler voice { true };
            transport<256> t;
            ppq<256> p;
            input_toggle<256, parameter::dynamic_base_holder> it;
            midi<midi_logic::dynamic> m;
            midi_cc<parameter::dynamic_base_holder> cc;
            voice_bang<parameter::dynamic_base_holder> vb;
            converter<parameter::dynamic_base_holder, conversion_logic::dynamic> c;
            ValueRecorder r;
            // All four outputs feed one recorder, as only the finiteness of the values is checked,
            // not which node sent them.
            r.connect (it.getParameter());
            r.connect (cc.getParameter());
            r.connect (vb.getParameter());
            r.connect (c.getParameter());

            const PrepareSpecs specs { rate, blockSize, 2, &voice, &syncer };
            t.prepare (specs);
            p.prepare (specs);
            it.prepare (specs);
            m.prepare (specs);
            vb.prepare (specs);
            c.prepare (specs);
            m.getLogic().setMode ("Value", "Random");
            c.getLogic().setMode ("Value", "Samples2Ms");

            std::vector<float> samples ((size_t) blockSize);
            float* channels[] = { samples.data() };
            double value = 0.0;
            int sentByVoice3 = 0;

            kobu::test::ScopedAllocationCounter allocations;

            {
                kobu::ScopedRealtimeContext realtime;

                // The voice has to be set before the calls below, as the nodes write to the record
                // of the current voice.
                voice.setVoiceIndex (3);
                syncer.onTransportChange (true, 1.5);
                it.setParameter<1> (0.6);

                ProcessData d;
                d.channels = channels;
                d.numChannels = 1;
                d.numSamples = blockSize;
                t.process (d);
                p.process (d);
                // Each form reports a change at its first poll, and the second poll of t finds
                // nothing new: 1 + 1 + 0 gives the 2 expected below.
                sentByVoice3 += t.handleModulation (value) ? 1 : 0;
                sentByVoice3 += p.handleModulation (value) ? 1 : 0;
                sentByVoice3 += t.handleModulation (value) ? 1 : 0;

                std::array<float, 1> frame {};
                t.processFrame (frame);
                p.processFrame (frame);
                // The stop comes after the last block, frame and poll of t, so its last sent value
                // for voice 3 is still true when it is checked.
                syncer.onTransportChange (false, 1.5);

                for (auto e : { kobu::KobuEvent (Type::NoteOn, 1, 64, 90), kobu::KobuEvent (Type::Controller, 1, 1, 3) })
                {
                    m.handleKobuEvent (e);
                    m.handleModulation (value);
                    cc.handleKobuEvent (e);
                    vb.handleKobuEvent (e);
                }

                // With Samples2Ms this gives 441 / rate * 1000, for example 20 ms at 22050 Hz and
                // 10 ms at 44100 Hz.
                c.setValue (441.0);
                m.reset();
            }

            if (kobu::test::ScopedAllocationCounter::canCount())
            {
                EXPECT_EQ (allocations.getCount(), 0);
            }

            EXPECT_EQ (sentByVoice3, 2) << "each form once for the voice";
            EXPECT_EQ (t.getLastSentValue (3), true);
            // The reported position 1.5 comes out of ppq as 0.5 with its parameters left at their
            // defaults.
            EXPECT_DOUBLE_EQ (p.getLastSentValue (3), 0.5);
            EXPECT_EQ (it.getRecord (3).value1, 0.6);

            // Voices 2 and 4 are the neighbours of voice 3, where an index off by one would show;
            // 0 and 255 are the ends of the range.
            for (const int other : { 0, 2, 4, 255 })
            {
                EXPECT_EQ (t.getLastSentValue (other), false) << other;
                EXPECT_EQ (p.getLastSentValue (other), 0.0) << other;
                EXPECT_EQ (it.getRecord (other).value1, 0.0) << other;
            }

            EXPECT_TRUE (r.allFinite());
        }
    }
}

} // namespace vantra::control
