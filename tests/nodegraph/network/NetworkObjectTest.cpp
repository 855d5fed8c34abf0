// The network object: the properties a stored tree gains, the root built from the tree, the
// node list in tree order, the root id check, lookup, the script methods with their argument
// counts, and "processBlock" with the buffers it refuses.

#include "NetworkModelHelpers.h"

#include "nodegraph/container/ChainNode.h"
#include "support/MessageLoop.h"

#include <thread>

namespace vantra
{

using namespace modeltest;

namespace
{
    // Samples of 1.0 leave this network as 0.25: `first` halves them, `p` and `q` have no stored
    // value and leave them as they are, and `second` halves them again. The tests below use 0.25
    // as the sign that a block was processed and 1.0 as the sign that it was not.
    const char* twoMulNetwork = R"(
<Network ID="net">
  <Node ID="net" FactoryPath="container.chain">
    <Nodes>
      <Node ID="first" FactoryPath="math.mul">
        <Parameters><Parameter ID="Value" MinValue="0.0" MaxValue="1.0" Value="0.5"/></Parameters>
      </Node>
      <Node ID="inner" FactoryPath="container.chain">
        <Nodes>
          <Node ID="p" FactoryPath="math.mul"/>
          <Node ID="q" FactoryPath="math.mul"/>
        </Nodes>
      </Node>
      <Node ID="second" FactoryPath="math.mul">
        <Parameters><Parameter ID="Value" MinValue="0.0" MaxValue="1.0" Value="0.5"/></Parameters>
      </Node>
    </Nodes>
  </Node>
</Network>)";

    // A network on a holder, ready to process as soon as it is constructed. Tests that need the
    // state before preparation build their own DspNetwork.
    struct PreparedNetwork
    {
        explicit PreparedNetwork (const char* xml = twoMulNetwork, int numChannels = 2, int blockSize = 512)
            : network (new DspNetwork (parseNetwork (xml), &holder))
        {
            // The channel count is set before preparing. These two calls also set the limits that
            // processBlock checks later: 2 channels and 512 samples by default.
            network->setNumChannels (numChannels);
            network->prepareToPlay (48000.0, blockSize);
        }

        // The order of the members matters. The registry and the holder are constructed before the
        // network, whose constructor is given the holder's address, and they are destroyed after
        // it.
        NodePropertyRegistry::ScopedReference registry;
        TestHolder holder;
        DspNetwork::Ptr network;
    };
} // namespace

TEST (DspNetworkTree, ABareNetworkGainsItsDefaultsAndAStoredOneKeepsItsValues)
{
    NodePropertyRegistry::ScopedReference registry;

    for (const bool poly : { false, true })
    {
        juce::ValueTree bare ("Network", { { "ID", "bare" } });
        // A ValueTree is a handle to shared data, so the defaults that the network writes can be
        // read back through `bare`.
        DspNetwork network (bare, nullptr, poly);

        EXPECT_EQ (bare["AllowCompilation"], juce::var (false));
        EXPECT_EQ (bare["AllowPolyphonic"], juce::var (poly));
        EXPECT_EQ (bare["CompileChannelAmount"], juce::var (2));
        EXPECT_EQ (bare["ModulationBlockSize"], juce::var (0));
        EXPECT_EQ (bare["HasTail"], juce::var (true));
        EXPECT_EQ (bare["SuspendOnSilence"], juce::var (false));
        EXPECT_EQ (bare["Version"], juce::var ("0.0.0"));

        // The root of a tree without one is a chain of the network's id.
        auto* root = dynamic_cast<ChainNode*> (network.getRootNode());
        ASSERT_NE (root, nullptr);
        EXPECT_EQ (root->getId(), "bare");
        EXPECT_TRUE (network.getRootTree().getChildWithName ("Parameters").isValid());
    }

    // Both stored values differ from the defaults checked above (true and 2), so a default written
    // over them would show.
    juce::ValueTree stored ("Network", { { "ID", "s" }, { "HasTail", false }, { "CompileChannelAmount", 4 } });
    DspNetwork network (stored, nullptr);
    EXPECT_FALSE (network.hasTail());
    EXPECT_EQ (stored["CompileChannelAmount"], juce::var (4));
}

TEST (DspNetworkTree, TheNodeListFollowsTheTreeOrder)
{
    PreparedNetwork n;
    auto& network = *n.network;

    // The order is depth first, with a container ahead of its children: `inner`, then `p` and `q`,
    // and only then `second`.
    EXPECT_EQ (nodeIds (network), juce::StringArray ({ "net", "first", "inner", "p", "q", "second" }));

    // A node inserted into the nested chain sits right after its preceding siblings.
    auto innerNodes = network.getNodeWithId ("inner")->getValueTree().getChildWithName ("Nodes");
    // Changing the tree is all it takes. The network follows its tree and makes the node itself,
    // here between `p` and `q`.
    innerNodes.addChild (treeOf ("x", "math.mul"), 1, nullptr);
    EXPECT_EQ (nodeIds (network), juce::StringArray ({ "net", "first", "inner", "p", "x", "q", "second" }));

    auto* x = network.getNodeWithId ("x");
    ASSERT_NE (x, nullptr);
    EXPECT_EQ (x->getParentNode(), network.getNodeWithId ("inner"));
    EXPECT_EQ (x->getCurrentSpecs().blockSize, 512) << "added to a prepared container: prepared at once";
}

TEST (DspNetworkTree, RemovingANodeClearsItsErrorsButTheBypassAndConverterOnes)
{
    PreparedNetwork n;
    auto& network = *n.network;
    // Both pointers are taken before the nodes leave the graph and used afterwards, which works
    // because the network still holds removed nodes.
    auto* q = network.getNodeWithId ("q");
    auto* p = network.getNodeWithId ("p");

    // One error of each kind: a channel count error goes away with its node, while the soft bypass
    // error has to outlast the removal.
    network.addError (q, Error (Error::ChannelCountDiffers, 2, 1));
    network.addError (p, Error (Error::NeedsSoftBypass, 0, 0));

    for (auto* node : { q, p })
    {
        auto tree = node->getValueTree();
        tree.getParent().removeChild (tree, nullptr);
    }

    EXPECT_TRUE (network.getErrors (q).isEmpty());
    ASSERT_EQ (network.getErrors (p).size(), 1);
    EXPECT_EQ (network.getErrors (p)[0].code, (int) Error::NeedsSoftBypass);
    EXPECT_EQ (network.getNodeWithId ("q"), q) << "the network keeps a node that left the graph";
}

TEST (DspNetworkTree, RenamingTheRootRaisesTheIdErrorUntilItIsNamedBack)
{
    PreparedNetwork n;
    auto& network = *n.network;
    auto* root = network.getRootNode();
    // The text is compared character for character, including the two spaces before the line
    // break.
    const auto expected = juce::String ("ID mismatch between DSP network file and root container.  \n"
                                        "> Rename the root container back to `net` in order to clear this error.");

    root->getValueTree().setProperty ("ID", "renamed", nullptr);
    // The id check does not run inside setProperty() but later, on the message loop. The test has
    // to run that loop until the error appears, and again below until it is gone.
    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the id check", [&] { return ! network.getErrors (root).isEmpty(); }));
    EXPECT_EQ (network.getErrors (root)[0].code, 2);
    // The text begins with `net` although the root is called `renamed` at this moment.
    EXPECT_EQ (network.getErrorHandler().getErrorText (root), "net - " + expected);

    root->getValueTree().setProperty ("ID", "net", nullptr);
    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the error to clear", [&] { return network.getErrors (root).isEmpty(); }));
}

TEST (DspNetworkLookup, IdsNodesAndIndexValues)
{
    PreparedNetwork n;
    auto& network = *n.network;
    auto* first = network.getNodeWithId ("first");

    // get() takes an id or a node and answers with a var. An empty or unknown id gives void and
    // raises no error, and a node passed in comes back unchanged.
    EXPECT_EQ (network.get ("net").getObject(), network.getRootNode());
    EXPECT_TRUE (network.get ("").isVoid());
    EXPECT_TRUE (network.get ("nobody").isVoid());
    EXPECT_EQ (network.get (juce::var (first)).getObject(), first);
    EXPECT_EQ (network.resolveNodeVar ("second").getObject(), network.getNodeWithId ("second"));
    // The C++ lookup answers an empty id with a null pointer, so callers have to check it.
    EXPECT_EQ (network.getNodeWithId (""), nullptr);
}

TEST (DspNetworkScripting, TheMethodTableHasTheNamesAndArgumentCounts)
{
    PreparedNetwork n;
    auto& m = n.network->getScriptMethods();

    const std::pair<const char*, int> methods[] = {
        { "processBlock", 1 }, { "prepareToPlay", 2 }, { "create", 2 }, { "createAndAdd", 3 }, { "get", 1 },
        { "setForwardControlsToParameters", 1 }, { "setParameterDataFromJSON", 1 }, { "createTest", 1 },
        { "clear", 2 }, { "createFromJSON", 2 }, { "undo", 0 },
    };

    // The count catches a method that was added to the table but not to this list; the loop
    // catches a missing name or a changed number of arguments.
    EXPECT_EQ (m.getMethodNames().size(), (int) std::size (methods));

    for (const auto& [name, numArgs] : methods)
        EXPECT_EQ (m.getNumArguments (name), numArgs) << name;

    EXPECT_EQ (m.getObjectName().toString(), "DspNetwork");
    EXPECT_TRUE (m.call ("createTest", { 1 }).isVoid());
    EXPECT_TRUE (m.call ("get", {}).isVoid()) << "a wrong argument count finds nothing";
    EXPECT_FALSE ((bool) m.call ("undo", {})) << "undo is off";
}

TEST (DspNetworkScripting, PreparingWithoutASampleRateOnlyRunsThePendingCallbacks)
{
    PreparedNetwork n;
    auto& m = n.network->getScriptMethods();

    // The first callback answers true and is finished after one run. The second answers false, so
    // it stays in the queue, which explains 1 run and 1 callback still pending below.
    int runs = 0;
    n.network->addPendingCallback ([&runs] { ++runs; return true; });
    n.network->addPendingCallback ([] { return false; });

    // The script's own call with a rate of 0: the callbacks run, the specs and the prepared
    // state stay as they were, and the network goes on processing.
    m.call ("prepareToPlay", { 0.0, 256 });
    EXPECT_EQ (runs, 1);
    EXPECT_EQ (n.network->getNumPendingCallbacks(), 1) << "the callback that answers false waits for the next run";
    EXPECT_EQ (n.network->getCurrentSpecs().sampleRate, 48000.0);
    EXPECT_EQ (n.network->getCurrentSpecs().blockSize, 512);
    EXPECT_TRUE (n.network->isPrepared());

    // A negative rate counts as no rate, just like 0.
    n.network->prepareToPlay (-1.0, 256);
    EXPECT_EQ (n.network->getCurrentSpecs().sampleRate, 48000.0);
    EXPECT_TRUE (n.network->isPrepared());

    // Buffers of 512 samples also test the block size: had the call with 256 taken effect, they
    // would be refused as too long.
    juce::ReferenceCountedObjectPtr<TestBuffer> left (new TestBuffer (512)), right (new TestBuffer (512));
    m.call ("processBlock", { juce::var (juce::Array<juce::var> { juce::var (left.get()), juce::var (right.get()) }) });
    EXPECT_FLOAT_EQ (left->samples[511], 0.25f);

    // A block size is truncated to whole samples.
    m.call ("prepareToPlay", { 44100.0, 127.9 });
    // Unlike the calls above, this one has a usable rate, so both specs change. 127.9 becomes 127
    // and is not rounded to 128.
    EXPECT_EQ (n.network->getCurrentSpecs().sampleRate, 44100.0);
    EXPECT_EQ (n.network->getCurrentSpecs().blockSize, 127);
}

TEST (DspNetworkScripting, ProcessBlockRunsTheRootOnEqualBuffersAndRefusesTheRest)
{
    PreparedNetwork n;
    auto& m = n.network->getScriptMethods();

    // The script method reports a refusal by throwing a juce::String. The lambda turns that into a
    // return value, where an empty string means that the block was accepted.
    auto call = [&m] (juce::Array<juce::var> buffers) -> juce::String
    {
        try
        {
            m.call ("processBlock", { juce::var (buffers) });
            return {};
        }
        catch (const juce::String& error)
        {
            return error;
        }
    };

    // Two buffers of 512: both channels pass "first" and "second" (0.5 each).
    juce::ReferenceCountedObjectPtr<TestBuffer> left (new TestBuffer (512)), right (new TestBuffer (512));
    // Checking the last sample of one channel and the first of the other shows that both channels
    // were processed and that the block ran to its end.
    EXPECT_EQ (call ({ juce::var (left.get()), juce::var (right.get()) }), "");
    EXPECT_FLOAT_EQ (left->samples[511], 0.25f);
    EXPECT_FLOAT_EQ (right->samples[0], 0.25f);
    EXPECT_TRUE (left->marked);

    // A buffer and a number: one channel.
    juce::ReferenceCountedObjectPtr<TestBuffer> mono (new TestBuffer (64));
    // Fewer channels and samples than prepared are fine: this is 1 of 2 channels and 64 of 512
    // samples.
    EXPECT_EQ (call ({ juce::var (mono.get()), 3 }), "");
    EXPECT_FLOAT_EQ (mono->samples[63], 0.25f);

    struct Case { const char* name; juce::Array<int> sizes; const char* error; };

    // Each case breaks a limit and expects the text for it. Seventeen buffers exceed both the 2
    // prepared channels and the fixed maximum of 16, and the message shows that the fixed maximum
    // is reported first.
    const Case refused[] = {
        { "buffers of 512 and 256", { 512, 256 }, "Buffer mismatch" },
        { "longer than prepared", { 1024, 1024 }, "Buffer too long: 1024 samples (prepared for 512)" },
        { "more buffers than prepared", { 8, 8, 8 }, "Too many buffers: 3 (prepared for 2 channels)" },
        { "17 buffers", juce::Array<int> { 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8 }, "Too many buffers: 17 (at most 16 channels)" },
    };

    for (const auto& c : refused)
    {
        SCOPED_TRACE (c.name);
        juce::ReferenceCountedArray<TestBuffer> buffers;
        juce::Array<juce::var> values;

        for (auto size : c.sizes)
            values.add (juce::var (buffers.add (new TestBuffer (size))));

        EXPECT_EQ (call (values), c.error);

        // A refusal has to come before any sample is written. A buffer that had been processed
        // would end on 0.25.
        for (auto* b : buffers)
            EXPECT_FLOAT_EQ (b->samples.back(), 1.0f) << "left as it was";
    }
}

TEST (DspNetworkScripting, ProcessBlockDoesNothingBeforePrepareNorWithErrors)
{
    NodePropertyRegistry::ScopedReference registry;
    DspNetwork::Ptr network (new DspNetwork (parseNetwork (twoMulNetwork), nullptr));

    float samples[16];
    std::fill (std::begin (samples), std::end (samples), 1.0f);
    float* channels[] = { samples };
    const int sizes[] = { 16 };

    // Skipping a block is not a failure: the result is ok whether or not the network ran. Only the
    // samples tell the two apart, which is why every call here is followed by a look at them.
    EXPECT_TRUE (network->processBlock (channels, sizes, 1).wasOk());
    EXPECT_FLOAT_EQ (samples[0], 1.0f) << "not prepared";

    network->setNumChannels (1);
    network->prepareToPlay (44100.0, 16);
    // The error sits on a node in the nested chain, and still the whole network stops, not just
    // that branch.
    network->addError (network->getNodeWithId ("q"), Error (Error::ChannelCountDiffers, 2, 1));
    EXPECT_TRUE (network->processBlock (channels, sizes, 1).wasOk());
    EXPECT_FLOAT_EQ (samples[0], 1.0f) << "an error stops processing";

    // With the error gone the network runs again at once; it does not have to be prepared a second
    // time.
    network->clearErrors (network->getNodeWithId ("q"), Error::numErrorCodes);
    EXPECT_TRUE (network->processBlock (channels, sizes, 1).wasOk());
    EXPECT_FLOAT_EQ (samples[0], 0.25f);
}

TEST (DspNetworkScripting, ABlockMeetingAWriterOnTheHoldersLockIsSkipped)
{
    PreparedNetwork n;
    auto& lock = n.holder.getNetworkLock();

    // Two events fix the order of the threads: `writing` says that the lock is taken, and
    // `release` lets the writer give it back.
    juce::WaitableEvent writing, release;

    std::thread writer ([&]
    {
        kobu::ReadWriteSpinLock::ScopedWriteLock sl (lock);
        writing.signal();
        // The wait has a time limit, so the writer cannot hold the lock forever if the signal does
        // not come.
        release.wait (kobu::test::defaultTimeoutMilliseconds);
    });

    // Without this wait, process() could run before the writer has the lock, and the block would
    // be processed.
    ASSERT_TRUE (writing.wait (kobu::test::defaultTimeoutMilliseconds));

    float samples[8] = { 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f };
    float* channels[] = { samples };

    ProcessData d;
    d.channels = channels;
    d.numChannels = 1;
    d.numSamples = 8;

    // process() answers false for a skipped block and leaves its samples alone. A caller on the
    // audio thread therefore gets its input back and is not held up.
    EXPECT_FALSE (n.network->process (d)) << "skipped, not waited for";
    EXPECT_FLOAT_EQ (samples[0], 1.0f);

    release.signal();
    // The writer's lock is released when its function ends, so after the join it is certain to be
    // free for the next block.
    writer.join();

    EXPECT_TRUE (n.network->process (d));
    EXPECT_FLOAT_EQ (samples[0], 0.25f);
}

TEST (DspNetworkScripting, NodesAreMadeByPathFromJSONAndParametersSetByKey)
{
    PreparedNetwork n;
    auto& network = *n.network;
    auto& m = network.getScriptMethods();

    // An empty id: a free id from the node type's name.
    auto made = m.call ("createAndAdd", { "math.mul", "", "inner" });
    auto* node = dynamic_cast<NodeBase*> (made.getObject());
    ASSERT_NE (node, nullptr);
    EXPECT_EQ (node->getId(), "mul");
    EXPECT_EQ (node->getParentNode(), network.getNodeWithId ("inner"));
    // `mul` is taken by now, so the same request gets the next free id, `mul1`.
    EXPECT_EQ (dynamic_cast<NodeBase*> (m.call ("createAndAdd", { "math.mul", "", "inner" }).getObject())->getId(), "mul1");

    // A description with two children: the parent and both, in order.
    auto json = juce::JSON::parse (R"({ "FactoryPath": "container.chain", "ID": "built",
                                         "Nodes": [ { "FactoryPath": "math.add", "ID": "a1" }, { "FactoryPath": "math.mul", "ID": "m1" } ] })");
    // The parent is passed as a node here, while createAndAdd above was given an id; both are
    // accepted.
    auto built = m.call ("createFromJSON", { json, juce::var (network.getRootNode()) });
    ASSERT_EQ (built.getObject(), network.getNodeWithId ("built"));
    auto children = network.getNodeWithId ("built")->getChildNodes (false);
    ASSERT_EQ (children.size(), 2);
    EXPECT_EQ (dynamic_cast<NodeBase*> (children[0].getObject())->getId(), "a1");
    EXPECT_EQ (dynamic_cast<NodeBase*> (children[1].getObject())->getId(), "m1");

    // The two failures answer differently: a description that is not an object gives false, and a
    // node path that does not exist gives void.
    EXPECT_EQ (m.call ("createFromJSON", { 5, juce::var() }), juce::var (false));
    EXPECT_TRUE (m.call ("createFromJSON", { juce::JSON::parse (R"({ "FactoryPath": "core.none" })"), juce::var() }).isVoid());

    // "node.parameter" keys; others change nothing; the answer is always true.
    auto data = juce::JSON::parse (R"({ "first.Value": 0.75, "Value": 0.1, "nobody.Value": 0.2, "second.Nothing": 0.3 })");
    // Only `first.Value` names a node and a parameter that exist. The other keys fail in turn for
    // want of a node name, of a node called `nobody`, and of a parameter called `Nothing`.
    EXPECT_EQ (m.call ("setParameterDataFromJSON", { data }), juce::var (true));
    EXPECT_DOUBLE_EQ ((double) network.getNodeWithId ("first")->getParameterTree (0)["Value"], 0.75);
    // This is still the stored 0.5, so neither the bare `Value` nor the unknown parameter of
    // `second` reached it.
    EXPECT_DOUBLE_EQ ((double) network.getNodeWithId ("second")->getParameterTree (0)["Value"], 0.5);
}

TEST (DspNetworkScripting, ClearEmptiesTheRootAndDropsNodesOutsideTheGraph)
{
    PreparedNetwork n;
    auto& network = *n.network;

    // create() makes a node without putting it into a container, so this one is outside the graph
    // from the start.
    network.create ("math.mul", "free");
    ASSERT_NE (network.getNodeWithId ("free"), nullptr);

    // The first argument empties the root and the second drops unused nodes. Used one at a time,
    // they show that emptying alone only detaches the nodes.
    network.getScriptMethods().call ("clear", { true, false });
    EXPECT_EQ (network.getRootTree().getChildWithName ("Nodes").getNumChildren(), 0);
    EXPECT_NE (network.getNodeWithId ("first"), nullptr) << "kept until unused nodes are removed";

    // By now all nodes but the root are outside the graph: those that the first call detached, and
    // `free`, which was never in it.
    network.getScriptMethods().call ("clear", { false, true });
    EXPECT_EQ (nodeIds (network), juce::StringArray ({ "net" }));
}

TEST (DspNetworkTree, DeleteIfUnusedDropsOnlyANodeTakenOutOfTheGraph)
{
    PreparedNetwork n;
    auto& network = *n.network;
    const auto rootId = network.getRootNode()->getId();

    EXPECT_FALSE (network.deleteIfUnused ("first")) << "still in the graph";
    EXPECT_FALSE (network.deleteIfUnused (rootId)) << "the root stays";
    EXPECT_FALSE (network.deleteIfUnused ("nothing"));

    // Taking `inner` out takes `p` and `q` out as well. They are still its children, but no longer
    // reachable from the root, and that is what counts as unused.
    auto inner = network.getNodeWithId ("inner")->getValueTree();
    inner.getParent().removeChild (inner, nullptr);
    ASSERT_NE (network.getNodeWithId ("p"), nullptr);

    // Dropping a container does not drop its children: `p` can still be found and dropped in a
    // second call, and `q` stays because nobody asks for it.
    EXPECT_TRUE (network.deleteIfUnused ("inner"));
    EXPECT_TRUE (network.deleteIfUnused ("p"));
    EXPECT_EQ (network.getNodeWithId ("inner"), nullptr);
    EXPECT_EQ (network.getNodeWithId ("p"), nullptr);
    EXPECT_NE (network.getNodeWithId ("q"), nullptr) << "asked for by id only";
    EXPECT_NE (network.getNodeWithId ("first"), nullptr);
}

TEST (DspNetworkParameters, TheRootsParametersAreTheModulesParameters)
{
    PreparedNetwork n;
    auto& network = *n.network;

    auto parameters = network.getRootTree().getChildWithName ("Parameters");
    // The stored XML gives the root no parameters. The list exists because the network adds it,
    // and appending to it after preparation is enough for the handler to see the new parameter.
    parameters.appendChild (juce::ValueTree ("Parameter", { { "ID", "Mix" }, { "MinValue", 0.0 }, { "MaxValue", 1.0 }, { "Value", 0.2 } }), nullptr);

    auto& handler = network.getParameterHandler();
    EXPECT_EQ (handler.getNumParameters(), 1);
    EXPECT_EQ (handler.getParameterId (0), juce::Identifier ("Mix"));
    // An unknown id gives -1, and an index past the end reads as 0, so neither lookup throws.
    EXPECT_EQ (handler.getParameterIndex ("Nothing"), -1);
    EXPECT_FLOAT_EQ (handler.getParameter (1), 0.0f);

    // The value goes to the running parameter and is read back from there. The tree keeps its 0.2,
    // so code that needs the current value has to ask the handler and not the tree.
    handler.setParameter (0, 0.6f);
    EXPECT_NEAR (handler.getParameter (0), 0.6f, 1.0e-6f);
    EXPECT_DOUBLE_EQ ((double) parameters.getChild (0)["Value"], 0.2) << "the tree is not written";
}

} // namespace vantra
