// Script processors: the callback documents, compiling into a fresh engine, the one callback
// runner and the failures a compile reports.

#include "ScriptProcessorTestHelpers.h"

#include "core/presets/UserPresetHandler.h"
#include "scripting/engine/DynamicObjectDebugInformation.h"
#include "support/RunningAudio.h"

#include <functional>

namespace kobu::test
{

// A document builds its starting text from its name and its parameter list: "number value" is
// split at the space and joined with a comma, so onControl gets "function onControl(number,
// value)". onInit has no function around it and starts as a single space.
TEST (SnippetDocumentTest, NewDocumentsHoldTheirTemplateAndAreInactive)
{
    struct Case { const char* name; const char* parameters; const char* text; };

    const Case cases[] = {
        { "onInit",    "",             " " },
        { "onNoteOn",  "",             "function onNoteOn()\n{\n\t\n}\n " },
        { "onControl", "number value", "function onControl(number, value)\n{\n\t\n}\n " },
    };

    for (const auto& c : cases)
    {
        JavascriptProcessor::SnippetDocument d (c.name, c.parameters);
        EXPECT_EQ (d.getAllContent(), juce::String (c.text)) << c.name;
        EXPECT_EQ (d.getCurrentText(), juce::String (c.text)) << c.name;
        // Recomputes the active flag from the template text, so the next line checks how the
        // template is judged and not just the value the flag started with.
        d.updateActiveState();
        EXPECT_FALSE (d.isActive()) << c.name;
        // Filling in the template must leave no undo step, or the first undo in an editor would
        // take away the empty function itself.
        EXPECT_FALSE (d.getUndoManager().canUndo()) << c.name;
    }
}

TEST (SnippetDocumentTest, OnlyCodeBeyondWhitespaceMakesACallbackActive)
{
    struct Case { const char* text; bool active; };

    // The layout of the whitespace inside the empty function doesn't matter, nor whether it has
    // line breaks at all. A lone comment does make the callback active: the rule looks for text
    // beyond an empty body, not for something that would execute.
    const Case cases[] = {
        { "",                                           false },
        { " \t\n\r\n ",                                 false },
        { "function onNoteOn()\n{\n\t   \n\n}\n",       false },
        { "function onNoteOn() {}",                     false },
        { "function onNoteOn()\n{\n\tvar x = 1;\n}\n",  true },
        { "// a comment",                               true },
    };

    for (const auto& c : cases)
    {
        JavascriptProcessor::SnippetDocument d ("onNoteOn");
        // Replacing the content has to refresh the active flag by itself; unlike the test above,
        // nothing here calls updateActiveState.
        d.replaceContentWithoutUndo (c.text);
        EXPECT_EQ (d.isActive(), c.active) << juce::String (c.text).quoted();
    }
}

TEST (SnippetDocumentTest, EveryEditOfTheDocumentIsReadAtOnce)
{
    // The document's text is read once per change: each kind of edit (the code editor's own
    // calls, undo and redo included) must be seen by the next read.
    JavascriptProcessor::SnippetDocument d ("onInit");
    d.replaceContentWithoutUndo ("var a = 1;");
    ASSERT_EQ (d.getCurrentText(), "var a = 1;");

    struct Case { const char* what; std::function<void()> edit; const char* text; };

    // The rows build on each other, so their order matters: each one starts from the text the row
    // before it left. "var a = 1;" and the line break are 11 characters, so deleting 0 to 11
    // leaves "var b = 2;". In "var c = 3;" the range 4 to 5 is the single letter c.
    const Case cases[] = {
        { "insert",        [&d] { d.insertText (d.getNumCharacters(), "\nvar b = 2;"); },  "var a = 1;\nvar b = 2;" },
        { "delete",        [&d] { d.deleteSection (0, 11); },                             "var b = 2;" },
        { "undo",          [&d] { d.getUndoManager().undo(); },                           "var a = 1;\nvar b = 2;" },
        { "redo",          [&d] { d.getUndoManager().redo(); },                           "var b = 2;" },
        { "replace",       [&d] { d.replaceAllContent ("var c = 3;"); },                 "var c = 3;" },
        { "section",       [&d] { d.replaceSection (4, 5, "d"); },                       "var d = 3;" },
        { "set without undo", [&d] { d.replaceContentWithoutUndo ("var e = 5;"); },      "var e = 5;" },
    };

    for (const auto& c : cases)
    {
        // JUCE's undo manager groups actions until a new transaction begins. Without this, insert
        // and delete would form one step, and the undo row would go back to "var a = 1;" instead
        // of to the text with both lines.
        d.getUndoManager().beginNewTransaction();
        c.edit();
        EXPECT_EQ (d.getCurrentText(), juce::String (c.text)) << c.what;
        // getCurrentText and the document's own content are two ways to read the same text and
        // must agree after every kind of edit, so neither may lag behind the other on the message
        // thread.
        EXPECT_EQ (d.getCurrentText(), d.getAllContent()) << c.what;
    }
}

TEST (SnippetDocumentTest, ATextSetOnAnotherThreadIsReadAtOnceAndReachesTheDocumentOnTheMessageThread)
{
    JavascriptProcessor::SnippetDocument d ("onInit");

    std::thread t ([&d] { d.replaceContentWithoutUndo ("var fromThread = 1;"); });
    // The join comes before the first read, so the new text has been handed over by then while the
    // message loop has not yet run. That is the state in which the two reads below may differ.
    t.join();

    EXPECT_EQ (d.getCurrentText(), "var fromThread = 1;");
    // The document itself follows through the message loop, so getAllContent is polled here,
    // whereas getCurrentText above had to be right without any dispatching.
    ASSERT_TRUE (runMessageLoopUntil ("the document to follow", [&d] { return d.getAllContent() == "var fromThread = 1;"; }));
}

//==============================================================================
TEST_F (ScriptProcessorTest, TheInterfaceSendsNoChangeMessagesWhileItsScriptCompiles)
{
    // onInit notes the state of the controller's dispatch root while it runs.
    auto states = std::make_shared<juce::Array<int>>();
    // The method stays in the controller's globals after this test body has ended, so it shares
    // ownership of the array instead of referring to a local one.
    mc.getGlobalVariableObject()->setMethod ("noteDispatchState", [this, states] (const juce::var::NativeFunctionArgs&)
    {
        states->add ((int) mc.getRootDispatcher().getState());
        return juce::var();
    });

    ASSERT_EQ (mc.getRootDispatcher().getState(), dispatch::running);

    // The second script notes the state first and then fails, so the same checks cover both ways
    // out of a compile: the dispatch root has to return to running after an error as well.
    for (auto* onInit : { "Globals.noteDispatchState();", "Globals.noteDispatchState();\nundefinedFunction();" })
    {
        states->clear();
        setCallback (Callback::onInit, onInit);
        compile();

        // Exactly one note means that onInit ran once. The count is asserted first because
        // getFirst on an empty array gives a default 0, which could be mistaken for a state.
        ASSERT_EQ (states->size(), 1) << onInit;
        EXPECT_EQ (states->getFirst(), (int) dispatch::suspended) << onInit;
        EXPECT_EQ (mc.getRootDispatcher().getState(), dispatch::running) << onInit << ": the state from before comes back";
    }
}

TEST_F (ScriptProcessorTest, ViewsOfTheWatchEntriesLetGoOfTheOldOnesBeforeTheyHearOfTheNewOnes)
{
    // A view (a buffer viewer, say) holds values of the old script's entries: a compile tells
    // it that they are going before it tells it that the new ones are there, also when the
    // new script fails, and always on the message thread, where the view lives (while audio
    // runs the compile itself runs on the scripting thread).
    struct View : ApiProviderBase::ApiComponentBase
    {
        using ApiComponentBase::ApiComponentBase;

        void providerCleared() override         { note ("cleared"); }
        void providerWasRebuilt() override      { note ("rebuilt"); }

        void note (const char* what)
        {
            // Both the order of the calls and their thread end up in one string: a call from
            // another thread gets a suffix, so comparing with "cleared, rebuilt" fails on a wrong
            // order, a repeated call or a wrong thread.
            calls.add (juce::String (what) + (juce::MessageManager::existsAndIsCurrentThread() ? "" : " (off the message thread)"));
        }

        juce::StringArray calls;
    };

    View view (script);

    // Runs one compile and returns what the view heard of it. The list is emptied first so that
    // each case sees its own calls, and pending messages are dispatched afterwards because the
    // notifications may still be waiting for the message thread when the compile returns.
    const auto compileAndListen = [&] (const char* onInit)
    {
        view.calls.clear();
        setCallback (Callback::onInit, onInit);
        compile();
        dispatchPendingMessages();
        return view.calls.joinIntoString (", ");
    };

    for (auto* onInit : { "var x = 1;", "var x = 1;\nundefinedFunction();" })
        EXPECT_EQ (compileAndListen (onInit), juce::String ("cleared, rebuilt")) << onInit;

    // Audio runs from here to the end of the scope, so this case has to come last; the two
    // compiles above are the ones without audio.
    RunningAudio audio (mc);
    EXPECT_EQ (compileAndListen ("var x = 2;"), juce::String ("cleared, rebuilt")) << "while audio runs";
}

TEST_F (ScriptProcessorTest, OnlyALiteralDirectlyInAnInlineFunctionIsKeptFromItsParametersAndLocals)
{
    // A literal directly in the body reaches the inline function's parameters and locals only
    // through its capture list; one literal deeper no inline function encloses the code.
    const struct { const char* code; const char* error; } cases[] =
    {
        { "inline function f(a) { return function() { return a; }; }",
          "Can't reference inline function parameters in nested function body" },
        { "inline function f() { local l = 1; return function() { return l; }; }",
          "Can't reference local variables in nested function body" },
        { "inline function f(a) { return function[a]() { return a; }; }", "" },
        { "inline function f(a) { return function() { return function() { return a; }; }; }", "" },
        { "inline function f() { local l = 1; return function() { return function() { return l; }; }; }", "" },
    };

    for (const auto& c : cases)
    {
        // No row ever calls f, so an error has to come from compiling the literal inside it, not
        // from running it.
        setCallback (Callback::onInit, c.code);
        const auto r = compile();
        EXPECT_EQ (r.r.getErrorMessage().contains (c.error), true) << c.code << ": " << r.r.getErrorMessage();
        // Whether a compile must succeed is derived from the row: one that names an error has to
        // fail, and one that names none has to pass. Checking the message alone would not notice a
        // row that fails for some other reason.
        EXPECT_EQ (r.r.wasOk(), juce::String (c.error).isEmpty()) << c.code << ": " << r.r.getErrorMessage();
    }
}

TEST_F (ScriptProcessorTest, InactiveDocumentsCompileWithoutRunningAnyText)
{
    const auto r = compile();

    ASSERT_TRUE (r.r.wasOk()) << r.r.getErrorMessage();
    // On success the count in the result equals the number of callback documents, so inactive ones
    // are counted as handled. After a failure the same field holds the index of the callback that
    // failed, as the next test shows.
    EXPECT_EQ (r.c, script->getNumSnippets());
    EXPECT_TRUE (script->isCompiledOK());
    EXPECT_EQ (script->getNumCompilations(), 1);
    ASSERT_NE (script->getScriptEngine(), nullptr);
}

TEST_F (ScriptProcessorTest, AnErrorInOneCallbackEndsTheCompileThere)
{
    addControl ("ScriptSlider", "Knob", 0.0);
    ASSERT_TRUE (compile().r.wasOk());
    // The value is set after a good compile, so the failing compile below has something to lose.
    // It differs from the 0.0 the control was made with, which tells a kept value from a reset
    // one.
    content().setComponentValue ("Knob", 0.7);

    setCallback (Callback::onInit, "var reached = 1;");
    // The stray semicolon is a syntax error in a callback that lies between onInit and onTimer.
    // That gives the test one document that has run before the failure and one that comes after
    // it.
    setCallback (Callback::onNoteOff, "function onNoteOff()\n{\n\tundefinedFunction(;\n}\n");
    setCallback (Callback::onTimer, "function onTimer()\n{\n\tvar t = 1;\n}\n");

    const auto r = compile();

    EXPECT_TRUE (r.r.failed());
    // The compile stops at the first failing callback and reports its index, which a caller can
    // use to find the document concerned.
    EXPECT_EQ (r.c, (int) Callback::onNoteOff);
    EXPECT_FALSE (script->isCompiledOK());
    EXPECT_TRUE (snippet (Callback::onTimer).isActive()) << "documents past the failure are updated";
    EXPECT_EQ ((int) get ("reached"), 1) << "what ran before the failure stays";
    EXPECT_DOUBLE_EQ ((double) content().getComponentValue ("Knob"), 0.7);

    // The error names line and column, and reaches the console.
    EXPECT_TRUE (r.r.getErrorMessage().contains ("Line")) << r.r.getErrorMessage();
    EXPECT_TRUE (r.r.getErrorMessage().contains ("column")) << r.r.getErrorMessage();
    // The console must carry the same text as the result, so the two are compared with each other
    // and not with a fixed message.
    EXPECT_TRUE (takeConsole().contains (r.r.getErrorMessage()));

    // Mended, the next compile succeeds.
    setCallback (Callback::onNoteOff, "function onNoteOff()\n{\n\t\n}\n");
    // onTimer still holds its code from above, so this compile also takes in the document that the
    // failed one did not get to.
    EXPECT_TRUE (compile().r.wasOk());
    EXPECT_TRUE (script->isCompiledOK());
}

TEST_F (ScriptProcessorTest, WithTheCustomDataModelTheInterfaceLeavesItsControlsToTheScript)
{
    using UserPresetHandler = MainController::UserPresetHandler;

    // A compile restores the control values it kept and runs their callback; not for the
    // front interface when the presets hold the script's own data.
    struct Case { bool customModel; bool front; int restoredCalls; };

    // Both conditions are needed to skip the restore: a front interface without the custom model
    // gets it, and so does a module with the model that is not the front interface. The third row
    // follows a front one on the same processor, so a compile without makeFrontInterface has to
    // end that role.
    const Case cases[] = {
        { false, true,  1 },
        { true,  true,  0 },
        { true,  false, 1 },
    };

    setOnControl ("\tcalls++;");

    for (const auto& c : cases)
    {
        // A row without the model passes null, which takes out a model that an earlier row may
        // have installed.
        mc.getUserPresetHandler().setCustomDataModel (c.customModel ? std::make_unique<UserPresetHandler::CustomStateManager> (mc.getUserPresetHandler())
                                                                     : nullptr);
        setCallback (Callback::onInit, juce::String (c.front ? "Content.makeFrontInterface(900, 600);\n" : "")
                                       + "var calls = 0;\nconst var Knob = Content.addKnob(\"Knob\", 0, 0);");
        ASSERT_TRUE (compile().r.wasOk());
        // Every compile starts `calls` at 0 in its fresh engine, so the count below belongs to
        // this second compile alone, which finds a control and a value left by the first.
        ASSERT_TRUE (compile().r.wasOk());
        EXPECT_EQ ((int) get ("calls"), c.restoredCalls) << c.customModel << " " << c.front;
    }

    // The last row leaves its model installed; it is taken out before the test ends.
    mc.getUserPresetHandler().setCustomDataModel (nullptr);
}

TEST_F (ScriptProcessorTest, EveryCompileBuildsAFreshEngine)
{
    setCallback (Callback::onInit, "var counter = 0; counter++;");
    ASSERT_TRUE (compile().r.wasOk());
    EXPECT_EQ ((int) get ("counter"), 1);
    // This line is executed directly in the current engine and belongs to no callback document, so
    // the next compile has no text from which it could bring the variable back.
    ASSERT_TRUE (script->getScriptEngine()->execute ("var leftOver = 7;").wasOk());

    ASSERT_TRUE (compile().r.wasOk());
    EXPECT_EQ ((int) get ("counter"), 1) << "onInit runs again in a fresh engine";
    EXPECT_TRUE (get ("typeof leftOver").toString() == "undefined") << "nothing of the old engine stays";
    // Two compiles are counted: the code executed directly in the engine in between is not a
    // compilation.
    EXPECT_EQ (script->getNumCompilations(), 2);
}

TEST_F (ScriptProcessorTest, TheEngineKnowsTheCommonObjectsAndTheGlobals)
{
    // Each line uses another object that the engine must know before onInit runs (Content, Engine,
    // Libraries, Globals). If one of them were not registered, the compile would fail at its name.
    setCallback (Callback::onInit, "var numControls = Content.getAllComponents(\".*\").length;\n"
                                   "var factory = Engine.createFixObjectFactory({ a: 0.0 });\n"
                                   "var libraries = Libraries.list();\n"
                                   "Globals.shared = 5;");
    const auto r = compile();
    ASSERT_TRUE (r.r.wasOk()) << r.r.getErrorMessage();

    // Read from the controller's own object and not through the script, which shows that Globals
    // inside the engine is that object and not a copy of it.
    EXPECT_EQ ((int) mc.getGlobalVariableObject()->getProperty ("shared"), 5);
    EXPECT_EQ ((int) get ("numControls"), 0);
    EXPECT_TRUE (get ("factory").isObject());
    EXPECT_TRUE (get ("libraries").isString());
}

TEST_F (ScriptProcessorTest, GlobalVariablesAreSharedByEveryScriptOfTheController)
{
    auto* other = addScriptProcessor ("Other");

    setCallback (Callback::onInit, "global shared = 42;");
    ASSERT_TRUE (compile().r.wasOk());
    EXPECT_EQ ((int) mc.getGlobalVariableObject()->getProperty ("shared"), 42) << "the controller's globals hold it";

    // A name that a global of another script holds is that global; a script's own `global`
    // declaration stores into the same object.
    setCallback (Callback::onInit, "var r = shared;\nglobal fromOther = r + 1;", other);
    const auto r = compile (other);
    ASSERT_TRUE (r.r.wasOk()) << r.r.getErrorMessage();

    EXPECT_EQ ((int) get ("r", other), 42) << "the second script reads what the first declared";
    // These two reads go through the first script's engine, which compiled before fromOther
    // existed and has not been compiled since. Both the property of Globals and the bare name are
    // therefore looked up when the code is evaluated.
    EXPECT_EQ ((int) get ("Globals.fromOther"), 43);
    EXPECT_EQ ((int) get ("fromOther"), 43);

    // The watch table of either script lists the shared globals, read from the controller's object.
    for (auto* p : { script, other })
    {
        auto* engine = p->getScriptEngine();
        juce::StringArray globals;

        for (int i = 0; i < engine->getDebugEntryCount(); ++i)
        {
            auto entry = engine->getDebugEntry (i);

            if (entry->getType() == DebugInformation::Globals)
            {
                globals.add (entry->getTextForName() + "=" + entry->getTextForValue());

                auto* d = dynamic_cast<DynamicObjectDebugInformation*> (entry.get());
                // A matching name and value could also come from a copy, so the entry has to point
                // to the very object the controller holds.
                EXPECT_TRUE (d != nullptr && d->object.get() == mc.getGlobalVariableObject()) << entry->getTextForName();
            }
        }

        const auto* expected = p == script ? "shared=42" : "shared=42 fromOther=43";
        EXPECT_EQ (globals.joinIntoString (" "), expected) << "the first script's list was built when it compiled";
    }

    // A declaration stores its value each time it runs, also one without a value: declaring
    // the shared name again without one leaves undefined in it for every script.
    setCallback (Callback::onInit, "global shared;\nvar again = shared;", other);
    ASSERT_TRUE (compile (other).r.wasOk());
    EXPECT_TRUE (get ("again", other).isUndefined());
    EXPECT_TRUE (mc.getGlobalVariableObject()->getProperty ("shared").isUndefined());
    // The property has to stay in the object with undefined as its value. The read above looks at
    // the value; this line shows that the declaration did not remove the name.
    EXPECT_TRUE (mc.getGlobalVariableObject()->hasProperty ("shared"));
}

TEST_F (ScriptProcessorTest, TextProcessorsRewriteWhatIsRunAndStored)
{
    // The text is passed by reference and changed in place, and the name says which callback it
    // belongs to. This one leaves every callback but onInit as it is.
    script->addTextProcessor ([] (const juce::Identifier& name, juce::String& text)
    {
        if (name == juce::Identifier ("onInit"))
            text = text.replace ("REPLACED", "42");
    });

    setCallback (Callback::onInit, "var v = REPLACED;");
    ASSERT_TRUE (compile().r.wasOk());
    EXPECT_EQ ((int) get ("v"), 42);
    // The merged script shows the replacement too, so the processor's result is what the document
    // holds after the compile. The rewriting does not apply just to the run.
    EXPECT_TRUE (script->mergeCallbacksToScript().startsWith ("var v = 42;"));
}

namespace
{
    /** Stores a setting where the settings data looks for it. */
    void setSetting (ControllerWithSettings& mc, const juce::Identifier& id, const juce::var& value)
    {
        // The settings data is made on first use; later calls find it and add to the same tree or
        // change it.
        if (mc.getSettingsData() == nullptr)
            mc.setSettingsData (std::make_unique<KobuSettings::Data> (&mc));

        auto& tree = mc.getSettingsData()->getSettingsTree();

        for (auto fileTree : tree)
        {
            // The first entry with this name in any of the subtrees is changed in place, so
            // calling this twice with one id leaves a single entry. The loop copies the ValueTree
            // handle, but handles share their data, so the change reaches the stored tree.
            if (auto entry = fileTree.getChildWithName (id); entry.isValid())
            {
                entry.setProperty ("value", value, nullptr);
                return;
            }
        }

        juce::ValueTree entry (id);
        entry.setProperty ("value", value, nullptr);
        // An id that no subtree has is added to the first one, so the settings tree needs at least
        // one child for this to work.
        tree.getChild (0).addChild (entry, -1, nullptr);
    }
} // namespace

TEST_F (ScriptProcessorTest, SettingsGiveTheCompileTimeoutAndTheCodeFontSizeTheirFloor)
{
    struct Case { double timeout, expectedTimeout; int fontSize, expectedFontSize; };
    // A value below the floor is raised to it and one above passes unchanged: 0.5 seconds becomes
    // 2.0 while 7.0 stays, and size 9 becomes 14 while 18 stays.
    const Case cases[] = { { 0.5, 2.0, 9, 14 }, { 7.0, 7.0, 18, 18 } };

    for (const auto& c : cases)
    {
        setSetting (mc, "CompileTimeout", c.timeout);
        setSetting (mc, "CodeFontSize", c.fontSize);
        ASSERT_TRUE (compile().r.wasOk());

        // The engine is fetched after the compile because every compile builds a new one, and the
        // setting is checked on that engine.
        EXPECT_DOUBLE_EQ (script->getScriptEngine()->getMaximumExecutionTime().inSeconds(), c.expectedTimeout) << c.timeout;
        EXPECT_EQ (script->getCodeFontSize(), c.expectedFontSize) << c.fontSize;
    }
}

TEST_F (ScriptProcessorTest, AnErrorInAnIncludedFileMarksThatFileOnly)
{
    embedScripts ({ { "Helpers.js", "var helperValue = 3;\n" },
                    { "Broken.js", "var fine = 1;\nvar broken = ;\n" } });

    struct Case
    {
        const char* onInit;
        bool ok;
        const char* markedFile;     // the watched file that carries the error, or null
    };

    const Case cases[] = {
        { "include(\"Helpers.js\");\nvar v = helperValue;", true, nullptr },
        { "include(\"Helpers.js\");\ninclude(\"Broken.js\");", false, "Broken.js" },
        { "include(\"Helpers.js\");\nvar v = ;", false, nullptr },   // the error is in onInit: "Line ..."
    };

    for (const auto& c : cases)
    {
        setCallback (Callback::onInit, c.onInit);
        const auto r = compile();
        const auto message = r.r.getErrorMessage();

        EXPECT_EQ (r.r.wasOk(), c.ok) << c.onInit << ": " << message;
        // A message that begins with "Line" stands for an error in the callback itself, so it is
        // expected just where the compile fails and no included file is to blame.
        EXPECT_EQ (message.startsWith ("Line"), ! c.ok && c.markedFile == nullptr) << message;

        const auto& files = script->getWatchedFiles();
        // Every row includes Helpers.js first, so the list holds at least that file even when the
        // compile fails; the next line indexes it without a further check.
        ASSERT_GE (files.size(), 1) << c.onInit;
        EXPECT_EQ (files[0].path, "Helpers.js");
        EXPECT_NE (mc.getExternalScriptFile ("Helpers.js"), nullptr) << "the controller keeps a record of every included file";

        for (const auto& f : files)
        {
            const auto marked = c.markedFile != nullptr && f.path == c.markedFile;
            // The marked file carries the same message as the compile result, and the others must
            // be empty. In the second row Helpers.js has compiled before Broken.js fails, so it
            // stays unmarked.
            EXPECT_EQ (f.result, marked ? message : juce::String()) << c.onInit << ": " << f.path;
        }
    }
}

TEST_F (ScriptProcessorTest, TheWatchListIsRebuiltAndEachCallbackSourceToldItsFirstEntry)
{
    // Three names hold one and the same control here, so the watch list can have several entries
    // for a single object. The notification has to pick the first of them.
    setCallback (Callback::onInit, "const var Knob = Content.addKnob(\"Knob\", 0, 0);\n"
                                   "const var first = Knob;\nconst var second = Knob;");
    ASSERT_TRUE (compile().r.wasOk());

    auto* engine = script->getScriptEngine();
    ASSERT_GT (engine->getDebugEntryCount(), 0) << "the compile built the watch list";

    juce::StringArray told;
    auto* knob = content().getComponent ("Knob");
    engine->addCallbackSource ({ knob, [&told] (DebugInformationBase::Ptr entry) { told.add (entry->getTextForName()); } });

    // This control is made directly and not by the script, so no watch entry refers to it. The Ptr
    // keeps it alive during the refresh, since the source is given a plain pointer.
    ProcessorWithScriptingContent::ScriptComponent::Ptr other (new ScriptingApi::Content::ScriptSlider (script, "Unlisted", 0, 0));
    engine->addCallbackSource ({ other.get(), [&told] (DebugInformationBase::Ptr) { told.add ("unlisted"); } });

    // Both sources were added after the compile had built its list, so this refresh is what tells
    // them.
    engine->refreshDebugInformation();
    EXPECT_EQ (told.joinIntoString (" "), "Knob") << "once, with the first entry of the object; none for an object without one";
}

//==============================================================================
TEST_F (ScriptProcessorTest, TheCallbackRunnerLeavesTheResultAloneWhenThereIsNothingToRun)
{
    setCallback (Callback::onInit, "var n = 0;");
    setCallback (Callback::onNoteOn, "function onNoteOn()\n{\n\tn++;\n}\n");
    // An unknown function inside a callback does not stop the compile; the error arises when the
    // branch is reached. A value above 1 therefore gives a runtime failure before n is assigned.
    setOnControl ("\tif (value > 1) noSuchFunction(value);\n\tn = value;");
    ASSERT_TRUE (compile().r.wasOk());

    auto* engine = script->getScriptEngine();

    struct Case { int index; double value; bool changesResult; bool ok; };

    const Case cases[] = {
        { 99,                        0.0, false, false },  // past the list
        { -1,                        0.0, false, false },
        { Callback::onTimer,         0.0, false, false },  // not defined
        { Callback::onControl,       0.5, true,  true },
        { Callback::onControl,       5.0, true,  false },  // a script error
    };

    for (const auto& c : cases)
    {
        // Starting with a failure of a known text makes three outcomes distinguishable: left
        // alone, set to ok, or set to a script error. With ok as the start, a needless write of ok
        // would go unnoticed.
        auto result = juce::Result::fail ("untouched");
        const juce::var args[] = { juce::var(), c.value };
        const auto returned = engine->runRootCallback (c.index, args, 2, &result);

        EXPECT_TRUE (returned.isVoid() || returned.isUndefined()) << c.index;

        if (! c.changesResult)
            EXPECT_EQ (result.getErrorMessage(), "untouched") << c.index;
        else
            EXPECT_EQ (result.wasOk(), c.ok) << c.index << ": " << result.getErrorMessage();
    }

    // The call with 0.5 stored its value. The call with 5.0 failed before its assignment, so n is
    // still 0.5, and it also shows that none of the other rows ran onNoteOn's n++.
    EXPECT_DOUBLE_EQ ((double) get ("n"), 0.5);
}

//==============================================================================
TEST_F (ScriptProcessorTest, TheFrontInterfaceIsTheFirstMarkedProcessorOfTheWalk)
{
    auto* second = addScriptProcessor ("Second");
    auto* third = addScriptProcessor ("Third");

    EXPECT_EQ (JavascriptMidiProcessor::findFrontInterfaceProcessor (&mc), nullptr);
    EXPECT_EQ (JavascriptMidiProcessor::findFrontInterfaceProcessor (nullptr), nullptr);

    // The second processor comes earlier but is not marked, so the walk has to pass over it and
    // return the third.
    third->setFrontInterface (true);
    EXPECT_EQ (JavascriptMidiProcessor::findFrontInterfaceProcessor (&mc), third);

    setCallback (Callback::onInit, "Content.makeFrontInterface(900, 600);", second);
    ASSERT_TRUE (compile (second).r.wasOk());

    EXPECT_TRUE (second->isFront());
    EXPECT_EQ (second->getScriptingContent()->getContentWidth(), 900);
    EXPECT_EQ (second->getScriptingContent()->getContentHeight(), 600);
    // The script has now marked the second processor, which was added before the third, so the
    // answer changes although the third was marked earlier in time.
    EXPECT_EQ (JavascriptMidiProcessor::findFrontInterfaceProcessor (&mc), second);
}

TEST_F (ScriptProcessorTest, WhileAudioRunsACompileWaitsAsACompilationWithTheVoicesStoppedAndDropsTheCallbacksBeforeIt)
{
    setCallback (Callback::onInit, "var compiled = 1;");
    ASSERT_TRUE (compile().r.wasOk());

    auto& pool = mc.getJavascriptThreadPool();
    RunningAudio audio (mc);

    // The scripting thread is busy with a callback while the compile is asked for; a callback
    // of the old script waits behind it.
    juce::WaitableEvent busy, release;
    std::atomic<bool> oldCallbackRan { false };

    // The join waits for the queueing thread, not for the task: addTask has returned by then, and
    // the task goes on in the scripting thread until `release` is signalled.
    std::thread ([&]
    {
        pool.addTask (JavascriptThreadPool::TaskType::LowPriorityCallbackExecution, script, [&] (Processor*)
        {
            busy.signal();
            // The wait has a limit, so a test that stops early does not hold the scripting thread
            // forever.
            release.wait (30000);
            return juce::Result::ok();
        });
    }).join();

    ASSERT_TRUE (busy.wait (30000)) << "the scripting thread never ran the callback";
    // Taken while the scripting thread is busy and before the compile is asked for, so the one
    // extra ticket seen below is the compile's own.
    const auto ticketsBefore = mc.getKillStateHandler().getNumPendingTasks();

    setCallback (Callback::onInit, "var compiled = 2;");
    std::optional<SnippetResult> outcome;
    // The request returns while the scripting thread is still held, so the result arrives later
    // through the callback; the optional stays empty until then.
    script->compileScript ([&outcome] (const SnippetResult& r) { outcome = r; });

    std::thread ([&]
    {
        pool.addTask (JavascriptThreadPool::TaskType::HiPriorityCallbackExecution, script, [&] (Processor*)
        {
            oldCallbackRan = true;
            return juce::Result::ok();
        });
    }).join();

    EXPECT_EQ (mc.getKillStateHandler().getNumPendingTasks(), ticketsBefore + 1) << "the voices stay stopped while the compile waits";
    release.signal();

    ASSERT_TRUE (runMessageLoopUntil ("the compile to end", [&outcome] { return outcome.has_value(); }));
    EXPECT_TRUE (outcome->r.wasOk()) << outcome->r.getErrorMessage();
    EXPECT_EQ ((int) get ("compiled"), 2);

    // Gives a callback that was wrongly kept the time to run. Without this wait the check below
    // could pass simply because the callback had not had its turn yet.
    waitForScriptThread();
    EXPECT_FALSE (oldCallbackRan.load()) << "a callback queued before the compile ran belongs to the old script";
    // The ticket may be handed back after the result has been reported, so the count is polled
    // instead of being read once.
    EXPECT_TRUE (runMessageLoopUntil ("the compile's ticket to go back", [&] { return mc.getKillStateHandler().getNumPendingTasks() == ticketsBefore; }));
}

} // namespace kobu::test
