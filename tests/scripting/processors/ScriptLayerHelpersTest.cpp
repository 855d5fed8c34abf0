// The script layer's helpers for other subsystems: the inline function names the node
// property editor offers, node descriptions as script objects, the full-instrument expansion
// queries and the delayed connection of a voice killer.

#include "ScriptProcessorTestHelpers.h"

#include "core/modules/Chain.h"
#include "modules/modulators/Envelopes.h"
#include "resources/expansions/FullInstrumentExpansion.h"
#include "scripting/engine/JavascriptNamespace.h"
#include "scripting/engine/KobuSpecialData.h"
#include "scripting/engine/RootObject.h"
#include "scripting/processors/ScriptLayerHelpers.h"

namespace kobu::test
{

TEST_F (ScriptProcessorTest, InlineFunctionNamesAreListedByTheirParameterCount)
{
    // The parameter counts differ on purpose: 1 and 2 in the root, 2 and 0 in "Ui", so that each
    // count wanted below picks out its own functions.
    setCallback (Callback::onInit, "inline function one(a) {}\n"
                                   "inline function two(a, b) {}\n"
                                   "namespace Ui\n{\n\tinline function f(a, b) {}\n\tinline function g() {}\n}\n");
    ASSERT_TRUE (compile().r.wasOk());

    auto& root = script->getScriptEngine()->getRootObject()->getSpecialData();
    const KobuJavascriptEngine::RootObject::JavascriptNamespace* ui = nullptr;

    for (auto* ns : root.namespaces)
        if (ns->id == juce::Identifier ("Ui"))
            ui = ns;

    // The pointer is dereferenced in the loop below, so a missing namespace has to end the test
    // here.
    ASSERT_NE (ui, nullptr);

    struct Case { int wanted; bool inUi; const char* expected; };

    // A count of -1 takes functions with any number of parameters, while 0 is a real count and
    // finds only "g". The root's rows show that nested namespaces are not searched: -1 gives "one
    // two" without "Ui.f". Names from a namespace carry its prefix.
    const Case cases[] = {
        { -1, false, "one two" },
        { 1,  false, "one" },
        { 3,  false, "" },
        { 2,  true,  "Ui.f" },
        { -1, true,  "Ui.f Ui.g" },
        { 0,  true,  "Ui.g" },
    };

    for (const auto& c : cases)
    {
        juce::StringArray names;
        collectInlineFunctionNames (c.wanted, c.inUi ? *ui : root, names);
        EXPECT_EQ (names.joinIntoString (" "), c.expected) << c.wanted << (c.inUi ? " in Ui" : " in root");
    }

    // Duplicates are kept.
    juce::StringArray names { "Ui.f" };
    // The helper appends to the array it is given and does not look for the name first: one entry
    // before, one match for two parameters, two entries after. A caller that wants unique names
    // has to remove the repeats.
    collectInlineFunctionNames (2, *ui, names);
    EXPECT_EQ (names.size(), 2);
}

TEST (NodeTreeToJsonObject, GivesPropertiesAndOnlyTheListsThereAre)
{
    const auto bare = juce::ValueTree::fromXml ("<Node ID=\"gain\" FactoryPath=\"core.gain\"/>");
    const auto bareObject = vantra::nodeTreeToJsonObject (bare);

    EXPECT_EQ (bareObject["ID"].toString(), "gain");
    EXPECT_EQ (bareObject["FactoryPath"].toString(), "core.gain");
    // A missing list leaves no property at all, not an empty array, so a reader has to check for
    // the property before it indexes.
    EXPECT_FALSE (bareObject.hasProperty ("Parameters"));
    EXPECT_FALSE (bareObject.hasProperty ("Nodes"));

    const auto full = juce::ValueTree::fromXml (
        "<Node ID=\"chain\"><Parameters><Parameter ID=\"Gain\" Value=\"0.5\"/></Parameters>"
        "<Nodes><Node ID=\"inner\"/><Node ID=\"other\"><Nodes><Node ID=\"deep\"/></Nodes></Node></Nodes></Node>");
    const auto object = vantra::nodeTreeToJsonObject (full);

    ASSERT_TRUE (object["Parameters"].isArray());
    EXPECT_EQ (object["Parameters"].size(), 1);
    EXPECT_EQ (object["Parameters"][0]["ID"].toString(), "Gain");
    ASSERT_TRUE (object["Nodes"].isArray());
    EXPECT_EQ (object["Nodes"].size(), 2);
    // Child nodes are converted by the same rule at every depth: "other" at index 1 has its own
    // list, while "inner" at index 0 has none and so no property.
    EXPECT_EQ (object["Nodes"][1]["Nodes"][0]["ID"].toString(), "deep");
    EXPECT_FALSE (object["Nodes"][0].hasProperty ("Nodes"));
}

TEST (FullInstrumentExpansion, OnlyTheTypeFullMakesExpansionsInstruments)
{
    EXPECT_TRUE (FullInstrumentExpansion::isFullExpansionType ("Full"));
    // The type is compared with its case, and leaving the argument out counts as not full.
    EXPECT_FALSE (FullInstrumentExpansion::isFullExpansionType ("full"));
    EXPECT_FALSE (FullInstrumentExpansion::isFullExpansionType()) << "this product's expansions are not instruments";

    MainController mc;
    EXPECT_EQ (FullInstrumentExpansion::findActiveFullExpansion (&mc), nullptr);
    // A null controller is answered with null as well, so a caller need not check it first.
    EXPECT_EQ (FullInstrumentExpansion::findActiveFullExpansion (nullptr), nullptr);
}

TEST_F (ScriptProcessorTest, AVoiceKillerAttachesOnceFromTheGainChainOnly)
{
    struct Case { int chain; bool connected; };

    // The sine generator hosts no networks: in its gain chain the killer stays unconnected.
    const Case cases[] = { { ModulatorSynth::PitchModulation, true }, { ModulatorSynth::GainModulation, false } };

    for (const auto& c : cases)
    {
        auto* killer = new VantraVoiceKiller (&mc, "Killer" + juce::String (c.chain), 8, Modulation::Gain);
        // Construction alone connects nothing; the killer has to be in a chain before a look-up
        // can succeed.
        EXPECT_FALSE (killer->isConnected());

        auto* chain = dynamic_cast<Chain*> (sine->getChildProcessor (c.chain));
        ASSERT_NE (chain, nullptr);
        chain->getHandler()->add (killer, nullptr);

        // Where no connection is expected the condition holds at once, so that case rests on the
        // direct call below and not on the timer.
        ASSERT_TRUE (runMessageLoopUntil ("the killer's look-up", [&]
        {
            // The delayed look-up has run once it gave up, or after its delay.
            return killer->isConnected() || ! c.connected;
        }));

        // The direct call looks up again without the delay. For a killer that is already connected
        // it has to leave the connection as it is.
        killer->connectToVoiceResetter();
        EXPECT_EQ (killer->isConnected(), c.connected) << c.chain;
    }

    // A killer that is gone before its look-up is never looked at.
    {
        // The scope ends before the message loop runs again, so the killer is destroyed with its
        // delay still to pass.
        VantraVoiceKiller gone (&mc, "Gone", 8, Modulation::Gain);
    }

    // Waiting for twice the delay gives a look-up left behind by the destroyed killer time to fire
    // while the test is still running. Nothing is left to query, so the check is that the loop
    // gets through this time.
    const auto until = juce::Time::getMillisecondCounter() + 2 * VantraVoiceKiller::connectDelayMilliseconds;
    EXPECT_TRUE (runMessageLoopUntil ("twice the delay", [until] { return juce::Time::getMillisecondCounter() > until; }));
}

} // namespace kobu::test
