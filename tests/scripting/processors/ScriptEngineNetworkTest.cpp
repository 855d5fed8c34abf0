// Scripts that build and reach node networks: "Engine.createDspNetwork" in a script effect, the
// network objects' methods and constants called from script code, "Engine.getDspNetworkReference"
// across modules, a MIDI script's own networks, and the product's compiled
// networks as node types of a script's network.

#include "ScriptAudioModuleTestHelpers.h"

#include "../../networks/hosts/RuntimeTargetNetworks.h"

#include "core/presets/ModuleTreeWalk.h"
#include "networks/compiled/Factory.h"
#include "nodegraph/interpreted/InterpretedNode.h"
#include "resources/handlers/FrontendHandler.h"
#include "nodegraph/routing/GlobalRoutingManager.h"
#include "scripting/api/ScriptingApiEngine.h"
#include "support/RunningAudio.h"

#include <memory>
#include <mutex>
#include <set>
#include <tuple>

namespace kobu::test
{

class ScriptEngineNetworks : public ScriptAudioModuleTest
{
protected:
    void SetUp() override
    {
        ScriptAudioModuleTest::SetUp();
        fx = addScriptFX();
        fx->prepareToPlay (48000.0, blockSize);
    }

    /** Renders a stereo block, every sample 0.25, through the effect. */
    juce::AudioBuffer<float> render()                       { return renderThrough (*fx, 2, blockSize); }

    static constexpr int blockSize = 256;
    JavascriptMasterEffect* fx = nullptr;
};

TEST_F (ScriptEngineNetworks, AScriptBuildsTheNetworkThatProcessesTheEffect)
{
    setCallback (*fx, JavascriptMasterEffect::onInit, R"(
const var n = Engine.createDspNetwork("half");
const var same = Engine.createDspNetwork("half") == n;
const var m = n.createAndAdd("math.mul", "m", "half");
m.getParameter("Value").setValueSync(0.5);
const var found = n.get("m") == m;
const var numParameters = m.getNumParameters();
const var minName = m.getParameter("Value").MinValue;
var numRuns = 0;
)");
    setCallback (*fx, JavascriptMasterEffect::processBlockCallback, "function processBlock(channels) { numRuns++; }");

    const auto r = compile (*fx);
    ASSERT_TRUE (r.r.wasOk()) << r.r.getErrorMessage();

    EXPECT_TRUE ((bool) get (*fx, "same")) << "the same id gives the same network";
    EXPECT_TRUE ((bool) get (*fx, "found"));
    EXPECT_EQ ((int) get (*fx, "numParameters"), 1);
    EXPECT_EQ (get (*fx, "minName").toString(), "MinValue") << "a constant of the parameter object";

    ASSERT_EQ (fx->getNumNetworks(), 1);
    auto* n = fx->getActiveNetwork();
    ASSERT_NE (n, nullptr);
    EXPECT_TRUE (n->isPrepared()) << "the compile prepares the network the script made";

    const auto b = render();
    EXPECT_TRUE (channelIs (b, 0, 0.125f));
    EXPECT_TRUE (channelIs (b, 1, 0.125f));
    EXPECT_EQ ((int) get (*fx, "numRuns"), 0) << "the network replaces processBlock";

    // A second compile finds the network and its node again instead of adding another.
    ASSERT_TRUE (compile (*fx).r.wasOk());
    EXPECT_EQ (fx->getNumNetworks(), 1);
    ASSERT_EQ (fx->getActiveNetwork(), n);
    auto* root = n->getRootNode();
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getValueTree().getChildWithName ("Nodes").getNumChildren(), 1);
    EXPECT_TRUE (channelIs (render(), 0, 0.125f));
}

TEST_F (ScriptEngineNetworks, ANodeWrittenAsJsonListsItsParametersFlatAndLeavesEmptyListsOut)
{
    setCallback (*fx, JavascriptMasterEffect::onInit, R"(
const var n = Engine.createDspNetwork("half");
const var m = n.createAndAdd("math.mul", "m", "half");
const var nodeText = trace(m);
const var rootText = trace(n.get("half"));
)");

    const auto r = compile (*fx);
    ASSERT_TRUE (r.r.wasOk()) << r.r.getErrorMessage();

    const auto node = juce::JSON::parse (get (*fx, "nodeText").toString());
    ASSERT_TRUE (node.isObject()) << get (*fx, "nodeText").toString();
    EXPECT_EQ (node["ID"].toString(), "m");
    EXPECT_EQ (node["FactoryPath"].toString(), "math.mul");

    // One object per parameter, straight in the list; no list of the node's other children.
    ASSERT_TRUE (node["Parameters"].isArray()) << get (*fx, "nodeText").toString();
    ASSERT_EQ (node["Parameters"].size(), 1);
    EXPECT_EQ (node["Parameters"][0]["ID"].toString(), "Value");
    EXPECT_FALSE (node.hasProperty ("Nodes")) << "a node without child nodes has no list of them";
    EXPECT_FALSE (node.hasProperty ("Properties"));
    EXPECT_FALSE (node.hasProperty ("Parameter"));

    // The container lists its child nodes as objects of the same form.
    const auto root = juce::JSON::parse (get (*fx, "rootText").toString());
    ASSERT_TRUE (root["Nodes"].isArray()) << get (*fx, "rootText").toString();
    ASSERT_EQ (root["Nodes"].size(), 1);
    EXPECT_EQ (root["Nodes"][0]["ID"].toString(), "m");
    EXPECT_EQ (root["Nodes"][0]["Parameters"][0]["ID"].toString(), "Value");
}

TEST_F (ScriptEngineNetworks, RootParametersThatAScriptAddsAreAttributesThatListenersHear)
{
    // The network is active (with no parameter) before the script gives its root two.
    setCallback (*fx, JavascriptMasterEffect::onInit, R"(
const var n = Engine.createDspNetwork("half");
n.get("half").getOrCreateParameter({ "ID": "Level" });
n.get("half").getOrCreateParameter({ "ID": "Width" });
)");

    const auto r = compile (*fx);
    ASSERT_TRUE (r.r.wasOk()) << r.r.getErrorMessage();
    dispatchPendingMessages();
    ASSERT_EQ (fx->getNumAttributes(), 2);
    EXPECT_EQ (fx->getAttributeId (1).toString(), "Width");

    struct Recorder : public Processor::AttributeListener
    {
        using Processor::AttributeListener::AttributeListener;
        int count = 0;
    };

    Recorder recorder (mc.getRootDispatcher());
    recorder.setCallback (*fx, { (uint16_t) 1 }, dispatch::dispatchSync, [&recorder] (int) { ++recorder.count; });

    fx->setAttribute (1, 0.5f, dispatch::dispatchSync);
    EXPECT_EQ (recorder.count, 1);
    EXPECT_FLOAT_EQ (fx->getAttribute (1), 0.5f);
}

TEST_F (ScriptEngineNetworks, AScriptIndexesANetworkByPlaceAndById)
{
    // The node list holds the root first, then the nodes below it in the tree's order.
    setCallback (*fx, JavascriptMasterEffect::onInit, R"(
const var n = Engine.createDspNetwork("half");
const var m = n.createAndAdd("math.mul", "m", "half");
const var a = n.createAndAdd("math.add", "7", "half");
)");

    const auto r = compile (*fx);
    ASSERT_TRUE (r.r.wasOk()) << r.r.getErrorMessage();

    const struct { const char* expression; bool expected; } cases[] = {
        { "n[0] == n.get(\"half\")", true },
        { "n[1] == m", true },
        { "n[2] == a", true },
        { "n[\"m\"] == m", true },
        { "n[\"half\"] == n[0]", true },
        { "n[\"7\"] == a", true },       // a text that is a node's id finds that node
        { "n[\"1\"] == m", true },       // a number as text that is no id is the place
        { "isDefined(n[3])", false },    // beyond the node list
        { "isDefined(n[-1])", false },
        { "isDefined(n[\"gian\"])", false },
        { "n[1.7] == m", true },         // a number is truncated to its place
        { "isDefined(n[undefined])", false },  // neither a number nor a text: no node, not the root
        { "isDefined(n[{}])", false },
        { "isDefined(n[m])", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ ((bool) get (*fx, c.expression), c.expected) << c.expression;

    // A script cannot put anything into the node list (and the store is no error).
    get (*fx, "n[1] = 5");
    EXPECT_TRUE ((bool) get (*fx, "n[1] == m"));
    EXPECT_EQ (fx->getActiveNetwork()->getNumNodes(), 3);
}

TEST_F (ScriptEngineNetworks, AScriptReadsAndPlacesTheChildrenOfAContainerBySubscript)
{
    setCallback (*fx, JavascriptMasterEffect::onInit, R"(
const var n = Engine.createDspNetwork("half");
const var top = n.get("half");
const var m = n.createAndAdd("math.mul", "m", "half");
const var a = n.createAndAdd("math.add", "a", "half");
const var inner = n.createAndAdd("container.chain", "inner", "half");
const var g = n.createAndAdd("math.mul", "g", "inner");
)");

    const auto r = compile (*fx);
    ASSERT_TRUE (r.r.wasOk()) << r.r.getErrorMessage();

    auto* root = fx->getActiveNetwork()->getRootNode();
    ASSERT_NE (root, nullptr);

    const auto childIds = [] (vantra::NodeBase& container)
    {
        juce::StringArray ids;

        for (const auto& c : container.getValueTree().getChildWithName ("Nodes"))
            ids.add (c["ID"].toString());

        return ids.joinIntoString (" ");
    };

    const struct { const char* expression; bool expected; } reads[] = {
        { "top[0] == m", true },
        { "top[1] == a", true },
        { "top[2] == inner", true },
        { "inner[0] == g", true },
        { "top[1.9] == a", true },       // a number is truncated to its place
        { "isDefined(top[3])", false },  // beyond the children
        { "isDefined(top[-1])", false },
        { "isDefined(m[0])", false },     // a node that holds no children
        { "top[\"1\"] == a", true },     // a number as text is a place too
        { "isDefined(top[\"gian\"])", false },  // other text names no place (not the first)
        { "isDefined(top[undefined])", false },
    };

    for (const auto& c : reads)
        EXPECT_EQ ((bool) get (*fx, c.expression), c.expected) << c.expression;

    const struct { const char* statement; const char* rootChildren; const char* innerChildren; } stores[] = {
        { "top[\"gian\"] = 0", "m a inner", "g" },   // a mistyped key removes nothing
        { "top[undefined] = 0", "m a inner", "g" },
        { "top[\"gian\"] = a", "m a inner", "g" },   // nor moves a node anywhere
        { "top[-1] = a", "m a inner", "g" },
        { "top[0] = a", "a m inner", "g" },        // a node moves to the place
        { "inner[0] = m", "a inner", "m g" },       // also out of another container
        { "top[5] = g", "a inner g", "m" },        // a place beyond the end appends
        { "inner[0] = top", "a inner g", "m" },    // a parent cannot go inside its child
        { "inner[1] = inner", "a inner g", "m" },   // nor a container inside itself
        { "top[1] = 0", "a g", "m" },              // any other value removes the child there
        { "top[7] = 0", "a g", "m" },              // nothing at that place: nothing removed
    };

    for (const auto& c : stores)
    {
        SCOPED_TRACE (c.statement);
        get (*fx, c.statement);
        EXPECT_EQ (childIds (*root), c.rootChildren);

        if (auto* inner = fx->getActiveNetwork()->getNodeWithId ("inner"); inner != nullptr && inner->getValueTree().getParent().isValid())
        {
            EXPECT_EQ (childIds (*inner), c.innerChildren);
        }
    }

    // The container's list of nodes follows the tree: the moved node is its first child now.
    EXPECT_TRUE ((bool) get (*fx, "top[0] == a"));
    EXPECT_TRUE ((bool) get (*fx, "top[1] == g"));
}

TEST_F (ScriptEngineNetworks, AContainerSubscriptTakesNoNodeOfAnotherNetwork)
{
    setCallback (*fx, JavascriptMasterEffect::onInit, R"(
const var n = Engine.createDspNetwork("half");
const var top = n.get("half");
const var m = n.createAndAdd("math.mul", "m", "half");
const var other = Engine.createDspNetwork("other");
const var otherTop = other.get("other");
const var foreign = other.createAndAdd("math.add", "foreign", "other");
)");

    const auto r = compile (*fx);
    ASSERT_TRUE (r.r.wasOk()) << r.r.getErrorMessage();

    // The node's own network keeps it: its tree moved into this one would leave it run by
    // one network and listed by the other.
    get (*fx, "top[0] = foreign");
    EXPECT_TRUE ((bool) get (*fx, "top[0] == m"));
    EXPECT_FALSE ((bool) get (*fx, "isDefined(top[1])"));
    EXPECT_TRUE ((bool) get (*fx, "otherTop[0] == foreign"));
}

TEST_F (ScriptEngineNetworks, TheWatchTableShowsANetworkByItsTypeAndId)
{
    setCallback (*fx, JavascriptMasterEffect::onInit, R"(
const var n = Engine.createDspNetwork("half");
const var list = [n];
const var plain = { "a": 1 };
)");

    const auto r = compile (*fx);
    ASSERT_TRUE (r.r.wasOk()) << r.r.getErrorMessage();

    auto* engine = fx->getScriptEngine();
    ASSERT_NE (engine, nullptr);

    const auto entryOf = [engine] (const juce::String& name) -> DebugInformationBase::Ptr
    {
        for (int i = 0; i < engine->getDebugEntryCount(); ++i)
            if (auto e = engine->getDebugEntry (i); e != nullptr && e->getTextForName() == name)
                return e;

        return nullptr;
    };

    auto network = entryOf ("n");
    ASSERT_NE (network, nullptr) << "the watch table lists the network";
    EXPECT_EQ (network->getTextForValueType(), "DspNetwork");
    EXPECT_EQ (network->getTextForValue(), "half") << "the id of the network";

    auto list = entryOf ("list");
    ASSERT_NE (list, nullptr);
    EXPECT_EQ (list->getTextForValue(), "[DspNetwork]");

    // Other objects keep the plain view.
    auto plain = entryOf ("plain");
    ASSERT_NE (plain, nullptr);
    EXPECT_EQ (plain->getTextForValueType(), "Object");
}

TEST_F (ScriptEngineNetworks, ClearDeletesTheUnusedNodesUnderTheMessageManagersLock)
{
    // A script clears its network on the scripting thread while the graph editor may paint
    // its nodes on the message thread: each node goes under the message manager's lock. A
    // global send node that goes frees its signal slot, and the manager announces the new
    // slot list from the node's destructor, on the deleting thread: the recorder sees there
    // whether the lock was held.
    struct Recorder
    {
        std::mutex lock;
        std::vector<std::tuple<juce::String, bool, bool>> calls;     // ids, lock held, message thread
        JUCE_DECLARE_WEAK_REFERENCEABLE (Recorder)
    };

    Recorder recorder;
    auto manager = vantra::routing::GlobalRoutingManager::getOrCreate (mc);
    manager->slotListBroadcaster.addListener (recorder, [] (Recorder& r, vantra::routing::GlobalRoutingManager::SlotType type,
                                                            const juce::StringArray& ids)
    {
        if (type != vantra::routing::GlobalRoutingManager::SlotType::Signal)
            return;

        auto* mm = juce::MessageManager::getInstanceWithoutCreating();
        const std::scoped_lock sl (r.lock);
        r.calls.emplace_back (ids.joinIntoString (" "), mm != nullptr && mm->currentThreadHasLockedMessageManager(),
                              mm != nullptr && mm->isThisTheMessageThread());
    }, false);

    setCallback (*fx, JavascriptMasterEffect::onInit, R"(
const var n = Engine.createDspNetwork("cleared");
n.createAndAdd("routing.global_send", "s", "cleared").set("Connection", "bus");
n.createAndAdd("math.mul", "m", "cleared");
n.clear(true, true);
const var bothGone = !isDefined(n.get("s")) && !isDefined(n.get("m"));
)");

    // While a host renders, the compile runs on the scripting thread.
    {
        RunningAudio audio (mc);
        const auto r = compile (*fx);
        ASSERT_TRUE (r.r.wasOk()) << r.r.getErrorMessage();
    }

    EXPECT_TRUE ((bool) get (*fx, "bothGone")) << "the cleared nodes are gone";

    const std::scoped_lock sl (recorder.lock);
    ASSERT_GE (recorder.calls.size(), 2u) << "the slot was made and freed again";
    const auto& [ids, locked, onMessageThread] = recorder.calls.back();
    EXPECT_EQ (ids, "") << "the send node's slot went with the node";
    EXPECT_FALSE (onMessageThread) << "the script ran on the scripting thread";
    EXPECT_TRUE (locked) << "the node went under the message manager's lock";
    manager->slotListBroadcaster.removeListener (recorder);
}

TEST_F (ScriptEngineNetworks, ANetworkProcessesScriptBuffers)
{
    setCallback (*fx, JavascriptMasterEffect::onInit, R"(
const var n = Engine.createDspNetwork("half");
const var m = n.createAndAdd("math.mul", "m", "half");
m.getParameter("Value").setValueSync(0.5);
const var l = Buffer.create(64);
const var r = Buffer.create(64);

function runThrough()
{
    l[0] = 1.0; r[0] = 0.5;
    n.processBlock([l, r]);
    return l[0] + r[0];
}
)");

    const auto r = compile (*fx);
    ASSERT_TRUE (r.r.wasOk()) << r.r.getErrorMessage();

    // The compile prepared the network for the effect's two channels.
    EXPECT_EQ ((float) get (*fx, "runThrough()"), 0.75f);
    EXPECT_EQ ((float) get (*fx, "l[0]"), 0.5f);
    EXPECT_EQ ((float) get (*fx, "r[0]"), 0.25f);
}

TEST_F (ScriptEngineNetworks, WrongCallsOnANetworkObjectAreScriptErrors)
{
    const struct
    {
        const char* name;
        const char* code;
        const char* error;
    } cases[] = {
        { "an unknown method",            "Engine.createDspNetwork(\"x\").noSuchMethod();", "function not found" },
        { "too few arguments",            "Engine.createDspNetwork(\"x\").create(\"math.mul\");", "argument amount mismatch: 1, Expected: 2" },
        { "an error the method throws",   "Engine.createDspNetwork(\"x\").processBlock([Buffer.create(4), Buffer.create(8)]);", "Buffer mismatch" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        setCallback (*fx, JavascriptMasterEffect::onInit, c.code);
        const auto r = compile (*fx);
        EXPECT_TRUE (r.r.failed());
        EXPECT_TRUE (r.r.getErrorMessage().contains (c.error)) << r.r.getErrorMessage();
    }

    // The effect still renders: without a running script the block passes unchanged.
    EXPECT_TRUE (channelIs (render(), 0, 0.25f));
}

TEST_F (ScriptEngineNetworks, ReferencesFindExistingNetworksOfOtherModules)
{
    ASSERT_NE (fx->getOrCreate ("shared"), nullptr);
    ASSERT_EQ (fx->getNumNetworks(), 1);

    setCallback (*script, JavascriptMidiProcessor::onInit, R"(
const var found = Engine.getDspNetworkReference("Script FX", "shared");
const var foundIsNetwork = typeof found == "object";
const var unknownModule = Engine.getDspNetworkReference("No Such Module", "shared");
const var unknownNetwork = Engine.getDspNetworkReference("Script FX", "other");
const var own = Engine.createDspNetwork("mine");
var after = 1;
)");

    takeConsole();
    const auto r = compile (*script);
    ASSERT_TRUE (r.r.wasOk()) << r.r.getErrorMessage();

    EXPECT_TRUE ((bool) get (*script, "foundIsNetwork"));
    EXPECT_TRUE (get (*script, "unknownModule").isVoid());
    EXPECT_TRUE (get (*script, "unknownNetwork").isVoid());
    EXPECT_EQ (fx->getNumNetworks(), 1) << "an unknown network id makes none";

    EXPECT_EQ ((int) get (*script, "after"), 1) << "neither stops the script";

    // A MIDI script holds networks of its own, as every script module does.
    EXPECT_TRUE (get (*script, "own").isObject());
    ASSERT_EQ (script->getNumNetworks(), 1);
    EXPECT_EQ (script->getActiveNetwork()->getId(), "mine");
    EXPECT_EQ (fx->getNumNetworks(), 1) << "the effect's networks stay its own";

    // The failures are reported silently: formed, but never printed.
    auto* engine = script->getEngineObject();
    ASSERT_NE (engine, nullptr);
    EXPECT_TRUE (get (*script, "Engine.getDspNetworkReference(\"Script FX\", \"other\")").isVoid());
    EXPECT_EQ (engine->getLastSilentReport(), "Can't find DSP network with given ID");

    const auto console = takeConsole();
    EXPECT_FALSE (console.contains ("Can't find DSP network with given ID")) << console;
}

TEST_F (ScriptEngineNetworks, AScriptsNetworkHoldsTheProductsCompiledNetworksAsNodesOfTheProjectFamily)
{
    const auto& ids = project::Factory::getNetworkIds();
    ASSERT_EQ (ids.size(), 9);

    // Each compiled network becomes one node of the script's network, in the root's order.
    juce::String onInit = "const var n = Engine.createDspNetwork(\"n\");\nvar made = [];\n";

    for (const auto& id : ids)
        onInit << "made.push(typeof n.createAndAdd(\"project." << id << "\", \"" << id.toLowerCase() << "\", \"n\") == \"object\");\n";

    onInit << "const var unknown = n.createAndAdd(\"project.NoSuchNetwork\", \"x\", \"n\");\n"
              "var after = 1;\n";

    setCallback (*fx, JavascriptMasterEffect::onInit, onInit);
    takeConsole();
    const auto r = compile (*fx);
    ASSERT_TRUE (r.r.wasOk()) << r.r.getErrorMessage();

    for (int i = 0; i < ids.size(); ++i)
        EXPECT_TRUE ((bool) get (*fx, "made[" + juce::String (i) + "]")) << ids[i];

    auto* n = fx->getActiveNetwork();
    ASSERT_NE (n, nullptr);
    const auto children = n->getRootNode()->getValueTree().getChildWithName ("Nodes");
    ASSERT_EQ (children.getNumChildren(), ids.size());

    for (int i = 0; i < ids.size(); ++i)
        EXPECT_EQ (children.getChild (i)["FactoryPath"].toString(), "project." + ids[i]);

    EXPECT_TRUE (n->getErrorHandler().getAllErrorTexts().isEmpty()) << n->getErrorHandler().getAllErrorTexts().joinIntoString ("; ");

    // A type that the family does not have makes no node; the script goes on and the console
    // says why.
    EXPECT_TRUE (get (*fx, "unknown").isUndefined() || get (*fx, "unknown").isVoid());
    EXPECT_EQ ((int) get (*fx, "after"), 1);
    const auto console = takeConsole();
    EXPECT_TRUE (console.contains ("Can't create node with factory path `project.NoSuchNetwork`")) << console;

    // The compiled networks process the effect's audio.
    const auto b = render();
    EXPECT_FALSE (channelIs (b, 0, 0.25f));
}

//==============================================================================
namespace
{
    /** While it lives, the compiled networks are the test networks of RuntimeTargetNetworks.h. */
    struct ScopedRuntimeTargetNetworks
    {
        ScopedRuntimeTargetNetworks()   { FrontendHandler::setNetworkFactoryCreator ([] { return std::make_unique<runtimenets::Factory>(); }); }
        ~ScopedRuntimeTargetNetworks()  { FrontendHandler::setNetworkFactoryCreator (FrontendHandler::getProductNetworkFactoryCreator()); }
    };
} // namespace

TEST_F (ScriptEngineNetworks, ACompiledNetworkInTheScriptsNetworkFollowsTheSourcesOfTheTree)
{
    const ScopedRuntimeTargetNetworks networks;

    // The cable "Depth" is made before the node; "Later" only after it.
    setCallback (*fx, JavascriptMasterEffect::onInit, R"(
const var depth = Engine.getGlobalRoutingManager().getCable("Depth");
const var n = Engine.createDspNetwork("n");
const var cable = n.createAndAdd("project.Cable", "cable", "n");
const var pitch = n.createAndAdd("project.Pitch", "pitch", "n");
)");

    const auto r = compile (*fx);
    ASSERT_TRUE (r.r.wasOk()) << r.r.getErrorMessage();
    ASSERT_TRUE (get (*fx, "typeof cable == \"object\"")) << "the test networks are the project family";

    // The pitch pickup joins the pitch chain of the generator that holds the effect.
    EXPECT_EQ (root->getPitchChain()->getRuntimeTargetSource().getNumConnections(), 1);

    // The cable's node plays what the cable carries (the pitch node's level comes first, the
    // cable's last: the chain's last level fills the channels).
    auto* n = fx->getActiveNetwork();
    ASSERT_NE (n, nullptr);
    n->getRootNode()->getValueTree().getChildWithName ("Nodes").getChildWithProperty ("ID", "pitch").setProperty ("Bypassed", true, nullptr);

    get (*fx, "depth.setValue(0.5)");
    EXPECT_TRUE (channelIs (render(), 0, 0.5f));

    // Unloading the tree's networks leaves the sources; joining again reaches them again.
    ModuleTreeWalk::releaseModulesBeforeClear (ModuleTreeWalk::collect (root.get()));
    EXPECT_EQ (root->getPitchChain()->getRuntimeTargetSource().getNumConnections(), 0);
    get (*fx, "depth.setValue(0.25)");
    EXPECT_TRUE (channelIs (render(), 0, 0.5f)) << "a node that left the cable hears nothing more";

    ModuleTreeWalk::reconnectRuntimeTargets (root.get());
    EXPECT_EQ (root->getPitchChain()->getRuntimeTargetSource().getNumConnections(), 1);
    get (*fx, "depth.setValue(0.75)");
    EXPECT_TRUE (channelIs (render(), 0, 0.75f));
}

namespace
{
    /** The test networks as a library that knows which of its instances live and whether it
        was told about a node while it lived.
    */
    struct TrackedLibrary : public runtimenets::Factory
    {
        TrackedLibrary()                                    { live().insert (this); }
        ~TrackedLibrary() override                          { live().erase (this); }

        void deinitialiseNode (vantra::OpaqueNode*) override { ++deinitialisedWhileAlive(); }

        static std::set<const void*>& live()                { static std::set<const void*> s; return s; }
        static int& deinitialisedWhileAlive()               { static int n = 0; return n; }
    };

    struct ScopedTrackedLibrary
    {
        ScopedTrackedLibrary()
        {
            TrackedLibrary::deinitialisedWhileAlive() = 0;
            FrontendHandler::setNetworkFactoryCreator ([] { return std::make_unique<TrackedLibrary>(); });
        }

        ~ScopedTrackedLibrary()  { FrontendHandler::setNetworkFactoryCreator (FrontendHandler::getProductNetworkFactoryCreator()); }
    };
} // namespace

TEST_F (ScriptEngineNetworks, ACompiledNetworkNodeKeptLongerThanItsNetworkStillReachesItsLibrary)
{
    const ScopedTrackedLibrary library;

    setCallback (*fx, JavascriptMasterEffect::onInit, R"(
const var n = Engine.createDspNetwork("n");
const var kept = n.createAndAdd("project.Plain", "plain", "n");
)");

    ASSERT_TRUE (compile (*fx).r.wasOk());
    auto* node = dynamic_cast<vantra::InterpretedNode*> (get (*fx, "kept").getObject());
    ASSERT_NE (node, nullptr);
    ASSERT_EQ (TrackedLibrary::live().count (std::to_address (node->factory)), 1u);

    // Held as the script's variable holds it, while a restore of the module's state (as a
    // preset load does) replaces the networks and their families.
    vantra::NodeBase::Ptr held (node);
    fx->restoreFromValueTree (fx->storeAsValueTree());
    dispatchPendingMessages();
    ASSERT_NE (fx->getActiveNetwork(), nullptr);
    EXPECT_NE (fx->getActiveNetwork()->getNodeWithId ("plain"), node) << "the network was built again";

    EXPECT_EQ (TrackedLibrary::live().count (std::to_address (node->factory)), 1u) << "the node's library lives as long as the node";

    // The node tells its library when it goes, and the library goes with the last of its nodes.
    const auto* nodeLibrary = std::to_address (node->factory);
    const auto told = TrackedLibrary::deinitialisedWhileAlive();
    held = nullptr;
    EXPECT_EQ (TrackedLibrary::deinitialisedWhileAlive(), told + 1);
    EXPECT_EQ (TrackedLibrary::live().count (nodeLibrary), 0u);
}

} // namespace kobu::test
