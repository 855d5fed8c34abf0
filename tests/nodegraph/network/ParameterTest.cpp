// Node parameters: a stored list checked against the type's definitions, the value flow
// (tree, asynchronous calls, prepare), ranges by script, the bypass parameter, the chains that
// fan a value out (scaled, with their limit of targets) and connecting by drag description.

#include "NetworkModelHelpers.h"

#include "nodegraph/parameter/dynamic_chain.h"
#include "nodegraph/ranges/RangeHelpers.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

namespace vantra
{

using namespace modeltest;

namespace
{
    /** A node whose type defines the parameters Freq, Gain and Q, recording what it is set to. */
    struct ThreeParameterNode : public NodeBase
    {
        // The definitions must be complete before createParameters() runs at the end. It matches
        // the stored list against them and sends the values through the setters, so the values
        // array already holds the result when construction is done.
        ThreeParameterNode (DspNetwork* n, juce::ValueTree t) : NodeBase (n, std::move (t))
        {
            juce::Array<parameter::Definition> list;

            for (auto* id : { "Freq", "Gain", "Q" })
            {
                parameter::Definition d;
                d.descriptor.setId (id);
                d.descriptor.min = 0.0f;
                d.descriptor.max = 10.0f;
                d.descriptor.defaultValue = 1.0f;
                // The size is read before the add, so Freq gets slot 0, Gain slot 1 and Q slot 2.
                // The slots keep this order whatever the order of the stored tree. The pointer
                // leads into the node itself, which therefore has to stay where it is while its
                // parameters exist.
                d.setterObject = &values[(size_t) list.size()];
                // The lambda captures nothing: the slot to write to comes in as the untyped
                // pointer set above, so the cast has to match the element type of the values
                // array.
                d.setter = [] (void* o, double v) { *static_cast<double*> (o) = v; };
                list.add (d);
            }

            createParameters (list);
        }

        void process (ProcessData&) override        {}
        void processFrame (float*, int) override    {}
        void reset() override                       {}

        // Starts at zero, which is no parameter's default here, so a 1.0 in a slot shows that the
        // default was really sent.
        std::array<double, 3> values {};
    };

    /** A bypassable node that counts how often its bypass state was set. */
    struct BypassRecorder : public NodeBase
    {
        using NodeBase::NodeBase;

        void process (ProcessData&) override        {}
        void processFrame (float*, int) override    {}
        void reset() override                       {}
        // The base class changes the state first, then the guard is sampled while the caller is
        // still inside its change. Reading guardFlag after the call would show only that it is up
        // again.
        void setBypassed (bool b) override          { NodeBase::setBypassed (b); ++numCalls; guardSeen = guardFlag; }

        int numCalls = 0;
        // Starts as true, so that a check for false fails if setBypassed() was not called at all.
        bool guardSeen = true;
    };

    // A chain target with a range of its own that keeps what it is sent. The chain tests read the
    // value back with getDisplayValue(), after any conversion the chain made.
    struct Recorded : public parameter::dynamic_base
    {
        // An interval of 0 means a continuous range. The inversion is passed beside the JUCE
        // range, which has no such flag.
        Recorded (double start, double end, double interval = 0.0, bool inverted = false)
        {
            juce::NormalisableRange<double> r (start, end, interval);
            setRange (ParameterRange (r, inverted));
        }

        void call (double v) noexcept override      { lastValue.store (v); ++numCalls; }

        int numCalls = 0;
    };
} // namespace

TEST (ParameterList, AStoredListThatDiffersIsReportedPerIndexAndCompleted)
{
    // Declared before the network, so it is destroyed after it.
    NodePropertyRegistry::ScopedReference registry;
    // The second argument is the network's holder; with nullptr the network runs without one, and
    // so without a holder's lock.
    DspNetwork network (juce::ValueTree ("Network", { { "ID", "n" } }), nullptr);

    auto tree = treeOf ("eq", "test.eq");
    juce::ValueTree stored ("Parameters");
    // Gain is stored at index 0 and Freq at index 1, the reverse of the definitions, and Q is left
    // out: two indices that differ and one that is missing.
    stored.appendChild (juce::ValueTree ("Parameter", { { "ID", "Gain" }, { "Value", 4.0 } }), nullptr);
    stored.appendChild (juce::ValueTree ("Parameter", { { "ID", "Freq" }, { "Value", 2.0 } }), nullptr);
    tree.appendChild (stored, nullptr);

    // The tree must have its Parameters child by now, because the comparison takes place in the
    // node's constructor.
    ThreeParameterNode node (&network, tree);
    auto& errors = network.getErrorHandler();

    EXPECT_EQ (errors.getNumReports(), 3) << "indices 0 and 1 differ, index 2 has no stored child";
    // The three reports leave a single entry for the node.
    ASSERT_EQ (network.getErrors (&node).size(), 1);
    EXPECT_EQ (network.getErrors (&node)[0].code, (int) Error::InitialisationFailed);
    // The text is compared exactly, including the comma and blank after the last name and the two
    // blanks before a line break. The stored names come in stored order, the expected ones in the
    // order of the definitions.
    EXPECT_EQ (errors.getCustomMessage(),
               "Error when loading eq: Wrong parameter list in XML data:  \n> `Gain`, `Freq`,   \n"
               "Expected parameter list:  \n> `Freq`, `Gain`, `Q`, ");

    ASSERT_EQ (node.getNumParameters(), 3);
    // A ValueTree is a handle to shared data, so what the node appended to its tree shows up in
    // this one too.
    EXPECT_EQ (stored.getChild (2)["ID"].toString(), "Q") << "the missing one is appended";
    // Values are matched by ID and not by index: Freq is stored second, yet its 2.0 lands in slot
    // 0, the slot of its definition.
    EXPECT_DOUBLE_EQ (node.values[0], 2.0) << "Freq keeps its stored value";
    EXPECT_DOUBLE_EQ (node.values[1], 4.0);
    EXPECT_DOUBLE_EQ (node.values[2], 1.0);

    // The parameters follow their trees' order.
    EXPECT_EQ (node.getParameter (0)->getId(), "Gain");
    EXPECT_EQ (node.getParameter (2)->getId(), "Q");

    // The network keeps the difference in its own list, once.
    ASSERT_EQ (network.getParameterListErrors().size(), 1);
    EXPECT_EQ (network.getParameterListErrors()[0].nodeId, "eq");
    EXPECT_EQ (network.getParameterListErrors()[0].message, errors.getCustomMessage());
    EXPECT_TRUE (network.getCreationErrors().isEmpty()) << "the node was built";

    // An empty stored list is filled without a report.
    DspNetwork other (juce::ValueTree ("Network", { { "ID", "o" } }), nullptr);
    // This network has an error handler of its own, so its count starts at 0 and not at the 3 from
    // above.
    ThreeParameterNode fresh (&other, treeOf ("eq", "test.eq"));
    EXPECT_EQ (other.getErrorHandler().getNumReports(), 0);
    EXPECT_TRUE (other.getParameterListErrors().isEmpty());
    EXPECT_EQ (fresh.getNumParameters(), 3);
}

// A container clears its children's errors before it prepares them, so error 8 leaves the
// error handler and the network processes as before; the difference stays in the network's
// list of parameter-list errors, where a check of the network finds it.
TEST (ParameterList, TheDifferenceOutlivesAPreparationWithoutStoppingTheNetwork)
{
    NodePropertyRegistry::ScopedReference registry;
    // Volume is stored alone, which is less than core.gain defines, so loading is enough to bring
    // the report.
    DspNetwork network (parseNetwork (R"(
<Network ID="n">
  <Node ID="n" FactoryPath="container.chain">
    <Nodes>
      <Node ID="g" FactoryPath="core.gain"><Parameters><Parameter ID="Volume" Value="-6.0"/></Parameters></Node>
    </Nodes>
  </Node>
</Network>)"), nullptr);

    // This has to be checked before prepareToPlay(), which empties the handler.
    EXPECT_FALSE (network.getErrorHandler().isEmpty()) << "reported while loading";

    // prepareToPlay() takes a rate and a block size but no channel count, so the count is set
    // first.
    network.setNumChannels (1);
    network.prepareToPlay (44100.0, 64);
    EXPECT_TRUE (network.getErrorHandler().isEmpty()) << "cleared by the chain's preparation";

    ASSERT_EQ (network.getParameterListErrors().size(), 1);
    EXPECT_EQ (network.getParameterListErrors()[0].nodeId, "g");
    // Only the start is compared, up to the stored list. The rest depends on the parameters
    // core.gain defines, which this test does not pin down.
    EXPECT_TRUE (network.getParameterListErrors()[0].message.startsWith ("Error when loading g: Wrong parameter list in XML data:  \n> `Volume`, "))
        << network.getParameterListErrors()[0].message;

    // The block has the 64 samples the network was prepared for. The test looks at the return
    // value of process(), not at the rendered samples.
    float samples[64];
    std::fill (std::begin (samples), std::end (samples), 0.5f);
    float* channels[1] = { samples };
    ProcessData data;
    data.channels = channels;
    data.numChannels = 1;
    data.numSamples = 64;
    EXPECT_TRUE (network.process (data)) << "the network still processes";
}

// Freq goes through both ways of setting it: the asynchronous call reaches the node but leaves the
// tree at the default 1.0, the synchronous one writes both. getValue follows the node's value and
// not the tree's, so it gives 0.5 while the tree still says 1.0.
TEST (ParameterValues, TheTreeAndTheDynamicParameterCarryTheValue)
{
    NodePropertyRegistry::ScopedReference registry;
    DspNetwork network (juce::ValueTree ("Network", { { "ID", "n" } }), nullptr);
    ThreeParameterNode node (&network, treeOf ("eq", "test.eq"));
    auto* freq = node.getParameter ("Freq");
    auto& m = freq->getScriptMethods();

    m.call ("setValueAsync", { 0.5 });
    EXPECT_DOUBLE_EQ (node.values[0], 0.5);
    EXPECT_DOUBLE_EQ ((double) freq->getTreeWithValue()["Value"], 1.0) << "the tree is not written";
    EXPECT_DOUBLE_EQ ((double) m.call ("getValue", {}), 0.5);

    m.call ("setValueSync", { 3.0 });
    EXPECT_DOUBLE_EQ ((double) freq->getTreeWithValue()["Value"], 3.0);
    EXPECT_DOUBLE_EQ (node.values[0], 3.0);

    // Prepare sends the current values again, but not to automated parameters.
    node.values = {};
    node.getParameter ("Gain")->getTreeWithValue().setProperty ("Automated", true, nullptr);
    // A marker outside the range of 0 to 10: if prepare() sent Gain's value in spite of the
    // Automated mark, the 1.0 would overwrite it. Freq's slot was cleared to 0, so its 3.0 can
    // only come from prepare().
    node.values[1] = -1.0;
    node.prepare ({ 44100.0, 64, 1 });
    EXPECT_DOUBLE_EQ (node.values[0], 3.0);
    EXPECT_DOUBLE_EQ (node.values[1], -1.0);

    EXPECT_EQ (m.call ("getId", {}).toString(), "Freq");
    EXPECT_EQ (freq->getScriptMethods().getConstant ("MidPoint").toString(), "MidPoint");

    // Ranges by script.
    m.call ("setRangeProperty", { "MaxValue", 20.0 });
    m.call ("setRangeProperty", { "Value", 9.0 });
    EXPECT_DOUBLE_EQ ((double) freq->getTreeWithValue()["MaxValue"], 20.0);
    EXPECT_DOUBLE_EQ ((double) freq->getTreeWithValue()["Value"], 3.0) << "only range properties";

    // The object is empty, so each property falls back to its default instead of keeping what was
    // set: the maximum goes from 20 to 1. The var takes shared ownership of the new object.
    m.call ("setRangeFromObject", { juce::var (new juce::DynamicObject()) });
    const auto r = RangeHelpers::getDoubleRange (freq->getTreeWithValue());
    EXPECT_DOUBLE_EQ (r.range.start, 0.0);
    EXPECT_DOUBLE_EQ (r.range.end, 1.0);
    EXPECT_DOUBLE_EQ (r.range.interval, 0.0);
    EXPECT_DOUBLE_EQ (r.range.skew, 1.0);
    EXPECT_FALSE (r.inverted);

    auto object = m.call ("getRangeObject", {});
    EXPECT_DOUBLE_EQ ((double) object["MaxValue"], 1.0);
    EXPECT_EQ (object["Inverted"], juce::var (false));
}

TEST (ParameterValues, AValueThatIsNotFiniteNeverReachesTheNode)
{
    // A script's NaN, or a cable from a node that computed one, must not make the node compute
    // with it (a network file cannot store such a value): the node keeps the value it had.
    NodePropertyRegistry::ScopedReference registry;
    DspNetwork network (juce::ValueTree ("Network", { { "ID", "n" } }), nullptr);
    ThreeParameterNode node (&network, treeOf ("eq", "test.eq"));
    auto* freq = node.getParameter ("Freq");
    // The baseline for the loop: the node, the parameter and the tree all hold 3.0, so a value
    // that slips through shows in whichever of them took it.
    freq->setValueSync (3.0);

    // HUGE_VAL is infinity with IEEE doubles, so the loop covers NaN and both infinities.
    for (const auto v : { std::numeric_limits<double>::quiet_NaN(), HUGE_VAL, -HUGE_VAL })
    {
        SCOPED_TRACE (v);

        freq->setValueAsync (v);
        freq->setValueSync (v);
        // The direct call goes past the parameter's own setters, so the check for finite values
        // has to hold at the dynamic parameter as well.
        freq->getDynamicParameter()->call (v);

        EXPECT_DOUBLE_EQ (node.values[0], 3.0);
        EXPECT_DOUBLE_EQ (freq->getValue(), 3.0);
        EXPECT_DOUBLE_EQ ((double) freq->getTreeWithValue()["Value"], 3.0) << "the tree stays one that loads again";
    }

    // Far beyond the range of 0 to 10, and still passed on unchanged: the filter is for values
    // that are not finite and does no clamping.
    freq->setValueAsync (1.0e30);
    EXPECT_DOUBLE_EQ (node.values[0], 1.0e30) << "a finite value is the node's to limit";
}

TEST (ParameterValues, TheNetworkTreeTestLooksAboveTheTree)
{
    juce::ValueTree network ("Network");
    juce::ValueTree node ("Node");
    network.appendChild (node, nullptr);

    // The tree itself does not count, only what it sits in: a Network without a parent gives
    // false, a Node inside a Network true, and a Node on its own false.
    EXPECT_FALSE (Parameter::isInNetworkTree (network));
    EXPECT_TRUE (Parameter::isInNetworkTree (node));
    EXPECT_FALSE (Parameter::isInNetworkTree (juce::ValueTree ("Node")));
}

namespace
{
    /** Two multiplying nodes, "m" and "n", in a chain of a network with the holder; prepared
        when asked.
    */
    DspNetwork::Ptr makeTwoNodeNetwork (TestHolder& holder, bool prepared)
    {
        // The network gets the holder's address, so the holder has to outlive it. Callers declare
        // the holder first for this reason.
        DspNetwork::Ptr network (new DspNetwork (parseNetwork (R"(
<Network ID="net">
  <Node ID="net" FactoryPath="container.chain">
    <Nodes>
      <Node ID="m" FactoryPath="math.mul">
        <Parameters><Parameter ID="Value" MinValue="0.0" MaxValue="1.0" Value="0.5"/></Parameters>
      </Node>
      <Node ID="n" FactoryPath="math.mul">
        <Parameters><Parameter ID="Value" MinValue="0.0" MaxValue="1.0" Value="0.25"/></Parameters>
      </Node>
    </Nodes>
  </Node>
</Network>)"), &holder));

        if (prepared)
        {
            network->setNumChannels (2);
            network->prepareToPlay (48000.0, 512);
        }

        return network;
    }
}

TEST (ParameterValues, ANewDynamicParameterIsSwappedUnderTheHoldersLockOrMarkedOnIt)
{
    // Called during the swap, it notes how the holder's lock stood.
    struct LockProbe : public parameter::dynamic_base
    {
        explicit LockProbe (kobu::ReadWriteSpinLock& l) : lock (l) {}

        // setDynamicParameter() sends the stored 0.5 to the new parameter before the swap ends, so
        // this runs inside the swap and sees the lock as it stands at that moment.
        void call (double) noexcept override
        {
            marked = lock.isWriteInProgress();
            writeLocked = lock.isWriteLockedByCurrentThread();
            ++numCalls;
        }

        kobu::ReadWriteSpinLock& lock;
        bool marked = false, writeLocked = false;
        int numCalls = 0;
    };

    // Before the network is prepared nobody reads the parameter: the swap only raises the
    // lock's mark; once it is prepared the swap holds the write side.
    for (const bool prepared : { false, true })
    {
        SCOPED_TRACE (prepared ? "prepared" : "not prepared");
        NodePropertyRegistry::ScopedReference registry;
        TestHolder holder;
        const auto network = makeTwoNodeNetwork (holder, prepared);
        ASSERT_EQ (network->isPrepared(), prepared);

        auto* node = network->getNodeWithId ("m");
        ASSERT_NE (node, nullptr);
        auto& lock = holder.getNetworkLock();
        // The test holds a reference of its own, so the probe's fields can be read whatever the
        // network does with its reference.
        juce::ReferenceCountedObjectPtr<LockProbe> probe (new LockProbe (lock));
        node->getParameter (0)->setDynamicParameter (probe.get());

        ASSERT_EQ (probe->numCalls, 1) << "the stored value reaches the new parameter at once";
        // Mark and write lock are separate states. While a prepared network holds the write side,
        // isWriteInProgress() is false, so exactly one of the two flags is expected in each round.
        EXPECT_EQ (probe->marked, ! prepared);
        EXPECT_EQ (probe->writeLocked, prepared);
        EXPECT_FALSE (lock.isWriteInProgress()) << "lowered after the swap";
        EXPECT_FALSE (lock.isWriteLockedByCurrentThread());
    }
}

TEST (ParameterValues, ASwapThatTheNewParameterStartsInTurnKeepsTheOuterSwapsMark)
{
    // Its first call swaps the parameter of another node (as a macro that rebuilds its
    // targets does), then notes how the holder's lock stood once that swap is done.
    struct NestingProbe : public parameter::dynamic_base
    {
        NestingProbe (kobu::ReadWriteSpinLock& l, Parameter& other) : lock (l), inner (other) {}

        void call (double) noexcept override
        {
            // Only the first call starts an inner swap. Later calls are counted and return, so
            // they neither swap again nor overwrite the two flags.
            if (numCalls++ > 0)
                return;

            // The outer swap is still under way here. In a prepared network this thread already
            // holds the write side, so the inner swap must be able to enter it again without
            // blocking on itself.
            inner.setDynamicParameter (new parameter::dynamic_base());
            // Read after the inner swap has returned and before the outer one ends. An inner swap
            // that simply cleared the mark, instead of restoring what it found, would give false
            // here.
            markedAfterInner = lock.isWriteInProgress();
            writeLockedAfterInner = lock.isWriteLockedByCurrentThread();
        }

        kobu::ReadWriteSpinLock& lock;
        Parameter& inner;
        bool markedAfterInner = false, writeLockedAfterInner = false;
        int numCalls = 0;
    };

    for (const bool prepared : { false, true })
    {
        SCOPED_TRACE (prepared ? "prepared" : "not prepared");
        NodePropertyRegistry::ScopedReference registry;
        TestHolder holder;
        const auto network = makeTwoNodeNetwork (holder, prepared);
        ASSERT_EQ (network->isPrepared(), prepared);

        auto* a = network->getNodeWithId ("m");
        auto* b = network->getNodeWithId ("n");
        ASSERT_NE (a, nullptr);
        ASSERT_NE (b, nullptr);

        auto& lock = holder.getNetworkLock();
        juce::ReferenceCountedObjectPtr<NestingProbe> probe (new NestingProbe (lock, *b->getParameter (0)));
        a->getParameter (0)->setDynamicParameter (probe.get());

        // At least one call and not exactly one, since the probe counts further calls too.
        ASSERT_GE (probe->numCalls, 1);
        EXPECT_EQ (probe->markedAfterInner, ! prepared) << "the inner swap lowered the outer swap's mark";
        EXPECT_EQ (probe->writeLockedAfterInner, prepared) << "the inner swap left the outer swap's write side";
        EXPECT_FALSE (lock.isWriteInProgress()) << "lowered once both swaps are done";
        EXPECT_FALSE (lock.isWriteLockedByCurrentThread());
    }
}

TEST (BypassParameter, EnablesInsideItsRangeAndBypassesOutside)
{
    NodePropertyRegistry::ScopedReference registry;
    DspNetwork network (juce::ValueTree ("Network", { { "ID", "n" } }), nullptr);
    BypassRecorder node (&network, treeOf ("b", "test.b"));
    NodeBase::DynamicBypassParameter bypass (&node);

    // With no range set, the node is enabled from 0.5 to 1.0, both ends included. NaN lies in no
    // range and so bypasses.
    const struct { double value; bool bypassed; } cases[] = {
        { 0.5, false }, { 1.0, false }, { 0.75, false }, { 0.49, true }, { 1.01, true },
        { std::numeric_limits<double>::quiet_NaN(), true }, { 0.0, true },
    };

    for (const auto& c : cases)
    {
        bypass.call (c.value);
        EXPECT_EQ (node.isBypassed(), c.bypassed) << c.value;
        EXPECT_FALSE (node.guardSeen) << "the guard is down while the bypass changes";
        EXPECT_TRUE (node.guardFlag) << "and up again afterwards";
    }
}

TEST (DynamicChains, ScaledChainsConvertIntoEachTargetsRange)
{
    parameter::dynamic_chain<true> chain;
    // The source's range, from which scaled targets are converted: a value is first taken as its
    // share of 0 to 1.
    chain.updateRange (juce::ValueTree ("Parameter", { { "MinValue", 0.0 }, { "MaxValue", 1.0 } }));

    parameter::dynamic_base::Ptr stepped (new Recorded (0.0, 100.0, 10.0));
    parameter::dynamic_base::Ptr inverted (new Recorded (0.0, 1.0, 0.0, true));
    parameter::dynamic_base::Ptr raw (new Recorded (0.0, 100.0));

    // The second argument says whether the target is unscaled: false converts into the target's
    // range, true passes the source value through as it is.
    ASSERT_TRUE (chain.addTarget (stepped, false));
    ASSERT_TRUE (chain.addTarget (inverted, false));
    ASSERT_TRUE (chain.addTarget (raw, true));

    // 0.45 of the range 0 to 100 is 45, and with a step of 10 it becomes 40. Rounding to the
    // nearest step, halves up, would give 50.
    chain.call (0.45);
    EXPECT_DOUBLE_EQ (stepped->getDisplayValue(), 40.0) << "45 floored to a multiple of 10";
    EXPECT_DOUBLE_EQ (raw->getDisplayValue(), 0.45) << "an unscaled target gets the raw value";

    // The inverted target runs from 1 down to 0, so 0.75 arrives as 1 - 0.75 = 0.25.
    chain.call (0.75);
    EXPECT_DOUBLE_EQ (inverted->getDisplayValue(), 0.25);

    // The thirty-third target is refused.
    parameter::dynamic_chain<false> full;

    for (int i = 0; i < parameter::dynamic_chain<false>::maxTargets; ++i)
        EXPECT_TRUE (full.addTarget (new Recorded (0.0, 1.0), true));

    EXPECT_FALSE (full.addTarget (new Recorded (0.0, 1.0), true));
    EXPECT_EQ (full.getNumTargets(), 32);
}

TEST (DynamicChains, ASourceWithMoreTargetsThanAChainHoldsConnectsThirtyTwoAndReports)
{
    NodePropertyRegistry::ScopedReference registry;
    juce::String xml = R"(<Network ID="n"><Node ID="n" FactoryPath="container.chain"><Parameters>
                          <Parameter ID="Macro" MinValue="0.0" MaxValue="1.0" Value="0.0"><Connections>)";

    for (int i = 0; i < 33; ++i)
        xml << "<Connection NodeId=\"m" << i << "\" ParameterId=\"Value\"/>";

    xml << "</Connections></Parameter></Parameters><Nodes>";

    // The nodes store no parameters, so each starts at the default of math.mul, 1.0, and its empty
    // list brings no report.
    for (int i = 0; i < 33; ++i)
        xml << "<Node ID=\"m" << i << "\" FactoryPath=\"math.mul\"/>";

    xml << "</Nodes></Node></Network>";

    DspNetwork network (juce::ValueTree::fromXml (xml), nullptr);
    auto* root = network.getRootNode();
    auto* macro = root->getParameter ("Macro");
    ASSERT_NE (macro, nullptr);

    // The error is filed under the node that owns the source parameter, not under the target that
    // was refused.
    const auto errors = network.getErrors (root);
    ASSERT_EQ (errors.size(), 1);
    EXPECT_EQ (errors[0].code, (int) Error::ModSourceCountExceeded);
    EXPECT_EQ (errors[0].expected, 32);
    EXPECT_EQ (errors[0].actual, 33);

    macro->setValueSync (0.5);
    // Counting starts at m0, so m31 is the thirty-second target, the last one accepted, and m32
    // the first one refused. Had m32 been connected, it would hold the macro's 0.5 and not its
    // default.
    EXPECT_DOUBLE_EQ (network.getNodeWithId ("m31")->getParameterValue (0), 0.5);
    EXPECT_DOUBLE_EQ (network.getNodeWithId ("m32")->getParameterValue (0), 1.0) << "the refused one is left alone";
}

TEST (DynamicChains, AScaledChainSnapsTheSourceValueToTheSourcesStepBeforeScaling)
{
    // The macro's own range 0 ... 1 in steps of 0.1 is no identity range: 0.45 counts as 0.4
    // of it, which each target receives in its own range.
    NodePropertyRegistry::ScopedReference registry;
    DspNetwork network (parseNetwork (R"(
<Network ID="n">
  <Node ID="n" FactoryPath="container.chain">
    <Parameters>
      <Parameter ID="Macro" MinValue="0.0" MaxValue="1.0" StepSize="0.1" Value="0.0">
        <Connections>
          <Connection NodeId="a" ParameterId="Value"/>
          <Connection NodeId="b" ParameterId="Value"/>
        </Connections>
      </Parameter>
    </Parameters>
    <Nodes>
      <Node ID="a" FactoryPath="math.mul"/>
      <Node ID="b" FactoryPath="math.mul"/>
    </Nodes>
  </Node>
</Network>)"), nullptr);

    auto* macro = network.getRootNode()->getParameter ("Macro");
    ASSERT_NE (macro, nullptr);

    // 0.45 lies between steps; 1.0, 0.3 and 0.7 lie on steps (in binary a hair below them,
    // which is no reason to take the step below).
    struct Case { double sent, received; };

    // 0.45 / 0.1 is 4.5, so step 4 is taken and 0.4 arrives. In doubles 0.3 / 0.1 gives
    // 2.9999999999999996, and a plain floor would take step 2 and send 0.2; 0.7 would become 0.6
    // in the same way.
    for (const auto c : { Case { 0.45, 0.4 }, Case { 1.0, 1.0 }, Case { 0.3, 0.3 }, Case { 0.7, 0.7 } })
    {
        macro->setValueSync (c.sent);

        // A multiple of 0.1 is not exact in binary, hence the tolerance. It is far smaller than a
        // step, so a value on the wrong step still fails.
        for (auto id : { "a", "b" })
            EXPECT_NEAR (network.getNodeWithId (id)->getParameterValue (0), c.received, 1.0e-9) << id << " at " << c.sent;
    }
}

namespace
{
    /** The first sample of each channel that an impulse reaches after the network processed it. */
    std::vector<int> impulseArrivals (DspNetwork& network)
    {
        network.setNumChannels (2);
        network.prepareToPlay (44100.0, 2048);

        // The impulse sits at sample 0, so the index where it is found is the delay in samples.
        // The block of 2048 samples is about 46 ms at 44,100 Hz, and a longer delay would count as
        // no arrival.
        std::vector<float> l (2048, 0.0f), r (2048, 0.0f);
        l[0] = r[0] = 1.0f;
        float* channels[] = { l.data(), r.data() };
        ProcessData d;
        d.channels = channels;
        d.numChannels = 2;
        d.numSamples = 2048;
        // EXPECT and not ASSERT, because GoogleTest's fatal assertions need a function that
        // returns void.
        EXPECT_TRUE (network.process (d));

        std::vector<int> arrivals;

        for (const auto* c : { &l, &r })
        {
            // The first sample above half the impulse's height counts as the arrival, so small
            // residue before it is passed over. A channel without such a sample gives -1.
            const auto it = std::find_if (c->begin(), c->end(), [] (float x) { return std::abs (x) > 0.5f; });
            arrivals.push_back (it == c->end() ? -1 : (int) std::distance (c->begin(), it));
        }

        return arrivals;
    }
}

TEST (ParameterConnections, AValueOnATargetsStepArrivesOnThatStep)
{
    // The Haas node's Position steps by 0.1. A value on a step, sent through a connection, must
    // delay as the same value stored on the node does (1.0 once arrived as 0.9, 0.1 as 0).
    NodePropertyRegistry::ScopedReference registry;

    for (const double v : { 1.0, 0.5, 0.3, 0.1, -0.3, -1.0 })
    {
        SCOPED_TRACE (v);
        DspNetwork connected (parseNetwork (R"(
<Network ID="n">
  <Node ID="n" FactoryPath="container.chain">
    <Parameters>
      <Parameter ID="Pos" MinValue="-1.0" MaxValue="1.0" Value="0.0">
        <Connections><Connection NodeId="h" ParameterId="Position"/></Connections>
      </Parameter>
    </Parameters>
    <Nodes><Node ID="h" FactoryPath="fx.haas"/></Nodes>
  </Node>
</Network>)"), nullptr);

        auto tree = parseNetwork (R"(
<Network ID="d">
  <Node ID="d" FactoryPath="container.chain">
    <Nodes><Node ID="h" FactoryPath="fx.haas">
      <Parameters><Parameter ID="Position" MinValue="-1.0" MaxValue="1.0" Value="0.0"/></Parameters>
    </Node></Nodes>
  </Node>
</Network>)");
        // The value is set in the tree before the network is built from it, so the node loads it
        // as a stored value. Setting it as a double also spares it the way through text.
        tree.getChild (0).getChildWithName ("Nodes").getChild (0).getChildWithName ("Parameters").getChild (0).setProperty ("Value", v, nullptr);
        DspNetwork direct (tree, nullptr);

        auto* pos = connected.getRootNode()->getParameter ("Pos");
        ASSERT_NE (pos, nullptr);
        // Sent before impulseArrivals() prepares the network, so both networks go into preparation
        // with their position already set.
        pos->setValueSync (v);

        const auto expected = impulseArrivals (direct);
        ASSERT_EQ (expected.size(), 2u);
        // None of the positions is 0, so the two sides must differ. Without this check, two
        // networks that delay nothing would also compare as equal.
        EXPECT_NE (expected[0], expected[1]) << "the stored position delays one side";
        EXPECT_EQ (impulseArrivals (connected), expected);
    }
}

TEST (ParameterConnections, AConnectionFromASourceThatDoesNotResolveLeavesTheParameterFree)
{
    NodePropertyRegistry::ScopedReference registry;
    DspNetwork network (parseNetwork (R"(
<Network ID="n">
  <Node ID="n" FactoryPath="container.chain">
    <Parameters><Parameter ID="Macro" MinValue="0.0" MaxValue="1.0" Value="0.3"/></Parameters>
    <Nodes><Node ID="target" FactoryPath="math.mul"/></Nodes>
  </Node>
</Network>)"), nullptr);

    auto* target = network.getNodeWithId ("target")->getParameter ("Value");
    // A parameter that has no Automated property counts as free, hence the default of false.
    auto automated = [target] { return (bool) target->getTreeWithValue().getProperty ("Automated", false); };

    // Builds the description of a drag: the source node's ID and the name of its parameter. The
    // returned var shares ownership of the object, so nothing has to delete it.
    auto drag = [] (const char* id, const char* parameter)
    {
        auto* o = new juce::DynamicObject();
        o->setProperty ("ID", id);
        o->setProperty ("ParameterId", parameter);
        return juce::var (o);
    };

    // A void result means that no connection was made. The mark is checked as well, since a
    // parameter marked without a source would get no values on prepare() and none from a cable
    // either.
    EXPECT_TRUE (target->addConnectionFrom (drag ("nobody", "Macro")).isVoid());
    EXPECT_FALSE (automated()) << "no source, no mark";

    EXPECT_TRUE (target->addConnectionFrom (drag ("target", "Value")).isVoid()) << "not to itself";
    EXPECT_FALSE (automated());

    auto connection = target->addConnectionFrom (drag ("n", "Macro"));
    EXPECT_TRUE (connection.isObject());
    EXPECT_TRUE (automated());
    // The target starts at its default of 1.0, so 0.3 shows that the macro's present value is sent
    // on connecting, without waiting for the macro to move.
    EXPECT_DOUBLE_EQ (network.getNodeWithId ("target")->getParameterValue (0), 0.3) << "the macro drives it";

    // A description that is no object disconnects.
    EXPECT_TRUE (target->addConnectionFrom ("n.Macro").isVoid());
    EXPECT_FALSE (automated());
    // The connection is stored with its source, under the Macro parameter of the root node, so
    // that is where its removal shows. A Connections child that is gone altogether also counts 0
    // children.
    EXPECT_EQ (network.getRootTree().getChildWithName ("Parameters").getChild (0).getChildWithName ("Connections").getNumChildren(), 0);
}

} // namespace vantra
