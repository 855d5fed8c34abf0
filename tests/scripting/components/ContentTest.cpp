// The content object of a script processor: the add methods and the moment they work in, the
// name look-ups, the interface size and the front interface, visual guides, key-press and
// suspend callbacks, the methods on another object, and the preset files of its values.

#include "ComponentTestHelpers.h"

#include "resources/handlers/FrontendHandler.h"
#include "scripting/objects/ValueTreeUpdateWatcher.h"
#include "support/TemporaryFolder.h"

namespace kobu::test
{

// Each case compiles in a script processor of its own, so a component made by one case cannot
// appear in the list of the next. The list is checked as one string, which covers names, types,
// positions and order together.
TEST_F (ContentTest, TheAddMethodsMakeMoveOrRefuse)
{
    struct Case
    {
        const char* what;
        const char* onInit;
        const char* expectedComponents;     // "name:type:x:y", in list order
        const char* resultExpression;       // read after the compile
        juce::var expectedResult;
    };

    // In the second case the button call finds the knob "A": the list still holds one
    // ScriptSlider, now at 30:40, while b is empty and reads as 0. In the last case the four
    // objects add up as 1 + 2 + 4 + 8 = 15, so a single missing object changes the sum in its own
    // way.
    const Case cases[] = {
        { "the same name twice gives one component, moved to (0, 0)",
          "var a = Content.addKnob(\"A\", 10, 20);\nvar b = Content.addKnob(\"A\");",
          "A:ScriptSlider:0:0", "a.getId() == b.getId() && b.get(\"x\") == 0", true },
        { "a name of another kind gives no object and moves the existing one",
          "Content.addKnob(\"A\", 10, 20);\nvar b = Content.addButton(\"A\", 30, 40);",
          "A:ScriptSlider:30:40", "b ? 1 : 0", 0 },
        { "a position is read from the second and third arguments",
          "Content.addButton(\"B\", 5, 6);\nContent.addKnob(\"K\", 7, 8);",
          "B:ScriptButton:5:6 K:ScriptSlider:7:8", "0", 0 },
        { "labels, combo boxes, panels and web views are made",
          "var l = Content.addLabel(\"L\", 1, 2);\nvar c = Content.addComboBox(\"C\");\nvar p = Content.addPanel(\"P\", 0, 0);\nvar t = Content.addWebView(\"T\", 0, 0);",
          "L:ScriptLabel:1:2 C:ScriptComboBox:0:0 P:ScriptPanel:0:0 T:ScriptWebView:0:0", "(l ? 1 : 0) + (c ? 2 : 0) + (p ? 4 : 0) + (t ? 8 : 0)", 15 },
    };

    for (const auto& c : cases)
    {
        // The pointer difference gives the index of the case, so the processors are named Case0,
        // Case1 and so on. It works only while the loop takes c by reference: the address of a
        // copy would lie outside the array.
        auto* p = addScriptProcessor (juce::String ("Case") + juce::String (&c - cases));
        setCallback (Callback::onInit, c.onInit, p);
        ASSERT_TRUE (compile (p).r.wasOk()) << c.what;

        juce::StringArray made;

        for (auto* component : p->getScriptingContent()->getComponentsSnapshot())
            made.add (component->getName().toString() + ":" + component->getObjectName().toString() + ":"
                      + component->getPropertyValue ("x").toString() + ":" + component->getPropertyValue ("y").toString());

        EXPECT_EQ (made.joinIntoString (" "), juce::String (c.expectedComponents)) << c.what;
        EXPECT_EQ (get (c.resultExpression, p), c.expectedResult) << c.what;

        // Every component has its node in the description, with its type, id and position.
        const auto tree = p->getScriptingContent()->getPropertyTree();
        // A moved component must not leave a second node behind: for the same name added twice,
        // made holds one entry, and so the tree may have one child.
        EXPECT_EQ (tree.getNumChildren(), made.size()) << c.what;

        for (auto* component : p->getScriptingContent()->getComponentsSnapshot())
        {
            // When no child has this id, JUCE returns an invalid tree whose properties read as
            // void. The type then compares as an empty string, so a missing node shows up as a
            // failed expectation and not as a crash.
            const auto node = tree.getChildWithProperty ("id", component->getName().toString());
            EXPECT_EQ (node["type"].toString(), component->getObjectName().toString()) << c.what;
            EXPECT_EQ ((int) node["x"], (int) component->getPropertyValue ("x")) << c.what;
        }
    }
}

TEST_F (ContentTest, AMovedComponentRecordsItsPositionAsSetByScript)
{
    // The first call makes the knob and the second one moves it to (3, 4). The test asks which
    // properties were recorded, not for their values.
    runInit ("Content.addKnob(\"A\", 10, 20);\nContent.addKnob(\"A\", 3, 4);");

    auto* a = component ("A");
    ASSERT_NE (a, nullptr);
    const auto& recorded = a->getScriptChangedProperties();
    EXPECT_TRUE (recorded.contains ("x"));
    EXPECT_TRUE (recorded.contains ("y"));
}

TEST_F (ContentTest, ANewComponentTakesTheSavedValueOfAChildOfItsName)
{
    struct Case { const char* name; const char* savedChild; const char* id; juce::var savedValue; double expected; };

    // savedChild becomes the type of the stored child and id its property. In case C the child has
    // the matching id "C" and a value of 0.7, yet the knob stays at 0.0, because the look-up goes
    // by type and the type here is "Control".
    const Case cases[] = {
        { "A", "A",       "A", 0.3,                    0.3 },   // the child of the component's name
        { "B", "B",       "B", juce::var::undefined(), 0.0 },   // without a value: the default
        { "C", "Control", "C", 0.7,                    0.0 },   // the content's own "Control" children never match
        { "D", "D",       "",  0.4,                    0.4 },   // the type decides, not an "id"
    };

    juce::ValueTree saved ("Content");

    for (const auto& c : cases)
    {
        juce::ValueTree child (c.savedChild);

        if (juce::String (c.id).isNotEmpty())
            child.setProperty ("id", c.id, nullptr);

        // An undefined value leaves the property out altogether, so case B has a child of the
        // right type with nothing to take from it.
        if (! c.savedValue.isUndefined())
            child.setProperty ("value", c.savedValue, nullptr);

        saved.appendChild (child, nullptr);
    }

    // The values have to be in place before the sliders are made below, since it is the making of
    // a component that looks them up.
    script->setSavedValues (saved);

    for (const auto& c : cases)
    {
        auto* s = make<ScriptSlider> (c.name);
        ASSERT_NE (s, nullptr);
        // As every stored value, through a float.
        EXPECT_FLOAT_EQ ((float) (double) s->getValue(), (float) c.expected) << c.name;
    }
}

// The counterpart of the test above: a "Control" child is not used while the component is made,
// but it is applied once onInit has ended.
TEST_F (ContentTest, StoredControlValuesReachTheControlsAfterOnInitNotWhileItMakesThem)
{
    // Values as a stored state holds them: the content's own "Control" children.
    juce::ValueTree saved ("Content");
    saved.appendChild (juce::ValueTree ("Control", { { "type", "ScriptSlider" }, { "id", "K" }, { "value", 0.75 } }), nullptr);
    script->setSavedValues (saved);

    // The script copies the value into "during" while onInit is still running. That keeps the
    // early value readable after the compile, when the knob itself already holds 0.75.
    setCallback (Callback::onInit, "const var K = Content.addKnob(\"K\", 0, 0);\nvar during = K.getValue();\n");
    ASSERT_TRUE (compile().r.wasOk());

    EXPECT_EQ ((double) get ("during"), 0.0);
    // 0.75 has an exact float representation, so the comparison as doubles holds even if the value
    // went through a float on its way.
    EXPECT_DOUBLE_EQ ((double) content().getComponentValue ("K"), 0.75);
}

TEST_F (ContentTest, ComponentsAreFoundByTheirExactName)
{
    runInit ("Content.addKnob(\"Knob1\", 0, 0);\nContent.addKnob(\"BigKnob\", 0, 0);\nContent.addButton(\"knob\", 0, 0);\n"
             "Content.addButton(\"Switch\", 0, 0);");

    struct Case { const char* expression; juce::var expected; };

    // Names and patterns are case-sensitive: "Knob" is found inside Knob1 and BigKnob but not in
    // "knob", which gives 2. The anchored "^Knob$" fits no whole name and gives 0. A pattern that
    // cannot be parsed gives an empty array, while a wrong number of arguments gives no result at
    // all.
    const Case cases[] = {
        { "Content.getComponent(\"Knob1\").getId()",              "Knob1" },
        { "typeof Content.getComponent(\"knob1\")",               "void" },
        { "typeof Content.getComponent(\"Knob1\", 0)",            "void" },
        { "Content.componentExists(\"Switch\")",                  true },
        { "Content.componentExists(\"switch\")",                  false },
        { "Content.getAllComponents(\".*\").length",              4 },
        { "Content.getAllComponents(\"Knob\").length",            2 },
        { "Content.getAllComponents(\"^Knob1$\")[0].getId()",     "Knob1" },
        { "Content.getAllComponents(\"^Knob$\").length",          0 },
        { "Content.getAllComponents(\"[\").length",               0 },
        { "typeof Content.getAllComponents(\".*\", 1)",           "void" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (get (c.expression), c.expected) << c.expression;
}

TEST_F (ContentTest, PropertiesFromJSONReachEveryComponentOfTheName)
{
    // Both pointers are read again after the script has run, so the test also relies on the same
    // two objects still being there then.
    auto* a = make<ScriptSlider> ("A");
    auto* b = make<ScriptButton> ("B");
    // Neither the unknown key nor the unknown component name may stop the script: the text next to
    // unknownKey is still set on A, and the call for "Nobody" changes nothing. B keeps the text it
    // started with, its own name.
    runInit ("Content.setPropertiesFromJSON(\"A\", { \"text\": \"first\", \"unknownKey\": 1 });\n"
             "Content.setPropertiesFromJSON(\"Nobody\", { \"text\": \"lost\" });");

    EXPECT_EQ (a->getPropertyValue ("text").toString(), "first");
    EXPECT_EQ (b->getPropertyValue ("text").toString(), "B");
    EXPECT_TRUE (a->getScriptChangedProperties().contains ("text"));
}

TEST_F (ContentTest, TheInterfaceSizeIsSentWhenItChanges)
{
    struct Step { const char* code; const char* expectedSent; const char* expectedSize; };

    // The size starts at 600 x 50.
    const Step steps[] = {
        { "Content.setWidth(600);",                 "",            "600 50" },
        { "Content.setHeight(0);",                  "600x0",       "600 0" },
        { "Content.setWidth(700);",                 "",            "700 0" },
        { "Content.setHeight(300);",                "700x300",     "700 300" },
        { "Content.makeFrontInterface(700, 300);",  "700x300",     "700 300" },
        { "Content.makeFullScreenInterface();",     "",            "1024 768" },
    };

    runInit ("var size = Content.getInterfaceSize();");
    EXPECT_EQ (get ("size[0]"), juce::var (600));
    EXPECT_EQ (get ("size[1]"), juce::var (50));

    // The macro lets a juce::WeakReference point at the owner, and such a reference turns null
    // when the owner is destroyed.
    struct Owner
    {
        juce::StringArray sent;
        JUCE_DECLARE_WEAK_REFERENCEABLE (Owner)
    } owner;

    content().getInterfaceSizeBroadcaster().addListener (owner, [] (Owner& o, int w, int h)
    {
        o.sent.add (juce::String (w) + "x" + juce::String (h));
    }, false);

    for (const auto& s : steps)
    {
        // Emptied before each step, so the joined string below holds only what this step sent. A
        // size sent twice would read "700x300 700x300" and fail.
        owner.sent.clear();
        ASSERT_TRUE (run (s.code).wasOk()) << s.code;

        // An expected size is waited for, as it arrives through the message loop. For a step that
        // should send nothing there is no event to wait for, so the pending messages are delivered
        // and the list must still be empty afterwards.
        if (juce::String (s.expectedSent).isNotEmpty())
            ASSERT_TRUE (runMessageLoopUntil (s.code, [&owner] { return ! owner.sent.isEmpty(); }));
        else
            dispatchPendingMessages();

        EXPECT_EQ (owner.sent.joinIntoString (" "), juce::String (s.expectedSent)) << s.code;
        EXPECT_EQ (juce::String (content().getContentWidth()) + " " + juce::String (content().getContentHeight()),
                   juce::String (s.expectedSize)) << s.code;
    }

    ASSERT_TRUE (run ("var fullScreen = Content.getInterfaceSize();").wasOk());
    EXPECT_EQ (juce::JSON::toString (get ("fullScreen"), true), "[1024, 768]");
    EXPECT_TRUE (script->isFront());
    EXPECT_TRUE (content().getUpdateDispatcher()->isDispatching()) << "a front interface dispatches updates";
}

TEST_F (ContentTest, VisualGuidesAreAddedOrClearedAndTheListenersHear)
{
    struct Listener : public ScreenshotListener
    {
        void visualGuidesChanged() override      { ++calls; }
        int calls = 0;
    } listener;

    content().addScreenshotListener (&listener);
    // The content size decides how long the guide lines are: the horizontal one below spans the
    // width of 200 and the vertical one the height of 100.
    runInit ("Content.setWidth(200);\nContent.setHeight(100);");

    struct Case { const char* call; juce::Rectangle<float> area; int kind; int numGuides; };

    // The guides pile up from case to case. A first number of 0 gives a horizontal line at y = 40,
    // a second number of 0 a vertical line at x = 30, and four numbers a rectangle. With [5, 6]
    // neither is 0, so a guide with an empty area is added and the count still goes up to 4. An
    // argument that is no array clears them all.
    const Case cases[] = {
        { "Content.addVisualGuide([0, 40], 0xFF00FF00);",  { 0.0f, 40.0f, 200.0f, 1.0f }, 0, 1 },
        { "Content.addVisualGuide([30, 0], 0xFF00FF00);",  { 30.0f, 0.0f, 1.0f, 100.0f }, 1, 2 },
        { "Content.addVisualGuide([1, 2, 3, 4], \"0xFF112233\");", { 1.0f, 2.0f, 3.0f, 4.0f }, 2, 3 },
        { "Content.addVisualGuide([5, 6], 0);",             {},                            0, 4 },
        { "Content.addVisualGuide(0, 0);",                  {},                            0, 0 },
    };

    for (const auto& c : cases)
    {
        const auto before = listener.calls;
        ASSERT_TRUE (run (c.call).wasOk()) << c.call;
        EXPECT_EQ (listener.calls, before + 1) << c.call;

        const auto& guides = content().getVisualGuides();
        ASSERT_EQ (guides.size(), c.numGuides) << c.call;

        if (c.numGuides > 0)
        {
            EXPECT_EQ (guides.getLast().area, c.area) << c.call;
            EXPECT_EQ (guides.getLast().kind, c.kind) << c.call;
        }
    }

    // The listener was attached before runInit, so this total also shows that setting the width
    // and height notified nobody: five cases, five calls.
    EXPECT_EQ (listener.calls, (int) std::size (cases));
    content().removeScreenshotListener (&listener);
}

TEST_F (ContentTest, AKeyPressHasOneCallbackEntry)
{
    // Traced through: "ctrl + A" makes one entry, "ctrl + a" replaces its callback, F5 makes the
    // second and the key object the third. The last call passes 3 for the same key object and
    // removes that entry again, which leaves two.
    runInit ("inline function first(k) {}\ninline function second(k) {}\n"
             "Content.setKeyPressCallback(\"ctrl + A\", first);\n"
             "Content.setKeyPressCallback(\"ctrl + a\", second);\n"
             "Content.setKeyPressCallback(\"F5\", first);\n"
             "Content.setKeyPressCallback({ \"keyCode\": 66, \"shift\": true }, second);\n"
             "Content.setKeyPressCallback({ \"keyCode\": 66, \"shift\": true }, 3);");

    const auto& callbacks = content().getKeyPressCallbacks();
    ASSERT_EQ (callbacks.size(), 2) << "a letter in either case is one key; a value that is no function removes the entry";

    EXPECT_EQ (callbacks[0].key.modifiers, ScriptKeyPress::ctrlModifier);
    EXPECT_EQ (callbacks[0].callback.getObject(), get ("second").getObject()) << "the second callback replaced the first";
    // The function keys have consecutive codes here, so F5 is F1Key + 4. It is still at index 1,
    // behind the replaced ctrl entry, which kept its place.
    EXPECT_EQ (callbacks[1].key.keyCode, ScriptKeyPress::F1Key + 4);

    // A new compile starts without them.
    runInit ("var none = 0;");
    EXPECT_TRUE (content().getKeyPressCallbacks().isEmpty());
}

TEST_F (ContentTest, TheSuspendTimerCallbackTakesOnlyAFunction)
{
    // The valid function is set first and the two bad values after it, so the test shows that a
    // bad value leaves the earlier callback in place and does not clear it.
    runInit ("inline function onSuspend(state) {}\nContent.setSuspendTimerCallback(onSuspend);\n"
             "Content.setSuspendTimerCallback(5);\nContent.setSuspendTimerCallback(undefined);");

    EXPECT_TRUE (content().getSuspendTimerCallback().isValid());
    EXPECT_EQ (content().getSuspendTimerCallback().getNumExpectedArguments(), 1);
}

TEST_F (ContentTest, TheStoredSettingsAreKept)
{
    runInit ("Content.setName(\"Main\");\nContent.setContentTooltip(\"tip\");\nContent.setValuePopupData({ \"fontSize\": 14 });\n"
             "Content.setUseHighResolutionForPanels(1);\nContent.setToolbarProperties({});\nContent.setColour(0, 0xFF000000);");

    EXPECT_EQ (content().getContentName(), "Main");
    EXPECT_EQ (content().getContentTooltip(), "tip");
    // A missing key would give a void var, which converts to 0, so 14 proves that the object
    // arrived with its content.
    EXPECT_EQ ((int) content().getValuePopupData()["fontSize"], 14);
    EXPECT_TRUE (content().usesHighResolutionForPanels());
}

TEST_F (ContentTest, TheMethodsDoNothingOnAnotherObject)
{
    // The method is taken out of the content as a plain var, so that it can be called below with a
    // "this" of the test's choosing.
    const auto method = content().getProperty ("addKnob");
    ASSERT_TRUE (method.isMethod());

    juce::DynamicObject::Ptr other (new juce::DynamicObject());
    const juce::var args[] = { "A", 0, 0 };
    // NativeFunctionArgs only refers to the this-object and to the argument array and copies
    // neither. The temporary var lives until the end of this full expression, which is long enough
    // for the call.
    const auto result = method.getNativeFunction() (juce::var::NativeFunctionArgs (juce::var (other.get()), args, 3));

    EXPECT_TRUE (result.isVoid());
    EXPECT_EQ (content().getNumComponents(), 0);
}

TEST_F (ContentTest, TheMethodsComeInTheOrderOfTheirTable)
{
    // The order in which the editor and the debugger list them.
    juce::StringArray names;

    // A NamedValueSet keeps its entries in the order they were added, so the joined names show the
    // order of registration. A new method needs its place in the list below and also raises the
    // count of 50 in the clear test.
    for (const auto& nv : content().getProperties())
        names.add (nv.name.toString());

    EXPECT_EQ (names.joinIntoString (","),
               "addButton,addKnob,addLabel,addComboBox,addTable,addImage,addViewport,addPanel,addAudioWaveform,"
               "addSliderPack,addFloatingTile,addMultipageDialog,addWebView,addDynamicContainer,setContentTooltip,"
               "setToolbarProperties,setHeight,setWidth,createScreenshot,addVisualGuide,getInterfaceSize,"
               "makeFrontInterface,makeFullScreenInterface,showModalTextInput,setName,getComponent,getAllComponents,"
               "componentExists,setPropertiesFromJSON,setValuePopupData,storeAllControlsAsPreset,"
               "restoreAllControlsFromPreset,setUseHighResolutionForPanels,setColour,clear,isCtrlDown,createPath,"
               "createShader,setSuspendTimerCallback,setKeyPressCallback,createMarkdownRenderer,createSVG,"
               "getScreenBounds,getCurrentTooltip,createLocalLookAndFeel,isMouseDown,getComponentUnderMouse,"
               "callAfterDelay,getComponentUnderDrag,refreshDragImage");
}

TEST_F (ContentTest, ClearRemovesEveryMethod)
{
    EXPECT_EQ (content().getProperties().size(), 50);

    // clear is itself one of the 50 methods and goes with the others, so none are left.
    runInit ("Content.clear();");
    EXPECT_EQ (content().getProperties().size(), 0);

    setCallback (Callback::onInit, "Content.addKnob(\"A\", 0, 0);");
    EXPECT_TRUE (compile().r.failed()) << "the methods are gone for the content's life";
}

TEST_F (ContentTest, WithoutAnInterfaceTheDesktopQueriesAnswerNothing)
{
    runInit ("var answers = [Content.isCtrlDown(), Content.isMouseDown(), Content.getComponentUnderMouse(),\n"
             "               Content.getCurrentTooltip(), Content.getScreenBounds(true).length,\n"
             "               Content.getComponentUnderDrag(), Content.refreshDragImage()];");

    // Comparing the JSON text keeps the kinds of the answers apart: false, 0 and an empty string
    // are written differently, whereas a comparison of loosely typed values could take one for
    // another.
    EXPECT_EQ (juce::JSON::toString (get ("answers"), true), "[false, 0, \"\", \"\", 4, \"\", false]");
}

TEST_F (ContentTest, TheRebuildListenersAnswerTheDragQueries)
{
    struct Listener : public Content::RebuildListener
    {
        explicit Listener (bool answersIn) : answers (answersIn) {}

        void onContentRebuilt() override {}

        // The return value says whether the listener has answered, and result is written only in
        // that case. Each request is noted first, so a listener that declines still shows that it
        // was asked.
        bool onDragAction (int action, ScriptComponent*, juce::var& result) override
        {
            actions.add (action);

            if (answers)
                result = "Target";

            return answers;
        }

        bool answers;
        juce::Array<int> actions;
    };

    Listener silent (false), answering (true), never (true);
    content().addRebuildListener (&silent);
    content().addRebuildListener (&answering);
    content().addRebuildListener (&never);

    runInit ("var under = Content.getComponentUnderDrag();\nvar refreshed = Content.refreshDragImage();");

    EXPECT_EQ (get ("under").toString(), "Target");
    EXPECT_TRUE ((bool) get ("refreshed"));
    // getComponentUnderDrag comes first in the script and arrives as action 3, then
    // refreshDragImage as action 2. The silent listener gets both as well, because a false return
    // passes the question on to the next one.
    EXPECT_EQ (silent.actions, juce::Array<int> ({ 3, 2 }));
    EXPECT_EQ (answering.actions, juce::Array<int> ({ 3, 2 }));
    EXPECT_TRUE (never.actions.isEmpty()) << "the first listener that answers ends the question";
}

//==============================================================================
namespace
{
    /** Notes, at every change of the tree, whether the content had a watcher then and whether
        it held its notifications back.
    */
    struct WatcherProbe : public juce::ValueTree::Listener
    {
        // JUCE registers a listener with the ValueTree object it is added to, not with the data
        // that several such objects share. The probe therefore keeps its own tree as a member for
        // as long as it listens.
        WatcherProbe (ScriptingApi::Content& c, juce::ValueTree t) : content (c), tree (t)  { tree.addListener (this); }
        ~WatcherProbe() override                                                            { tree.removeListener (this); }

        void note()
        {
            // The watcher is looked up afresh at every change, because a compile can remove or
            // replace it while the probe is listening.
            if (auto* w = content.getUpdateWatcher())
                ++(w->isDelayed() ? delayed : notDelayed);
            else
                ++without;
        }

        // A listener on the root also hears changes further down the tree, so setting "x" on a
        // component's node counts here as well.
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override    { note(); }
        void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override                 { note(); }
        void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override          { note(); }

        ScriptingApi::Content& content;
        juce::ValueTree tree;
        int without = 0, delayed = 0, notDelayed = 0;
    };
} // namespace

TEST_F (ContentTest, AWatcherFollowsThePropertyTreeFromTheEndOfEveryOnInit)
{
    {
        // While onInit builds the interface, the tree has no watcher.
        WatcherProbe probe (content(), content().getPropertyTree());
        runInit ("const var k = Content.addKnob(\"Knob\", 0, 0);\nk.set(\"x\", 10);");
        // At least one change must have been seen, otherwise the zero below would also hold for a
        // probe that heard nothing.
        EXPECT_GT (probe.without, 0);
        EXPECT_EQ (probe.delayed + probe.notDelayed, 0);
    }

    // The weak reference turns null once the watcher is deleted, which is how the test can tell
    // below that the old one was destroyed and not just used again.
    juce::WeakReference<ValueTreeUpdateWatcher> first (content().getUpdateWatcher());
    ASSERT_NE (first.get(), nullptr);
    EXPECT_EQ (first->getWatchedTree(), content().getPropertyTree());
    EXPECT_FALSE (first->isDelayed());

    // A compile that fails attaches a new one too.
    setCallback (Callback::onInit, "const var k = Content.addKnob(\"Knob\", 0, 0);\nundefinedFunction();");
    EXPECT_FALSE (compile().r.wasOk());
    EXPECT_EQ (first.get(), nullptr) << "the old watcher is gone";
    ASSERT_NE (content().getUpdateWatcher(), nullptr);
    EXPECT_EQ (content().getUpdateWatcher()->getWatchedTree(), content().getPropertyTree());

    // A stored description that replaces the tree gets a watcher of its own.
    juce::ValueTree description ("ContentProperties");
    script->restoreInterfaceData (description, false);
    ASSERT_NE (content().getUpdateWatcher(), nullptr);
    // ValueTree equality means the same shared data, not equal content. The watcher must therefore
    // follow the description that was passed in, and a copy of it would fail.
    EXPECT_EQ (content().getUpdateWatcher()->getWatchedTree(), description);
}

TEST_F (ContentTest, LoadingAPresetHoldsTheWatcherBackWhileTheInterfaceIsRebuiltFromItsDescription)
{
    runInit ("const var k = Content.addKnob(\"Knob\", 0, 0);\nconst var b = Content.addButton(\"Button\", 0, 60);");
    ASSERT_NE (content().getUpdateWatcher(), nullptr);

    // Attached after the first compile, so only the changes made by the recompile are counted.
    WatcherProbe probe (content(), content().getPropertyTree());
    mc.compileAllScripts (root.get());   // without audio: at once
    ASSERT_NE (content().getUpdateWatcher(), nullptr);

    EXPECT_GT (probe.delayed, 0) << "the rebuild changed the tree while the watcher held back";
    // A single change that reached the tree while the watcher was active would be counted here.
    // Changes made without any watcher are counted separately and do not matter to this test.
    EXPECT_EQ (probe.notDelayed, 0);
    EXPECT_FALSE (content().getUpdateWatcher()->isDelayed());
}

TEST_F (ContentTest, StoringTheValuesKeepsOneChildPerProcessorInAPresetFile)
{
    const auto folder = mc.getSampleManager().getProjectHandler()->getSubDirectory (FileHandlerBase::UserPresets);
    ASSERT_TRUE (folder.createDirectory());
    const auto file = folder.getChildFile ("Controls.xml");

    // A name that begins with "/" or "~" is a full path, wherever it leads.
    TemporaryFolder elsewhere;
    const auto fullPath = elsewhere.getChildFile ("Full.xml");
    // The path relative to the home folder is what follows "~/" in the script below. If the folder
    // lay outside the home, the path would begin with "..", which the next line rules out.
    const auto inHome = elsewhere.getFolder().getRelativePathFrom (juce::File::getSpecialLocation (juce::File::userHomeDirectory));
    ASSERT_FALSE (inHome.startsWith (".")) << "the temporary folder lies in the test's home";

    // The knob is stored at 0.25 and then at 0.5 into the same file. One child with the value 0.5
    // must remain, so the second store has to replace the processor's child and neither append
    // another nor keep the old one.
    runInit ("const var Knob = Content.addKnob(\"Knob\", 0, 0);\nKnob.setValue(0.25);\n"
             "Content.storeAllControlsAsPreset(\"Controls.xml\");\nKnob.setValue(0.5);\n"
             "Content.storeAllControlsAsPreset(\"Controls.xml\");\n"
             "Content.storeAllControlsAsPreset(\"" + fullPath.getFullPathName() + "\");\n"
             "Content.storeAllControlsAsPreset(\"~/" + inHome + "/Home.xml\");");

    auto stored = juce::ValueTree::fromXml (file.loadFileAsString());
    // A missing or unreadable file gives an invalid tree without a type, so the test stops here
    // before it reads any children.
    ASSERT_TRUE (stored.hasType ("Preset"));
    ASSERT_EQ (stored.getNumChildren(), 1);
    EXPECT_EQ (stored.getChild (0)["Processor"].toString(), "Script");
    EXPECT_DOUBLE_EQ ((double) stored.getChild (0).getChildWithProperty ("id", "Knob")["value"], 0.5);

    for (const auto& written : { fullPath, elsewhere.getChildFile ("Home.xml") })
    {
        const auto text = written.loadFileAsString();
        EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n")) << written.getFullPathName() << ": " << text;
        const auto tree = juce::ValueTree::fromXml (text);
        ASSERT_EQ (tree.getNumChildren(), 1) << written.getFullPathName();
        EXPECT_DOUBLE_EQ ((double) tree.getChild (0).getChildWithProperty ("id", "Knob")["value"], 0.5);
    }

    // Another processor's values gain a child of their own.
    auto* other = addScriptProcessor ("Other");
    setCallback (Callback::onInit, "Content.addButton(\"Button\", 0, 0);\nContent.storeAllControlsAsPreset(\"Controls.xml\");", other);
    ASSERT_TRUE (compile (other).r.wasOk());

    stored = juce::ValueTree::fromXml (file.loadFileAsString());
    // The first processor's child stays at index 0 and the new one follows it, so a store by one
    // processor must not drop the values of another.
    ASSERT_EQ (stored.getNumChildren(), 2);
    EXPECT_EQ (stored.getChild (1)["Processor"].toString(), "Other");

    // A file that is no XML stays as it was.
    ASSERT_TRUE (file.replaceWithText ("not xml"));
    // The call itself still succeeds: a file that cannot be parsed is no script error, and its
    // text is not overwritten.
    ASSERT_TRUE (run ("Content.storeAllControlsAsPreset(\"Controls.xml\");").wasOk());
    EXPECT_EQ (file.loadFileAsString(), "not xml");
}

TEST_F (ContentTest, RestoringFromThePresetCollectionUsesTheProcessorsChild)
{
    runInit ("const var Knob = Content.addKnob(\"Knob\", 0, 0);\nKnob.set(\"defaultValue\", 0.2);");

    // Both processors have a control with the id "Knob", and the child of "Other" comes first.
    // Taking the first child would give 0.9, and only the match on the Processor attribute leads
    // to 0.7.
    const auto collection = juce::ValueTree::fromXml (
        "<Presets><Preset FileName=\"First\"><Content Processor=\"Other\"><Control type=\"ScriptSlider\" id=\"Knob\" value=\"0.9\"/></Content>"
        "<Content Processor=\"Script\"><Control type=\"ScriptSlider\" id=\"Knob\" value=\"0.7\"/></Content></Preset></Presets>");
    mc.getSampleManager().getProjectHandler()->setPresetData (collection);

    struct Case { const char* fileName; double expected; };
    const Case cases[] = { { "First", 0.7 }, { "Missing", 0.2 } };

    for (const auto& c : cases)
    {
        // 0.5 is neither of the expected results, so a restore that did nothing would fail in both
        // cases. It also wipes out the 0.7 of the first case before the second one, where no
        // preset is found and the knob has to return to its default of 0.2.
        slider ("Knob")->setValue (0.5);
        ASSERT_TRUE (run ("Content.restoreAllControlsFromPreset(\"" + juce::String (c.fileName) + "\");").wasOk());
        EXPECT_FLOAT_EQ ((float) (double) slider ("Knob")->getValue(), (float) c.expected) << c.fileName;
    }
}


TEST_F (ContentTest, ADelayedCallRunsOnceAfterTheDelayWithItsThisObject)
{
    // The three calls cover a function with a this-object, one without, and a value that is no
    // function. The 42 must add nothing to the list and must not stop the script.
    runInit ("var fired = [];\n"
             "const var Knob = Content.addKnob(\"Knob\", 0, 0);\n"
             "Content.callAfterDelay(20, function() { fired.push(this.getId()); }, Knob);\n"
             "Content.callAfterDelay(10, function() { fired.push(\"plain\"); });\n"
             "Content.callAfterDelay(5, 42);");

    EXPECT_EQ ((int) eval ("fired.length"), 0) << "nothing runs inside the script call";

    ASSERT_TRUE (runMessageLoopUntil ("both delayed calls", [this]
    {
        // The callbacks push to the array on the script thread, so its pending work has to finish
        // before the length is read.
        waitForScriptThread();
        return (int) eval ("fired.length") >= 2;
    }));

    // One more round after both calls have arrived gives a repeated call the chance to show up as
    // a third entry.
    dispatchPendingMessages();
    waitForScriptThread();
    juce::StringArray fired;

    for (const auto& v : *eval ("fired").getArray())
        fired.add (v.toString());

    // Sorted because the order in which the two delays ran out is not part of the check.
    fired.sort (false);
    EXPECT_EQ (fired.joinIntoString (" "), "Knob plain") << "each call once; the first with the knob as this";
}

} // namespace kobu::test
