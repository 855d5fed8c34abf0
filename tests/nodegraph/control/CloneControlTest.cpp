// The control nodes that feed a clone container and their output, the clone holder: finding
// the connected parameter in every clone, the range scaling of normalised values, the errors
// of a connection outside a container or into another clone than the first, disconnecting,
// and what the clone pack, the clone cable and the clone forward node send to each clone.

#include "CloneControlNetwork.h"

#include "frontend/controller/NodePropertyRegistry.h"
#include "nodegraph/container/CloneNode.h"

namespace vantra::clonecontroltest
{

namespace
{
    kobu::KobuEvent noteOn (int number)
    {
        return kobu::KobuEvent (kobu::KobuEvent::Type::NoteOn, 1, (uint8_t) number, 100);
    }

    // The size check leaves only this helper, which keeps the loop inside the vector while the
    // calling test goes on. Failures are reported at these lines, so callers that check several
    // times add a SCOPED_TRACE.
    void expectValues (const std::vector<double>& actual, const std::vector<double>& expected, double tolerance = 1e-9)
    {
        ASSERT_EQ (actual.size(), expected.size());

        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_NEAR (actual[i], expected[i], tolerance) << "clone " << i;
    }
} // namespace

//==============================================================================
TEST (CloneHolder, FindsTheConnectedParameterInEveryCloneAndRegistersWithTheContainer)
{
    CloneSetup s;
    s.mode = "Spread";
    s.numClones = 5;
    // The constructor already prepares the network, and that makes the connection, so the holder
    // has its targets from here on.
    CloneControlNetwork n (s);

    auto& h = n.holder();
    auto& clone = n.as<CloneNode> ("clone");
    ASSERT_EQ (h.getNumCloneTargets(), 5);

    // Pointer equality shows that the holder addresses the clones' own parameters, in clone order,
    // although only "g0" is named in the connection.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (h.getCloneTarget (i), n.node ("g" + juce::String (i))->getParameter ("Value")->getDynamicParameter());

    EXPECT_EQ (h.getCloneNode(), n.node ("clone"));
    EXPECT_EQ (clone.getCloneManager().getNumListeners(), 1) << "the cable hears the clone count";
    EXPECT_EQ (n.object<Cable>().getNumClones(), 5) << "told at once when it connected";

    // "Spread", Value 1, gamma 0 over 5 clones.
    n.object<Cable>().setValue (1.0);
    // Each clone gets i / (n - 1): clone 1 of 5 gets 1 / 4 = 0.25. The target range is 0 to 1, so
    // scaling leaves the values as they are.
    expectValues (n.received(), { 0.0, 0.25, 0.5, 0.75, 1.0 });

    // The container's count reaches the cable: fewer clones, and the spread is recomputed.
    n.setParameter ("clone", "NumClones", 3.0);
    EXPECT_EQ (n.object<Cable>().getNumClones(), 3);
    // With three clones the divisor is 2, giving 0, 0.5 and 1. Clones 3 and 4 are past the count
    // and keep 0.75 and 1.0 from the send before.
    expectValues (n.received(), { 0.0, 0.5, 1.0, 0.75, 1.0 });
}

TEST (CloneHolder, ScalesNormalisedValuesIntoEachTargetRange)
{
    struct Case { const char* range; double sent; double expected; };

    // First row: 1 + 0.5 * 10 = 6, which stays because steps are multiples of 3 counted from zero;
    // counted from the minimum they would be 1, 4, 7 and 10. Third row: the skew gives 0.25 ^ (1 /
    // 2) = 0.5, times 10 is 5. Fourth row: 5.5 holds 18 whole steps of 0.3, so 5.4 arrives.
    const Case cases[] = {
        { R"(MinValue="1.0" MaxValue="11.0" StepSize="3.0")",  0.5,  6.0 },
        { R"(MinValue="10.0" MaxValue="0.0")",                 0.2,  8.0 },   // inverted 0 ... 10
        { R"(MinValue="0.0" MaxValue="10.0" SkewFactor="2.0" StepSize="1.0")", 0.25, 5.0 },
        { R"(MinValue="0.0" MaxValue="10.0" StepSize="0.3")",  0.55, 5.4 },   // the step cuts downward
        { R"(MinValue="0.0" MaxValue="1.0")",                  0.37, 0.37 },  // the unit range passes
    };

    for (const auto& c : cases)
    {
        CloneSetup s;
        // "Fixed" gives each clone the input itself, so a difference between sent and received
        // value comes from the range scaling alone.
        s.mode = "Fixed";
        s.numClones = 2;
        s.targetRange = c.range;
        CloneControlNetwork n (s);

        n.object<Cable>().setValue (c.sent);
        expectValues (n.received(), { c.expected, c.expected });
        // The holder stores 0.5 where the clone received 6.0. A stored value can therefore be sent
        // again later and scaled by the range valid then.
        EXPECT_DOUBLE_EQ (n.holder().getLastValue (1), c.sent) << "the last value is kept before scaling";
    }
}

// A range edited after the targets were listed counts from the next value on, also in a
// clone whose edit rebuilds nothing (only the first clone's parameters are connected), and
// also where each clone's copies of two connected parameters share one chain.
TEST (CloneHolder, ScalesIntoTheRangeEachTargetHasWhenTheValueIsSent)
{
    struct Case
    {
        juce::StringArray edited;
        bool twoTargets;
        std::vector<double> expectedG, expectedH;
    };

    // An edited target has the range 0 to 10 and turns 0.3 into 3.0, an unedited one passes 0.3
    // on. In the last row only "h0" is edited, so "g0" in the same chain must still receive 0.3:
    // ranges belong to the single parameters, not to the chain.
    const Case cases[] = {
        { { "g1" },             false, { 0.3, 3.0 }, {} },
        { { "g0" },             false, { 3.0, 0.3 }, {} },
        { { "g0", "g1" },       false, { 3.0, 3.0 }, {} },
        { { "g1", "h1" },       true,  { 0.3, 3.0 }, { 0.3, 3.0 } },
        { { "h0" },             true,  { 0.3, 0.3 }, { 3.0, 0.3 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.edited.joinIntoString (", ") + (c.twoTargets ? " (two targets)" : ""));
        CloneSetup s;
        s.mode = "Fixed";
        s.numClones = 2;
        s.secondTarget = c.twoTargets;
        CloneControlNetwork n (s);

        // Writes the new maximum straight into the parameter's tree. The network is not prepared
        // again, so the following send has to work with the edited range without that help.
        for (const auto& id : c.edited)
            n.node (id)->getParameter ("Value")->getTreeWithValue().setProperty ("MaxValue", 10.0, nullptr);

        n.object<Cable>().setValue (0.3);
        expectValues (n.received ("g"), c.expectedG);

        if (c.twoTargets)
            expectValues (n.received ("h"), c.expectedH);
    }
}

TEST (CloneHolder, ReportsAConnectionOutsideAContainerAndStaysDisconnected)
{
    // The error stays wherever the source stands: before its target, the target's own
    // preparation comes after the connection was made.
    for (const bool sourceFirst : { false, true })
    {
        SCOPED_TRACE (sourceFirst ? "source first" : "source last");
        CloneSetup s;
        s.target = "outside";
        s.outsideNode = true;
        s.sourceFirst = sourceFirst;
        CloneControlNetwork n (s);

        // The error is shown at the node that was connected to, not at the source.
        EXPECT_EQ (n.errorCode ("outside"), 23);
        EXPECT_TRUE (n.errorText ("outside").contains ("Can't connect clone source to uncloned node")) << n.errorText ("outside");
        // A refused connection leaves nothing half made: no target, no clone targets and no
        // listener at the container.
        EXPECT_EQ (n.holder().getTarget(), nullptr);
        EXPECT_EQ (n.holder().getNumCloneTargets(), 0);
        EXPECT_EQ (n.as<CloneNode> ("clone").getCloneManager().getNumListeners(), 0);

        // Prepared again, the network still shows it.
        n.prepare (48000.0, 256, 1);
        EXPECT_EQ (n.errorCode ("outside"), 23);
    }
}

TEST (CloneHolder, AConnectionIntoAnotherCloneReachesNoCloneUntilTheFirstIsConnected)
{
    for (const bool sourceFirst : { false, true })
    {
        SCOPED_TRACE (sourceFirst ? "source first" : "source last");
        CloneSetup s;
        s.mode = "Fixed";
        s.target = "g1";
        s.sourceFirst = sourceFirst;
        CloneControlNetwork n (s);

        // Here the error sits on the container, not on the connected node "g1".
        EXPECT_EQ (n.errorCode ("clone"), 23);
        EXPECT_TRUE (n.errorText ("clone").contains ("You need to connect the first clone")) << n.errorText ("clone");
        EXPECT_EQ (n.holder().getNumCloneTargets(), 0);

        // Goes through the node's parameter while no clone can be reached. The 0.6 is kept and
        // turns up in the clones after the reconnection below.
        n.setParameter ("src", "Value", 0.6);
        // The 0.0 is the value the clones were created with, so even "g1", the node named by the
        // connection, got nothing.
        expectValues (n.received(), { 0.0, 0.0, 0.0, 0.0 });

        // Reconnected to the first clone, the message goes and the stored values arrive.
        auto connection = n.node ("src")->getValueTree().getChildWithName ("ModulationTargets").getChild (0);
        // Changes the target in the existing connection instead of adding a second one. The
        // network is then prepared again before the connection is checked.
        connection.setProperty ("NodeId", "g0", nullptr);
        n.prepare (44100.0, 512, 1);

        EXPECT_EQ (n.errorCode ("clone"), 0) << n.errorText ("clone");
        EXPECT_EQ (n.holder().getNumCloneTargets(), 4);
        // One stored value per clone, because the cable learned the container's count of four.
        EXPECT_EQ (n.holder().getNumLastValues(), 4);
        EXPECT_EQ (n.holder().getTarget(), n.node ("g0")->getParameter ("Value")->getDynamicParameter());
        expectValues (n.received(), { 0.6, 0.6, 0.6, 0.6 });
    }
}

TEST (CloneHolder, DisconnectingDropsTheTargetsOfTheOldConnection)
{
    CloneSetup s;
    s.mode = "Fixed";
    CloneControlNetwork n (s);
    auto& clone = n.as<CloneNode> ("clone");

    n.object<Cable>().setValue (0.4);
    expectValues (n.received(), { 0.4, 0.4, 0.4, 0.4 });

    // Removing the connection from the tree has to take effect at once: the checks below run
    // without another prepare.
    n.node ("src")->getValueTree().getChildWithName ("ModulationTargets").removeAllChildren (nullptr);

    EXPECT_EQ (n.holder().getTarget(), nullptr);
    EXPECT_EQ (n.holder().getNumCloneTargets(), 0);
    EXPECT_EQ (clone.getCloneManager().getNumListeners(), 0);
    // The container holds two separate registrations, one for the clone count and one at this
    // broadcaster. Both must go, or the container would still notify a source that is no longer
    // connected.
    EXPECT_EQ (clone.cloneChangeBroadcaster.getNumListeners(), 0);

    // The cable takes the new input although it has no targets left. A pointer kept to an old
    // parameter would show as 0.9 in place of 0.4.
    n.object<Cable>().setValue (0.9);
    {
        SCOPED_TRACE ("no send reaches the old parameters");
        expectValues (n.received(), { 0.4, 0.4, 0.4, 0.4 });
    }
}

TEST (CloneHolder, StoresValuesByCloneIndexAndSendsThemAgainAfterARebuild)
{
    CloneSetup s;
    s.mode = "Fixed";
    CloneControlNetwork n (s);
    auto& h = n.holder();
    // 0.5 serves as a marker written directly into the clones. It differs from the zeros the
    // holder has stored, so a value sent by the holder can be told from one left alone.
    n.setReceived (0.5);

    // Valid indices run from 0 to maxClones - 1, so these two calls lie just outside either end.
    h.callEachClone (-1, 0.9);
    h.callEachClone (parameter::clone_holder::maxClones, 0.9);
    {
        SCOPED_TRACE ("outside the room: neither stored nor sent");
        expectValues (n.received(), { 0.5, 0.5, 0.5, 0.5 });
    }

    // One call reaches one clone, so the markers in clones 0 to 2 stay. The number of stored
    // values is already 4 from the cable's own send.
    h.callEachClone (3, 0.8);
    EXPECT_EQ (h.getNumLastValues(), 4);
    expectValues (n.received(), { 0.5, 0.5, 0.5, 0.8 });

    // The number of stored values is the highest index used plus one, 6 + 1 = 7, although only
    // four clones exist to receive them.
    h.callEachClone (6, 0.7);
    EXPECT_EQ (h.getNumLastValues(), 7) << "an index past the clones only stores";

    // A rebuild (the container announces new clones) sends the stored values again.
    n.setReceived (0.5);
    // Clones 0 to 2 return to 0.0, the value the cable sent with its input at 0, and clone 3
    // returns to 0.8. The markers vanish because the holder sends what it stored, not what the
    // parameters held.
    h.rebuildCloneTargets (nullptr);
    expectValues (n.received(), { 0.0, 0.0, 0.0, 0.8 });
}

TEST (CloneHolder, SeveralConnectionsGiveEachCloneOneChainOverItsCopies)
{
    CloneSetup s;
    s.mode = "Fixed";
    s.numClones = 3;
    s.secondTarget = true;
    s.secondRange = R"(MinValue="0.0" MaxValue="10.0")";
    CloneControlNetwork n (s);

    // Two connected parameters in three clones make three targets, not six: each clone's "g" and
    // "h" are reached through one chain.
    ASSERT_EQ (n.holder().getNumCloneTargets(), 3);

    n.object<Cable>().setValue (0.3);
    expectValues (n.received ("g"), { 0.3, 0.3, 0.3 });
    // The chain hands the same 0.3 to both parameters, and each scales it by its own range: 0.3 *
    // 10 = 3.0 for "h".
    expectValues (n.received ("h"), { 3.0, 3.0, 3.0 });
}

TEST (CloneHolder, AChainOfOneTargetIsThatTarget)
{
    CloneSetup s;
    s.targetRange = R"(MinValue="0.0" MaxValue="10.0")";
    CloneControlNetwork n (s);

    // With a single connection no chain is put around the parameter, even though its range is not
    // the unit range. Code that compares target pointers can rely on this.
    EXPECT_EQ (n.holder().getTarget(), n.node ("g0")->getParameter ("Value")->getDynamicParameter());
}

//==============================================================================
TEST (CloneCable, RegistersItsNodeTypeAndParameters)
{
    CloneSetup s;
    CloneControlNetwork n (s);
    auto* node = n.node ("src");

    EXPECT_EQ (node->getNodeDescription(), "Send different values to cloned nodes");
    ASSERT_EQ (node->getNumParameters(), 3);
    // The parameter indices are part of what is checked: "Value" has index 1, as in the clone
    // pack.
    EXPECT_EQ (node->getParameter (0)->getId(), "NumClones");
    EXPECT_EQ (node->getParameter (1)->getId(), "Value");
    EXPECT_EQ (node->getParameter (2)->getId(), "Gamma");
    EXPECT_TRUE (node->isProcessingKobuEvent());
    EXPECT_TRUE (dynamic_cast<InterpretedCableNode*> (node)->isNormalisedModulation());

    // The registry is asked by the node's id without the "control." prefix of its factory path.
    for (const char* property : { "OutsideSignalPath", "IsControlNode", "HasModeTemplateArgument", "IsCloneCableNode", "IsProcessingKobuEvent" })
        EXPECT_TRUE (NodePropertyRegistry::hasProperty ("clone_cable", property)) << property;

    // The setup writes no "Mode" property, so this is the default.
    EXPECT_EQ (n.object<Cable>().getLogic().getModeProperty().getValue(), "Spread");
}

TEST (CloneCable, ANoteOnSetsTheInputToTheNoteFrequencyInTheHarmonicModes)
{
    CloneSetup s;
    s.mode = "Harmonics";
    CloneControlNetwork n (s);
    auto* node = n.node ("src");

    auto e = noteOn (69);
    node->handleKobuEvent (e);
    // Note 69 is 440 Hz, and 440 / 20000 = 0.022 becomes the input. "Harmonics" multiplies it by i
    // + 1, so clone 3 gets 4 * 0.022 = 0.088.
    expectValues (n.received(), { 0.022, 0.044, 0.066, 0.088 });

    // An octave below, an octave of coarse detune up: the same input.
    n.setReceived (0.0);
    auto detuned = noteOn (57);
    // Note 57 is 220 Hz, and twelve semitones up make 440 Hz. Without the detune the input would
    // be 0.011.
    detuned.setCoarseDetune (12);
    node->handleKobuEvent (detuned);
    EXPECT_NEAR (n.object<Cable>().getLastInput(), 0.022, 1e-12);

    // A note-off changes nothing; in "Spread" a note-on changes nothing either.
    n.setReceived (0.0);
    auto off = kobu::KobuEvent (kobu::KobuEvent::Type::NoteOff, 1, 80, 0);
    node->handleKobuEvent (off);
    expectValues (n.received(), { 0.0, 0.0, 0.0, 0.0 });

    setMode (node, "Spread");
    // Note 81 is 880 Hz and would set the input to 0.044 in "Harmonics".
    auto other = noteOn (81);
    node->handleKobuEvent (other);
    EXPECT_NEAR (n.object<Cable>().getLastInput(), 0.022, 1e-12);
    // The zeros also show that neither the mode change nor the note caused a send: "Spread" with
    // the input 0.022 would have put values near 0.5 into the clones.
    expectValues (n.received(), { 0.0, 0.0, 0.0, 0.0 });
}

TEST (CloneCable, TakesItsCloneCountFromTheParameterOrTheContainer)
{
    CloneSetup s;
    s.mode = "Fixed";
    CloneControlNetwork n (s);
    auto& cable = n.object<Cable>();
    auto& h = n.holder();

    cable.setNumClones (200.0);
    EXPECT_EQ (cable.getNumClones(), 128);
    // The holder stores a value for each of the 128 indices, although the container has only four
    // clones.
    EXPECT_EQ (h.getNumLastValues(), 128) << "every one of the 128 clones was sent";

    // Fractions are cut, not rounded, and the count never falls below 1.
    cable.setNumClones (2.7);
    EXPECT_EQ (cable.getNumClones(), 2);
    cable.setNumClones (0.0);
    EXPECT_EQ (cable.getNumClones(), 1);

    cable.setGamma (-0.5);
    EXPECT_DOUBLE_EQ (cable.getGamma(), 0.0);
    cable.setGamma (3.0);
    EXPECT_DOUBLE_EQ (cable.getGamma(), 1.0);

    // "Toggle" and a mode text that names no mode ignore the container's count.
    setMode (n.node ("src"), "Toggle");
    cable.numClonesChanged (3);
    EXPECT_EQ (cable.getNumClones(), 1);

    setMode (n.node ("src"), "NoSuchMode");
    cable.numClonesChanged (3);
    EXPECT_EQ (cable.getNumClones(), 1);

    // The count set through the parameter is still taken without a mode, so the send below covers
    // all four clones. The marker 0.5 makes the expected zeros visible as values really sent.
    cable.setNumClones (4.0);
    n.setReceived (0.5);
    cable.setValue (0.7);
    {
        SCOPED_TRACE ("without a mode every clone gets 0");
        expectValues (n.received(), { 0.0, 0.0, 0.0, 0.0 });
    }

    // With a valid mode the container's count is followed again.
    setMode (n.node ("src"), "Fixed");
    cable.numClonesChanged (2);
    EXPECT_EQ (cable.getNumClones(), 2);
}

//==============================================================================
TEST (ClonePack, SendsSliderTimesInputToEachCloneWithASlider)
{
    CloneSetup s;
    s.sourcePath = "control.clone_pack";
    s.numClones = 3;
    CloneControlNetwork n (s);

    auto* node = n.node ("src");
    EXPECT_EQ (node->getNodeDescription(), "control cloned parameters with a slider pack");
    ASSERT_EQ (node->getNumParameters(), 2);
    EXPECT_EQ (node->getParameter (1)->getId(), "Value");
    EXPECT_TRUE (NodePropertyRegistry::hasProperty ("clone_pack", "IsCloneCableNode"));

    auto& pack = n.object<Pack>();
    auto& node3 = pack.getWrappedObject();
    EXPECT_EQ (node3.getNumClones(), 3) << "the container's count";

    auto* sliders = pack.getDataHolder().getInternalData();
    ASSERT_NE (sliders, nullptr);
    // More sliders than clones, so the clone count is what limits the sends.
    sliders->setNumSliders (8);

    for (int i = 0; i < 8; ++i)
        sliders->setValue (i, 0.1f * (float) (i + 1), juce::dontSendNotification);

    // Filling the sliders sent nothing, as their notification was switched off. This call
    // multiplies each by 1.0; the wider tolerance allows for the sliders' float values, as 0.1f is
    // not exactly 0.1.
    node3.setValue (1.0);
    expectValues (n.received(), { 0.1, 0.2, 0.3 }, 1e-6);
    EXPECT_EQ (n.holder().getNumLastValues(), 3) << "sliders beyond the clone count are not sent";

    // A change of one slider arrives as its event and as the pack handed over again, which
    // sends every clone with a slider.
    n.setReceived (0.0);
    // Clones 0 and 2 were reset to 0 and get 0.1 and 0.3 back, which shows that more than the
    // changed slider was sent.
    sliders->setValue (1, 0.5f, juce::sendNotificationSync);
    expectValues (n.received(), { 0.1, 0.5, 0.3 }, 1e-6);

    // The event alone sends the changed clone; a slider past the clones sends nothing.
    n.setReceived (0.0);
    // Slider 6 exists but has no clone. The next event concerns only the displayed index, so it
    // sends nothing even though clone 0 exists.
    node3.onComplexDataEvent (kobu::ComplexDataUIUpdaterBase::EventType::ContentChange, 6);
    node3.onComplexDataEvent (kobu::ComplexDataUIUpdaterBase::EventType::DisplayIndex, 0);
    expectValues (n.received(), { 0.0, 0.0, 0.0 });
    node3.onComplexDataEvent (kobu::ComplexDataUIUpdaterBase::EventType::ContentChange, 2);
    expectValues (n.received(), { 0.0, 0.0, 0.3 }, 1e-6);
}

TEST (ClonePack, ALargerCountSendsOnlyTheAddedClones)
{
    // Runs without a network: the holder has no targets, and its stored values show what the pack
    // sent.
    control::clone_pack<parameter::clone_holder> pack;
    juce::ReferenceCountedObjectPtr<kobu::SliderPackData> sliders (new kobu::SliderPackData());
    sliders->setNumSliders (4);

    for (int i = 0; i < 4; ++i)
        sliders->setValue (i, 0.25f * (float) (i + 1), juce::dontSendNotification);

    pack.setExternalData (brel::ExternalData (sliders.get()), 0);
    EXPECT_EQ (pack.getLookupSize(), 4);

    auto& h = pack.getParameter();
    pack.setValue (1.0);
    EXPECT_EQ (h.getNumLastValues(), 1) << "one clone at first";

    pack.setNumClones (3.0);
    EXPECT_EQ (h.getNumLastValues(), 3);
    // Slider 2 holds 0.25 * 3 = 0.75, times the input 1.0.
    EXPECT_DOUBLE_EQ (h.getLastValue (2), 0.75);

    pack.setNumClones (6.0);
    // Six clones but four sliders: the smaller number limits the send.
    EXPECT_EQ (h.getNumLastValues(), 4) << "only clones with a slider";

    pack.setNumClones (200.0);
    EXPECT_EQ (pack.getNumClones(), 128);
    pack.setNumClones (-3.0);
    EXPECT_EQ (pack.getNumClones(), 1);

    // Empty data detaches the pack, so the lookup size falls to 0. The stored 0.25 would become
    // 0.5 * 0.25 = 0.125 if the old sliders were still read.
    pack.setExternalData (brel::ExternalData(), 0);
    EXPECT_EQ (pack.getLookupSize(), 0);
    pack.setValue (0.5);
    EXPECT_DOUBLE_EQ (h.getLastValue (0), 0.25) << "without a pack nothing is sent";
}

//==============================================================================
TEST (CloneForward, SendsItsInputUnscaledToEveryClone)
{
    CloneSetup s;
    s.sourcePath = "control.clone_forward";
    s.targetRange = R"(MinValue="20.0" MaxValue="20000.0")";
    CloneControlNetwork n (s);

    auto* node = n.node ("src");
    EXPECT_EQ (node->getNodeDescription(), "forwards the unscaled input parameter to all clones");
    EXPECT_FALSE (dynamic_cast<InterpretedCableNode*> (node)->isNormalisedModulation());
    EXPECT_TRUE (NodePropertyRegistry::hasProperty ("clone_forward", "UseUnnormalisedModulation"));
    EXPECT_TRUE (NodePropertyRegistry::isUnscaledParameter (node->getParameter ("Value")->getTreeWithValue()));

    auto& forward = n.object<Forward>();
    forward.setValue (0.7);
    // Scaled into 20 to 20000, 0.7 would arrive as 20 + 0.7 * 19980 = 14006. The raw value arrives
    // instead, although it lies below the range's minimum.
    expectValues (n.received(), { 0.7, 0.7, 0.7, 0.7 });

    forward.setValue (440.0);
    expectValues (n.received(), { 440.0, 440.0, 440.0, 440.0 });

    // Fewer active clones, then more: every clone up to the count is sent again.
    n.setParameter ("clone", "NumClones", 2.0);
    // Also clears the two clones that stayed active. They must get 440 again when the count grows,
    // unlike in the clone pack, which sends only the added clones.
    n.setReceived (0.0);
    n.setParameter ("clone", "NumClones", 4.0);
    expectValues (n.received(), { 440.0, 440.0, 440.0, 440.0 });

    forward.setNumClones (3.8);
    EXPECT_EQ (forward.getNumClones(), 3);
    forward.setNumClones (500.0);
    EXPECT_EQ (forward.getNumClones(), 128);
}

} // namespace vantra::clonecontroltest
