// The crossfader node and its list of outputs: the values each output receives under the
// fade modes, the outputs following "NumParameters" and the node tree (with undo), the
// re-sending of the last values after a rebuild, and connections to nodes created later.

#include "ControlNetworkHelpers.h"
#include "nodegraph/parameter/dynamic_chain.h"
#include "nodegraph/parameter/list.h"
#include "nodegraph/parameter/plain.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vantra::control_tests
{

TEST (Xfader, ANewCrossfaderHasTwoOutputsAndFadesLinearly)
{
    ControlNetwork c;
    auto* xf = c.add (nodeTree ("xf", "control.xfader"));
    ASSERT_NE (xf, nullptr);

    EXPECT_EQ (xf->getNodeDescription(), "Apply a crossfade to multiple outputs");
    EXPECT_EQ (ControlNetwork::object (xf).getParameter().getNumOutputs(), 2);
    EXPECT_EQ (xf->getValueTree().getChildWithName ("SwitchTargets").getNumChildren(), 2);
    EXPECT_EQ (NodePropertyRegistry::getModeNamespace ("xfader"), "faders");

    for (auto* property : { "IsControlNode", "HasModeTemplateArgument", "OutsideSignalPath" })
        EXPECT_TRUE (NodePropertyRegistry::hasProperty ("xfader", property)) << property;

    for (auto* property : { "IsPolyphonic", "UseUnnormalisedModulation" })
        EXPECT_FALSE (NodePropertyRegistry::hasProperty ("xfader", property)) << property;

    // A cable node whose outputs are its own list: it has no single modulation output.
    auto* cable = dynamic_cast<InterpretedCableNode*> (xf);
    ASSERT_NE (cable, nullptr);
    EXPECT_TRUE (cable->isNormalisedModulation());
    EXPECT_FALSE (cable->isPolyphonic());
    EXPECT_EQ (cable->getParameterHolder(), nullptr);

    // The value is written to the parameter's tree and not to the node object, so this also covers
    // the way from a stored property to the outputs: 1 - 0.25 and 0.25.
    xf->getParameterTree (0).setProperty ("Value", 0.25, nullptr);
    EXPECT_EQ (ControlNetwork::lastValues (xf), (std::vector<double> { 0.75, 0.25 }));
}

TEST (Xfader, OutputsDriveTheConnectedParameters)
{
    ControlNetwork c;
    // Both targets exist before the crossfader is made, so its connections can resolve while it is
    // being created; the test of connections to later nodes covers the opposite order.
    auto* dry = c.add (nodeTree ("dry", "math.mul"));
    auto* wet = c.add (nodeTree ("wet", "math.mul"));

    auto tree = nodeTree ("xf", "control.xfader");
    // The order of the names is the order of the outputs: "dry" is driven by output 0 and "wet" by
    // output 1.
    tree.appendChild (switchTargets ({ "dry", "wet" }), nullptr);
    auto* xf = c.add (tree);

    xf->getParameterTree (0).setProperty ("Value", 0.25, nullptr);
    EXPECT_FLOAT_EQ (ControlNetwork::mulValue (dry), 0.75f);
    EXPECT_FLOAT_EQ (ControlNetwork::mulValue (wet), 0.25f);

    // A connection added later reaches its target at once.
    auto* third = c.add (nodeTree ("third", "math.mul"));
    // ValueTree is a handle to shared data, so an edit through this local copy reaches the node.
    // The new connection joins the one to "dry" in the first target, and output 0 then drives two
    // parameters.
    tree.getChildWithName ("SwitchTargets").getChild (0).getChildWithName ("Connections")
        .appendChild (juce::ValueTree ("Connection", { { "NodeId", "third" }, { "ParameterId", "Value" } }), nullptr);

    // At x = 1 output 0 falls to 1 - 1 = 0 and output 1 rises to 1; both parameters on output 0
    // have to follow.
    xf->getParameterTree (0).setProperty ("Value", 1.0, nullptr);
    EXPECT_FLOAT_EQ (ControlNetwork::mulValue (dry), 0.0f);
    EXPECT_FLOAT_EQ (ControlNetwork::mulValue (third), 0.0f);
    EXPECT_FLOAT_EQ (ControlNetwork::mulValue (wet), 1.0f);
}

TEST (Xfader, ModesChooseTheValuesOfTheOutputs)
{
    // "Switch" picks by x times the number of outputs: 0.49 x 2 = 0.98 stays on output 0, 0.5 x 2
    // = 1 moves to output 1, so the boundary belongs to the upper output. The "Threshold" row fits
    // output i being on from x = i / 4: 0, 0.25 and 0.5 are reached, 0.75 is not. Mode names are
    // case sensitive.
    const struct { const char* mode; int numOutputs; double x; std::vector<double> expected; } cases[] = {
        { "Linear", 2, 0.25, { 0.75, 0.25 } },
        { "Switch", 2, 0.49, { 1.0, 0.0 } },
        { "Switch", 2, 0.5, { 0.0, 1.0 } },
        { "Threshold", 4, 0.5, { 1.0, 1.0, 1.0, 0.0 } },
        { "linear", 2, 0.25, { 0.0, 0.0 } },       // not a mode: every output gets 0
        { "Bogus", 3, 0.5, { 0.0, 0.0, 0.0 } },
    };

    for (const auto& tc : cases)
    {
        SCOPED_TRACE (testing::Message() << tc.mode << ", " << tc.numOutputs << " outputs, x = " << tc.x);

        // A network of its own for each row, so no mode, count or recorded value carries over.
        ControlNetwork c;
        auto* xf = c.add (nodeTree ("xf", "control.xfader"));
        ControlNetwork::setProperty (xf, "NumParameters", tc.numOutputs);
        ControlNetwork::setProperty (xf, "Mode", tc.mode);

        // The value is set last, so the send being checked already uses the row's number of
        // outputs and mode.
        xf->getParameterTree (0).setProperty ("Value", tc.x, nullptr);
        EXPECT_EQ (ControlNetwork::lastValues (xf), tc.expected);
    }
}

TEST (Xfader, OnlyTheFirstNineOutputsReceiveValues)
{
    ControlNetwork c;
    auto* xf = c.add (nodeTree ("xf", "control.xfader"));
    ControlNetwork::setProperty (xf, "NumParameters", 10);
    ASSERT_EQ (ControlNetwork::object (xf).getParameter().getNumOutputs(), 10);

    // With ten outputs the linear peaks lie 1 / 9 apart, at i / 9. At 8 / 9 output 8 is at its
    // peak and output 7, one full step away, has just reached 0. All ten outputs exist; the limit
    // of nine applies to the values sent.
    ControlNetwork::object (xf).setValue (8.0 / 9.0);

    const auto values = ControlNetwork::lastValues (xf);
    ASSERT_EQ (values.size(), 9u) << "output 9 receives nothing";
    EXPECT_DOUBLE_EQ (values[8], 1.0) << "output 8 has its peak at 8 / 9";
    EXPECT_DOUBLE_EQ (values[7], 0.0);
}

TEST (Xfader, NumParametersAddsAndRemovesOutputsUndoably)
{
    ControlNetwork c;
    c.network.setUndoEnabled (true);
    auto* um = c.network.getUndoManager();
    ASSERT_NE (um, nullptr);
    auto* xf = c.add (nodeTree ("xf", "control.xfader"));
    auto targets = xf->getValueTree().getChildWithName ("SwitchTargets");
    auto& list = ControlNetwork::object (xf).getParameter();

    // The undo manager is passed with the property, so the children added or removed in response
    // can be undone along with it.
    ControlNetwork::setProperty (xf, "NumParameters", 4, um);
    ASSERT_EQ (targets.getNumChildren(), 4);

    // These handles keep the two children alive after their removal, which lets the test look at
    // them while detached and recognise them when they return.
    auto third = targets.getChild (2);
    auto fourth = targets.getChild (3);
    ControlNetwork::object (xf).setValue (0.5);

    // Without a new transaction, growing to 4 and shrinking to 2 would form one undo step, and
    // undo() would go back past the four outputs this test expects.
    um->beginNewTransaction();
    ControlNetwork::setProperty (xf, "NumParameters", 2, um);
    EXPECT_EQ (targets.getNumChildren(), 2);
    EXPECT_EQ (list.getNumOutputs(), 2);
    EXPECT_FALSE (third.getParent().isValid());
    EXPECT_FALSE (fourth.getParent().isValid());

    ASSERT_TRUE (um->undo());
    EXPECT_EQ (targets.getNumChildren(), 4);
    // ValueTree equality compares the underlying object and not its content, so this holds only if
    // the removed child itself came back, with anything stored in it, and not a fresh one.
    EXPECT_EQ (targets.getChild (2), third);
    EXPECT_EQ (list.getNumOutputs(), 4) << "the restored children rebuild the outputs";
}

TEST (Xfader, ARebuildSendsEveryOutputItsLastValueAgain)
{
    ControlNetwork c;
    auto* a = c.add (nodeTree ("a", "math.mul"));
    auto* b = c.add (nodeTree ("b", "math.mul"));

    auto tree = nodeTree ("xf", "control.xfader");
    tree.appendChild (switchTargets ({ "a", "b" }), nullptr);
    auto* xf = c.add (tree);
    auto& list = ControlNetwork::object (xf).getParameter();

    // Sends to output 1 alone; output 0 keeps the 1 it got from the fade at x = 0.
    list.callAt (1, 0.6);
    EXPECT_EQ (ControlNetwork::lastValues (xf), (std::vector<double> { 1.0, 0.6 })) << "value 0 sent (1, 0) at creation";

    // Both multipliers get a stale value, then a rebuild re-sends 1 and 0.6.
    a->getParameterTree (0).setProperty ("Value", 0.9, nullptr);
    // Writing to the targets directly bypasses the list, so its records stay at 1 and 0.6 while
    // the multipliers hold 0.9. The rebuild has to send for them to change.
    b->getParameterTree (0).setProperty ("Value", 0.9, nullptr);
    ASSERT_TRUE (list.rebuildOutputs());

    EXPECT_FLOAT_EQ (ControlNetwork::mulValue (a), 1.0f);
    EXPECT_FLOAT_EQ (ControlNetwork::mulValue (b), 0.6f);

    // With two outputs, 2 is the first index past the end and -1 lies before the start; neither
    // may extend the record.
    list.callAt (2, 1.0);
    list.callAt (-1, 1.0);
    EXPECT_EQ (list.getNumLastValues(), 2) << "indices beyond the outputs send and record nothing";
}

TEST (Xfader, AnOutputThatNeverSentGetsZeroAfterARebuild)
{
    // The least the list needs from an owner: a tree and no undo manager. With no crossfader
    // around it, nothing sends a first value at creation, so an output that never sent can be
    // observed.
    struct Owner : public ObjectWithValueTree
    {
        juce::ValueTree getValueTree() const override       { return tree; }
        juce::UndoManager* getUndoManager() const override  { return nullptr; }
        juce::ValueTree tree { "Node" };
    } owner;

    NodePropertyRegistry::ScopedReference registry;
    parameter::dynamic_list list;
    list.initialise (&owner);
    // The owner's tree began as a bare "Node", so the entry found here was added by initialise().
    // Changing its value is what creates the two outputs.
    owner.tree.getChildWithName ("Properties").getChildWithProperty ("ID", "NumParameters").setProperty ("Value", 2, nullptr);
    ASSERT_EQ (list.getNumOutputs(), 2);

    // Recording a value for output 1 fills the gap below it: there are now two records, and the
    // one for output 0 is 0.0 although nothing was sent to it.
    list.call<1> (0.6);
    EXPECT_EQ (list.getNumLastValues(), 2);
    EXPECT_EQ (list.getLastValue (0), 0.0);

    ASSERT_NE (list.getOutputHolder (0), nullptr);
    // The holder now shows 0.3 while the list still has 0.0 on record; the rebuild sends the
    // record, so 0.3 is replaced.
    list.getOutputHolder (0)->call (0.3);   // straight to the holder: not recorded
    ASSERT_TRUE (list.rebuildOutputs());

    // The holders are fetched again instead of being kept across the rebuild, since a pointer
    // taken before it may belong to an output that was replaced.
    auto* out0 = list.getOutputHolder (0);
    auto* out1 = list.getOutputHolder (1);
    ASSERT_TRUE (out0 != nullptr && out1 != nullptr);
    EXPECT_EQ (out0->getDisplayValue(), 0.0);
    EXPECT_EQ (out1->getDisplayValue(), 0.6);
}

TEST (Xfader, AStoredCrossfaderKeepsItsOutputs)
{
    ControlNetwork c;
    auto tree = nodeTree ("xf", "control.xfader");
    tree.appendChild (juce::ValueTree ("ModulationTargets"), nullptr);
    tree.appendChild (switchTargets ({ "", "" }), nullptr);
    juce::ValueTree properties ("Properties");
    // Deliberately at odds with the two stored targets: 3 against 2 shows which of them decides
    // the number of outputs on loading.
    properties.appendChild (juce::ValueTree ("Property", { { "ID", "NumParameters" }, { "Value", 3 } }), nullptr);
    tree.appendChild (properties, nullptr);

    auto* xf = c.add (tree);
    auto& list = ControlNetwork::object (xf).getParameter();

    EXPECT_EQ (list.getNumOutputs(), 2) << "the stored children count, not \"NumParameters\"";
    EXPECT_FALSE (tree.getChildWithName ("ModulationTargets").isValid());
    // Loading leaves the stored number alone; it is not corrected to match the two children.
    EXPECT_EQ ((int) tree.getChildWithName ("Properties").getChildWithProperty ("ID", "NumParameters")["Value"], 3);

    // It has to be a number other than 3: setting a ValueTree property to the value it already has
    // notifies no listener, so the children would not be reconciled.
    ControlNetwork::setProperty (xf, "NumParameters", 4);
    EXPECT_EQ (list.getNumOutputs(), 4) << "the next change reconciles the children";
}

TEST (Xfader, ConnectionsToNodesCreatedLaterResolveWhenTheNetworkIsPrepared)
{
    ControlNetwork c;
    auto tree = nodeTree ("xf", "control.xfader");
    tree.appendChild (switchTargets ({ "late", "" }), nullptr);
    auto* xf = c.add (tree);
    auto& list = ControlNetwork::object (xf).getParameter();

    auto* holder = list.getOutputHolder (0);
    ASSERT_NE (holder, nullptr);
    // The output itself exists at once, only without a target; a connection that cannot resolve
    // yet does not remove it.
    EXPECT_EQ (holder->getTarget(), nullptr);
    EXPECT_GT (c.network.getNumPendingCallbacks(), 0) << "the connection waits for its target";

    auto* late = c.add (nodeTree ("late", "math.mul"));
    // Preparing runs the waiting callbacks, and by now "late" exists for the connection to find.
    c.network.prepareToPlay (44100.0, 512);

    EXPECT_EQ (c.network.getNumPendingCallbacks(), 0);
    // Resolving may have rebuilt the outputs, so the earlier pointer is not used again.
    holder = list.getOutputHolder (0);
    ASSERT_NE (holder, nullptr);
    ASSERT_NE (holder->getTarget(), nullptr);

    xf->getParameterTree (0).setProperty ("Value", 0.2, nullptr);
    EXPECT_FLOAT_EQ (ControlNetwork::mulValue (late), 0.8f);
}

/** The target of a compiled output: remembers the value of its parameter 0. */
struct CompiledTarget
{
    // P is both the parameter number and the index into values, which has one slot: only P = 0 is
    // in range, and both connections of the test below use it.
    template <int P> void setParameter (double v) { values[P] = v; }
    double values[1] {};
};

TEST (Xfader, TheCompiledFormSendsThroughItsFixedConnections)
{
    using Target = CompiledTarget;
    using Outputs = parameter::list<parameter::plain<Target, 0>, parameter::plain<Target, 0>>;

    // At 0.25 "overlap" already has output 0 at full level while output 1 is at twice its linear
    // value, 0.5. "rms" takes square roots: sqrt (0.25) = 0.5 and sqrt (0.75), whose squares add
    // up to 1.
    const struct { const char* law; double x; double out0, out1; } cases[] = {
        { "linear", 0.25, 0.75, 0.25 },
        { "overlap", 0.25, 1.0, 0.5 },
        { "rms", 0.75, 0.5, std::sqrt (0.75) },
    };

    for (const auto& tc : cases)
    {
        SCOPED_TRACE (tc.law);
        NodePropertyRegistry::ScopedReference registry;
        Target t0, t1;
        // No fade yields -1, so a branch that failed to run would show up in the comparison.
        double out0 = -1.0, out1 = -1.0;

        // A generic lambda, because each law gives the crossfader a different type. The
        // connections come before setValue(), which sends straight through them.
        auto run = [&] (auto& xf)
        {
            xf.getParameter().template getParameter<0>().connect (t0);
            xf.getParameter().template getParameter<1>().connect (t1);
            xf.setValue (tc.x);
            out0 = t0.values[0];
            out1 = t1.values[0];
        };

        // The law is a template argument, fixed at compile time, so the name in the table can only
        // select one of these written-out types.
        if (juce::String (tc.law) == "linear")      { control::xfader<Outputs, faders::linear> xf; run (xf); }
        else if (juce::String (tc.law) == "overlap") { control::xfader<Outputs, faders::overlap> xf; run (xf); }
        else                                         { control::xfader<Outputs, faders::rms> xf; run (xf); }

        EXPECT_DOUBLE_EQ (out0, tc.out0);
        EXPECT_DOUBLE_EQ (out1, tc.out1);
    }
}

TEST (Xfader, NormalisedValuesAreScaledIntoEachTargetsRange)
{
    // With an interval of 1, 0.27 x 10 = 2.7 loses its remainder 0.7 and becomes 2, where rounding
    // to the nearest step would give 3. Inversion turns 0.25 into 0.75 before scaling. A skew of
    // 0.5 raises the proportion to the power 1 / 0.5, so 0.5 becomes 0.25 and the result is 20 +
    // 19980 x 0.25 = 5015.
    const struct { double start, end, interval, skew; bool inverted; double p, expected; } cases[] = {
        { 0.0, 10.0, 0.0, 1.0, false, 0.25, 2.5 },
        { 0.0, 10.0, 1.0, 1.0, false, 0.27, 2.0 },      // less its remainder by the interval
        { 0.0, 10.0, 0.0, 1.0, true, 0.25, 7.5 },
        { 20.0, 20000.0, 0.0, 0.5, false, 0.5, 20.0 + 19980.0 * 0.25 },
    };

    for (const auto& tc : cases)
    {
        ParameterRange r (juce::NormalisableRange<double> (tc.start, tc.end, tc.interval, tc.skew), tc.inverted);
        // A static function of the range and the proportion, so the scaling is checked without any
        // node or connection.
        EXPECT_DOUBLE_EQ (parameter::dynamic_chain<true>::scaleInto (r, tc.p), tc.expected);
    }
}

} // namespace vantra::control_tests
