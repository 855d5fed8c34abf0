// Wrapper nodes around compiled objects: creation (description, parameters, initialisation,
// runtime targets), bypass, frames by channel count, errors while preparing, and the
// modulation output of the mod node and its holder.

#include "InterpretedTestNodes.h"

#include "frontend/controller/NodePropertyRegistry.h"

#include <gtest/gtest.h>

namespace vantra
{

using namespace interpretedtest;

// Every test gets its own network and module. Nodes are locals of the test body, so they are
// destroyed before these members and can still reach both from their destructors.
struct InterpretedNodes : public ::testing::Test
{
    InterpretedNodes()
    {
        network.setNumChannels (2);
    }

    // T is the compiled object and W the wrapper around it. The cast down to W is unchecked and
    // relies on createNode having built that same W. The caller owns the result.
    template <typename T, typename W = InterpretedNode>
    std::unique_ptr<W> create (const juce::String& path = "test.scaler")
    {
        return std::unique_ptr<W> (static_cast<W*> (InterpretedNode::createNode<T, W> (&network, wrapperTree (path))));
    }

    // The object comes back as an untyped pointer, so this is only valid for a node created with
    // Scaler.
    static Scaler& scaler (InterpretedNode& n) { return *static_cast<Scaler*> (n.getOpaqueNode().getObjectPtr()); }

    NodePropertyRegistry::ScopedReference registry;
    // Declared before the network, which is given its address: members are destroyed in reverse
    // order, so the module outlives the network.
    Module module;
    DspNetwork network { juce::ValueTree ("Network"), &module };
};

TEST_F (InterpretedNodes, CreationGivesDescriptionParametersAndInitialisation)
{
    auto node = create<Scaler>();

    EXPECT_EQ (node->getNodeDescription(), "scales the signal");
    EXPECT_TRUE (node->isProcessingKobuEvent());
    EXPECT_FALSE (node->isPolyphonic());
    EXPECT_EQ (node->getObjectPtr(), node->getOpaqueNode().getObjectPtr());
    // Scaler stores the owner as void*, which loses the type. The expected pointer is converted to
    // the ObjectWithValueTree base first, because a base can sit at another address than the whole
    // node.
    EXPECT_EQ (scaler (*node).initialisedWith, static_cast<ObjectWithValueTree*> (node.get()));

    // The parameter exists in the tree with its default and its value reaches the object.
    ASSERT_EQ (node->getNumParameters(), 1);
    auto p = node->getValueTree().getChildWithName ("Parameters").getChildWithProperty ("ID", "Gain");
    ASSERT_TRUE (p.isValid());
    EXPECT_DOUBLE_EQ ((double) p["Value"], 1.0);
    ASSERT_EQ (node->createInternalParameterList().size(), 1);

    // The object is checked right after the property is set, so the change must arrive
    // synchronously, without a message loop.
    p.setProperty ("Value", 0.5, nullptr);
    EXPECT_FLOAT_EQ (scaler (*node).gain, 0.5f);

    // Not a runtime target: nothing joined.
    EXPECT_TRUE (module.calls.isEmpty());
    EXPECT_EQ (node->getRuntimeTargetProcessor(), nullptr);
}

TEST_F (InterpretedNodes, StoredParameterValueIsAppliedAtCreation)
{
    auto tree = wrapperTree ("test.scaler");
    juce::ValueTree parameters ("Parameters");
    parameters.appendChild (juce::ValueTree ("Parameter", { { "ID", "Gain" }, { "Value", 3.0 } }), nullptr);
    tree.appendChild (parameters, nullptr);

    // Calls createNode directly because create() builds its own tree, and this test needs one that
    // already stores a Gain of 3 in place of the default 1.
    std::unique_ptr<NodeBase> node (InterpretedNode::createNode<Scaler> (&network, tree));
    EXPECT_FLOAT_EQ (scaler (static_cast<InterpretedNode&> (*node)).gain, 3.0f);
    // The stored Gain entry is reused; a second one beside it would make this 2.
    EXPECT_EQ (tree.getChildWithName ("Parameters").getNumChildren(), 1);
}

TEST_F (InterpretedNodes, BypassedNodeLeavesAudioButStillHandlesEvents)
{
    auto node = create<Scaler>();
    node->getParameterTree (0).setProperty ("Value", 2.0, nullptr);

    float samples[4] { 1.0f, 1.0f, 1.0f, 1.0f };
    float* channels[] = { samples };
    ProcessData d;
    d.channels = channels;
    d.numChannels = 1;
    d.numSamples = 4;
    kobu::KobuEvent e;

    // Bypass is switched on through the tree property here and off through setBypassed below, so
    // both routes are covered.
    node->getValueTree().setProperty ("Bypassed", true, nullptr);
    EXPECT_TRUE (node->isBypassed());
    EXPECT_TRUE (node->obj.bypassed);

    node->process (d);
    node->reset();
    span<1> mono { 1.0f };
    node->processMonoFrame (mono);
    node->handleKobuEvent (e);

    // With a gain of 2, a sample that had been processed would read 2.
    EXPECT_FLOAT_EQ (samples[0], 1.0f);
    EXPECT_FLOAT_EQ (mono[0], 1.0f);
    EXPECT_EQ (scaler (*node).numResets, 0);
    EXPECT_EQ (scaler (*node).numEvents, 1);

    // The buffer still holds 1.0 from the bypassed block, so a single pass at gain 2 gives 2.0.
    node->setBypassed (false);
    node->process (d);
    EXPECT_FLOAT_EQ (samples[3], 2.0f);
}

TEST_F (InterpretedNodes, FramesGoByChannelCountAndOtherCountsDoNothing)
{
    auto node = create<Scaler>();
    node->getParameterTree (0).setProperty ("Value", 2.0, nullptr);

    struct Case { int numChannels; int framesExpected; float firstExpected; };
    const Case cases[] = { { 1, 1, 2.0f }, { 2, 1, 2.0f }, { 3, 0, 1.0f }, { 0, 0, 1.0f } };

    for (const auto& c : cases)
    {
        float frame[3] { 1.0f, 1.0f, 1.0f };
        // The node is shared by all cases and its counter keeps running, so only the difference
        // belongs to this call.
        const int before = scaler (*node).numFrames;
        node->processFrame (frame, c.numChannels);

        EXPECT_EQ (scaler (*node).numFrames - before, c.framesExpected) << c.numChannels;
        EXPECT_FLOAT_EQ (frame[0], c.firstExpected) << c.numChannels;
        // The third sample stays at 1 in every case: it lies outside a frame of one or two
        // channels, and a count of 3 is not processed at all.
        EXPECT_FLOAT_EQ (frame[2], 1.0f) << c.numChannels;
    }
}

TEST_F (InterpretedNodes, PrepareErrorsGoToTheNetworkAndAreClearedNextTime)
{
    auto node = create<Scaler>();
    auto other = create<Scaler> ("test.other");

    // Scaler accepts at most two channels, so 3 makes it raise ChannelCountDiffers with 2 expected
    // and 3 actual. The error must not leave prepare; it is looked up in the network under this
    // node.
    node->prepare ({ 48000.0, 512, 3 });
    other->prepare ({ 48000.0, 512, 2 });

    const auto errors = network.getErrors (node.get());
    ASSERT_EQ (errors.size(), 1);
    EXPECT_EQ (errors[0].code, Error::ChannelCountDiffers);
    EXPECT_EQ (errors[0].actual, 3);
    EXPECT_TRUE (network.getErrors (other.get()).isEmpty());

    // The node base still stored the specs; a good prepare clears the error.
    EXPECT_EQ (node->getCurrentSpecs().numChannels, 3);
    node->prepare ({ 48000.0, 512, 2 });
    EXPECT_TRUE (network.getErrors (node.get()).isEmpty());
    // Two prepares, one of them failed, leave a single reset. A reset after each would give 2.
    EXPECT_EQ (scaler (*node).numResets, 1);
}

TEST_F (InterpretedNodes, RuntimeTargetsAreJoinedOnlyByListedTypesAndLeftOnDestruction)
{
    struct Case { const char* property; bool joins; };
    const Case cases[] = { { "IsDynamicRuntimeTarget", true }, { "IsFixRuntimeTarget", true }, { "IsPolyphonic", false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.property);
        module.calls.clear();
        // Both lists are emptied for each case, otherwise the "listed" entry of an earlier case
        // could make the IsPolyphonic node join as well.
        NodePropertyRegistry::setNodeListForProperty ("IsDynamicRuntimeTarget", {});
        NodePropertyRegistry::setNodeListForProperty ("IsFixRuntimeTarget", {});
        // The registry entry is the part of the factory path after the dot: "listed" for
        // "test.listed".
        NodePropertyRegistry::addNodeWithProperty ("listed", c.property);

        auto node = create<Scaler> ("test.listed");
        // Fetched while the node exists, because the call recorded during its destruction is
        // compared with this address afterwards.
        auto* opaque = &node->getOpaqueNode();

        if (! c.joins)
        {
            EXPECT_TRUE (module.calls.isEmpty());
            EXPECT_EQ (node->getRuntimeTargetProcessor(), nullptr);
            // A node that never joined must not leave either, so the record has to stay empty
            // through the destruction.
            node = nullptr;
            EXPECT_TRUE (module.calls.isEmpty());
            continue;
        }

        ASSERT_EQ (module.calls.size(), 1);
        EXPECT_EQ (module.calls[0], std::make_pair (opaque, true));
        EXPECT_EQ (node->getRuntimeTargetProcessor(), &module);

        node = nullptr;
        ASSERT_EQ (module.calls.size(), 2);
        EXPECT_EQ (module.calls[1], std::make_pair (opaque, false));
    }
}

TEST_F (InterpretedNodes, DisconnectingByHandForgetsTheModule)
{
    NodePropertyRegistry::addNodeWithProperty ("listed", "IsFixRuntimeTarget");
    auto node = create<Scaler> ("test.listed");

    node->connectToRuntimeTargets (false);
    EXPECT_EQ (node->getRuntimeTargetProcessor(), nullptr);
    // Counted after the manual disconnect, so that any further call can only come from the
    // destructor.
    const int numCalls = module.calls.size();

    node = nullptr;
    EXPECT_EQ (module.calls.size(), numCalls);   // not left a second time
    NodePropertyRegistry::setNodeListForProperty ("IsFixRuntimeTarget", {});
}

//==============================================================================
TEST_F (InterpretedNodes, ModNodeSendsExactlyTheValuesItsObjectReports)
{
    auto node = create<Stepper, InterpretedModNode> ("test.stepper");
    Target::Ptr target = new Target();
    auto& t = static_cast<Target&> (*target);
    node->getParameterHolder()->setParameter (target.get());
    // Drops anything the connection itself may have sent, so that the list below holds only values
    // from processing.
    t.values.clear();

    auto& stepper = *static_cast<Stepper*> (node->getOpaqueNode().getObjectPtr());

    float sample = 0.0f;
    float* channels[] = { &sample };
    ProcessData d;
    d.channels = channels;
    d.numChannels = 1;
    d.numSamples = 1;
    kobu::KobuEvent e;
    span<1> mono { 0.0f };
    span<2> stereo { 0.0f, 0.0f };

    // Calls 1..6: a value only after the even ones (2, 4, 6), one per call.
    node->process (d);
    node->reset();
    node->processMonoFrame (mono);
    node->processStereoFrame (stereo);
    node->handleKobuEvent (e);
    node->processFrame (stereo.data(), 2);

    // Stepper counts a reset as a call too and reports its count divided by 10 on even counts: 2
    // gives 0.2, 4 gives 0.4 and 6 gives 0.6. The odd calls must not repeat the previous value.
    EXPECT_EQ (t.values, (std::vector<double> { 0.2, 0.4, 0.6 }));

    // Bypassed: only events still reach the object (and its value is sent).
    node->setBypassed (true);
    node->process (d);
    node->handleKobuEvent (e);
    // The bypassed block is not counted, so the event is call 7. That is odd, so Stepper reports
    // nothing and the list stays at three values.
    EXPECT_EQ (stepper.numCalls, 7);
    EXPECT_EQ (t.values.size(), 3u);

    node->setBypassed (false);
    stepper.silent = true;

    // These are calls 8 to 11. Without the silent flag, 8 and 10 would each have added a value.
    for (int i = 0; i < 4; ++i)
        node->process (d);

    EXPECT_EQ (t.values.size(), 3u);
}

TEST_F (InterpretedNodes, ModNodePreparesItsBaseFirstAndReportsErrors)
{
    auto node = create<Stepper, InterpretedModNode> ("test.stepper");
    EXPECT_FALSE (node->isNormalisedModulation());

    node->prepare ({ 44100.0, 256, 2 });
    // Stepper ignores the specs it is given, so the 256 must have been stored by the wrapper.
    EXPECT_EQ (node->getCurrentSpecs().blockSize, 256);
    EXPECT_TRUE (network.getErrors (node.get()).isEmpty());

    // The holder of a mod node is locked and a forwarder.
    EXPECT_TRUE (node->getParameterHolder()->isForwarder());
    EXPECT_TRUE (node->getParameterHolder()->getLock().isEnabled());
}

//==============================================================================
TEST (DynamicBaseHolder, WithoutTargetTheRangeIsUnitAndTheLastValueIsShown)
{
    parameter::dynamic_base_holder holder;
    const auto r = holder.getRange();
    EXPECT_DOUBLE_EQ (r.range.start, 0.0);
    EXPECT_DOUBLE_EQ (r.range.end, 1.0);
    EXPECT_DOUBLE_EQ (r.range.skew, 1.0);
    EXPECT_DOUBLE_EQ (r.range.interval, 0.0);
    EXPECT_FALSE (r.inverted);

    // With no target to receive it, the value is still kept for display.
    holder.call (0.3);
    EXPECT_DOUBLE_EQ (holder.getDisplayValue(), 0.3);
}

TEST (DynamicBaseHolder, SwappingTargetsResendsTheLastValueAndForwardersAreSeenThrough)
{
    parameter::dynamic_base_holder holder;
    Target::Ptr first = new Target(), second = new Target();
    auto& a = static_cast<Target&> (*first);
    auto& b = static_cast<Target&> (*second);

    // A source that has sent nothing yet leaves its new target at the target's own value.
    holder.setParameter (first.get());
    EXPECT_TRUE (a.values.empty());

    holder.call (0.25);
    EXPECT_EQ (a.values, std::vector<double> { 0.25 });
    // Setting a target sends it the last value even if it is already the current one, which adds a
    // second 0.25.
    holder.setParameter (first.get());
    EXPECT_EQ (a.values, (std::vector<double> { 0.25, 0.25 }));
    // Removes that repeat, so the next check reads as 0.25, then 0.5 sent, then 0.5 sent again.
    a.values = { 0.25 };

    holder.call (0.5);
    holder.setParameter (first.get());                    // the same target: kept, value again
    EXPECT_EQ (a.values, (std::vector<double> { 0.25, 0.5, 0.5 }));
    EXPECT_EQ (holder.getTarget(), first.get());

    // A forwarder handed over as target: its own target is taken instead.
    parameter::dynamic_base_holder forwarder;
    forwarder.setParameter (second.get());
    b.values.clear();

    holder.setParameter (&forwarder);
    EXPECT_EQ (holder.getTarget(), second.get());
    EXPECT_EQ (b.values, std::vector<double> { 0.5 });   // the display value of the old target

    // The old target was let go: only the test holds it.
    EXPECT_EQ (first->getReferenceCount(), 1);

    // Before this call the test, the forwarder and the holder each had a reference to the second
    // target. Clearing the holder's target releases one of the three.
    holder.setParameter (nullptr);
    EXPECT_EQ (holder.getTarget(), nullptr);
    EXPECT_EQ (second->getReferenceCount(), 2);           // the forwarder still holds it
}

TEST (DynamicBaseHolder, ANonForwarderPassesRangeUpdates)
{
    struct RangeTarget : public parameter::dynamic_base
    {
        // Only counts. The contents of the tree play no part in the result.
        void updateRange (const juce::ValueTree&) override { ++numUpdates; }
        int numUpdates = 0;
    };

    juce::ValueTree tree ("Parameter", { { "MinValue", 0.0 }, { "MaxValue", 2.0 } });

    for (const bool forwarder : { true, false })
    {
        // Only the second argument changes between the rounds. A forwarder keeps the range update
        // from its target, giving 0 updates, while a plain holder passes it on once.
        parameter::dynamic_base_holder holder (true, forwarder);
        parameter::dynamic_base::Ptr target = new RangeTarget();
        holder.setParameter (target.get());
        holder.updateRange (tree);
        EXPECT_EQ (static_cast<RangeTarget&> (*target).numUpdates, forwarder ? 0 : 1);
    }
}

} // namespace vantra
