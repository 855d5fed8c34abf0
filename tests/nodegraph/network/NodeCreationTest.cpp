// Node creation from trees: the families in the network's order and their ids in the order of
// their tables, children before their containers with a failed child reported and its
// siblings built, the error texts and the error list, unique ids and cloned trees.

#include "NetworkModelHelpers.h"

#include "nodegraph/container/ChainNode.h"
#include "support/MessageLoop.h"
#include "update/PresetHandler.h"

#include <thread>
#include <vector>

namespace vantra
{

using namespace modeltest;

namespace
{
    /** True when every entry of part appears in whole, in the same order. */
    bool isInOrderOf (const juce::StringArray& part, const juce::StringArray& whole)
    {
        // The scan walks whole once and never steps back. With part { a, c } and whole { a, b, c
        // }, a matches at 0, position becomes 1, b is skipped and c matches at 2. With part { c, a
        // } the search for a starts behind c, runs to the end and the result is false. An empty
        // part is in order of any list.
        int position = 0;

        for (const auto& p : part)
        {
            // Entries of whole that part lacks are passed over, so a table may name types that a
            // family does not register.
            while (position < whole.size() && whole[position] != p)
                ++position;

            // Running off the end means p is either absent from whole or stands before an entry
            // that was matched already.
            if (position == whole.size())
                return false;

            // Moving past the match makes a repeated entry of part need a second occurrence in
            // whole.
            ++position;
        }

        return true;
    }

    // Keeps the order of the items, because the caller checks that order against its table.
    juce::StringArray idsOf (const juce::Array<NodeFactory::Item>& items)
    {
        juce::StringArray ids;

        for (const auto& item : items)
            ids.add (item.id.toString());

        return ids;
    }
} // namespace

TEST (NodeFamilies, TheNetworkAsksTheFamiliesInOrderAndEachListsItsTypesInItsTablesOrderButMathSortsItsOwn)
{
    // Declared before the network, so it is destroyed after it: the reference is held for the
    // network's whole life. The other tests that build a network keep the same order.
    NodePropertyRegistry::ScopedReference registry;
    DspNetwork network (juce::ValueTree ("Network", { { "ID", "n" } }), nullptr);

    juce::StringArray families;

    for (auto* f : network.getFactories())
        families.add (f->getId().toString());

    // An exact comparison, unlike the one for the types below: a family that is added, dropped or
    // moved fails here.
    EXPECT_EQ (families, juce::StringArray ({ "container", "core", "math", "envelope", "routing", "analyse", "fx", "control", "dynamics", "filters", "jdsp" }));

    // The whole tables; the families register the types that exist here, in this order (the
    // math family sorts its lists by id, in natural order).
    const std::map<juce::String, juce::StringArray> tables {
        { "container", { "chain", "split", "multi", "modchain", "midichain", "frame1_block", "frame2_block", "framex_block",
                         "oversample2x", "oversample4x", "oversample8x", "oversample16x", "oversample", "fix8_block",
                         "fix16_block", "fix32_block", "fix64_block", "fix128_block", "fix256_block", "fix_blockx",
                         "dynamic_blocksize", "offline", "repitch", "clone", "no_midi", "soft_bypass", "sidechain", "branch" } },
        { "core", { "fix_delay", "fm", "table", "file_player", "stretch_player", "recorder", "gain", "smoother", "faust",
                    "global_mod", "pitch_mod", "extra_mod", "matrix_mod", "peak", "peak_unscaled", "ramp", "clock_ramp",
                    "mono2stereo", "oscillator", "phasor", "phasor_fm", "granulator" } },
        { "math", { "abs", "add", "clear", "clip", "div", "fill1", "fmod", "intensity", "inv", "map", "mod_inv", "mod2sig",
                    "mul", "neural", "pack", "pi", "pow", "rect", "sig2mod", "sin", "sqrt", "square", "sub", "table", "tanh" } },
        { "routing", { "matrix", "send", "receive", "ms_encode", "ms_decode", "public_mod", "selector", "global_send",
                       "global_receive", "global_cable", "local_cable", "local_cable_unscaled", "event_data_reader", "event_data_writer" } },
        { "analyse", { "fft", "oscilloscope", "goniometer", "specs" } },
        { "fx", { "reverb", "sampleandhold", "bitcrush", "haas", "pitch_shift", "phase_delay" } },
        { "control", { "bipolar", "blend", "intensity", "pma", "pma_unscaled", "minmax", "logic_op", "bang", "compare", "change",
                       "delay_cable", "pack_resizer", "branch_cable", "pack2_writer", "pack3_writer", "pack4_writer",
                       "pack5_writer", "pack6_writer", "pack7_writer", "pack8_writer", "sliderbank", "cable_pack",
                       "cable_table", "normaliser", "unscaler", "locked_mod", "locked_mod_unscaled", "random",
                       "input_toggle", "converter", "clone_forward", "clone_cable", "clone_pack", "xfader", "xy",
                       "resetter", "smoothed_parameter", "smoothed_parameter_unscaled", "midi", "timer", "midi_cc",
                       "voice_bang", "file_analyser", "tempo_sync", "transport", "ppq" } },
        { "dynamics", { "gate", "comp", "limiter", "updown_comp", "envelope_follower" } },
        { "envelope", { "simple_ar", "ahdsr", "flex_ahdsr", "voice_manager", "global_mod_gate", "extra_mod_gate", "silent_killer" } },
        { "filters", { "one_pole", "svf", "svf_eq", "biquad", "ladder", "ring_mod", "moog", "allpass", "linkwitzriley", "convolution" } },
        { "jdsp", { "jchorus", "jlinkwitzriley", "jdelay", "jdelay_thiran", "jdelay_cubic", "jcompressor", "jpanner" } },
    };

    for (auto* f : network.getFactories())
    {
        const auto family = f->getId().toString();
        SCOPED_TRACE (family.toStdString());

        // Both lists are read from the same factory, the one-voice items and the polyphonic ones,
        // and are held against one shared table.
        const auto mono = idsOf (f->getMonoNodes());
        const auto poly = idsOf (f->getPolyNodes());
        // An empty list would pass the order check below without comparing anything, so it is
        // ruled out first. The polyphonic list may be empty.
        EXPECT_FALSE (mono.isEmpty());

        for (const auto& id : poly)
            EXPECT_TRUE (mono.contains (id)) << id << ": a polyphonic type has its one-voice item";

        // A family without a table must stop the test here, since the iterator is dereferenced in
        // the next checks.
        auto table = tables.find (family);
        ASSERT_NE (table, tables.end());
        // This proves order and membership but not completeness: a registered type that the table
        // lacks fails, while a table entry that no family registers goes unnoticed.
        EXPECT_TRUE (isInOrderOf (mono, table->second)) << mono.joinIntoString (", ");
        EXPECT_TRUE (isInOrderOf (poly, table->second)) << poly.joinIntoString (", ");
    }
}

TEST (NodeFamilies, APolyphonicNetworkGetsTheStandInOfAMonoOnlyEffect)
{
    NodePropertyRegistry::ScopedReference registry;

    for (const bool poly : { false, true })
    {
        DspNetwork network (juce::ValueTree ("Network", { { "ID", "n" } }), nullptr, poly);
        auto* reverb = network.createFromValueTree (true, treeOf ("r", "fx.reverb"));
        ASSERT_NE (reverb, nullptr);
        EXPECT_EQ (reverb->getNodeDescription(), poly ? "(not available in a poly network)" : "The default JUCE reverb implementation");

        // A type with only a one-voice item is found in a polyphonic network too.
        EXPECT_NE (network.createFromValueTree (true, treeOf ("f", "math.fill1")), nullptr);
    }
}

TEST (NodeErrors, TextsOfTheCodes)
{
    // The arguments are the code, the expected value and the actual one, while the text names the
    // actual value first: (3, 2, 1) reads as `1` with `2` expected.
    EXPECT_EQ (Error::describe (3, 2, 1), "**Channel amount mismatch**:  \n`1` (expected: `2`)");
    // A code without a title still prints its two values, negative ones included, between the
    // empty title marks.
    EXPECT_EQ (Error::describe (24, 5, -4), "****:  \n`-4` (expected: `5`)");
    // For this code the text is empty, whatever the values say.
    EXPECT_EQ (Error::describe (14, 0, 7), "");
    // The versions are packed as major * 1000000 + minor * 1000 + patch: 2054002 is 2.54.2 and
    // 2060000 is 2.60.0. The actual version comes first in this text too.
    EXPECT_EQ (Error::describe (22, 2060000, 2054002), "**Your Faust version is too old (2.54.2). Min required version: 2.60.0. ");
}

TEST (NodeErrors, OneEntryPerNodeAndANewReportOnlyReplacesIt)
{
    NodePropertyRegistry::ScopedReference registry;
    DspNetwork network (juce::ValueTree ("Network", { { "ID", "n" } }), nullptr);
    auto* node = network.createFromValueTree (false, treeOf ("m", "math.mul"));
    auto& errors = network.getErrorHandler();

    // Two reports with different codes go to the same node. The second takes over the entry, with
    // its code and its message, while the report counter goes on to 2.
    errors.addError (node, Error (Error::ChannelCountDiffers, 2, 1));
    errors.addError (node, Error (Error::BlockSizeDiffers, 64, 32), "custom text");

    ASSERT_EQ (errors.getEntries().size(), 1);
    EXPECT_EQ (errors.getEntries()[0].error.code, (int) Error::BlockSizeDiffers);
    EXPECT_EQ (errors.getNumReports(), 2);
    EXPECT_EQ (errors.getErrorText (node), "m - custom text");
    EXPECT_FALSE (errors.isEmpty());

    // The code given is that of the report which replaced the first one. Removing it empties the
    // list, so nothing of the ChannelCountDiffers report is left behind.
    errors.removeError (node, Error::BlockSizeDiffers);
    EXPECT_TRUE (errors.isEmpty());
}

TEST (NodeErrors, EachNodeShowsTheMessageOfItsOwnReport)
{
    NodePropertyRegistry::ScopedReference registry;
    DspNetwork network (juce::ValueTree ("Network", { { "ID", "n" } }), nullptr);
    auto* a = network.createFromValueTree (false, treeOf ("a", "math.mul"));
    auto* b = network.createFromValueTree (false, treeOf ("b", "math.mul"));
    auto* c = network.createFromValueTree (false, treeOf ("c", "math.mul"));
    auto& errors = network.getErrorHandler();

    // Three nodes cover three cases: an error with a message, an error without one, and a notice
    // with a message. The order matters, as c's report has to be the latest for
    // getCustomMessage().
    errors.addError (a, Error (Error::BlockSizeDiffers, 64, 32), "text of a");
    errors.addError (b, Error (Error::ChannelCountDiffers, 2, 1));
    errors.addNotice (c, Error (Error::CloneChildrenDiffer, 0, 0), "text of c");

    EXPECT_EQ (errors.getErrorText (a), "a - text of a") << "a later report of another node keeps a's message";
    EXPECT_EQ (errors.getErrorText (b), "b - " + Error::describe (Error::ChannelCountDiffers, 2, 1)) << "reported without a message: the description";
    EXPECT_EQ (errors.getErrorText (c), "c - text of c");
    EXPECT_EQ (errors.getCustomMessage(), "text of c") << "the message of the latest report";

    // Removing one node's error leaves the others' messages as they were.
    errors.removeError (c, Error::CloneChildrenDiffer);
    EXPECT_EQ (errors.getErrorText (a), "a - text of a");
    EXPECT_EQ (errors.getErrorText (b), "b - " + Error::describe (Error::ChannelCountDiffers, 2, 1));

    // A new report for a node replaces its message with its own.
    errors.addError (a, Error (Error::NoParentFound, 0, 0));
    // This report brings no message, so the node falls back to the description of the code. Seeing
    // "text of a" here would mean that the old message outlived its report.
    EXPECT_EQ (errors.getErrorText (a), "a - Can't find suitable parent node");
}

TEST (NodeCreation, AChildOfAnUnknownTypeIsReportedAndItsSiblingsAreBuilt)
{
    NodePropertyRegistry::ScopedReference registry;
    // The unknown type is the first child of chain1 and a valid node follows it, so a build that
    // stopped at the failure would lose "after".
    auto tree = parseNetwork (R"(
<Network ID="net">
  <Node ID="net" FactoryPath="container.chain">
    <Nodes>
      <Node ID="before" FactoryPath="math.mul"/>
      <Node ID="chain1" FactoryPath="container.chain">
        <Nodes>
          <Node ID="ghost" FactoryPath="core.nothing_like_this"/>
          <Node ID="after" FactoryPath="math.add"/>
        </Nodes>
      </Node>
    </Nodes>
  </Node>
</Network>)");

    // Records the message boxes instead of showing them. It registers itself for its own lifetime
    // and is declared before the network, so it is in place when the failure is reported.
    struct Dialogs : public kobu::PresetHandler::DialogHandler
    {
        Dialogs()                                           { kobu::PresetHandler::addDialogHandler (this); }
        ~Dialogs() override                                 { kobu::PresetHandler::removeDialogHandler (this); }

        void showMessage (const juce::String& title, const juce::String& text, int iconType) override
        {
            shown.push_back ({ title, text, iconType });
        }

        // Both questions are answered at once, with no and with an empty folder, so that a caller
        // is not left waiting for its callback.
        void askYesNo (const juce::String&, const juce::String&, int, kobu::PresetHandler::Answer onAnswer) override { onAnswer (false); }
        void chooseDirectory (const juce::String&, const juce::File&, kobu::PresetHandler::ChosenFolder onChosen) override { onChosen ({}); }

        struct Shown { juce::String title, text; int iconType; };
        std::vector<Shown> shown;
    } dialogs;

    // Built on the message thread: the failure is shown in an error box, which names the
    // container being built and the factory path that no factory knows.
    DspNetwork network (tree, nullptr);
    // The pending messages run before the recorded boxes are read, so a box that arrives by way of
    // the message loop is counted.
    kobu::test::dispatchPendingMessages();

    const juce::String expected ("Error at node `chain1`:  \n> Can't create node with factory path `core.nothing_like_this`");
    // Stops the test when no box was recorded, since the checks below index the first one.
    ASSERT_EQ (dialogs.shown.size(), 1u);
    EXPECT_EQ (dialogs.shown[0].title, "Error");
    EXPECT_EQ (dialogs.shown[0].text, expected);
    EXPECT_EQ (dialogs.shown[0].iconType, kobu::PresetHandler::Error);

    ASSERT_EQ (network.getCreationErrors().size(), 1);
    // The entry carries the id of the node that failed, while its message names the container
    // around it, chain1. The box and the entry share the same text.
    EXPECT_EQ (network.getCreationErrors()[0].nodeId, "ghost");
    EXPECT_EQ (network.getCreationErrors()[0].message, expected);

    // Built on another thread (a script's): no box.
    std::thread other ([&tree] { DspNetwork elsewhere (tree.createCopy(), nullptr); });
    // Joining first means that whatever the thread may have posted is already queued when the
    // messages are dispatched, so the unchanged count of 1 covers late boxes too. It also keeps
    // the captured tree from being used by two threads at once.
    other.join();
    kobu::test::dispatchPendingMessages();
    EXPECT_EQ (dialogs.shown.size(), 1u);

    // "ghost" is missing while its later sibling "after" is there, and the container that held the
    // failed child is kept.
    EXPECT_EQ (nodeIds (network), juce::StringArray ({ "net", "before", "chain1", "after" }));
    auto* chain = dynamic_cast<ChainNode*> (network.getNodeWithId ("chain1"));
    ASSERT_NE (chain, nullptr);
    EXPECT_EQ (chain->getNodeList().size(), 1);
}

TEST (NodeCreation, ARootThatCannotBeMadeIsReported)
{
    NodePropertyRegistry::ScopedReference registry;
    DspNetwork network (parseNetwork (R"(<Network ID="net"><Node ID="net" FactoryPath="container.nothing_like_this"/></Network>)"), nullptr);

    // The constructor still returns a usable network, only without a root, and the reason is read
    // from its error list.
    EXPECT_EQ (network.getRootNode(), nullptr);
    ASSERT_EQ (network.getCreationErrors().size(), 1);
    EXPECT_EQ (network.getCreationErrors()[0].nodeId, "net");
    EXPECT_EQ (network.getCreationErrors()[0].message,
               "Can't create the root node `net`:  \n> Can't create node with factory path `container.nothing_like_this`");
}

TEST (NodeCreation, AnIdThatANodeHasReturnsThatNodeUnlessCreationIsForced)
{
    NodePropertyRegistry::ScopedReference registry;
    DspNetwork network (juce::ValueTree ("Network", { { "ID", "n" } }), nullptr);

    auto* first = network.createFromValueTree (false, treeOf ("gain", "core.gain"));
    // The tree asks for another type, math.mul, and still gets the core.gain node: the id decides
    // before the path is looked at.
    EXPECT_EQ (network.createFromValueTree (false, treeOf ("gain", "math.mul")), first);

    auto forcedTree = treeOf ("gain", "math.mul");
    // The last argument forces creation. As "gain" is taken, the new id is written into the tree
    // that was passed in, which is why forcedTree itself reads "gain1" afterwards.
    auto* forced = network.createFromValueTree (false, forcedTree, true);
    ASSERT_NE (forced, first);
    EXPECT_EQ (forcedTree["ID"].toString(), "gain1") << "a forced node gets a free id";
}

TEST (NodeCreation, ANodeHolderCollectsTheCreatedNodesWithTheirIds)
{
    NodePropertyRegistry::ScopedReference registry;
    DspNetwork network (parseNetwork (R"(<Network ID="net"><Node ID="net" FactoryPath="container.chain">
                                           <Nodes><Node ID="gain" FactoryPath="core.gain"/></Nodes></Node></Network>)"), nullptr);
    // Taken before the holder is set, to compare with the list after the block.
    const auto before = nodeIds (network);

    struct Preview : public NodeBase::Holder {} preview;

    {
        // While this object lives, created nodes go to preview and ids are looked up there. Its
        // destructor ends that, so the block's closing brace is part of the test.
        const DspNetwork::ScopedNodeHolder current (network, &preview);

        // The same id as a node of the network: the holder's node keeps it.
        auto tree = parseNetwork (R"(<Node ID="gain" FactoryPath="container.chain">
                                       <Nodes><Node ID="inner" FactoryPath="math.mul"/></Nodes></Node>)");
        // Forced as in the test above, but the id stays "gain", because the network's own "gain"
        // does not count while the holder is current.
        auto* created = network.createFromValueTree (false, tree, true);
        ASSERT_NE (created, nullptr);
        EXPECT_EQ (tree["ID"].toString(), "gain");

        ASSERT_EQ (preview.getNodeList().size(), 2);
        EXPECT_TRUE (preview.getNodeList().contains (created));
        // The child comes first in the holder's list and its container last, as a container is
        // added after its children are built.
        EXPECT_EQ (network.getNodeWithId ("inner"), preview.getNodeList()[0]);
        EXPECT_EQ (network.getNodeWithId ("gain"), created);
    }

    // The network's own list did not change, and its nodes are found again.
    EXPECT_EQ (network.getCurrentNodeHolder(), nullptr);
    EXPECT_EQ (nodeIds (network), before);
    EXPECT_EQ (network.getNodeWithId ("inner"), nullptr);
    // The preview still owns its two nodes here, and the last of them is its "gain". The lookup
    // has to find the network's node of that id instead.
    EXPECT_NE (network.getNodeWithId ("gain"), preview.getNodeList().getLast());
}

TEST (NodeIds, FreeIdsFollowTheTrailingNumber)
{
    NodePropertyRegistry::ScopedReference registry;
    DspNetwork network (juce::ValueTree ("Network", { { "ID", "n" } }), nullptr);

    // These ids are taken in the network, so the cases below have to count past them.
    for (auto* id : { "gain", "gain1", "gain2", "osc1_1" })
        network.createFromValueTree (false, treeOf (id, "core.gain"));

    struct Case { const char* id; const char* expected; };

    for (const auto& c : { Case { "gain", "gain3" }, Case { "gain1", "gain3" }, Case { "osc1_1", "osc1_2" }, Case { "free", "free" } })
    {
        // A fresh list for each case, as makeUniqueId() adds what it hands out and would shift the
        // next result. "gain" and "gain1" both pass 1 and 2 and end at "gain3"; in "osc1_1" just
        // the number at the end counts up; "free" is not taken and stays.
        juce::StringArray used;
        EXPECT_EQ (network.makeUniqueId (c.id, used), c.expected) << c.id;
    }

    // No node is called "gain3" here, only the list holds it. A caller that names several nodes
    // before creating them passes the same list along to keep them apart.
    juce::StringArray used { "gain3" };
    EXPECT_EQ (network.makeUniqueId ("gain", used), "gain4") << "ids handed out already are skipped";
    EXPECT_TRUE (used.contains ("gain4"));
}

TEST (NodeIds, AClonedTreeGetsFreeIdsAndItsReferencesFollowThem)
{
    NodePropertyRegistry::ScopedReference registry;
    auto tree = parseNetwork (R"(
<Network ID="net">
  <Node ID="net" FactoryPath="container.chain">
    <Nodes>
      <Node ID="chain1" FactoryPath="container.chain">
        <Parameters>
          <Parameter ID="Macro" MinValue="0.0" MaxValue="1.0" Value="0.5">
            <Connections>
              <Connection NodeId="sine1" ParameterId="Value"/>
              <Connection NodeId="sine3" ParameterId="Value"/>
            </Connections>
          </Parameter>
        </Parameters>
        <Nodes>
          <Node ID="sine1" FactoryPath="math.mul"/>
          <Node ID="sine2" FactoryPath="math.mul"/>
        </Nodes>
      </Node>
      <Node ID="sine3" FactoryPath="math.mul"/>
    </Nodes>
  </Node>
</Network>)");

    DspNetwork network (tree, nullptr);
    const auto original = network.getNodeWithId ("chain1")->getValueTree();
    // Makes sure that the connection marked its target in the original. Without this, finding no
    // such mark in the copy further down would prove nothing.
    ASSERT_TRUE ((bool) network.getNodeWithId ("sine1")->getParameterTree (0)["Automated"]);

    juce::Array<DspNetwork::IdChange> changes;
    // The copy is a detached tree, so its new ids belong to no node yet; changes receives the
    // pairs of old and new ids.
    auto copy = network.cloneValueTreeWithNewIds (original, changes, true);

    EXPECT_EQ (copy["ID"].toString(), "chain2");
    // sine1 to sine3 are taken in the network, so the first child becomes sine4. The second
    // becomes sine5, because sine4 was handed out earlier in the same call.
    EXPECT_EQ (copy.getChildWithName ("Nodes").getChild (0)["ID"].toString(), "sine4");
    EXPECT_EQ (copy.getChildWithName ("Nodes").getChild (1)["ID"].toString(), "sine5");

    ASSERT_EQ (changes.size(), 3);
    // The pairs are listed from the container down, in the order of the tree.
    EXPECT_EQ (changes[0].oldId + ">" + changes[0].newId, "chain1>chain2");
    EXPECT_EQ (changes[1].oldId + ">" + changes[1].newId, "sine1>sine4");
    EXPECT_EQ (changes[2].oldId + ">" + changes[2].newId, "sine2>sine5");

    auto connections = copy.getChildWithName ("Parameters").getChild (0).getChildWithName ("Connections");
    EXPECT_EQ (connections.getChild (0)["NodeId"].toString(), "sine4") << "follows the copy";
    EXPECT_EQ (connections.getChild (1)["NodeId"].toString(), "sine3") << "a node outside the copy stays";
    // The mark set by the original's connection is not carried over to the copied target.
    EXPECT_FALSE (copy.getChildWithName ("Nodes").getChild (0).getChildWithName ("Parameters").getChild (0).hasProperty ("Automated"));
    EXPECT_EQ (original["ID"].toString(), "chain1") << "the original is left alone";

    // A "Connection" property follows a rename.
    juce::ValueTree routingNode ("Node", { { "ID", "send" } });
    juce::ValueTree properties ("Properties");
    // The reference is held as a value here, in a Property child whose ID is "Connection", and not
    // as the NodeId of a Connection tree.
    properties.appendChild (juce::ValueTree ("Property", { { "ID", "Connection" }, { "Value", "sine1" } }), nullptr);
    routingNode.appendChild (properties, nullptr);
    DspNetwork::changeNodeId (routingNode, "sine1", "sine9", nullptr);
    // A ValueTree is a handle to shared data, so properties shows the change made through
    // routingNode.
    EXPECT_EQ (properties.getChild (0)["Value"].toString(), "sine9");
}

} // namespace vantra
