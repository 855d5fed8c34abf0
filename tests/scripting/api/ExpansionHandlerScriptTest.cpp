// Expansions from scripts: the "ExpansionHandler" object, its "Expansion" references and the
// expansion methods of "Engine".

#include "ScriptApiTestHelpers.h"

#include "resources/expansions/Expansion.h"
#include "resources/expansions/ExpansionHandler.h"

namespace kobu::test
{

/** Two file-based expansions, "Alpha" (with the preset "Bank/Lead") and "Beta", in the
    expansion folder; the handler starts disabled.
*/
class ExpansionScriptTest : public ScriptApiObjectTest
{
protected:
    void SetUp() override
    {
        ScriptApiObjectTest::SetUp();

        expansionFolder = handler().getExpansionFolder();
        addExpansion ("A", "Alpha");
        addExpansion ("B", "Beta");

        auto preset = expansionFolder.getChildFile ("A/UserPresets/Bank/Lead.preset");
        ASSERT_TRUE (preset.getParentDirectory().createDirectory().wasOk());
        ASSERT_TRUE (preset.replaceWithText ("<Preset/>"));
    }

    void TearDown() override
    {
        handler().setCurrentExpansion (nullptr, juce::dontSendNotification);
        handler().setExpansionType<ExpansionHandler::Disabled>();
        ScriptApiObjectTest::TearDown();
        expansionFolder.deleteRecursively();
    }

    ExpansionHandler& handler()                         { return *mc.getExpansionHandler(); }

    void addExpansion (const juce::String& folderName, const juce::String& name)
    {
        auto folder = expansionFolder.getChildFile (folderName);
        ASSERT_TRUE (folder.createDirectory().wasOk());
        ASSERT_TRUE (folder.getChildFile (Expansion::infoFileName).replaceWithText ("<ExpansionInfo Name=\"" + name + "\" Version=\"1.2.0\"/>"));
    }

    void enableExpansions()
    {
        handler().setExpansionType<Expansion>();
        ASSERT_TRUE (handler().scanForNewExpansions());
        dispatchPendingMessages();
    }

    juce::String json (const juce::String& expression)  { return juce::JSON::toString (eval (expression), true); }

    juce::File expansionFolder;
};

//==============================================================================
TEST_F (ExpansionScriptTest, DisabledExpansionsListNothing)
{
    EXPECT_EQ (json ("Engine.getExpansionList()"), "[]");
    EXPECT_EQ (json ("Engine.createExpansionHandler().getExpansionList()"), "[]");
    EXPECT_EQ (eval ("Engine.setCurrentExpansion(\"Alpha\")"), juce::var (false));
}

TEST_F (ExpansionScriptTest, ReferencesDescribeTheLoadedExpansions)
{
    enableExpansions();
    run ("const var eh = Engine.createExpansionHandler();\n"
         "const var list = Engine.getExpansionList();");

    EXPECT_EQ ((int) eval ("list.length"), 2);
    EXPECT_EQ (eval ("list[0].getProperties().Name").toString(), "Alpha");
    EXPECT_EQ (eval ("list[1].getProperties().Version").toString(), "1.2.0");
    EXPECT_EQ (json ("list[0].getUserPresetList()"), R"(["Bank/Lead"])");
    EXPECT_EQ (json ("list[1].getUserPresetList()"), "[]");
    EXPECT_EQ (eval ("list[0].getWildcardReference(\"Pad.wav\")").toString(), "{EXP::Alpha}Pad.wav");
    EXPECT_EQ ((int) eval ("list[0].getExpansionType()"), 0);
    EXPECT_EQ (eval ("list[0].getRootFolder().toString(0)").toString(), expansionFolder.getChildFile ("A").getFullPathName());
    EXPECT_EQ (eval ("list[0].rebuildUserPresets()"), juce::var (false));

    EXPECT_EQ (eval ("eh.getExpansion(\"Beta\").getProperties().Name").toString(), "Beta");
    EXPECT_TRUE (eval ("eh.getExpansion(\"Gamma\")").isVoid());
    EXPECT_TRUE (eval ("eh.getCurrentExpansion()").isVoid());
}

TEST_F (ExpansionScriptTest, SwitchingCallsBackWithTheCurrentExpansionOrVoid)
{
    enableExpansions();
    run ("const var eh = Engine.createExpansionHandler();\n"
         "var seen = [];\n"
         "eh.setExpansionCallback(function(e) { seen.push(e ? e.getProperties().Name : \"void\"); });");

    auto waitForCalls = [this] (int n)
    {
        return runMessageLoopUntil ("the expansion callback", [this, n] { return (int) eval ("seen.length") >= n; });
    };

    EXPECT_EQ (eval ("Engine.setCurrentExpansion(\"Beta\")"), juce::var (true));
    ASSERT_TRUE (waitForCalls (1));
    EXPECT_EQ (handler().getCurrentExpansion()->getName(), "Beta");
    EXPECT_EQ (eval ("eh.getCurrentExpansion().getProperties().Name").toString(), "Beta");

    // By reference, then cleared: the callback gets void.
    EXPECT_EQ (eval ("eh.setCurrentExpansion(eh.getExpansion(\"Alpha\"))"), juce::var (true));
    ASSERT_TRUE (waitForCalls (2));
    EXPECT_EQ (eval ("eh.setCurrentExpansion(\"\")"), juce::var (true));
    ASSERT_TRUE (waitForCalls (3));
    EXPECT_EQ (handler().getCurrentExpansion(), nullptr);

    EXPECT_EQ (json ("seen"), R"(["Beta", "Alpha", "void"])");

    // A name that matches nothing: false, and no expansion is current.
    run ("eh.setCurrentExpansion(\"Alpha\");");
    ASSERT_TRUE (waitForCalls (4));
    EXPECT_EQ (eval ("eh.setCurrentExpansion(\"Gamma\")"), juce::var (false));
    EXPECT_EQ (handler().getCurrentExpansion(), nullptr);
}

TEST_F (ExpansionScriptTest, MessagesReachTheErrorFunction)
{
    run ("const var eh = Engine.createExpansionHandler();\n"
         "var messages = [];\n"
         "eh.setErrorFunction(function(text, critical) { messages.push(text + (critical ? \" !\" : \"\")); });\n"
         "eh.setErrorMessage(\"Disk full\");");

    ASSERT_TRUE (runMessageLoopUntil ("the error function", [this] { return (int) eval ("messages.length") >= 1; }));
    EXPECT_EQ (json ("messages"), R"(["Disk full"])");
}

} // namespace kobu::test
