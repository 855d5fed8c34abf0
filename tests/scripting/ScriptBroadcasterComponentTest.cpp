// Broadcasters and interface components: the sources that follow component properties,
// visibility, values, radio groups, mouse events and context menus; the targets that write
// properties and values into components or refresh them; and the call-site and callback-owner
// sources.

#include "components/ComponentTestHelpers.h"

#include "scripting/api/ScriptBroadcaster.h"
#include "scripting/api/broadcaster/ComponentPropertyListener.h"
#include "scripting/api/broadcaster/ComponentRefreshItem.h"
#include "scripting/api/broadcaster/ScriptCallListener.h"

#include <stdexcept>
#include <vector>

namespace kobu::test
{

using ScriptBroadcaster = ScriptingObjects::ScriptBroadcaster;

// A test compiles the interface with build(), drives it from script with run() and reads what the
// targets recorded through got(). References from broadcaster() and existing() belong to the
// script compiled last, so they are fetched again after another build(). Where a table runs on a
// single interface, its rows start from the state that the rows before them left, so their order
// matters.
class ScriptBroadcasterComponentTest : public ContentTest
{
protected:
    // Receiver for a component's repaint notices: the callback gets this object handed back and
    // counts in it. The macro gives it JUCE's weak references, through which a holder can tell
    // that the object is gone.
    struct RepaintCounter
    {
        int count = 0;
        JUCE_DECLARE_WEAK_REFERENCEABLE (RepaintCounter)
    };

    /** Compiles the interface (three buttons with their names as texts, a panel with a knob
        in it), then runs the code after the interface was initialised.
    */
    void build (const juce::String& code)
    {
        // The script's got array is the record behind got(). note() serves as a target for one or
        // two arguments: note('K', 1) records K:1, while note(2) finds b undefined and records 2.
        // K is moved into P because the visibility test hides the knob by hiding its panel.
        runInit ("var got = [];\n"
                 "function note(a, b) { if (isDefined(b)) got.push(a + ':' + b); else got.push(a); }\n"
                 "const var A = Content.addButton(\"A\", 0, 0);\n"
                 "const var B = Content.addButton(\"B\", 0, 30);\n"
                 "const var C = Content.addButton(\"C\", 0, 60);\n"
                 "const var P = Content.addPanel(\"P\", 200, 0);\n"
                 "const var K = Content.addKnob(\"K\", 0, 0);\n"
                 "K.set(\"parentComponent\", \"P\");\n");

        // The record is emptied after the texts are set and before the test's own code, so it
        // starts with what that code causes. Both go through the same run, and the variables the
        // code declares stay available to later run() and get() calls.
        const auto r = run ("A.set(\"text\", \"A\"); B.set(\"text\", \"B\"); C.set(\"text\", \"C\"); got = [];\n" + code);
        // A fatal assertion leaves build() but not the test that called it. If the code failed
        // before it created the broadcaster, broadcaster() then ends the test with its exception.
        ASSERT_TRUE (r.wasOk()) << r.getErrorMessage();
    }

    // Entries are joined in the order of the calls, so an expectation checks order and number as
    // well as content. An expected empty string means that nothing was recorded.
    juce::String got()                                      { return get ("got.join(',')").toString(); }
    void clearGot()                                         { ASSERT_TRUE (run ("got = [];").wasOk()); }

    // Evaluates the name in the script and casts the result. It throws instead of using ASSERT,
    // which GoogleTest allows in void functions alone, and so callers get a reference without a
    // null check.
    ScriptBroadcaster& broadcaster (const juce::String& name)
    {
        // The var returned by get() is a temporary; the object outlives this line because the
        // script's variable holds its own reference. A caller must not use the result after that
        // variable was overwritten.
        if (auto* b = dynamic_cast<ScriptBroadcaster*> (get (name).getObject()))
            return *b;

        throw std::runtime_error ("no broadcaster in " + name.toStdString());
    }

    /** The component of the name; the test fails with an exception when there is none. */
    ScriptComponent& existing (const char* name)
    {
        if (auto* c = component (name))
            return *c;

        throw std::runtime_error (std::string ("no component ") + name);
    }

    // Turns a pointer that may be null into a reference in the middle of an expression, so a
    // missing source, target or time stamp fails the test with an exception instead of a crash.
    template <typename Item>
    static Item& orThrow (Item* item)
    {
        if (item == nullptr)
            throw std::runtime_error ("no such item");

        return *item;
    }

    /** The console texts written since the last call, joined. */
    juce::String takeConsole()
    {
        juce::StringArray texts;
        mc.getConsoleHandler().takeMessages ([&texts] (const CodeHandler::ConsoleMessage& m) { texts.add (m.text); });
        return texts.joinIntoString ("\n");
    }
};

//==============================================================================
TEST_F (ScriptBroadcasterComponentTest, APropertySourceSendsEveryPairAtAttachAndEveryLaterChange)
{
    // Synchronous execution is switched on before anything is sent, so the record is complete when
    // run() returns. The target is added before the source, and got is emptied right before the
    // attach, so the four entries below come from the attach itself.
    build ("var bc = Engine.createBroadcaster({\"id\": \"props\", \"args\": [\"component\", \"property\", \"value\"]});\n"
           "bc.setForceSynchronousExecution(true);\n"
           "bc.addListener(0, \"rec\", function(c, p, v) { got.push(c.getId() + '.' + p + '=' + v); });\n"
           "A.set(\"text\", \"first\");\n"
           "got = [];\n"
           "bc.attachToComponentProperties([\"A\", B], [\"text\", \"enabled\"], \"source\");\n");

    // Components first, ids second; B's text was never set and arrives with its default.
    EXPECT_EQ (got(), "A.text=first,A.enabled=1,B.text=B,B.enabled=1");
    auto& b = broadcaster ("bc");
    ASSERT_EQ (b.getNumSources(), 1);
    // Two components times two ids make four messages: A.text, A.enabled, B.text, B.enabled. Index
    // 2 is therefore B's text, and element 1 of its arguments is the property id.
    EXPECT_EQ (orThrow (b.getSource (0)).getNumInitialMessages(), 4);
    EXPECT_EQ (orThrow (b.getSource (0)).getItemTypeId(), juce::Identifier ("ComponentProperties"));
    EXPECT_EQ (orThrow (b.getSource (0)).getInitialMessageArgs (2)[1], juce::var ("text"));

    clearGot();
    // Both properties change, but tooltip is not among the attached ids, so a single entry
    // arrives.
    ASSERT_TRUE (run ("B.set(\"enabled\", false); A.set(\"tooltip\", \"not watched\");").wasOk());
    EXPECT_EQ (got(), "B.enabled=0");

    // A late target is called once per pair, with the current values.
    clearGot();
    ASSERT_TRUE (run ("bc.addListener(0, \"late\", function(c, p, v) { got.push('late ' + c.getId() + '.' + p); });").wasOk());
    EXPECT_EQ (got(), "late A.text,late A.enabled,late B.text,late B.enabled");
}

TEST_F (ScriptBroadcasterComponentTest, PropertyIdsThatAComponentLacksAreTheSourcesItemError)
{
    // An empty error stands for a list that fits both components. Otherwise the message names the
    // first id in the list that one of the components lacks: stepSize passes for K and fails for
    // A, and of the two unknown ids nothing is named, not other.
    const struct
    {
        const char* name;
        const char* ids;
        const char* error;
    } cases[] = {
        { "one id",                         "\"text\"",                     "" },
        { "an id only the knob has",        "[\"text\", \"stepSize\"]",     "Illegal property id: stepSize" },
        { "an id no component has",         "[\"nothing\", \"other\"]",     "Illegal property id: nothing" },
    };

    for (const auto& c : cases)
    {
        // The broadcaster is created anew for each row, so an error of the row before cannot show
        // up in this one. K comes first in the list, which makes the stepSize row fail at the
        // second component and not at the first.
        build (juce::String ("var bc = Engine.createBroadcaster({\"id\": \"p\", \"args\": [\"c\", \"p\", \"v\"]});\n"
                             "bc.attachToComponentProperties([\"K\", \"A\"], ") + c.ids + ", \"s\");\n");
        auto& b = broadcaster ("bc");
        // The source is attached even when an id is illegal; the error is kept beside it and does
        // not undo the attach.
        ASSERT_EQ (b.getNumSources(), 1) << c.name;
        EXPECT_EQ (b.getLastErrorMessage(), juce::String (c.error)) << c.name;
        // The first character decides which item is expected: with an empty error text there is no
        // error item, otherwise it is the source that was just attached.
        EXPECT_EQ (b.getLastErrorItem(), *c.error != 0 ? b.getSource (0) : nullptr) << c.name;
    }

    // The wrong argument count is reported on the console and the source still attaches.
    takeConsole();
    // The console was emptied just before, so the text found below stems from this attach. The
    // broadcaster has two arguments where a property source sends three.
    build ("var two = Engine.createBroadcaster({\"id\": \"two\", \"args\": [\"a\", \"b\"]});\n"
           "two.attachToComponentProperties(\"A\", \"text\", \"s\");\n");
    EXPECT_TRUE (takeConsole().contains ("it needs three parameters (component, propertyId, value)"));
    EXPECT_EQ (broadcaster ("two").getNumSources(), 1);
}

TEST_F (ScriptBroadcasterComponentTest, AVisibilitySourceFollowsTheComponentAndTheComponentsAroundIt)
{
    // The source watches K alone, although the cases below also change its parent P. note()
    // receives the id and the visibility, which makes entries such as K:0.
    build ("var bc = Engine.createBroadcaster({\"id\": \"vis\", \"args\": [\"id\", \"isVisible\"]});\n"
           "bc.setForceSynchronousExecution(true);\n"
           "bc.addListener(0, \"rec\", note);\n"
           "bc.attachToComponentVisibility(\"K\", \"source\");\n");

    EXPECT_EQ (got(), "K:1") << "an existing target hears the state at attach";

    // The rows share one interface. After the third row the knob itself is hidden, so hiding and
    // showing the panel in the fourth leaves the knob invisible throughout and nothing is sent.
    // The last two rows change things that do not affect whether K can be seen.
    const struct
    {
        const char* name;
        const char* code;
        const char* heard;
    } cases[] = {
        { "the enclosing panel hidden",     "P.set(\"visible\", false);",      "K:0" },
        { "the panel shown again",          "P.set(\"visible\", true);",       "K:1" },
        { "the knob itself hidden",         "K.set(\"visible\", false);",      "K:0" },
        { "the panel shown, knob hidden",   "P.set(\"visible\", false); P.set(\"visible\", true);", "" },
        { "an unrelated component",         "A.set(\"visible\", false);",      "" },
        { "another property of the knob",   "K.set(\"enabled\", false);",      "" },
    };

    for (const auto& c : cases)
    {
        clearGot();
        ASSERT_TRUE (run (c.code).wasOk()) << c.name;
        EXPECT_EQ (got(), juce::String (c.heard)) << c.name;
    }
}

TEST_F (ScriptBroadcasterComponentTest, AValueSourceTakesTheComponentsValueCallsAndHandsTargetsTheirValues)
{
    // A is attached to first and then to bc, to show that a component reports its value to the
    // broadcaster attached last. The record is emptied between the two attaches, so it holds what
    // the second one sends.
    build ("A.setValue(1); B.setValue(0);\n"
           "var first = Engine.createBroadcaster({\"id\": \"first\", \"args\": [\"component\", \"value\"]});\n"
           "var bc = Engine.createBroadcaster({\"id\": \"values\", \"args\": [\"component\", \"value\"]});\n"
           "bc.setForceSynchronousExecution(true);\n"
           "bc.addListener(0, \"rec\", function(c, v) { got.push(c.getId() + '=' + v); });\n"
           "first.attachToComponentValue(A, \"earlier\");\n"
           "got = [];\n"
           "bc.attachToComponentValue([A, \"B\"], \"source\");\n");

    // The components' own calls deliver the changed message (A's; B then), and the announce
    // calls the existing target once per component.
    EXPECT_EQ (got(), "A=1,B=0,A=1,B=0");

    // setValue() alone is enough here: the script does not call changed(), and the value still
    // reaches the target.
    clearGot();
    ASSERT_TRUE (run ("B.setValue(1);").wasOk());
    EXPECT_EQ (got(), "B=1");
    EXPECT_EQ (broadcaster ("first").getLastValues()[0], juce::var (component ("A"))) << "the second broadcaster took A over";

    clearGot();
    ASSERT_TRUE (run ("A.setValue(0);").wasOk());
    EXPECT_EQ (got(), "A=0");
    // A is 0 by now, while first still holds the 1 it received before A was taken over. A last
    // value of 0 would mean that both broadcasters were still being told.
    EXPECT_EQ ((int) broadcaster ("first").getLastValues()[1], 1) << "A no longer reports to the first";

    // The wrong argument count is the source's item error; it still works.
    build ("var one = Engine.createBroadcaster({\"id\": \"one\", \"args\": [\"v\"]});\n"
           "one.attachToComponentValue(\"A\", \"source\");\n");
    // This text is read from the broadcaster's last error, whereas the property source writes its
    // complaint about the argument count to the console.
    EXPECT_EQ (broadcaster ("one").getLastErrorMessage(), "If you want to attach a broadcaster to value events, it needs two parameters (component, value)");
}

TEST_F (ScriptBroadcasterComponentTest, ARadioGroupSendsTheButtonSwitchedOnAndTheDeliverySwitchesTheOthersOff)
{
    // The index a group sends is the button's place in it, from 0: A is 0, B is 1 and C is 2. B is
    // on before the attach, so the target first hears 1. With refuse set, the target calls a
    // function that does not exist and fails before it records anything.
    build ("A.set(\"radioGroup\", 1); B.set(\"radioGroup\", 1); C.set(\"radioGroup\", 1);\n"
           "B.setValue(1);\n"
           "var refuse = false;\n"
           "var bc = Engine.createBroadcaster({\"id\": \"radio\", \"args\": [\"index\"]});\n"
           "bc.setForceSynchronousExecution(true);\n"
           "bc.addListener(0, \"rec\", function(i) { if (refuse) undefinedFunction(); got.push(i); });\n"
           "got = [];\n"
           "bc.attachToRadioGroup(1, \"group\");\n");

    EXPECT_EQ (got(), "1") << "the existing target hears the button that is on";

    // Each row starts with the buttons as the row before left them. Sending 2 switches C on and B
    // off; switching A on sends 0 and turns C off; switching A off sends nothing and leaves all
    // three off. In the last row the target fails, so index 1 is not applied and B stays off.
    const struct
    {
        const char* name;
        const char* code;
        const char* heard;
        int a, b, c;
    } cases[] = {
        { "a message chooses the third",    "bc.sendMessage([2], true);",                 "2",  0, 0, 1 },
        { "a button switched on",           "A.setValue(1); A.changed();",                "0",  1, 0, 0 },
        { "a button switched off",          "A.setValue(0); A.changed();",                "",   0, 0, 0 },
        { "a refused message",              "refuse = true; bc.sendMessage([1], true);",  "",   0, 0, 0 },
    };

    for (const auto& c : cases)
    {
        clearGot();
        // The run counts as successful in the refused row too: a script error inside a target does
        // not become an error of the script that sent the message.
        ASSERT_TRUE (run (c.code).wasOk()) << c.name;
        EXPECT_EQ (got(), juce::String (c.heard)) << c.name;
        EXPECT_EQ ((int) existing ("A").getValue(), c.a) << c.name;
        EXPECT_EQ ((int) existing ("B").getValue(), c.b) << c.name;
        EXPECT_EQ ((int) existing ("C").getValue(), c.c) << c.name;
    }
}

TEST_F (ScriptBroadcasterComponentTest, ARadioGroupWithoutAButtonOnStartsFromTheDefaultValue)
{
    // Arguments given as an object carry default values, arguments given as a list of names do
    // not. With no button on, the target hears the default, 2, or -1 for no button.
    const struct
    {
        const char* name;
        const char* defaults;
        const char* heard;
    } cases[] = {
        { "a default of 2",     "{\"id\": \"r\", \"args\": {\"index\": 2}}",   "2" },
        { "no default",         "{\"id\": \"r\", \"args\": [\"index\"]}",      "-1" },
    };

    for (const auto& c : cases)
    {
        // Synchronous execution is not switched on here, yet the record is read straight after
        // build(): the attach calls a target that already exists at once. note() gets one
        // argument, so the entry is the bare index.
        build (juce::String ("A.set(\"radioGroup\", 4); B.set(\"radioGroup\", 4);\n"
                             "var bc = Engine.createBroadcaster(") + c.defaults + ");\n"
               "bc.addListener(0, \"rec\", note);\n"
               "got = [];\n"
               "bc.attachToRadioGroup(4, \"group\");\n");
        EXPECT_EQ (got(), juce::String (c.heard)) << c.name;
    }
}

//==============================================================================
TEST_F (ScriptBroadcasterComponentTest, APropertyTargetMirrorsTheSenderIntoTheOtherComponents)
{
    // Source and target cover the same three components and the same property, so a text written
    // by the mirror is itself a watched change. The checks below show that this settles with the
    // same text everywhere. The 0 in place of a function makes the target copy the sent value.
    build ("var bc = Engine.createBroadcaster({\"id\": \"mirror\", \"args\": [\"component\", \"property\", \"value\"]});\n"
           "bc.setForceSynchronousExecution(true);\n"
           "bc.attachToComponentProperties([A, B, C], \"text\", \"source\");\n"
           "bc.addComponentPropertyListener([A, B, C], \"text\", \"mirror\", 0);\n");

    ASSERT_TRUE (run ("A.set(\"text\", \"shared\");").wasOk());

    for (auto* name : { "A", "B", "C" })
        EXPECT_EQ (existing (name).getPropertyValue ("text").toString(), "shared") << name;

    // B's change reaches A and C, not B again.
    ASSERT_TRUE (run ("B.set(\"text\", \"from B\");").wasOk());
    EXPECT_EQ (existing ("A").getPropertyValue ("text").toString(), "from B");
    EXPECT_EQ (existing ("C").getPropertyValue ("text").toString(), "from B");

    // Switched off, it changes nothing.
    orThrow (broadcaster ("bc").getTarget (0)).enabled = false;
    // C's own text does change, and the source still reports it. A keeps its old text because the
    // target that would copy the new one is off.
    ASSERT_TRUE (run ("C.set(\"text\", \"alone\");").wasOk());
    EXPECT_EQ (existing ("A").getPropertyValue ("text").toString(), "from B");
}

TEST_F (ScriptBroadcasterComponentTest, APropertyTargetWithAFunctionSetsWhatItReturnsPerComponent)
{
    // For a list the function runs once per component, with an index from 0 and the list as this,
    // hence 0:3, 1:3, 2:3. For a single component the index is -1 and this is the component. Where
    // B's call returns nothing, the target stops there: A already has r0, and C is neither called
    // nor changed.
    const struct
    {
        const char* name;
        const char* components;
        const char* ids;
        const char* function;
        const char* error;          // the target's item error
        const char* texts;          // A, B and C's texts afterwards
        const char* calls;
    } cases[] = {
        { "three components",        "[A, B, C]", "\"text\"",
          "function(i, c, p, v) { got.push(i + ':' + this.length); return 'v' + i; }",
          "", "v0 v1 v2", "0:3,1:3,2:3" },
        { "one component",           "B",         "\"text\"",
          "function(i, c, p, v) { got.push(i + ':' + this.getId()); return 'one'; }",
          "", "A one C", "-1:B" },
        { "nothing returned for B",  "[A, B, C]", "\"text\"",
          "function(i, c, p, v) { got.push(i); if (i != 1) return 'r' + i; }",
          "mirror: You need to return a value", "r0 B C", "0,1" },
        { "the second id lacking",   "[K]",       "[\"text\", \"radioGroup\"]",
          "function(i, c, p, v) { return 'knob'; }",
          "mirror: illegal property radioGroup", "A B C", "" },
    };

    for (const auto& c : cases)
    {
        // The message is sent with true as its second argument, so it has been delivered when
        // build() returns. Its first argument is 0 and not a component, so none of the targets is
        // left out as the sender.
        build (juce::String ("var bc = Engine.createBroadcaster({\"id\": \"mirror\", \"args\": [\"component\", \"property\", \"value\"]});\n"
                             "bc.addComponentPropertyListener(") + c.components + ", " + c.ids + ", \"t\", " + c.function + ");\n"
               "got = [];\n"
               "bc.sendMessage([0, \"text\", 5], true);\n");

        auto& b = broadcaster ("bc");
        EXPECT_EQ (b.getLastErrorMessage(), juce::String (c.error)) << c.name;
        EXPECT_EQ (got(), juce::String (c.calls)) << c.name;

        // A component that was not written still shows its own name, which build() set as its
        // text. A one C therefore means that B alone was changed.
        juce::StringArray texts;

        for (auto* name : { "A", "B", "C" })
            texts.add (existing (name).getPropertyValue ("text").toString());

        EXPECT_EQ (texts.joinIntoString (" "), juce::String (c.texts)) << c.name;
    }

    // The knob got the first id before the second failed.
    EXPECT_EQ (existing ("K").getPropertyValue ("text").toString(), "knob");
}

TEST_F (ScriptBroadcasterComponentTest, AValueTargetSetsTheLastArgumentOrWhatItsFunctionReturns)
{
    // The message is 0.25, 2, 3, 1. The plain target writes the last argument, 1, into A and B.
    // The computed one returns a * d, 0.25 * 1, and K gets 0.25. K is a single component, so its
    // function sees the index -1.
    build ("var bc = Engine.createBroadcaster({\"id\": \"v\", \"args\": [\"a\", \"b\", \"c\", \"d\"]});\n"
           "bc.addComponentValueListener([A, B], \"plain\", 0);\n"
           "bc.addComponentValueListener(K, \"computed\", function(i, a, b, c, d) { got.push(i + ':' + b + ':' + d); return a * d; });\n"
           "got = [];\n"
           "bc.sendMessage([0.25, 2, 3, 1], true);\n");

    EXPECT_EQ ((int) existing ("A").getValue(), 1);
    EXPECT_EQ ((int) existing ("B").getValue(), 1);
    EXPECT_DOUBLE_EQ ((double) existing ("K").getValue(), 0.25);
    EXPECT_EQ (got(), "-1:2:1") << "the index and the four arguments";

    auto& b = broadcaster ("bc");
    ASSERT_EQ (b.getNumTargets(), 2);
    // The target has one child per component it writes to, here A and B.
    EXPECT_EQ (orThrow (b.getTarget (0)).createChildArray().size(), 2);
    EXPECT_EQ (orThrow (b.getTarget (0)).getItemTypeId(), juce::Identifier ("ComponentValue"));

    // A switched-off value target changes nothing.
    for (int i = 0; i < b.getNumTargets(); ++i)
        orThrow (b.getTarget (i)).enabled = false;

    // If the targets still worked, the last argument 0 would switch A and B off and set K to 0.5 *
    // 0 = 0. The old values 1 and 0.25 show that neither ran.
    ASSERT_TRUE (run ("bc.sendMessage([0.5, 2, 3, 0], true);").wasOk());
    EXPECT_EQ ((int) existing ("A").getValue(), 1);
    EXPECT_DOUBLE_EQ ((double) existing ("K").getValue(), 0.25);
}

TEST_F (ScriptBroadcasterComponentTest, ARefreshTargetRefreshesEachComponentInItsModeAndStampsItsTime)
{
    // Mode names are compared with their case, so Repaint is reported as unknown and refreshes
    // nothing. resetValueToDefault changes the value from 1 to 0 without a repaint notice.
    const struct
    {
        const char* name;
        const char* mode;
        int repaints;
        bool reported;
    } cases[] = {
        { "repaint",                    "repaint",  1, false },
        { "a capital R is no mode",     "Repaint",  0, true },
        { "resetValueToDefault",        "resetValueToDefault", 0, false },
    };

    for (const auto& c : cases)
    {
        build (juce::String ("A.setValue(1); B.setValue(1);\n"
                             "var bc = Engine.createBroadcaster({\"id\": \"r\", \"args\": [\"x\"]});\n"
                             "bc.addComponentRefreshListener([A, \"B\"], \"") + c.mode + "\", \"refresh\");\n");

        // Reading the console also empties it, so the report of one row cannot be found in the
        // next.
        EXPECT_EQ (takeConsole().contains (juce::String ("Unknown refresh mode: ") + c.mode), c.reported) << c.name;

        // The counter is registered after build(), so repaints caused by setting up the interface
        // are not counted.
        RepaintCounter repaints;
        existing ("A").getRepaintBroadcaster().addListener (repaints, [] (RepaintCounter& r, bool) { ++r.count; }, false);

        auto& b = broadcaster ("bc");
        ASSERT_EQ (b.getNumTargets(), 1) << c.name;
        auto* refresh = dynamic_cast<ScriptBroadcaster::ComponentRefreshItem*> (b.getTarget (0));
        ASSERT_NE (refresh, nullptr) << c.name;
        // Index 1 is B's time stamp, while the repaints and the value are checked on A; between
        // them the checks show that the target reaches both components of the list.
        const auto before = orThrow (refresh->refreshTimes[1].get()).lastTime.load();

        // The pause keeps the new time stamp from being equal to the one read above, which would
        // look as if no refresh had happened.
        juce::Thread::sleep (2);
        ASSERT_TRUE (run ("bc.sendMessage(7, true);").wasOk()) << c.name;
        // Pending messages are handled before counting, so a repaint notice that was posted and
        // not sent directly is included.
        dispatchPendingMessages();

        EXPECT_EQ (repaints.count, c.repaints) << c.name;
        EXPECT_NE (orThrow (refresh->refreshTimes[1].get()).lastTime.load(), before) << c.name << ": the indicator flashes";
        EXPECT_EQ ((int) existing ("A").getValue(), juce::String (c.mode) == "resetValueToDefault" ? 0 : 1) << c.name;

        const auto children = refresh->createChildArray();
        ASSERT_EQ (children.size(), 2) << c.name;
        // The third element of a child entry is the mode as it was written in the script, even
        // when it is no known mode.
        EXPECT_EQ (children[1][2].toString(), juce::String (c.mode)) << c.name;
        // The counter is local to this pass of the loop, so it is taken off the component before
        // it goes out of scope.
        existing ("A").getRepaintBroadcaster().removeListener (repaints);
    }
}

//==============================================================================
TEST_F (ScriptBroadcasterComponentTest, MouseEventAndContextMenuSourcesRegisterWithTheComponents)
{
    // A is in both mouse sources and gets two entries, in the order of the attaches. The menu's
    // function answers two kinds of question: asked for text it returns the item's name, and for
    // any other question it returns true for index 0 alone.
    build ("var bc = Engine.createBroadcaster({\"id\": \"mouse\", \"args\": [\"component\", \"event\"]});\n"
           "bc.attachToComponentMouseEvents([A, B], \"Clicks & Hover\", \"hover\");\n"
           "bc.attachToComponentMouseEvents(A, \"clicks only\", \"wrong case\");\n"
           "var menu = Engine.createBroadcaster({\"id\": \"menu\", \"args\": [\"component\", \"index\"]});\n"
           "menu.attachToContextMenu(C, function(p, i) { if (p == 'text') return 'item ' + i; return i == 0; }, [\"one\", \"{DYNAMIC}\"], \"menu\", true);\n");

    // The entries are copied, so the checks do not depend on what later attaches do to the
    // component's own list.
    auto entries = existing ("A").getMouseListenerEntries();
    ASSERT_EQ (entries.size(), 2u);
    EXPECT_EQ (entries[0].level, 3);
    // An unknown level does not keep the source from registering: the entry is there with level
    // -1, and the console names the text that was not recognised.
    EXPECT_EQ (entries[1].level, -1) << "the level names keep case";
    EXPECT_EQ (entries[0].buttonFlags, 32);
    EXPECT_TRUE (takeConsole().contains ("illegal callback level: clicks only"));

    auto menuEntries = existing ("C").getMouseListenerEntries();
    ASSERT_EQ (menuEntries.size(), 1u);
    auto& m = menuEntries[0];
    EXPECT_EQ (m.level, 1);
    EXPECT_EQ (m.buttonFlags, 16);
    EXPECT_EQ (m.delay, 60);
    // The {DYNAMIC} item stays as written in the list; its text comes from the script function by
    // index, so item 1 reads item 1.
    EXPECT_EQ (m.itemFunction(), (juce::StringArray { "one", "{DYNAMIC}" }));
    EXPECT_EQ (m.textFunction (1).toString(), "item 1");
    EXPECT_TRUE ((bool) m.activeFunction (0));
    EXPECT_FALSE ((bool) m.enabledFunction (1));
    // The menu has two items. Index 5 lies outside them and gives an empty text, although the
    // script function would have returned item 5 for it.
    EXPECT_EQ (m.textFunction (5).toString(), "");

    // A choice is a message, every one delivered (the queue is on), equal ones too.
    ASSERT_TRUE (run ("menu.setForceSynchronousExecution(true); menu.addListener(0, \"rec\", function(c, i) { got.push(c.getId() + i); });").wasOk());
    clearGot();
    auto* c = &existing ("C");

    for (int i = 0; i < 2; ++i)
    {
        // Calls the entry's listener directly with the component and the chosen index, which
        // stands in for a click on the menu. The target records id and index, C1, and the second
        // equal choice must add a second C1.
        const juce::var args[] = { juce::var (c), 1 };
        orThrow (m.listener.get()).performCall (nullptr, juce::var::NativeFunctionArgs ({}, args, 2), nullptr);
    }

    EXPECT_EQ (got(), "C1,C1");

    // The same broadcaster's menu again replaces the entry; removing the sources drops it.
    ASSERT_TRUE (run ("menu.attachToContextMenu(C, function(p, i) { return false; }, \"single\", \"again\", false);").wasOk());
    ASSERT_EQ (c->getMouseListenerEntries().size(), 1u);
    EXPECT_EQ (c->getMouseListenerEntries()[0].itemFunction(), (juce::StringArray { "one", "{DYNAMIC}" })) << "the first menu's items show";
    ASSERT_TRUE (run ("menu.removeAllSources();").wasOk());
    EXPECT_TRUE (c->getMouseListenerEntries().empty());
}

TEST_F (ScriptBroadcasterComponentTest, CallSitesAndCallbackOwnersBecomeSourcesThatSendNothing)
{
    // The broadcaster is handed to the panel in place of a callback function. That alone makes P a
    // source of it, with no attach call in the script.
    build ("var bc = Engine.createBroadcaster({\"id\": \"sites\", \"args\": [\"value\"]});\n"
           "bc.addListener(0, \"rec\", note);\n"
           "P.setTimerCallback(bc);\n");

    auto& b = broadcaster ("bc");
    ASSERT_EQ (b.getNumSources(), 1);
    EXPECT_EQ (orThrow (b.getSource (0)).getItemTypeId(), juce::Identifier ("timerCallback"));
    EXPECT_EQ (orThrow (b.getSource (0)).createChildArray(), (juce::Array<juce::var> { juce::var (component ("P")) }));

    // A place is told apart by file and position, so the rows bring the number of items to 1, 1,
    // 2, 3 and 3. The member value counts as sending because it is the name of the broadcaster's
    // argument; addListener sends nothing and is not kept.
    const struct
    {
        const char* name;
        const char* member;
        const char* file;
        int position;
        bool added;
        int numItems;
    } cases[] = {
        { "the first sendMessage",          "sendMessage",  "onInit", 40, true,  1 },
        { "the same call again",            "sendMessage",  "onInit", 40, false, 1 },
        { "an argument elsewhere",          "value",        "onInit", 90, true,  2 },
        { "another file, same position",    "sendMessage",  "other.js", 40, true, 3 },
        { "a member that sends nothing",    "addListener",  "onInit", 120, false, 3 },
    };

    for (const auto& c : cases)
    {
        // The return value tells whether the place was new. The source for the calls does not
        // exist until the first place is recorded, so it is looked up after this call and not
        // before the loop.
        EXPECT_EQ (b.recordCallLocation (c.member, { c.file, c.position }), c.added) << c.name;
        auto* calls = b.getFirstSourceOfType<ScriptBroadcaster::ScriptCallListener>();
        ASSERT_NE (calls, nullptr) << c.name;
        EXPECT_EQ (calls->getItemTypeId(), juce::Identifier ("ScriptFunctionCalls")) << c.name;
        EXPECT_EQ (calls->createChildArray().size(), c.numItems) << c.name;
    }

    // The two sources are the timer callback of P and the one list that holds the three recorded
    // places.
    EXPECT_EQ (b.getNumSources(), 2);
    EXPECT_EQ (orThrow (b.getFirstSourceOfType<ScriptBroadcaster::ScriptCallListener>()).metadata.colour, juce::Colour (0xffc65638));
}

TEST_F (ScriptBroadcasterComponentTest, TheScriptEngineReportsEachPlaceThatSendsThroughABroadcaster)
{
    // The call to sendMessage sits inside a function, so one place in the text can be run several
    // times.
    build ("var bc = Engine.createBroadcaster({\"id\": \"calls\", \"args\": [\"value\"]});\n"
           "bc.addListener(0, \"rec\", note);\n"
           "function send(v) { bc.sendMessage([v], true); }\n");

    auto& b = broadcaster ("bc");
    ASSERT_EQ (b.getNumSources(), 0) << "defining the function evaluates no call";

    // Lists the recorded members in the order they were first met. Without a call-site source the
    // result is an empty string, so the lambda can be used at any time.
    auto callItems = [&b]
    {
        juce::StringArray members;

        if (auto* calls = b.getFirstSourceOfType<ScriptBroadcaster::ScriptCallListener>())
            for (auto* item : calls->items)
                members.add (item->memberId.toString());

        return members.joinIntoString (",");
    };

    // The list grows by place, not by call: send() runs three times in the first two rows and adds
    // one item. Assigning to bc.value sends too and is listed by its argument name, and the
    // sendMessage of the last row is new because it is written elsewhere.
    const struct
    {
        const char* name;
        const char* code;
        const char* members;
    } cases[] = {
        { "the first sendMessage call",         "send(1);",                     "sendMessage" },
        { "the same call again",                "send(2); send(3);",            "sendMessage" },
        { "a method that sends nothing",        "bc.setBypassed(false, false, false);", "sendMessage" },
        { "an argument written elsewhere",      "bc.value = 4;",                "sendMessage,value" },
        { "a second sendMessage elsewhere",     "bc.sendMessage([5], true);",   "sendMessage,value,sendMessage" },
    };

    for (const auto& c : cases)
    {
        const auto r = run (c.code);
        ASSERT_TRUE (r.wasOk()) << c.name << ": " << r.getErrorMessage();
        EXPECT_EQ (callItems(), juce::String (c.members)) << c.name;
    }

    EXPECT_EQ (got(), "1,2,3,4,5") << "the sends themselves still reach the target";
    ASSERT_EQ (b.getNumSources(), 1) << "one call-site source for every place";
    EXPECT_EQ (orThrow (b.getSource (0)).getItemTypeId(), juce::Identifier ("ScriptFunctionCalls"));

    // The call sites only show: a late target still gets the last value, at once.
    ASSERT_TRUE (run ("var late = 0; bc.addListener(1, \"late\", function(v) { late = v; });").wasOk());
    EXPECT_EQ ((int) get ("late"), 5);
}

TEST_F (ScriptBroadcasterComponentTest, ComponentListsResolveNamesAndReferencesInOrder)
{
    // No code of its own is needed; the three buttons of the interface are enough.
    build ("");

    // The local variable has the same name as the method and already hides it in its own
    // initialiser, so this-> is required.
    auto* content = &this->content();
    auto* a = component ("A");
    auto* b = component ("B");

    // An unknown name is left out without a gap, and a component named twice is returned twice: A,
    // the reference to B, X, the reference to A gives A, B, A. A value that is neither a name, a
    // reference nor a list gives an empty list.
    const struct
    {
        const char* name;
        juce::var ids;
        juce::Array<ScriptComponent*> expected;
    } cases[] = {
        { "a name",                     juce::var ("B"),                                              { b } },
        { "an unknown name",            juce::var ("Nothing"),                                        {} },
        { "names and references",       juce::var (juce::Array<juce::var> { "A", juce::var (b), "X", juce::var (a) }), { a, b, a } },
        { "a number",                   juce::var (3),                                                {} },
        { "undefined",                  juce::var::undefined(),                                       {} },
    };

    for (const auto& c : cases)
        EXPECT_EQ (ScriptBroadcaster::resolveComponentList (content, c.ids), c.expected) << c.name;
}

} // namespace kobu::test
