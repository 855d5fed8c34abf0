// The multiply-add, intensity, compare, logic operator, change, bang and delay cable nodes:
// what each sends for a sequence of parameter changes (the network's nodes, one voice), the
// delay cable's countdown over blocks and frames, the 256-voice forms per voice, and what the
// network sets up for each (flags, descriptions, registry entries, unscaled inputs, editors).

#include "ControlNodesINetwork.h"
#include "LogicNodeNetwork.h"

#include "nodegraph/NodeFactory.h"
#include "nodegraph/control/Factory.h"
#include "nodegraph/control/multi_parameter.h"
#include "nodegraph/control/multilogic/bang.h"
#include "nodegraph/control/multilogic/change.h"
#include "nodegraph/control/multilogic/compare.h"
#include "nodegraph/control/multilogic/delay_cable.h"
#include "nodegraph/control/multilogic/intensity.h"
#include "nodegraph/control/multilogic/logic_op.h"
#include "nodegraph/control/multilogic/pma.h"
#include "nodegraph/control/multilogic/pma_unscaled.h"
#include "nodegraph/ui/ModulationSourceBaseComponent.h"
#include "nodegraph/ui/NodeComponent.h"
#include "update/PooledUIUpdater.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vantra::control::logics_test
{

using namespace controltest;
using H = parameter::dynamic_base_holder;

    // Stands both as an input and as an expected output, which is why the sequences are compared
    // with sameValues() and not with a plain vector comparison.
    const double nan = std::numeric_limits<double>::quiet_NaN();

    /** Equal element by element, a NaN matching a NaN. */
    ::testing::AssertionResult sameValues (const std::vector<double>& actual, const std::vector<double>& expected)
    {
        // The sizes are compared first, and the loop condition tests the flag before the index, so
        // differing lengths never lead to reading past the end of the expected list.
        bool same = actual.size() == expected.size();

        // A NaN is unequal to itself, so it needs its own test; 0.0 and -0.0 count as equal here,
        // since == treats them so.
        for (size_t i = 0; same && i < actual.size(); ++i)
            same = (std::isnan (actual[i]) && std::isnan (expected[i])) || actual[i] == expected[i];

        if (same)
            return ::testing::AssertionSuccess();

        // Lists all values of a sequence, so a failure shows both sides in full and not only the
        // first difference.
        auto text = [] (const std::vector<double>& v)
        {
            juce::String s;

            for (auto x : v)
                s << x << " ";

            return s.trimEnd();
        };

        return ::testing::AssertionFailure() << "sent [" << text (actual) << "], expected [" << text (expected) << "]";
    }

    /** A one-voice node as its creation leaves it, with a recorder on its output; its
        parameters are set by name through the definitions a network would use.
    */
    struct RecordedNode
    {
        // createNode() hands the derived nodes out as pointers to this base, so deleting one needs
        // the virtual destructor.
        virtual ~RecordedNode() = default;

        /** What the node sends while the named parameter takes the value. */
        std::vector<double> set (const juce::String& parameter, double value)
        {
            for (const auto& d : definitions)
            {
                if (d.descriptor.getId() == parameter)
                {
                    // Cleared right before the setter, so the returned list holds this call's
                    // values and nothing from earlier calls or from a reset() in between.
                    recorder.clear();
                    d.callSetter (value);
                    return recorder.get();
                }
            }

            // Throwing keeps a misspelt name from passing as a silent parameter: an empty list
            // would match each step that expects nothing to be sent.
            throw std::runtime_error ("no parameter " + parameter.toStdString());
        }

        virtual void reset() = 0;

        juce::Array<parameter::Definition> definitions;
        // As a member of the base it is destroyed after the derived class's node, so the node's
        // output never refers to a recorder that is already gone.
        ValueRecorder recorder;
    };

    // Binds the type-independent interface to one logic: the base calls the setters through the
    // definitions filled in here, and only reset() needs the concrete node.
    template <typename Logic>
    struct RecordedNodeT : public RecordedNode
    {
        RecordedNodeT()
        {
            // The node is neither prepared nor given values from a tree, so the sequences begin
            // from the logic's own initial state, such as an intensity value of 1.
            node.createParameters (definitions);
            recorder.connect (node.getParameter());
        }

        void reset() override       { node.reset(); }

        multi_parameter<1, H, Logic> node;
    };

    // The logic is a template argument, so a name known only at run time needs one branch per
    // type. A new logic has to be added here before a Sequence can name it; an unknown name
    // throws.
    std::unique_ptr<RecordedNode> createNode (const juce::String& id)
    {
        using namespace multilogic;

        if (id == "pma")            return std::make_unique<RecordedNodeT<pma>>();
        if (id == "pma_unscaled")   return std::make_unique<RecordedNodeT<pma_unscaled>>();
        if (id == "intensity")      return std::make_unique<RecordedNodeT<intensity>>();
        if (id == "compare")        return std::make_unique<RecordedNodeT<compare>>();
        if (id == "logic_op")       return std::make_unique<RecordedNodeT<logic_op>>();
        if (id == "change")         return std::make_unique<RecordedNodeT<change>>();
        if (id == "bang")           return std::make_unique<RecordedNodeT<bang>>();
        if (id == "delay_cable")    return std::make_unique<RecordedNodeT<delay_cable>>();

        throw std::runtime_error ("no node " + id.toStdString());
    }

    // One parameter change and everything it must send, in order. An empty list is a claim of its
    // own: the call must send nothing.
    struct Step
    {
        const char* parameter;
        double value;
        std::vector<double> sent;
        // Last and with a default, so the table rows give it only where a reset comes before the
        // change, as in { "Left", 1.0, {}, true }.
        bool resetBefore = false;
    };

    // Steps run in order on one node, so each expected value depends on the steps above it in the
    // same sequence.
    struct Sequence
    {
        const char* name;
        const char* nodeId;
        std::vector<Step> steps;
    };

    /** Processes one block of n samples through a node without a network. */
    template <typename Node>
    void processBlock (Node& n, int numSamples)
    {
        // Only the length is filled in; no channels are attached, so this suits nodes that need
        // nothing but the number of samples.
        ProcessData d;
        d.numSamples = numSamples;
        n.process (d);
    }

    // Passes a single one-channel frame, which a delay cable counts as one sample: a delay of 3
    // goes out with the third call.
    template <typename Node>
    void processFrame (Node& n)
    {
        span<1> frame { 0.0f };
        n.processFrame (frame);
    }

    // The fixture keeps the registry reference from before a test's body until after its local
    // nodes are destroyed. The aliases of this type give the test groups their own names with the
    // same setup.
    struct Registry : public ::testing::Test
    {
        NodePropertyRegistry::ScopedReference registry;
    };

//==============================================================================
using MultiParameterLogics = Registry;

// Comparator values are cut to whole numbers, not rounded: with 0.2 and 0.7, 2.9 acts as GT and
// sends 0, where 3 (LT) would send 1. Values just outside the range are limited, so 9 acts as MAX
// and sends 0.7, and -1 as EQ. 1.0e12 and NaN send 0.0 and so do not end up at MAX.
TEST_F (MultiParameterLogics, SendWhatTheirRulesGiveForEachChange)
{
    // Take "pma within": 0.25 * 1 + 0 = 0.25, then 0.25 * 0.5 = 0.125, then 0.125 + 0.25 = 0.375,
    // and the repeated "Add" sends 0.375 again because this logic does not filter repeats. In
    // "logic_op same state" 0.7 and 0.9 are both true, so the second is silent; 0.3 turns the
    // input false and sends, and 0.5 is still false and is silent. In "logic_op after a reset" the
    // reset makes "Right" count as unset again, so "Left" alone stays silent.
    const Sequence sequences[] = {
        // Multiply-add: every change sends value * multiply + add, "pma" limited to 0 ... 1.
        { "pma defaults", "pma", { { "Value", 0.0, { 0.0 } } } },
        { "pma below 0", "pma", { { "Value", 0.5, { 0.5 } }, { "Multiply", -1.0, { 0.0 } } } },
        { "pma above 1", "pma", { { "Value", 1.0, { 1.0 } }, { "Add", 0.5, { 1.0 } } } },
        { "pma within", "pma", { { "Value", 0.25, { 0.25 } }, { "Multiply", 0.5, { 0.125 } }, { "Add", 0.25, { 0.375 } },
                                 { "Add", 0.25, { 0.375 } } } },
        { "pma_unscaled defaults", "pma_unscaled", { { "Add", 0.0, { 0.0 } } } },
        { "pma_unscaled negative", "pma_unscaled", { { "Value", 0.5, { 0.5 } }, { "Multiply", -1.0, { -0.5 } } } },
        { "pma_unscaled above 1", "pma_unscaled", { { "Value", 1.0, { 1.0 } }, { "Add", 0.5, { 1.5 } } } },
        { "pma_unscaled within", "pma_unscaled", { { "Value", 0.25, { 0.25 } }, { "Multiply", 0.5, { 0.125 } }, { "Add", 0.25, { 0.375 } } } },

        // Intensity: intensity * value + (1 - intensity); the value starts at 1.
        { "intensity defaults", "intensity", { { "Value", 0.0, { 0.0 } } } },
        { "intensity without a value", "intensity", { { "Intensity", 0.3, { 1.0 } } } },
        { "intensity 0.25", "intensity", { { "Intensity", 0.25, { 1.0 } }, { "Value", 0.5, { 0.875 } } } },
        { "intensity 0 and 1", "intensity", { { "Value", 0.4, { 0.4 } }, { "Intensity", 0.0, { 1.0 } }, { "Intensity", 1.0, { 0.4 } } } },
        { "intensity limited", "intensity", { { "Value", 0.0, { 0.0 } }, { "Intensity", -0.5, { 1.0 } }, { "Intensity", 2.0, { 0.0 } } } },
        { "intensity half", "intensity", { { "Value", 0.0, { 0.0 } }, { "Intensity", 0.5, { 0.5 } }, { "Value", 2.0, { 1.5 } } } },

        // Compare: inputs send when they change, the comparator on every call.
        { "compare after creation", "compare", { { "Left", 0.3, { 0.0 } }, { "Right", 0.3, { 1.0 } }, { "Right", 0.3, {} },
                                                 { "Comparator", 0.0, { 1.0 } } } },
        { "compare GT and GTE", "compare", { { "Left", 0.5, { 0.0 } }, { "Right", 0.5, { 1.0 } }, { "Comparator", 2.0, { 0.0 } },
                                             { "Comparator", 4.0, { 1.0 } }, { "Comparator", 5.0, { 1.0 } }, { "Comparator", 3.0, { 0.0 } } } },
        { "compare MIN and MAX", "compare", { { "Left", 0.2, { 0.0 } }, { "Right", 0.7, { 0.0 } }, { "Comparator", 6.0, { 0.2 } },
                                              { "Comparator", 7.0, { 0.7 } }, { "Comparator", 1.0, { 1.0 } } } },
        { "compare mode values", "compare", { { "Left", 0.2, { 0.0 } }, { "Right", 0.7, { 0.0 } }, { "Comparator", 2.9, { 0.0 } },
                                              { "Comparator", -1.0, { 0.0 } }, { "Comparator", 9.0, { 0.7 } },
                                              { "Comparator", 1.0e12, { 0.0 } }, { "Comparator", nan, { 0.0 } } } },
        { "compare NaN", "compare", { { "Comparator", 1.0, { 0.0 } }, { "Left", nan, { 1.0 } }, { "Left", nan, { 1.0 } },
                                      { "Comparator", 0.0, { 0.0 } }, { "Comparator", 6.0, { nan } }, { "Comparator", 7.0, { nan } } } },

        // Logic operator: silent until both inputs are set; then on boolean changes and
        // every operator call.
        { "logic_op after creation", "logic_op", { { "Left", 1.0, {} }, { "Right", 0.0, { 0.0 } }, { "Operator", 1.0, { 1.0 } },
                                                   { "Operator", 2.0, { 1.0 } }, { "Left", 0.0, { 0.0 } } } },
        { "logic_op same state", "logic_op", { { "Right", 0.0, {} }, { "Left", 0.7, { 0.0 } }, { "Left", 0.9, {} },
                                               { "Left", 0.3, { 0.0 } }, { "Left", 0.5, {} } } },
        { "logic_op unset inputs", "logic_op", { { "Operator", 0.0, { 0.0 } }, { "Operator", 1.0, { 0.0 } }, { "Operator", 2.0, { 0.0 } } } },
        { "logic_op operator values", "logic_op", { { "Left", 1.0, {} }, { "Right", 1.0, { 1.0 } }, { "Operator", 1.5, { 1.0 } },
                                                    { "Operator", 7.0, { 0.0 } }, { "Operator", -3.0, { 1.0 } } } },
        { "logic_op after a reset", "logic_op", { { "Right", 1.0, {} }, { "Left", 1.0, {}, true }, { "Right", 1.0, { 1.0 } } } },

        // Change: only values that differ from the one before.
        { "change", "change", { { "Value", 0.5, { 0.5 } }, { "Value", 0.5, {} }, { "Value", 0.7, { 0.7 } },
                                { "Value", 0.7, {} }, { "Value", 0.5, { 0.5 } } } },
        { "change first 0", "change", { { "Value", 0.0, {} }, { "Value", 0.3, { 0.3 } } } },
        { "change NaN and -0", "change", { { "Value", nan, { nan } }, { "Value", nan, { nan } }, { "Value", 0.0, { 0.0 } },
                                           { "Value", -0.0, {} }, { "Value", 5.0, { 5.0 } } } },
        { "change keeps its value on reset", "change", { { "Value", 0.4, { 0.4 } }, { "Value", 0.4, {}, true } } },

        // Bang: every "Bang" above 0.5 sends the stored value.
        { "bang", "bang", { { "Value", 0.3, {} }, { "Bang", 1.0, { 0.3 } }, { "Bang", 1.0, { 0.3 } }, { "Value", 0.8, {} },
                            { "Bang", 0.0, {} }, { "Bang", 1.0, { 0.8 } } } },
        { "bang threshold", "bang", { { "Bang", 0.5, {} }, { "Bang", 0.51, { 0.0 } }, { "Bang", nan, {} }, { "Value", 12.0, {} },
                                      { "Bang", 1.0, { 12.0 } } } },

        // Delay cable: neither parameter sends by itself.
        { "delay_cable", "delay_cable", { { "DelayTimeSamples", 100.0, {} }, { "Value", 0.5, {} }, { "DelayTimeSamples", 0.0, {} } } },
    };

    for (const auto& s : sequences)
    {
        SCOPED_TRACE (s.name);
        // A fresh node for each sequence, so stored values, modes and unset inputs never carry
        // over into the next one.
        auto n = createNode (s.nodeId);

        for (const auto& step : s.steps)
        {
            SCOPED_TRACE (juce::String (step.parameter) + " " + juce::String (step.value));

            // Done before set(), which clears the recorder: what a reset itself might send is not
            // part of the comparison, only its effect on the following change.
            if (step.resetBefore)
                n->reset();

            EXPECT_TRUE (sameValues (n->set (step.parameter, step.value), step.sent));
        }
    }
}

TEST_F (MultiParameterLogics, NetworkNodesHaveTheirFlagsParametersAndRegistryEntries)
{
    // The unscaled list names the parameters that take a raw value; one missing from it must not
    // be marked. For "pma_unscaled" that is "Value" and "Add", while "Multiply" stays a scaled
    // input.
    const struct { const char* id; const char* description; bool normalised; juce::StringArray parameters; juce::StringArray unscaled; } nodes[] = {
        { "intensity", "applies the KOBU modulation intensity to the value", true, { "Value", "Intensity" }, {} },
        { "pma", "Scales and offsets a modulation signal", true, { "Value", "Multiply", "Add" }, {} },
        { "pma_unscaled", "multiplies and adds an offset to an unscaled modulation signal", false, { "Value", "Multiply", "Add" }, { "Value", "Add" } },
        { "logic_op", "Combines the (binary) input signals using a logic operator", true, { "Left", "Right", "Operator" }, {} },
        { "bang", "send the value when the bang input changes", false, { "Value", "Bang" }, { "Value" } },
        { "compare", "compares the input signals and outputs either 1.0 or 0.0", true, { "Left", "Right", "Comparator" }, {} },
        { "change", "Filters out repetitions of the same value", false, { "Value" }, { "Value" } },
        { "delay_cable", "Delays the message by a given amount", false, { "Value", "DelayTimeSamples" }, { "Value" } },
    };

    LogicNodeNetwork net (true);

    for (const auto& expected : nodes)
    {
        for (const bool poly : { false, true })
        {
            SCOPED_TRACE (juce::String (expected.id) + (poly ? ", 256 voices" : ""));
            // The cast gives null for a node of another type as well as for a missing one, so the
            // check below covers both.
            auto* n = dynamic_cast<InterpretedCableNode*> (net.create (expected.id, poly));
            ASSERT_NE (n, nullptr);
            EXPECT_EQ (n->isPolyphonic(), poly);
            EXPECT_EQ (n->isNormalisedModulation(), expected.normalised);
            EXPECT_EQ (n->getNodeDescription(), expected.description);
            // Fatal on a mismatch, because the loop below uses the expected count to index the
            // node's parameters.
            ASSERT_EQ (n->getNumParameters(), expected.parameters.size());

            for (int i = 0; i < expected.parameters.size(); ++i)
            {
                auto tree = n->getParameterTree (i);
                EXPECT_EQ (tree["ID"].toString(), expected.parameters[i]);
                // Compared as two booleans, so the test fails for a missing mark and also for one
                // that should not be there.
                EXPECT_EQ (NodePropertyRegistry::isUnscaledParameter (tree), expected.unscaled.contains (expected.parameters[i]))
                    << expected.parameters[i];
            }
        }

        // The registry is asked by id alone, without regard to the voice count, so one check after
        // both forms have been made is enough.
        for (const auto* property : { "IsPolyphonic", "IsControlNode", "OutsideSignalPath" })
            EXPECT_TRUE (NodePropertyRegistry::hasProperty (expected.id, property)) << property;

        // Must agree with the flag checked on the node above: exactly the nodes whose output is
        // not normalised carry this property.
        EXPECT_EQ (NodePropertyRegistry::hasProperty (expected.id, "UseUnnormalisedModulation"), ! expected.normalised);
    }
}

TEST_F (MultiParameterLogics, TheFamilyListsThemFirstInItsOrderWithTheir256VoiceForms)
{
    // Only the leading eleven entries are fixed, in this order; other nodes may follow them.
    // Inserting one between these shifts the rest and fails the test.
    Factory factory (nullptr);
    const juce::StringArray expected { "bipolar", "blend", "intensity", "pma", "pma_unscaled", "minmax", "logic_op",
                                       "bang", "compare", "change", "delay_cable" };

    for (const auto* list : { &factory.getMonoNodes(), &factory.getPolyNodes() })
    {
        // Stops before the loop would index past the end of a list that is too short.
        ASSERT_GE (list->size(), expected.size());

        for (int i = 0; i < expected.size(); ++i)
            EXPECT_EQ ((*list)[i].id.toString(), expected[i]) << i;
    }
}

// A name's position is the mode value that selects it: "GT" stands at index 2, and a "Comparator"
// of 2.0 compares with greater-than. Reordering the names without the modes would label the modes
// wrongly.
TEST_F (MultiParameterLogics, ModeParametersCarryTheirNames)
{
    LogicNodeNetwork net;
    auto* compare = net.create ("compare");
    auto* logic = net.create ("logic_op");

    ASSERT_NE (compare->getParameterDefinition (2), nullptr);
    ASSERT_NE (logic->getParameterDefinition (2), nullptr);
    EXPECT_EQ (compare->getParameterDefinition (2)->valueNames, juce::StringArray ({ "EQ", "NEQ", "GT", "LT", "GTE", "LTE", "MIN", "MAX" }));
    EXPECT_EQ (logic->getParameterDefinition (2)->valueNames, juce::StringArray ({ "AND", "OR", "XOR" }));
    // The highest value is the index of the last name: eight names give 7, and the three logic
    // operators give 2.
    EXPECT_EQ (compare->getParameterDefinition (2)->descriptor.max, 7.0f);
    EXPECT_EQ (logic->getParameterDefinition (2)->descriptor.max, 2.0f);
    EXPECT_EQ (net.create ("bang")->getParameterDefinition (1)->descriptor.step, 1.0f);
    EXPECT_EQ (net.create ("delay_cable")->getParameterDefinition (1)->descriptor.max, 44100.0f);
}

TEST_F (MultiParameterLogics, ANetworkNodeTakesItsParameterValuesWhenItIsMade)
{
    // Making the node applies "Left", "Right" and "Operator" from its tree: both inputs are set
    // then, so the first change of an input sends; the intensity computes with its "Value" 0.
    LogicNodeNetwork net;
    auto* logic = dynamic_cast<InterpretedCableNode*> (net.create ("logic_op"));
    auto* intensity = dynamic_cast<InterpretedCableNode*> (net.create ("intensity"));
    ASSERT_NE (logic, nullptr);
    ASSERT_NE (intensity, nullptr);
    // Creation has already computed a result: both inputs are 0, so AND gives 0.
    EXPECT_DOUBLE_EQ (logic->getParameterHolder()->getDisplayValue(), 0.0);

    ValueRecorder r;
    // Connected after creation, so the expected list holds only the two changes below: 1 AND 0
    // sends 0.0, then operator 1 (OR) sends 1.0.
    r.connect (*logic->getParameterHolder());
    logic->getOpaqueNode().setParameter (0, 1.0);
    logic->getOpaqueNode().setParameter (2, 1.0);
    EXPECT_EQ (r.get(), (std::vector<double> { 0.0, 1.0 }));

    // The same recorder moves to the other node. The single expected value relies on connect()
    // dropping the two recorded before.
    r.connect (*intensity->getParameterHolder());
    // 0.3 * 0 + (1 - 0.3) = 0.7. A bare node, whose value is still its initial 1, sends 1.0 for
    // such a change.
    intensity->getOpaqueNode().setParameter (1, 0.3);
    EXPECT_EQ (r.get(), (std::vector<double> { 0.7 }));
}

    // Reads what the node has stored and not what it sent, which also works for logics that hold a
    // value back. The logic must be that of the node with this id. Each instantiation has the same
    // signature, so the table in the next test can keep them as plain function pointers.
    template <typename Logic>
    double storedValue (const ControlNodesINetwork& n, const juce::String& id)
    {
        return n.object<multi_parameter<1, H, Logic>> (id).getUIData().value;
    }

TEST_F (MultiParameterLogics, UnscaledInputsTakeTheSourcesRawValue)
{
    // A raw 440 from an unscaled multiply-add reaches the "Value" of the next node unchanged.
    const struct { const char* id; double (*stored) (const ControlNodesINetwork&, const juce::String&); } targets[] = {
        { "pma_unscaled", storedValue<multilogic::pma_unscaled> },
        { "change", storedValue<multilogic::change> },
        { "bang", storedValue<multilogic::bang> },
        { "delay_cable", storedValue<multilogic::delay_cable> },
    };

    for (const auto& target : targets)
    {
        SCOPED_TRACE (target.id);
        ControlNodesINetwork n (networkXml (
            nodeXml ("src", "control.pma_unscaled", "<ModulationTargets><Connection NodeId=\"dst\" ParameterId=\"Value\"/></ModulationTargets>")
            + nodeXml ("dst", juce::String ("control.") + target.id)));
        // Prepared before the recorder is connected, so that values re-applied by preparing are
        // not among those compared below.
        n.prepare();

        ValueRecorder r;
        n.connect ("dst", r);
        // With the source's multiply of 1 and add of 0 the output is 440 as well, far outside 0
        // ... 1, so any scaling or limiting on the way would show.
        n.opaque ("src").setParameter (0, 440.0);
        EXPECT_DOUBLE_EQ (target.stored (n, "dst"), 440.0);

        // These two only store a new value: the bang waits for its trigger and the delay cable for
        // processed samples, so nothing has to arrive at the recorder yet.
        if (juce::String (target.id) != "bang" && juce::String (target.id) != "delay_cable")
        {
            EXPECT_EQ (r.get(), (std::vector<double> { 440.0 }));
        }
    }
}

//==============================================================================
using DelayCable = Registry;

// The value leaves in the block whose samples bring the count up to the delay, reaching it
// included. In blocks of 256, four blocks count 1024: enough for 1000 and for exactly 1024, but
// 1025 needs a fifth. 44100 in blocks of 4096 is passed in block 11 (45056). A delay of 0 still
// waits for the first processing call, as the setter itself never sends.
TEST_F (DelayCable, SendsAfterTheCountedSamples)
{
    // delay, block length, blocks processed after the arrival until the value goes out
    const struct { double delay; int blockSize; int sentInBlock; } cases[] = {
        { 1000.0, 256, 4 },
        { 1024.0, 256, 4 },
        { 1025.0, 256, 5 },
        { 0.0, 256, 1 },
        { -50.0, 256, 1 },
        { nan, 256, 1 },                            // no number: as 0, not a countdown that never ends
        { 3.0, 1, 3 },
        { 44100.0, 4096, 11 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.delay << " samples in blocks of " << c.blockSize);
        multi_parameter<1, H, multilogic::delay_cable> n;
        ValueRecorder r;
        r.connect (n.getParameter());

        n.setParameter<1> (c.delay);
        n.setParameter<0> (0.25);
        EXPECT_EQ (r.numValues, 0);

        for (int block = 1; block <= c.sentInBlock; ++block)
        {
            // Blocks of one sample go through the frame path, so both ways of counting are covered
            // by the same table.
            if (c.blockSize == 1)
                processFrame (n);
            else
                processBlock (n, c.blockSize);

            // Checked after each block, so a value that leaves too early fails as well as one that
            // comes too late.
            EXPECT_EQ (r.numValues, block == c.sentInBlock ? 1 : 0) << "block " << block;
        }

        // One more block after the value went out: the countdown has ended and must not send it
        // again.
        processBlock (n, c.blockSize);
        EXPECT_EQ (r.get(), (std::vector<double> { 0.25 }));
    }
}

// Each new value puts the count back to 0, while a new delay leaves the count as it is and only
// moves the point at which it ends.
TEST_F (DelayCable, ANewValueRestartsAndANewDelayCountsAtOnce)
{
    multi_parameter<1, H, multilogic::delay_cable> n;
    ValueRecorder r;
    r.connect (n.getParameter());

    n.setParameter<1> (1000.0);
    n.setParameter<0> (0.2);
    processBlock (n, 512);
    n.setParameter<0> (0.7);                        // replaces 0.2, counts from 0 again
    // 1024 samples have passed since 0.2 arrived, but only 512 since 0.7, so the delay of 1000 is
    // not reached until the next block.
    processBlock (n, 512);
    EXPECT_EQ (r.numValues, 0);
    processBlock (n, 512);
    EXPECT_EQ (r.get(), (std::vector<double> { 0.7 }));

    r.clear();
    n.setParameter<0> (5.0);                        // a raw value goes out as it is
    processBlock (n, 512);
    n.reset();                                      // a reset does not cancel the countdown
    n.setParameter<1> (100.0);                      // 512 counted: sent at the next call
    EXPECT_EQ (r.numValues, 0);
    // One sample is enough: the count goes from 512 to 513, well past the new delay of 100.
    processBlock (n, 1);
    EXPECT_EQ (r.get(), (std::vector<double> { 5.0 }));

    r.clear();
    n.setParameter<1> (0.0);                        // nothing waiting: nothing sent
    processBlock (n, 64);
    EXPECT_EQ (r.numValues, 0);
}

TEST_F (DelayCable, ThePreparedNetworkSendsTheCurrentValueOneDelayLater)
{
    LogicNodeNetwork net;
    auto* node = dynamic_cast<InterpretedCableNode*> (net.create ("delay_cable"));
    ASSERT_NE (node, nullptr);
    ValueRecorder recorder;
    recorder.connect (*node->getParameterHolder());
    LogicNodeNetwork::setParameter (*node, 1, 1000.0);
    LogicNodeNetwork::setParameter (*node, 0, 0.6);

    net.network.prepareToPlay (44100.0, 256);
    // Drops whatever was sent while setting the parameters and preparing, so only the blocks below
    // are recorded.
    recorder.clear();

    // Collects the block numbers instead of checking in each block: a single 4 proves that the
    // value came on time (4 * 256 = 1024, past 1000) and only once in six blocks.
    std::vector<int> sentInBlock;

    for (int block = 1; block <= 6; ++block)
    {
        ControlNodesINetwork::processBlock (node, 256);

        if (recorder.numValues > 0)
        {
            sentInBlock.push_back (block);
            recorder.clear();
        }
    }

    EXPECT_EQ (sentInBlock, (std::vector<int> { 4 }));
    EXPECT_DOUBLE_EQ (node->getParameterHolder()->getDisplayValue(), 0.6);
}

//==============================================================================
using PolyphonicLogics = Registry;

    /** A 256-voice node prepared with a voice index the test moves, and a recorder. */
    template <typename Logic>
    struct PolyNode
    {
        PolyNode()
        {
            // The node is given a pointer to the test's own voice index, so moving that index
            // chooses the slot that later calls work on. The recorder is connected afterwards.
            n.prepare ({ 44100.0, 512, 2, &voice });
            r.connect (n.getParameter());
        }

        /** What processing one block for the voice sends. */
        std::vector<double> process (int v, int numSamples = 64)
        {
            // An index of -1 means outside a voice. Changes made for every slot wait there until
            // process() is called for a particular voice.
            voice.setVoiceIndex (v);
            r.clear();
            processBlock (n, numSamples);
            return r.get();
        }

        // With a voice index the change touches that slot alone and is sent at once if the logic
        // has something to send. With -1 it is written to every slot, and the returned list is
        // empty.
        template <int P>
        std::vector<double> set (int v, double value)
        {
            voice.setVoiceIndex (v);
            r.clear();
            n.template setParameter<P> (value);
            return r.get();
        }

        // Declared before the node that keeps its address, so it is constructed first and
        // destroyed last.
        brel::Types::PolyHandler voice { true };
        multi_parameter<256, H, Logic> n;
        ValueRecorder r;
    };

// A change made for every slot marks each as unsent. Voice 2 sends 0.4 at its first processing,
// which clears its mark, and setting 0.4 again within the voice finds no difference.
TEST_F (PolyphonicLogics, ChangeComparesPerVoice)
{
    PolyNode<multilogic::change> p;
    EXPECT_TRUE (p.set<0> (-1, 0.4).empty());
    EXPECT_EQ (p.process (2), (std::vector<double> { 0.4 }));
    EXPECT_TRUE (p.process (2).empty());
    EXPECT_TRUE (p.set<0> (2, 0.4).empty());

    PolyNode<multilogic::change> twice;
    twice.set<0> (-1, 0.4);
    // The repeat finds 0.4 already stored and overwrites the mark with "unchanged", so the value
    // is lost for every voice that has not processed in between.
    twice.set<0> (-1, 0.4);                         // the second call clears the flag again
    EXPECT_TRUE (twice.process (2).empty());
    EXPECT_TRUE (twice.process (9).empty());
}

TEST_F (PolyphonicLogics, BangTriggersEachVoiceWithItsOwnValue)
{
    PolyNode<multilogic::bang> p;
    p.set<0> (1, 0.1);
    EXPECT_TRUE (p.set<1> (-1, 1.0).empty());
    // The bang for all slots is still waiting in slot 4, so the next setter call within that voice
    // sends it, with the value just set. This uses up the mark, and processing voice 4 below sends
    // nothing.
    EXPECT_EQ (p.set<0> (4, 0.6), (std::vector<double> { 0.6 }));
    EXPECT_EQ (p.process (1), (std::vector<double> { 0.1 }));
    // This slot was never given a value, so its bang sends the initial 0.
    EXPECT_EQ (p.process (0), (std::vector<double> { 0.0 }));
    EXPECT_TRUE (p.process (4).empty());

    PolyNode<multilogic::bang> cancelled;
    cancelled.set<1> (-1, 1.0);
    // A bang value that is not above 0.5 takes back a trigger that no voice has sent yet.
    cancelled.set<1> (-1, 0.0);
    EXPECT_TRUE (cancelled.process (3).empty());
}

TEST_F (PolyphonicLogics, LogicAndCompareSendEachSlotsOwnResult)
{
    PolyNode<multilogic::logic_op> logic;
    logic.set<0> (-1, 1.0);
    logic.set<1> (-1, 1.0);

    // The first slot, one in between and the last of the 256; each sends its waiting result
    // exactly once.
    for (const int v : { 0, 5, 255 })
    {
        EXPECT_EQ (logic.process (v), (std::vector<double> { 1.0 })) << v;
        EXPECT_TRUE (logic.process (v).empty()) << v;
    }

    PolyNode<multilogic::compare> compare;
    compare.set<0> (3, 0.5);                        // slot 3 alone: 0.5 == 0 fails
    // Lets voice 3 send whatever is still waiting, so that the result read below comes from the
    // comparator change.
    compare.process (3);
    EXPECT_TRUE (compare.set<2> (-1, 2.0).empty()); // GT for every slot
    // Slot 3 compares 0.5 > 0 and sends 1, while slot 4 still has both inputs at 0 and sends 0.
    EXPECT_EQ (compare.process (3), (std::vector<double> { 1.0 }));
    EXPECT_EQ (compare.process (4), (std::vector<double> { 0.0 }));

    // The flag of an input is kept, not assigned: a repeat does not cancel an unsent change.
    compare.set<1> (-1, 0.7);
    // Unlike the change logic above, where a repeat clears the mark, here the first call's mark
    // survives and voice 4 still sends its result, 0 > 0.7 being false.
    compare.set<1> (-1, 0.7);
    EXPECT_EQ (compare.process (4), (std::vector<double> { 0.0 }));
}

TEST_F (PolyphonicLogics, MultiplyAddAndIntensityChangeOnlyTheCurrentSlot)
{
    PolyNode<multilogic::pma> pma;
    EXPECT_EQ (pma.set<0> (3, 0.5), (std::vector<double> { 0.5 }));
    EXPECT_DOUBLE_EQ (pma.n.getLogic (3).value, 0.5);
    // The voice index is still 3 here, yet the displayed data shows 0: it does not follow the slot
    // of the current voice.
    EXPECT_DOUBLE_EQ (pma.n.getUIData().value, 0.0);
    EXPECT_TRUE (pma.set<2> (-1, 0.25).empty());
    // Slot 3 has its own value, 0.5 * 1 + 0.25 = 0.75; slot 7 never got one and gives 0 + 0.25.
    EXPECT_EQ (pma.process (3), (std::vector<double> { 0.75 }));
    EXPECT_EQ (pma.process (7), (std::vector<double> { 0.25 }));

    PolyNode<multilogic::intensity> intensity;
    EXPECT_TRUE (intensity.set<1> (-1, 0.25).empty());
    // 0.25 * 0.5 + 0.75 = 0.875 for slot 8. Slot 9 still has the initial value 1, so any intensity
    // gives 1.
    EXPECT_EQ (intensity.set<0> (8, 0.5), (std::vector<double> { 0.875 }));
    EXPECT_EQ (intensity.process (9), (std::vector<double> { 1.0 }));
}

TEST_F (PolyphonicLogics, DelayCableCountsPerVoice)
{
    PolyNode<multilogic::delay_cable> p;
    p.set<1> (-1, 100.0);
    p.set<0> (3, 0.3);                              // voice 3 alone
    // Slot 4 has the delay but no waiting value, so 128 samples do not make it send.
    EXPECT_TRUE (p.process (4, 128).empty());
    EXPECT_EQ (p.process (3, 128), (std::vector<double> { 0.3 }));

    p.set<0> (-1, 0.9);                             // every slot counts
    // Processing outside a voice must send nothing, but the ended countdown is not lost: one
    // further sample within voice 0 brings the value out.
    EXPECT_TRUE (p.process (-1, 128).empty());      // slot 0 ends, but outside a voice
    EXPECT_EQ (p.process (0, 1), (std::vector<double> { 0.9 }));
    // Slot 5 did not move on during the 128 samples processed outside a voice: it needs 128
    // samples of its own, 64 and 64, to pass the delay of 100.
    EXPECT_TRUE (p.process (5, 64).empty());
    EXPECT_EQ (p.process (5, 64), (std::vector<double> { 0.9 }));
}

//==============================================================================
TEST (MultiParameterLogicEditors, TheCablesWithoutDisplayShowTheDragHandle)
{
    NodePropertyRegistry::ScopedReference registry;
    Factory::installEditors();
    // Created before the loop, because each component made in it is given a pointer to the updater
    // and has to be gone first.
    kobu::PooledUIUpdater updater;
    LogicNodeNetwork net;

    // Every cable node whose output is all it shows: the logic cables, the forwarding, random
    // and voice nodes and the locked container's modulation sources.
    for (const auto* id : { "bang", "change", "delay_cable", "random", "voice_bang", "normaliser", "unscaler",
                            "locked_mod", "locked_mod_unscaled", "clone_forward" })
    {
        SCOPED_TRACE (id);
        auto* node = net.create (id);
        ASSERT_NE (node, nullptr);
        NodeComponent component (node, &updater);
        // Null when there is no extra component and also when it is of another type; a normal
        // source shows the handle only if this cast succeeds.
        auto* handle = dynamic_cast<ModulationSourceBaseComponent*> (component.getExtraComponent());
        EXPECT_NE (handle, nullptr);

        // The check above does not end the test, so this guards the access and lets the remaining
        // ids still be tried.
        if (handle != nullptr)
        {
            // The handle finds its node through the component it sits in, so this also proves that
            // it was placed inside the right node's component.
            EXPECT_EQ (handle->getSourceNodeFromParent(), node);
        }
    }
}

} // namespace vantra::control::logics_test
