// Script processors in the module tree: the merged script and its split into callbacks,
// embedded (and compressed) external scripts, the interface data and its numeric properties.

#include "ScriptProcessorTestHelpers.h"

#include "update/PresetHandler.h"

namespace kobu::test
{

namespace
{
    /** A whole script of the processor's six callbacks. */
    juce::String makeScript (const juce::String& onInit, const juce::String& noteOnBody = {})
    {
        // The order of the heads is part of the format: the text before the first head belongs to
        // onInit, which has no head of its own. A caller may leave out the newline after onInit
        // ("var told = 1;"), because a head is also found in the middle of a line.
        return onInit
             + "function onNoteOn()\n{\n" + noteOnBody + "\n}\n"
             + "function onNoteOff()\n{\n\t\n}\n"
             + "function onController()\n{\n\t\n}\n"
             + "function onTimer()\n{\n\t\n}\n"
             + "function onControl(number, value)\n{\n\t\n}\n";
    }

    /** Keeps the texts of the message boxes shown while it lives. */
    struct CapturingDialogs : public PresetHandler::DialogHandler
    {
        // Registers the object by its address for exactly its own lifetime, so a test must keep it
        // in scope until the pending messages that may show a box are dispatched.
        CapturingDialogs()           { PresetHandler::addDialogHandler (this); }
        ~CapturingDialogs() override { PresetHandler::removeDialogHandler (this); }

        void showMessage (const juce::String& title, const juce::String& text, int iconType) override
        {
            // Title and text go into one string, so a single comparison covers both, as in
            // "Invalid script: The script you are trying to load ...".
            messages.add (title + ": " + text);
            icons.add (iconType);
        }

        // Answers yes before the call returns, so a question can't hold up a test that has nobody
        // to click.
        void askYesNo (const juce::String&, const juce::String&, int, PresetHandler::Answer onAnswer) override { onAnswer (true); }
        // Reports an empty choice at once, through a default-made argument.
        void chooseDirectory (const juce::String&, const juce::File&, PresetHandler::ChosenFolder onChosen) override              { onChosen ({}); }

        juce::StringArray messages;
        juce::Array<int> icons;
    };

    // Makes the stored form of a compressed script: UTF-8 text, gzipped, then written as JUCE's
    // own Base64, which puts the byte count and a dot before the characters.
    juce::String compress (const juce::String& text)
    {
        juce::MemoryOutputStream out;

        {
            // The inner block matters: the gzip stream writes its last bytes when it is destroyed,
            // so reading the memory block while it still lives would give a truncated stream.
            juce::GZIPCompressorOutputStream zip (out, 9);
            // Neither UTF-16 nor a byte order mark, and a null line ending leaves the newlines as
            // they are, so decoding gives back the same characters.
            zip.writeText (text, false, false, nullptr);
        }

        return out.getMemoryBlock().toBase64Encoding();
    }
} // namespace

// Split and merge have to be inverses: splitting a merged text and merging it again must give the
// identical text, or a script would change a little with each save and load.
TEST_F (ScriptProcessorTest, AMergedScriptSplitsBackIntoItsCallbacks)
{
    // The head of a later callback inside a comment of onInit stays in onInit.
    const auto onInit = juce::String ("// see function onNoteOn( below\nvar x = 1;\n");
    // The text now holds "function onNoteOn(" twice, first in the comment and then as the real
    // head. The later one wins, so the comment and "var x = 1;" both stay in onInit.
    const auto text = makeScript (onInit, "\tx++;");

    ASSERT_TRUE (script->parseSnippetsFromString (text).wasOk());
    EXPECT_EQ (snippet (Callback::onInit).getCurrentText(), onInit);
    EXPECT_EQ (snippet (Callback::onNoteOn).getCurrentText(), "function onNoteOn()\n{\n\tx++;\n}\n");
    // The timer's body is just a tab between its braces, like the template, so the callback counts
    // as inactive although its head was in the text.
    EXPECT_FALSE (snippet (Callback::onTimer).isActive());

    // An inactive callback is stored as its template; the merged text splits the same way.
    const auto merged = script->mergeCallbacksToScript();
    EXPECT_TRUE (merged.startsWith (onInit + "function onNoteOn()\n{\n\tx++;\n}\n"));
    // The space after the last newline tells the template from the parsed text: in the parsed
    // script "function onControl(" follows that newline directly, so this match shows that the
    // merge wrote the template.
    EXPECT_TRUE (merged.contains ("function onTimer()\n{\n\t\n}\n "));
    // The template's extra space must not grow: it goes through the split and comes out once, not
    // twice, in the next merge.
    ASSERT_TRUE (script->parseSnippetsFromString (merged).wasOk());
    EXPECT_EQ (script->mergeCallbacksToScript(), merged);

    // A separator follows the text of every callback, the last one's too.
    const juce::String separator ("\n// --\n");
    const auto separated = script->mergeCallbacksToScript (separator);
    EXPECT_TRUE (separated.endsWith (separator));
    // The separator has 7 characters, so the six callbacks add 6 * 7 = 42. If it stood only
    // between the callbacks, the difference would be 35.
    EXPECT_EQ (separated.length() - merged.length(), script->getNumSnippets() * separator.length());
}

TEST_F (ScriptProcessorTest, EachCallbackGetsItsTextUpToTheNextOnesHeadWhateverTheCharacters)
{
    // Texts beyond ASCII before and inside the parts, and heads of other callbacks inside
    // bodies: each callback's part starts at the last head of its own before the next part.
    const juce::String onInit = juce::CharPointer_UTF8 ("var s = \"Gr\xc3\xb6\xc3\x9f" "e \xe2\x80\x94 \xc2\xbd\";\n// function onTimer( later\n");
    // The false onNoteOff head comes before the real one, so the last match before the
    // onController part is still the real head and this text stays whole.
    const juce::String noteOn = juce::CharPointer_UTF8 ("function onNoteOn()\n{\n\t// \xc3\xbc not function onNoteOff( yet\n}\n");
    const juce::String noteOff = "function onNoteOff()\n{\n\t\n}\n";
    // This part holds its own head twice, so only the text from the second one on is left to
    // onController. The literal is split before "function" because a hex escape takes in every hex
    // digit that follows, and "f" is one.
    const juce::String controller = juce::CharPointer_UTF8 ("function onController()\n{\n\t// \xe6\x97\xa5" "function onController(\n}\n");
    const juce::String timer = "function onTimer()\n{\n\tvar t = 0;\n}\n";
    // The onNoteOn head in this body lies after the onNoteOff part, outside the range where
    // onNoteOn's own head is looked for, so it doesn't move that callback's start.
    const juce::String control = "function onControl(number, value)\n{\n\t// function onNoteOn( again\n}\n";

    ASSERT_TRUE (script->parseSnippetsFromString (onInit + noteOn + noteOff + controller + timer + control).wasOk());

    // What onController keeps, from its last head to the end of its part. The piece before it,
    // "function onController()" up to the comment's character, falls to onNoteOff. The length is
    // in characters, not bytes, so the multi-byte character before the tail doesn't shift the cut.
    const auto controllerTail = juce::String (juce::CharPointer_UTF8 ("function onController(\n}\n"));

    struct Case { int kind; juce::String text; };

    const Case cases[] = {
        { Callback::onInit,       onInit },
        { Callback::onNoteOn,     noteOn },
        { Callback::onNoteOff,    noteOff + controller.dropLastCharacters (controllerTail.length()) },
        { Callback::onController, controllerTail },
        { Callback::onTimer,      timer },
        { Callback::onControl,    control },
    };

    for (const auto& c : cases)
        EXPECT_EQ (snippet (c.kind).getCurrentText(), c.text) << c.kind;
}

// A refused text must leave each callback as it was, so a failed load can't mix parts of the new
// script with the old one.
TEST_F (ScriptProcessorTest, AScriptWithoutACallbackHeadIsRefusedAndChangesNoDocument)
{
    const auto before = script->mergeCallbacksToScript();

    struct Case { juce::String text; const char* missing; };

    // The heads are looked for from the last callback to the first, and the first one not found is
    // reported. That is why "just some text", which has none of them, names onControl, while the
    // second case gets past onControl, onTimer and onController before it misses onNoteOff.
    const Case cases[] = {
        { makeScript ("var a;").replace ("function onControl(", "function onKontrol("), "function onControl(" },
        { makeScript ("var a;").replace ("function onNoteOff(", "// "),                  "function onNoteOff(" },
        { "just some text",                                                              "function onControl(" },
    };

    for (const auto& c : cases)
    {
        // A new object per case, so the exact comparison below sees the box of this case alone.
        CapturingDialogs dialogs;
        const auto r = script->parseSnippetsFromString (c.text);
        const auto text = "The script you are trying to load is not a valid KOBU script file.\n"
                          "The callback " + juce::String (c.missing) + " is not defined.";
        ASSERT_TRUE (r.failed());
        EXPECT_TRUE (r.getErrorMessage().contains (text)) << r.getErrorMessage();
        EXPECT_EQ (script->mergeCallbacksToScript(), before);

        // On the message thread the split shows the box too.
        dispatchPendingMessages();
        // Joined with "|", so a second box for the same failure would break the match as well.
        EXPECT_EQ (dialogs.messages.joinIntoString ("|"), "Invalid script: " + text);
        EXPECT_EQ (dialogs.icons.getFirst(), (int) PresetHandler::Error);
    }

    EXPECT_TRUE (takeConsole().contains ("Invalid script"));
}

TEST_F (ScriptProcessorTest, TheMissingHeadIsReportedFromAnyThread)
{
    CapturingDialogs dialogs;
    juce::Result r = juce::Result::ok();
    // A plain std::thread stands for any caller that is not the message thread. It writes r by
    // reference, so r may be read only after the join.
    std::thread t ([&] { r = script->parseSnippetsFromString ("var onlyInit = 1;"); });
    t.join();

    EXPECT_TRUE (r.failed());
    EXPECT_TRUE (takeConsole().contains ("The callback function onControl( is not defined."));

    // No box pops up for a split that ran on another thread.
    dispatchPendingMessages();
    EXPECT_TRUE (dialogs.messages.isEmpty()) << dialogs.messages.joinIntoString ("\n");
}

// Each case first compiles a script that declares "old", so leftovers of it would show in the
// merged text or in the running engine.
TEST_F (ScriptProcessorTest, AStoredTreeWithoutScriptTextRestoresTheEmptyScript)
{
    // A tree without "Script", and one whose file the product does not embed: the old script
    // goes, and no "Invalid script" box comes up for a script that is simply not there.
    struct Case { const char* name; std::function<void (juce::ValueTree&)> damage; };

    // The prefix "{EXTERNAL_SCRIPT}" turns the stored text into a reference to a file by name.
    // This test embeds no files, so the reference to Gone.js finds nothing.
    const Case cases[] = {
        { "no Script", [] (juce::ValueTree& t) { t.removeProperty ("Script", nullptr); } },
        { "not embedded", [] (juce::ValueTree& t) { t.setProperty ("Script", "{EXTERNAL_SCRIPT}Gone.js", nullptr); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        setCallback (Callback::onInit, "var old = 1;");
        setCallback (Callback::onNoteOn, "function onNoteOn()\n{\n\told++;\n}\n");
        ASSERT_TRUE (compile().r.wasOk());

        auto stored = script->storeAsValueTree();
        c.damage (stored);

        // Made only after the old script has compiled, so a captured box can come only from the
        // restore or from the messages it queued.
        CapturingDialogs dialogs;
        script->restoreFromValueTree (stored);
        dispatchPendingMessages();

        EXPECT_TRUE (dialogs.messages.isEmpty()) << dialogs.messages.joinIntoString ("\n");
        EXPECT_FALSE (script->mergeCallbacksToScript().contains ("old")) << script->mergeCallbacksToScript();
        // typeof gives "undefined" for an undeclared name instead of throwing, so get() sees no
        // error. The old engine would answer "number", since old was 1.
        EXPECT_EQ (get ("typeof old").toString(), "undefined") << "the empty script compiled";
        takeConsole();
    }
}

TEST_F (ScriptProcessorTest, AnExternalScriptRoundTripsWithOneCompile)
{
    struct Case { const char* name; bool compressed; };

    const Case cases[] = { { "Interface.js", false }, { "Packed.cjs", true } };

    for (const auto& c : cases)
    {
        // The script carries its own file name as a value, so a check on fromFile shows which
        // file's text was compiled.
        const auto text = makeScript ("var fromFile = \"" + juce::String (c.name) + "\";\n");
        embedScripts ({ { c.name, c.compressed ? compress (text) : text } });

        auto* p = addScriptProcessor (juce::String ("Ext") + c.name);
        p->loadExternalScript (c.name, false);
        ASSERT_TRUE (compile (p).r.wasOk());

        juce::ValueTree stored = p->storeAsValueTree();
        // The tree holds the reference and not the text, so the restore below has to fetch the
        // script from the embedded files again, and decompress it in the second case.
        EXPECT_EQ (stored["Script"].toString(), "{EXTERNAL_SCRIPT}" + juce::String (c.name));

        auto* restored = addScriptProcessor (juce::String ("Restored") + c.name);
        restored->restoreFromValueTree (stored);
        dispatchPendingMessages();

        // A restore sets text, interface data and control values, yet it must end in a single
        // compile. This processor is new, so its counter starts with the restore.
        EXPECT_EQ (restored->getNumCompilations(), 1) << c.name;
        EXPECT_EQ (restored->getExternalFileReference(), juce::String (c.name));
        EXPECT_EQ (get ("fromFile", restored).toString(), juce::String (c.name));
        EXPECT_EQ (restored->storeAsValueTree()["Script"], stored["Script"]);
    }
}

TEST_F (ScriptProcessorTest, LoadingAnExternalScriptTellsTheViewsOfTheModule)
{
    embedScripts ({ { "Told.js", makeScript ("var told = 1;") } });

    auto& other = script->getDispatcher().getOtherSender();
    // Adding and setting up the module may have left slots pending. Flushing them first means that
    // a bit found after the load was set by the load.
    other.flush (dispatch::dispatchAsync);
    ASSERT_FALSE (other.getPendingSlots (dispatch::QueueIndex::asynchronous).isBitSet ((int) Processor::CustomContentChanged));

    // No messages are dispatched between the load and the check, so the asynchronous slot is still
    // pending when it is read.
    script->loadExternalScript ("Told.js", false);
    EXPECT_TRUE (other.getPendingSlots (dispatch::QueueIndex::asynchronous).isBitSet ((int) Processor::CustomContentChanged));

    // The empty reference loads nothing and tells nobody.
    other.flush (dispatch::dispatchAsync);
    script->loadExternalScript ({}, false);
    EXPECT_FALSE (other.getPendingSlots (dispatch::QueueIndex::asynchronous).isBitSet ((int) Processor::CustomContentChanged));
}

// The embedded data changes while the processor still holds the text of version 1, so version 2
// can appear only if the recompile loads the file again before it compiles.
TEST_F (ScriptProcessorTest, RecompilingEverythingReloadsTheScriptOfAConnectedFile)
{
    embedScripts ({ { "Reloaded.js", makeScript ("var version = 1;") } });
    script->loadExternalScript ("Reloaded.js", false);
    ASSERT_TRUE (compile().r.wasOk());
    ASSERT_EQ ((int) get ("version"), 1);

    // The file's text changed since; an inline script compiles what it has.
    embedScripts ({ { "Reloaded.js", makeScript ("var version = 2;") } });
    auto* inlineScript = addScriptProcessor ("Inline");
    setCallback (0, "var version = 7;", inlineScript);

    // The compiles end through the message loop, so the results are read only after the pending
    // messages have run.
    mc.recompileAllScriptProcessors();
    dispatchPendingMessages();

    EXPECT_EQ ((int) get ("version"), 2);
    EXPECT_EQ ((int) get ("version", inlineScript), 7);
}

TEST_F (ScriptProcessorTest, DamagedCompressedScriptsDecodeToNothing)
{
    // The encoded form is a byte count, a dot and the data. Among these are a negative count, a
    // count beyond the 2147483647 of a 32-bit int, a count without data, characters outside the
    // alphabet and a missing count. Each must give an empty string, with no allocation taken on
    // the count's word.
    const juce::String texts[] = { "-1.abc", "3000000000.abc", "12.", "4.!!!!", ".abcd", "5.AAAAAAAA", "" };

    for (const auto& t : texts)
        EXPECT_TRUE (JavascriptProcessor::decodeCompressedScript (t).isEmpty()) << t;

    // The counterpart to the damaged texts: a decoder that returned nothing for every input would
    // pass the loop above but fail here.
    EXPECT_EQ (JavascriptProcessor::decodeCompressedScript (compress ("var a = 1;")), "var a = 1;");
}

TEST_F (ScriptProcessorTest, AnInlineScriptIsStoredAndRestoredWithItsInterfaceData)
{
    const auto text = makeScript ("var stored = 3;\n");
    ASSERT_TRUE (script->parseSnippetsFromString (text).wasOk());

    auto stored = script->storeAsValueTree();
    EXPECT_EQ (stored["Script"].toString(), script->mergeCallbacksToScript());
    EXPECT_TRUE (stored["Script"].toString().startsWith ("var stored = 3;\nfunction onNoteOn("));
    // The Desktop child is there although this script makes no controls and was not compiled
    // before it was stored.
    EXPECT_TRUE (stored.getChildWithName ("UIData").getChildWithProperty ("DeviceType", "Desktop").isValid());

    auto* restored = addScriptProcessor ("Restored");
    restored->restoreFromValueTree (stored);
    dispatchPendingMessages();

    EXPECT_EQ (restored->getNumCompilations(), 1);
    EXPECT_EQ ((int) get ("stored", restored), 3);
}

TEST_F (ScriptProcessorTest, TheStoredInterfaceKeepsWhatDiffersFromTheDefaultsAndComesBackAsStored)
{
    setCallback (Callback::onInit, "const var Knob = Content.addKnob(\"Knob\", 10, 20);\n"
                                   "Knob.set(\"style\", \"Horizontal\");\n"
                                   "Knob.set(\"stepSize\", 0.5);\n");
    ASSERT_TRUE (compile().r.wasOk());

    const auto stored = script->storeAsValueTree();
    const auto node = stored.getChildWithName ("UIData").getChildWithProperty ("DeviceType", "Desktop")
                            .getChildWithProperty ("id", "Knob");
    ASSERT_TRUE (node.isValid()) << stored.toXmlString();

    // The knob's own tree holds what it was made with; the stored node leaves the defaults to
    // the knob that is made from it.
    const auto live = content().getComponent ("Knob")->getPropertyValueTree();

    struct Case { const char* id; bool stored; };

    // The type, id and position are stored along with the two properties that the script set. The
    // rest were left at their defaults, so the stored node must lack them.
    const Case cases[] = {
        { "type", true }, { "id", true }, { "x", true }, { "y", true },
        { "style", true }, { "stepSize", true },
        { "middlePosition", false }, { "min", false }, { "max", false },
        { "suffix", false }, { "filmstripImage", false }, { "linkedTo", false },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (node.hasProperty (c.id), c.stored) << c.id << ": " << node.toXmlString();
        // The live tree still has the properties that the stored node lacks, so storing has to
        // strip a copy and must not remove anything from the knob's own tree.
        EXPECT_TRUE (live.hasProperty (c.id)) << c.id;
    }

    auto* restored = addScriptProcessor ("Restored");
    restored->restoreFromValueTree (stored);
    dispatchPendingMessages();

    auto again = restored->storeAsValueTree();
    again.setProperty ("ID", stored["ID"], nullptr);
    // Comparing the XML text also covers the order of properties and children, so a restore that
    // merely reordered them would fail.
    EXPECT_EQ (again.getChildWithName ("UIData").toXmlString(), stored.getChildWithName ("UIData").toXmlString());
    // This property was not in the stored node. The new knob supplies it from its own defaults.
    EXPECT_EQ (restored->getScriptingContent()->getComponent ("Knob")->getPropertyValue ("filmstripImage").toString(), "Use default skin");
}

TEST_F (ScriptProcessorTest, NumericInterfacePropertiesAreCleaned)
{
    struct Case { const char* property; juce::var stored; juce::var restored; };

    // 1e-40 is a normal double but lies below the smallest normal float (about 1.2e-38), so it
    // becomes 0, as infinity and NaN do. A fraction such as 100.5 is not rounded, and a property
    // that isn't numeric keeps its text.
    const Case cases[] = {
        { "x",            1e-40,                                    0.0 },
        { "width",        100.5,                                    100.5 },
        { "min",          std::numeric_limits<double>::infinity(),  0.0 },
        { "max",          std::numeric_limits<double>::quiet_NaN(), 0.0 },
        { "defaultValue", "0.25",                                   0.25 },
        { "text",         "kept",                                   "kept" },
    };

    juce::ValueTree uiData ("UIData");
    juce::ValueTree desktop ("ContentProperties");
    juce::ValueTree component ("Component");

    for (const auto& c : cases)
        component.setProperty (c.property, c.stored, nullptr);

    desktop.addChild (component, -1, nullptr);
    uiData.addChild (desktop, -1, nullptr);
    // The clean-up works in place and has to descend two levels from the root. ValueTree objects
    // share their node, so component shows the cleaned values without being looked up again.
    JavascriptProcessor::sanitiseNumericProperties (uiData);

    // Compared exactly: a var compares doubles within an epsilon.
    for (const auto& c : cases)
    {
        if (c.restored.isString())
            EXPECT_EQ (component[c.property].toString(), c.restored.toString()) << c.property;
        else
            EXPECT_EQ ((double) component[c.property], (double) c.restored) << c.property;
    }
}

TEST_F (ScriptProcessorTest, LegacyInterfaceDataBecomesADesktopChildOfNewInterfaceData)
{
    auto stored = script->storeAsValueTree();
    stored.removeChild (stored.getChildWithName ("UIData"), nullptr);

    juce::ValueTree legacy ("ContentProperties");
    // The tiny number also checks that the old layout goes through the numeric clean-up: it has to
    // arrive as exactly 0.
    legacy.setProperty ("y", 1e-40, nullptr);
    stored.addChild (legacy, -1, nullptr);

    auto* restored = addScriptProcessor ("Restored");
    restored->restoreFromValueTree (stored);

    // Read without dispatching messages first, so the restore itself must have set the interface
    // data before it returns.
    const auto desktop = restored->getInterfaceData().getChildWithProperty ("DeviceType", "Desktop");
    ASSERT_TRUE (desktop.isValid());
    EXPECT_EQ (restored->getInterfaceData().getNumChildren(), 1);
    EXPECT_EQ ((double) desktop["y"], 0.0) << restored->getInterfaceData().toXmlString();
}

TEST_F (ScriptProcessorTest, TheInterfaceDataOfTheDesktopMakesTheControls)
{
    struct Case { const char* what; const char* uiData; const char* expectedControls; };

    // Only one device's controls are made: the Desktop child wins even when it comes second, and
    // the first child is the fallback. A nested control follows its parent in the list, hence
    // "Gain Caption".
    const Case cases[] = {
        { "the Desktop child",
          "<UIData><ContentProperties DeviceType=\"Tablet\"><Component type=\"ScriptButton\" id=\"TabletOnly\"/></ContentProperties>"
          "<ContentProperties DeviceType=\"Desktop\"><Component type=\"ScriptSlider\" id=\"Gain\" max=\"2\">"
          "<Component type=\"ScriptButton\" id=\"Caption\"/></Component></ContentProperties></UIData>",
          "Gain Caption" },
        { "the first child without a Desktop one",
          "<UIData><ContentProperties DeviceType=\"Tablet\"><Component type=\"ScriptButton\" id=\"TabletOnly\"/>"
          "</ContentProperties></UIData>",
          "TabletOnly" },
    };

    for (const auto& c : cases)
    {
        auto stored = script->storeAsValueTree();
        stored.removeChild (stored.getChildWithName ("UIData"), nullptr);
        stored.addChild (juce::ValueTree::fromXml (c.uiData), -1, nullptr);

        // The distance from the start of the array is the index of the case, which gives the ids
        // "Restored0" and "Restored1". The lookup after the loop relies on the first.
        auto* restored = addScriptProcessor (juce::String ("Restored") + juce::String (&c - cases));
        restored->restoreFromValueTree (stored);
        dispatchPendingMessages();

        auto& restoredContent = *restored->getScriptingContent();
        juce::StringArray names;

        for (int i = 0; i < restoredContent.getNumComponents(); ++i)
            names.add (restoredContent.getComponent (i)->getName().toString());

        EXPECT_EQ (names.joinIntoString (" "), c.expectedControls) << c.what;
    }

    auto* gain = dynamic_cast<JavascriptMidiProcessor*> (ProcessorHelpers::getFirstProcessorWithId (root.get(), "Restored0"));
    ASSERT_NE (gain, nullptr);
    EXPECT_EQ ((double) gain->getScriptingContent()->getComponent ("Gain")->getPropertyValue ("max"), 2.0);
    EXPECT_EQ (gain->getScriptingContent()->getComponent ("Caption")->getObjectName(), juce::Identifier ("ScriptButton"));
    // The XML gives Caption no such property. It comes from the nesting of its node inside Gain's.
    EXPECT_EQ (gain->getScriptingContent()->getComponent ("Caption")->getPropertyValue ("parentComponent").toString(), "Gain");
}

TEST_F (ScriptProcessorTest, WhileATreeIsBuiltARestoreKeepsTheValuesForTheLoadersCompile)
{
    setCallback (Callback::onInit, "const var Knob = Content.addKnob(\"Knob\", 0, 0);");
    ASSERT_TRUE (compile().r.wasOk());
    content().setComponentValue ("Knob", 0.6);
    const auto stored = script->storeAsValueTree();

    // The loader's own path: a module tree load builds, then compiles every script once.
    juce::ValueTree tree = root->storeAsValueTree();
    mc.loadPresetInternal (tree);
    dispatchPendingMessages();

    // Looked up by id in the loaded tree, since the member script was set for the tree before the
    // load.
    auto* loaded = dynamic_cast<JavascriptMidiProcessor*> (ProcessorHelpers::getFirstProcessorWithId (root.get(), "Script"));
    ASSERT_NE (loaded, nullptr);
    EXPECT_EQ (loaded->getNumCompilations(), 1);
    // The restore keeps the values back until a compile has made the controls. Once the loader's
    // compile has applied them, nothing may stay pending, or a later compile would apply them
    // again.
    EXPECT_FALSE (loaded->isRestoredContentPending());
    EXPECT_FLOAT_EQ ((float) (double) loaded->getScriptingContent()->getComponentValue ("Knob"), 0.6f);
    juce::ignoreUnused (stored);
}

TEST_F (ScriptProcessorTest, UnderACustomDataModelARestoreLeavesTheControlsToTheScript)
{
    // The interface's data model is the script's own: a restored module tree sets no control
    // values from its "Content". With persistent data the script's load function decides.
    struct Case { bool persistent; double expected; };

    // Three different values tell who set the knob last: 0.125 is from onInit, 0.25 from the
    // stored "Content" and 0.75 from the load function, which gets the saved level. All three are
    // exact in binary, so rounding can't blur the result.
    for (const auto& c : { Case { false, 0.125 }, Case { true, 0.75 } })
    {
        SCOPED_TRACE (c.persistent ? "persistent" : "not persistent");

        setCallback (Callback::onInit, "Content.makeFrontInterface(600, 400);\n"
                                       "const var Knob = Content.addKnob(\"Knob\", 0, 0);\n"
                                       "Knob.set(\"defaultValue\", 0.125);\n"
                                       "Knob.setValue(0.125);\n"
                                       "var level = 0.75;\n"
                                       "const var uph = Engine.createUserPresetHandler();\n"
                                       "uph.setUseCustomUserPresetModel(function(o) { Knob.setValue(o.level); },\n"
                                       "                                function(n) { return { \"level\": level }; }, "
                                       + juce::String (c.persistent ? "true" : "false") + ");\n");
        ASSERT_TRUE (compile().r.wasOk());
        ASSERT_TRUE (mc.getUserPresetHandler().isUsingCustomDataModel());

        content().setComponentValue ("Knob", 0.25);
        const auto stored = script->storeAsValueTree();
        // Makes sure that the 0.25 really is in the tree, so the result shows that it was ignored
        // and not that it was absent.
        ASSERT_TRUE (stored.getChildWithName ("Content").isValid());

        script->restoreFromValueTree (stored);
        dispatchPendingMessages();

        EXPECT_DOUBLE_EQ ((double) content().getComponentValue ("Knob"), c.expected);
        // Both cases share one controller, so the data model is taken out again before the next
        // script installs its own.
        mc.getUserPresetHandler().setCustomDataModel (nullptr);
    }
}

} // namespace kobu::test
