// The "MacroHandler" and "MidiAutomationHandler" script objects: the connections as arrays of
// plain objects, replacing them from such arrays, and the update callbacks.

#include "ScriptApiTestHelpers.h"

#include "core/presets/MacroControlBroadcaster.h"
#include "core/presets/MidiControllerAutomationHandler.h"
#include "core/presets/CustomAutomationData.h"

namespace kobu::test
{

/** The script with a macro handler "mh" and a MIDI automation handler "ah". */
class ScriptHandlerObjectsTest : public ScriptApiObjectTest
{
protected:
    // The base class goes first: run() works on the script it prepares, and mh and ah, which every
    // test here names, have to exist before a test body starts.
    void SetUp() override
    {
        ScriptApiObjectTest::SetUp();
        run ("var mh = Engine.createMacroHandler(); var ah = Engine.createMidiAutomationHandler();");
    }

    // The MIDI mappings and the exclusive mode are held by mc, not by the script objects, so they
    // are undone here while mc can still be used, before the base class takes down its own part.
    void TearDown() override
    {
        mc.getMidiControllerAutomationHandler().clear();
        mc.setExclusiveMacroMode (false);
        ScriptApiObjectTest::TearDown();
    }

    // The pointer is dereferenced unchecked, so i has to be a valid macro index, from 0 to
    // numMacroControls - 1.
    MacroControlBroadcaster::MacroControlData& macro (int i)     { return *root->getMacroControlData (i); }

    // The second argument of toString() puts the whole text on one line, so a result can be
    // compared with a single-line literal.
    juce::String json (const juce::String& expression)          { return juce::JSON::toString (eval (expression), true); }

    /** The connections of every macro as "macro:module.attribute" texts. */
    juce::StringArray connections()
    {
        // Macros are walked in index order and their connections in stored order, so an expected
        // list has to be written in that order too: "1:..." before "4:...".
        juce::StringArray all;

        for (int i = 0; i < MacroControlBroadcaster::numMacroControls; ++i)
            macro (i).forEachParameter ([&] (const MacroControlBroadcaster::MacroControlledParameterData& t)
            {
                all.add (juce::String (i) + ":" + t.getProcessorId() + "." + t.getParameterName());
            });

        return all;
    }
};

//==============================================================================
TEST_F (ScriptHandlerObjectsTest, MacroDataListsEachConnectionWithItsRanges)
{
    // Without connections the script gets an empty array, not undefined, so it can loop over the
    // result unchecked.
    EXPECT_EQ (json ("mh.getMacroDataObject()"), "[]");

    // The data is one flat list in macro order: the two connections of macro 2 become entries 0
    // and 1, and the one of macro 5 becomes entry 2.
    macro (2).addParameter (sine, ModulatorSynth::Gain, "Gain", {}, { 0.0, 1.0 }, true, false, juce::dontSendNotification);
    macro (2).addParameter (sine, ModulatorSynth::Balance, "Balance", {}, { -100.0, 100.0 }, true, false, juce::dontSendNotification);
    macro (5).addParameter (sine, ModulatorSynth::Gain, "Gain", {}, { 0.0, 1.0 }, true, false, juce::dontSendNotification);

    // Only the second connection of macro 2 changes. Its swept range shrinks to -50..50 while its
    // full range stays -100..100, so the two pairs of numbers can be told apart in the object.
    macro (2).withParameter (1, [] (auto& t) { t.setMacroRange ({ -50.0, 50.0 }); t.setInverted (true); });

    EXPECT_EQ ((int) eval ("mh.getMacroDataObject().length"), 3);
    // The comparison is of text, so it also fixes the order of the properties and the way numbers
    // are written.
    EXPECT_EQ (json ("mh.getMacroDataObject()[1]"),
               R"({"MacroIndex": 2, "Processor": "Sine", "Attribute": "Balance", "FullStart": -100.0, "FullEnd": 100.0, )"
               R"("Inverted": true, "Interval": 0.0, "Skew": 1.0, "Start": -50.0, "End": 50.0})");
    EXPECT_EQ (eval ("mh.getMacroDataObject()[2].MacroIndex"), juce::var (5));
}

// Starts with a connection the replacement has to remove, passes five entries of which two can
// connect, and then counts the callbacks: one at registration and one for the whole replacement,
// however many entries it held.
TEST_F (ScriptHandlerObjectsTest, SettingMacroDataReplacesEveryConnectionWithOneMessage)
{
    // Macro 0 is not named by the new data, so this connection would still show as
    // "0:Sine.Balance" if the call added entries instead of replacing them.
    macro (0).addParameter (sine, ModulatorSynth::Balance, "Balance", {}, { -100.0, 100.0 }, true, false, juce::dontSendNotification);

    run ("var updates = 0;\n"
         "mh.setUpdateCallback(function(data) { updates++; });");
    EXPECT_EQ ((int) eval ("updates"), 1);      // called once at once

    // The first and the last entry connect. 8 and -1 lie outside the macro range, and no module is
    // called "Nowhere". The last entry gives its attribute as the number 1, which is resolved to
    // Balance, and a full range of 5..5, which has no width.
    run ("mh.setMacroDataFromObject([\n"
         "  { \"MacroIndex\": 1, \"Processor\": \"Sine\", \"Attribute\": \"Gain\", \"FullStart\": 0, \"FullEnd\": 1, \"Start\": 0.25, \"End\": 0.75 },\n"
         "  { \"MacroIndex\": 8, \"Processor\": \"Sine\", \"Attribute\": \"Gain\" },\n"
         "  { \"MacroIndex\": -1, \"Processor\": \"Sine\", \"Attribute\": \"Gain\" },\n"
         "  { \"MacroIndex\": 3, \"Processor\": \"Nowhere\", \"Attribute\": \"Gain\" },\n"
         "  { \"MacroIndex\": 4, \"Processor\": \"Sine\", \"Attribute\": 1, \"FullStart\": 5, \"FullEnd\": 5, \"Start\": -10, \"End\": 10 }\n"
         "]);");

    EXPECT_EQ (connections(), juce::StringArray ({ "1:Sine.Gain", "4:Sine.Balance" }));

    // Returns both ends as a pair so that one comparison covers them. It reads connection 0 of the
    // macro, which the check above has shown to exist; r itself starts as JUCE's default of 0..1.
    auto range = [this] (int m, bool full)
    {
        juce::NormalisableRange<double> r;
        macro (m).withParameter (0, [&] (auto& t) { r = full ? t.getFullRange() : t.getMacroRange(); });
        return std::make_pair (r.start, r.end);
    };

    EXPECT_EQ (range (1, true), std::make_pair (0.0, 1.0));
    EXPECT_EQ (range (1, false), std::make_pair (0.25, 0.75));
    EXPECT_EQ (range (4, true), std::make_pair (-10.0, 10.0));     // an empty full range takes the swept one

    // One queued update for the whole replacement.
    ASSERT_TRUE (runMessageLoopUntil ("the macro update", [this] { return (int) eval ("updates") > 1; }));
    // Reaching 2 does not prove that the count stays there. Waiting, dispatching and waiting again
    // lets a surplus message get through both the message queue and the script thread before the
    // count is read.
    waitForScriptThread();
    dispatchPendingMessages();
    waitForScriptThread();
    EXPECT_EQ ((int) eval ("updates"), 2);

    // The array it reads gives the same connections back; an empty one removes them all.
    run ("mh.setMacroDataFromObject(mh.getMacroDataObject());");
    // Feeding the object its own output keeps the connections, their order and the swept range, so
    // a script can store the array and restore it later.
    EXPECT_EQ (connections(), juce::StringArray ({ "1:Sine.Gain", "4:Sine.Balance" }));
    EXPECT_EQ (range (1, false), std::make_pair (0.25, 0.75));

    run ("mh.setMacroDataFromObject([]);");
    EXPECT_TRUE (connections().isEmpty());

    run ("mh.setMacroDataFromObject(\"nothing\");");
    // Set through the script but read from mc, where the mode is kept and where TearDown()
    // switches it off again.
    run ("mh.setExclusiveMode(true);");
    EXPECT_TRUE (mc.isExclusiveMacroMode());
}

TEST_F (ScriptHandlerObjectsTest, MacroDataThatCannotBeConnectedIsReportedAndPassedOver)
{
    // With custom-automation slots defined, an unknown slot id connected the macro to the
    // first slot. Each entry that cannot be connected is reported silently (the handler's
    // last report) and passed over; the entry after it still connects. A missing macro index
    // or attribute is noted and reads as macro 0 or parameter 0 (the module's "Gain").
    using CustomAutomationData = MainController::UserPresetHandler::CustomAutomationData;
    // "Drive" is the first slot and "Tone" the second. The entry that follows each case asks for
    // "Tone", so falling back to the first slot could not pass for a correct connection.
    mc.getUserPresetHandler().setCustomAutomationData (CustomAutomationData::createList (&mc, juce::JSON::parse (
        R"([{ "ID": "Drive", "min": 0, "max": 10 }, { "ID": "Tone", "min": 0, "max": 1 }])")));

    struct Case
    {
        const char* entry;
        // Compared as a whole with the handler's last report, so it has to match to the letter.
        const char* report;
        const char* connected;      // what the entry connects, besides the entry after it
    };

    // A missing MacroIndex or Attribute is reported but still connects, while a missing Processor
    // does not. In the last case 7 lies beyond the two slots, and the report shows the number as
    // an ID just as it does the text "Missing".
    const Case cases[] = {
        { R"({ "Processor": "Sine", "Attribute": "Balance" })",                                 "macro object needs property MacroIndex", "0:Sine.Balance" },
        { R"({ "MacroIndex": 1, "Attribute": "Gain" })",                                        "macro object needs property Processor", nullptr },
        { R"({ "MacroIndex": 1, "Processor": "Sine" })",                                        "macro object needs property Attribute", "1:Sine.Gain" },
        { R"({ "MacroIndex": 8, "Processor": "Sine", "Attribute": "Gain" })",                   "macroIndex must be between 0 and 7", nullptr },
        { R"({ "MacroIndex": 1, "Processor": "Nowhere", "Attribute": "Gain" })",                "module with ID Nowhere does not exist", nullptr },
        { R"({ "MacroIndex": 1, "Processor": "Sine", "Attribute": "Missing", "CustomAutomation": true })", "Can't find custom automation with ID Missing", nullptr },
        { R"({ "MacroIndex": 1, "Processor": "Sine", "Attribute": 7, "CustomAutomation": true })",         "Can't find custom automation with ID 7", nullptr },
    };

    // The raw pointer stays usable through the loop because the script variable mh keeps its
    // reference to the object.
    auto* handler = dynamic_cast<ConstScriptingObject*> (eval ("mh").getObject());
    ASSERT_NE (handler, nullptr);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.entry);
        // Each call replaces the whole set of connections, so the cases do not build on each other
        // and need no clearing in between.
        run (juce::String ("mh.setMacroDataFromObject([") + c.entry
             + R"(, { "MacroIndex": 2, "Processor": "Sine", "Attribute": "Tone", "CustomAutomation": true }]);)");

        // The entry for "Tone" connects without a report of its own, so the last report is still
        // the one of the case's entry.
        EXPECT_EQ (handler->getLastSilentReport(), juce::String (c.report));

        juce::StringArray expected;

        // The cases connect macro 0 or 1, so their text comes before "2:Sine.Tone" in the order
        // connections() uses.
        if (c.connected != nullptr)
            expected.add (c.connected);

        expected.add ("2:Sine.Tone");
        EXPECT_EQ (connections(), expected);
    }

    // The slots belong to mc and TearDown() does not touch them, so the test removes them itself.
    mc.getUserPresetHandler().setCustomAutomationData ({});
}

//==============================================================================
TEST_F (ScriptHandlerObjectsTest, MidiAutomationDataRoundTripsThroughTheScript)
{
    auto& automation = mc.getMidiControllerAutomationHandler();
    EXPECT_EQ (json ("ah.getAutomationDataObject()"), "[]");

    // A mapping is made in two steps: the target is set as pending, and the controller that
    // arrives next, here number 7, completes it.
    automation.setPendingLearnTarget (sine, ModulatorSynth::Balance, { -100.0, 100.0 });
    ASSERT_TRUE (automation.completeMidiLearn ({ -1, 7 }));

    // The callback stores the length of the array it receives, so "[1]" shows both that it ran
    // once on registration and that it was given the existing mapping.
    run ("var updates = [];\n"
         "ah.setUpdateCallback(function(data) { updates.push(data.length); });\n"
         "var data = ah.getAutomationDataObject();");

    EXPECT_EQ (json ("updates"), "[1]");
    EXPECT_EQ ((int) eval ("data.length"), 1);
    EXPECT_EQ (eval ("data[0].Controller"), juce::var (7));
    EXPECT_EQ (eval ("data[0].Processor").toString(), "Sine");

    // The object form has exactly the child's properties.
    const auto child = automation.exportAsValueTree().getChild (0);
    const auto object = eval ("data[0]");
    ASSERT_NE (object.getDynamicObject(), nullptr);
    // An equal count together with the loop below, which finds each child property in the object,
    // rules out extra properties as well as missing ones.
    EXPECT_EQ (object.getDynamicObject()->getProperties().size(), child.getNumProperties());

    for (int i = 0; i < child.getNumProperties(); ++i)
        EXPECT_EQ (object[child.getPropertyName (i)].toString(), child[child.getPropertyName (i)].toString()) << child.getPropertyName (i).toString();

    // The mapping is removed first, so the one found afterwards can only come from the script's
    // array, which keeps its content through clear().
    automation.clear();
    run ("data[0].Controller = 11; ah.setAutomationDataFromObject(data);");
    EXPECT_EQ (automation.findControllerForParameter (sine, ModulatorSynth::Balance).controller, 11);
    EXPECT_EQ (json ("ah.getAutomationDataObject()"), json ("data"));

    // A number is no list of mappings, and here it has the effect of an empty one: the existing
    // mapping is gone.
    run ("ah.setAutomationDataFromObject(0);");
    EXPECT_TRUE (automation.findControllerForParameter (sine, ModulatorSynth::Balance).isEmpty());
}

TEST_F (ScriptHandlerObjectsTest, MidiAutomationSettingsReachTheHandler)
{
    auto& automation = mc.getMidiControllerAutomationHandler();

    run ("ah.setControllerNumbersInPopup([1, 7, 64]);\n"
         "ah.setControllerNumberNames(\"Knob\", [\"Mod\", \"Breath\"]);\n"
         "ah.setExclusiveMode(true);\n"
         "ah.setConsumeAutomatedControllers(false);");

    // The list from the script ends up as a set of bits, with bit n standing for controller n, so
    // the order of the numbers in the array does not matter.
    juce::BigInteger expected;
    expected.setBit (1);
    expected.setBit (7);
    expected.setBit (64);
    EXPECT_EQ (automation.popupControllers, expected);
    EXPECT_EQ (automation.controllerLabel, "Knob");
    EXPECT_EQ (automation.controllerNameList, juce::StringArray ({ "Mod", "Breath" }));
    EXPECT_TRUE (automation.oneMappingPerController);
    EXPECT_FALSE (automation.consumeMappedControllers);

    // A plain number in place of the array leaves an empty set. The two switches are turned the
    // other way, so both of their values are seen to arrive.
    run ("ah.setControllerNumbersInPopup(5); ah.setExclusiveMode(false); ah.setConsumeAutomatedControllers(true);");
    EXPECT_TRUE (automation.popupControllers.isZero());
    EXPECT_FALSE (automation.oneMappingPerController);
    EXPECT_TRUE (automation.consumeMappedControllers);

    // Every method but the reader answers undefined, which typeof tells from the void value.
    for (const char* call : { "ah.setControllerNumbersInPopup([1])", "ah.setControllerNumberNames(\"CC\", [])",
                              "ah.setExclusiveMode(false)", "ah.setConsumeAutomatedControllers(false)",
                              "ah.setAutomationDataFromObject(ah.getAutomationDataObject())",
                              "ah.setUpdateCallback(function(data) {})", "ah.setUpdateCallback(5)" })
        EXPECT_EQ (eval (juce::String ("typeof ") + call).toString(), "undefined") << call;
}

} // namespace kobu::test
