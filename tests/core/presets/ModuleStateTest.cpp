/*
 * Covers how the module state manager exports and restores the states of single modules that were
 * registered by id. A test registers a module from JSON, exports the stored states as a value
 * tree, edits that tree the way a preset could differ, restores it and then looks at the live
 * module. The edits reach the restore because a juce::ValueTree is a handle: a child taken from
 * the export is the same node, not a copy. The last test needs no module and runs the path
 * functions on a hand-made tree.
 */
#include "PresetTestHelpers.h"

namespace kobu::test
{

class ModuleStateTest : public PresetTest
{
protected:
    ModuleStateManager& states() { return mc.getModuleStateManager(); }

    // addModule returns an empty string on success and the error text otherwise. A failing ASSERT
    // leaves only this helper, not the test that called it.
    void registerSine (const juce::String& json)
    {
        ASSERT_EQ (states().addModule (juce::JSON::parse (json)), juce::String());
    }
};

TEST_F (ModuleStateTest, NothingRegisteredStoresNothing)
{
    // With nothing registered the export is an invalid tree, not a valid one without children.
    EXPECT_FALSE (states().exportAsValueTree().isValid());
    EXPECT_EQ (states().addModule (juce::JSON::parse (R"({ "ID": "Nowhere" })")), "Can't find processor Nowhere");
    EXPECT_EQ (states().getNumStoredModules(), 0);
}

TEST_F (ModuleStateTest, FixedPropertyKeepsItsRegisteredValue)
{
    registerSine (R"({ "ID": "Sine", "RemovedProperties": [ "Bypassed" ] })");

    const auto saved = states().exportAsValueTree();
    ASSERT_EQ (saved.getNumChildren(), 1);

    // Shares its node with saved, so the properties set below are part of what gets restored, even
    // though saved is const.
    auto state = saved.getChild (0);
    EXPECT_FALSE (state.hasProperty ("Bypassed"));
    // The editor states stay out although the request doesn't name them.
    EXPECT_FALSE (state.getChildWithName ("EditorStates").isValid());
    EXPECT_TRUE (state.getChildWithName ("ChildProcessors").isValid());

    // A preset that would bypass the module, and change its gain.
    state.setProperty ("Bypassed", true, nullptr);
    // The gain is the counter-check: it proves that the state was applied, so the unchanged bypass
    // can't come from a restore that did nothing.
    state.setProperty ("Gain", 0.125, nullptr);

    states().restoreFromValueTree (saved);

    EXPECT_FALSE (sine->isBypassed());
    EXPECT_FLOAT_EQ (sine->getAttribute (ModulatorSynth::Gain), 0.125f);
    EXPECT_FALSE (sine->isRestoringModuleState());
}

TEST_F (ModuleStateTest, AnEntryWithAColonIsAPropertyNameAndCapturesNothing)
{
    // No property of the state is called "Processor:Bypassed": nothing is kept out.
    registerSine (R"({ "ID": "Sine", "RemovedProperties": [ "Processor:Bypassed" ] })");
    ASSERT_EQ (states().getNumStoredModules(), 1);
    EXPECT_TRUE (states().getStoredModule (0)->fixedProperties.isEmpty());

    auto saved = states().exportAsValueTree();
    auto state = saved.getChild (0);
    EXPECT_TRUE (state.hasProperty ("Bypassed")) << "the whole state travels";

    state.setProperty ("Bypassed", true, nullptr);
    states().restoreFromValueTree (saved);
    EXPECT_TRUE (sine->isBypassed()) << "the preset's value is applied";
}

TEST_F (ModuleStateTest, FixedChildComesBackWhateverThePresetHolds)
{
    // Taken before the registration and detached by createCopy, as the reference for both the
    // stored child and the module's state at the end.
    const auto registered = sine->storeAsValueTree().getChildWithName ("RoutingMatrix").createCopy();
    ASSERT_TRUE (registered.isValid());

    // A type that the state lacks keeps its place in the request as an invalid tree, which
    // removes and adds nothing.
    registerSine (R"({ "ID": "Sine", "RemovedChildElements": [ "Missing", "RoutingMatrix", "" ] })");

    // Three entries give two slots: "Missing" at 0, "RoutingMatrix" at 1, and none for the empty
    // string.
    const auto& fixed = states().getStoredModule (0)->fixedChildren;
    ASSERT_EQ (fixed.size(), 2) << "the empty type is skipped";
    EXPECT_FALSE (fixed[0].isValid()) << "the missing type";
    EXPECT_EQ (toXml (fixed[1]), toXml (registered));

    auto saved = states().exportAsValueTree();
    auto state = saved.getChild (0);
    EXPECT_FALSE (state.getChildWithName ("RoutingMatrix").isValid());
    EXPECT_EQ (state.getNumChildren(), sine->storeAsValueTree().getNumChildren() - 2)
        << "only the fixed child and the editor states stay out";

    // A copy again, because editing registered itself would also change the value that the final
    // check expects.
    auto other = registered.createCopy();
    other.setProperty ("NumSourceChannels", 4, nullptr);
    state.addChild (other, -1, nullptr);

    states().restoreFromValueTree (saved);

    EXPECT_EQ (toXml (sine->storeAsValueTree().getChildWithName ("RoutingMatrix")), toXml (registered));
    EXPECT_FALSE (sine->storeAsValueTree().getChildWithName ("Missing").isValid());
}

TEST_F (ModuleStateTest, StateOfAnotherTypeOrAnUnregisteredIdIsNotApplied)
{
    registerSine (R"({ "ID": "Sine" })");
    // Set after the registration, so 0.5 is the live value; 0.25 could only come from the saved
    // state.
    sine->setAttribute (ModulatorSynth::Gain, 0.5f, dispatch::dontDispatch);

    auto saved = states().exportAsValueTree();
    auto state = saved.getChild (0);
    state.setProperty ("Gain", 0.25, nullptr);
    // The ID still says "Sine", so the differing type alone has to stop the state.
    state.setProperty ("Type", "NoiseSynth", nullptr);

    juce::ValueTree stranger ("Processor");
    stranger.setProperty ("ID", "Interface", nullptr);
    saved.addChild (stranger, -1, nullptr);

    states().restoreFromValueTree (saved);
    EXPECT_FLOAT_EQ (sine->getAttribute (ModulatorSynth::Gain), 0.5f);
}

TEST_F (ModuleStateTest, PathsReachIntoChildTreesAndMatchTypesAtTheLastLevel)
{
    juce::ValueTree state ("Processor");
    juce::ValueTree a ("A");
    juce::ValueTree b ("B");
    a.setProperty ("x", 1, nullptr);
    b.setProperty ("x", 2, nullptr);
    state.addChild (a, -1, nullptr);
    state.addChild (b, -1, nullptr);

    // The last token is the property and the one before it the type of the tree that holds it.
    // "Processor:A:x" therefore sets x of A from 1 to 5 and leaves the 2 in B.
    ModuleStateManager::applyPath (state, ModuleStateManager::getPathTokens ("Processor:A:x"), 5, true);
    EXPECT_EQ ((int) a.getProperty ("x"), 5);
    EXPECT_EQ ((int) b.getProperty ("x"), 2);

    // With false the property is removed, so the value passed is void. "Anything" differs from the
    // state's type and still matches, as it isn't the last type in the path.
    ModuleStateManager::applyPath (state, ModuleStateManager::getPathTokens ("Anything:B:x"), {}, false);
    EXPECT_FALSE (b.hasProperty ("x"));

    // Quotes keep a colon inside one token and are dropped from the result.
    EXPECT_EQ (ModuleStateManager::getPathTokens ("Processor:\"a:b\""), juce::StringArray ("Processor", "a:b"));

    // Paths that match nothing change nothing.
    ModuleStateManager::applyPath (state, ModuleStateManager::getPathTokens ("Processor"), 1, true);
    // Here "Other" is the last type in the path, so it is compared with the state's own type,
    // "Processor", and fails.
    ModuleStateManager::applyPath (state, ModuleStateManager::getPathTokens ("Other:x"), 1, true);
    EXPECT_EQ (state.getNumProperties(), 0);
}

} // namespace kobu::test
