// The "envelope" family: its table, what a network makes of its ids, the two outputs every
// envelope has ("CV", "Gate") with the rule by which they are sent, the key tracking of the
// one-voice envelopes, and the handler through which a display's drags reach the node's
// parameters.

#include "EnvelopeTestHelpers.h"
#include "../control/ControlTestHelpers.h"

#include "nodegraph/Parameter.h"
#include "nodegraph/control/dynamic_list.h"
#include "nodegraph/envelope/ahdsr.h"
#include "nodegraph/envelope/envelope_base.h"
#include "nodegraph/envelope/simple_ar.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace vantra::envelope_tests
{

using P = parameter::dynamic_list;

TEST (EnvelopeFamily, RegistersItsIdsInTableOrderInBothLists)
{
    NodePropertyRegistry::ScopedReference registry;
    envelope::Factory f (nullptr);

    EXPECT_EQ (f.getId(), juce::Identifier ("envelope"));
    EXPECT_EQ (envelope::Factory::getNodeIds(),
               juce::StringArray ({ "simple_ar", "ahdsr", "flex_ahdsr", "voice_manager", "global_mod_gate", "extra_mod_gate", "silent_killer" }));

    // Every registered id appears in the table's order, in both lists.
    for (const auto* list : { &f.getMonoNodes(), &f.getPolyNodes() })
    {
        int last = -1;

        for (const auto& item : *list)
        {
            const int position = envelope::Factory::getNodeIds().indexOf (item.id.toString());
            EXPECT_GT (position, last) << item.id.toString();
            last = position;
        }
    }

    ASSERT_GE (f.getPolyNodes().size(), 2);
    EXPECT_EQ (f.getPolyNodes()[0].id, juce::Identifier ("simple_ar"));
    EXPECT_EQ (f.getPolyNodes()[1].id, juce::Identifier ("ahdsr"));
}

TEST (EnvelopeFamily, PolyphonicNetworksGetTheVoiceForms)
{
    for (const auto* id : { "simple_ar", "ahdsr" })
    {
        for (const bool poly : { false, true })
        {
            SCOPED_TRACE (juce::String (id) + (poly ? " poly" : " mono"));
            EnvelopeTestNetwork n (juce::String ("envelope.") + id, poly);
            ASSERT_NE (n.node, nullptr);
            EXPECT_EQ (n.node->isPolyphonic(), poly);
            EXPECT_TRUE (n.node->isProcessingKobuEvent());
        }
    }
}

TEST (EnvelopeFamily, EveryEnvelopeHasExactlyTheOutputsCvAndGate)
{
    for (const auto* id : { "simple_ar", "ahdsr" })
    {
        SCOPED_TRACE (id);
        EnvelopeTestNetwork n (juce::String ("envelope.") + id, true);
        ASSERT_NE (n.node, nullptr);

        auto* envelope = n.envelope<P>();
        ASSERT_NE (envelope, nullptr);
        EXPECT_EQ (envelope->getParameter().getNumOutputs(), 2);
        EXPECT_EQ ((int) n.node->getValueTree().getChildWithName ("SwitchTargets").getNumChildren(), 2);

        EXPECT_EQ (NodePropertyRegistry::getOutputName (id, 0), "CV");
        EXPECT_EQ (NodePropertyRegistry::getOutputName (id, 1), "Gate");
        EXPECT_EQ (NodePropertyRegistry::getOutputName (id, 2), "");
        EXPECT_TRUE (NodePropertyRegistry::hasProperty (id, "IsControlNode"));
        EXPECT_TRUE (NodePropertyRegistry::hasProperty (id, "IsPolyphonic"));
        EXPECT_TRUE (NodePropertyRegistry::hasProperty (id, "IsProcessingKobuEvent"));
    }
}

//==============================================================================
struct EnvelopeBaseOutputs : public ::testing::Test
{
    NodePropertyRegistry::ScopedReference registry;
    envelope::pimpl::envelope_base<RecordingOutputs> e { "test_envelope" };

    std::vector<Send>& sends()  { return e.getParameter().sends; }
};

TEST_F (EnvelopeBaseOutputs, SendOrderFollowsTheActiveFlag)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto denormal = std::numeric_limits<float>::denorm_min();

    struct Case { bool was, is; float value; std::vector<Send> expected; };
    const Case cases[] = {
        { false, true, 0.25f, { { 0, 0.25 }, { 1, 1.0 }, { 0, 0.0 } } },     // a note starts
        { true, true, 0.5f, { { 0, 0.5 } } },                                  // it goes on
        { true, true, nan, { { 0, 0.0 } } },                                   // a NaN goes out as 0
        { true, true, denormal, { { 0, 0.0 } } },
        { true, true, std::numeric_limits<float>::infinity(), { { 0, 0.0 } } },
        { true, false, 0.0f, { { 1, 0.0 }, { 0, 0.0 } } },                     // it ends
        { false, false, 0.7f, {} },                                            // inactive: nothing
    };

    for (const auto& c : cases)
    {
        sends().clear();
        e.updateOutputs (c.was, c.is, c.value);
        EXPECT_EQ (sends(), c.expected) << c.was << " -> " << c.is << ", " << c.value;
    }
}

TEST_F (EnvelopeBaseOutputs, KeyTrackingOfOneVoice)
{
    using K = envelope::pimpl::envelope_base<RecordingOutputs>::KeyChange;
    using E = kobu::KobuEvent;

    struct Step { E event; K expected; };

    const std::vector<std::vector<Step>> sequences = {
        // On A, on B, off A keeps the gate on; off B closes it.
        { { noteOn (60), K::GateOn }, { noteOn (62), K::None }, { noteOff (60), K::None }, { noteOff (62), K::GateOff } },
        // The pedal defers note-offs until it is released.
        { { controller (64, 127), K::None }, { noteOn (60), K::GateOn }, { noteOff (60), K::None }, { controller (64, 0), K::GateOff } },
        // Two held, one released under the pedal: the gate stays on until the second note-off.
        { { noteOn (60), K::GateOn }, { noteOn (62), K::None }, { controller (64, 100), K::None }, { noteOff (60), K::None },
          { controller (64, 10), K::None }, { noteOff (62), K::GateOff } },
        // All-notes-off closes the gate despite the pedal.
        { { controller (64, 127), K::None }, { noteOn (60), K::GateOn }, { noteOn (61), K::None }, { allNotesOff(), K::GateOff },
          { noteOn (63), K::GateOn } },
        // A stray note-off still closes; other controllers and pedal values above 64 change nothing.
        { { noteOff (60), K::GateOff }, { controller (1, 127), K::None }, { controller (64, 65), K::None }, { controller (64, 80), K::None } },
    };

    for (size_t i = 0; i < sequences.size(); ++i)
    {
        SCOPED_TRACE ("sequence " + std::to_string (i));
        envelope::pimpl::envelope_base<RecordingOutputs> fresh ("test_envelope");

        for (const auto& step : sequences[i])
        {
            EXPECT_EQ (fresh.handleKeyEvent (step.event, false), step.expected);
            EXPECT_GE (fresh.getNumHeldNotes(), 0);
            EXPECT_GE (fresh.getNumPendingReleases(), 0);
        }
    }

    // All-notes-off clears both counters.
    envelope::pimpl::envelope_base<RecordingOutputs> held ("test_envelope");
    held.handleKeyEvent (controller (64, 127), false);
    held.handleKeyEvent (noteOn (60), false);
    held.handleKeyEvent (noteOff (60), false);
    held.handleKeyEvent (allNotesOff(), false);
    EXPECT_EQ (held.getNumHeldNotes(), 0);
    EXPECT_EQ (held.getNumPendingReleases(), 0);

    // Retriggering: every note-on opens.
    envelope::pimpl::envelope_base<RecordingOutputs> retrigger ("test_envelope");
    EXPECT_EQ (retrigger.handleKeyEvent (noteOn (60), true), K::GateOn);
    EXPECT_EQ (retrigger.handleKeyEvent (noteOn (62), true), K::GateOn);
}

//==============================================================================
TEST (EnvelopeFamily, ParameterHandlerWritesUndoableValues)
{
    EnvelopeTestNetwork n ("envelope.ahdsr");
    ASSERT_NE (n.node, nullptr);
    ASSERT_EQ (n.node->getNumParameters(), 9);

    envelope::Factory::parameter_handler handler;
    EXPECT_FALSE (handler.setParameterValue (0, 5.0));         // no node yet

    handler.setNode (n.node);
    EXPECT_FALSE (handler.setParameterValue (99, 5.0));
    EXPECT_FALSE (handler.setParameterValue (-1, 5.0));
    EXPECT_DOUBLE_EQ (n.node->getParameter (0)->getValue(), 10.0);

    auto* um = n.node->getUndoManager();

    if (um != nullptr)
        um->beginNewTransaction();

    EXPECT_TRUE (handler.setParameterValue (0, 250.0));
    EXPECT_DOUBLE_EQ ((double) n.node->getParameter (0)->getTreeWithValue()["Value"], 250.0);

    if (um != nullptr)
    {
        um->undo();
        EXPECT_DOUBLE_EQ ((double) n.node->getParameter (0)->getTreeWithValue()["Value"], 10.0);
    }

    n.network = nullptr;
    EXPECT_FALSE (handler.setParameterValue (0, 1.0));
}

} // namespace vantra::envelope_tests

namespace vantra::envelope_tests
{

TEST (EnvelopeFamily, InANetworkTheOutputsReachTheirTargets)
{
    for (const auto* path : { "envelope.simple_ar", "envelope.ahdsr" })
    {
        SCOPED_TRACE (path);
        EnvelopeTestNetwork n (path);
        n.network->prepareToPlay (48000.0, 512);

        auto& list = n.envelope<P>()->getParameter();
        controltest::ValueRecorder cv, gate;
        cv.connect (*list.getOutputHolder (0));
        gate.connect (*list.getOutputHolder (1));

        std::vector<float> l (512, 1.0f), r (512, 1.0f);
        float* channels[] = { l.data(), r.data() };
        ProcessData d;
        d.channels = channels;
        d.numChannels = 2;
        d.numSamples = 512;

        n.node->process (d);
        EXPECT_TRUE (cv.get().empty() && gate.get().empty()) << "an inactive envelope sends nothing";

        auto on = noteOn (64);
        n.node->handleKobuEvent (on);
        n.node->process (d);

        // The first block: CV value, Gate 1, CV 0 (the ahdsr opens one step late: its first
        // block sends the gate at its end as well).
        const auto first = cv.get();
        EXPECT_TRUE (first.size() == 2 && first.front() > 0.0 && first.back() == 0.0) << first.size();
        EXPECT_EQ (gate.get(), std::vector<double> ({ 1.0 }));

        n.node->process (d);
        const auto second = cv.get();
        EXPECT_TRUE (second.size() == 3 && second.back() > 0.0) << second.size();
    }
}

} // namespace vantra::envelope_tests

namespace vantra::envelope_tests
{

TEST (EnvelopeFamily, AStoredGateOnOpensTheEnvelopeAfterALoadAndAfterEachPrepare)
{
    // The gate is held by the control alone (no note): a loaded network whose Gate shows "On"
    // must sound, and keep sounding when it is prepared again (a reset closes the gate).
    for (const auto* path : { "envelope.simple_ar", "envelope.ahdsr" })
    {
        SCOPED_TRACE (path);
        NodePropertyRegistry::ScopedReference registry;
        auto tree = juce::ValueTree::fromXml (juce::String (R"(
<Network ID="net">
  <Node ID="root" FactoryPath="container.chain">
    <Nodes>
      <Node ID="e" FactoryPath=")") + path + R"(">
        <Parameters><Parameter ID="Attack" Value="0.0"/><Parameter ID="Gate" Value="1.0"/></Parameters>
      </Node>
    </Nodes>
  </Node>
</Network>)");
        ASSERT_TRUE (tree.isValid());

        DspNetwork network (tree, nullptr);
        network.setNumChannels (2);
        ASSERT_TRUE (network.getCreationErrors().isEmpty()) << network.getCreationErrors().getFirst().message;

        for (const double rate : { 44100.0, 48000.0 })
        {
            SCOPED_TRACE (rate);
            network.prepareToPlay (rate, 512);

            float peak = 0.0f;

            // Two blocks: an envelope may open one step late.
            for (int block = 0; block < 2; ++block)
            {
                std::vector<float> l (512, 1.0f), r (512, 1.0f);
                float* channels[] = { l.data(), r.data() };
                ProcessData d;
                d.channels = channels;
                d.numChannels = 2;
                d.numSamples = 512;
                ASSERT_TRUE (network.process (d));

                for (const auto x : l)
                    peak = std::max (peak, std::abs (x));
            }

            EXPECT_GT (peak, 0.5f) << "the envelope stays closed although its Gate is on";
        }
    }
}

} // namespace vantra::envelope_tests
