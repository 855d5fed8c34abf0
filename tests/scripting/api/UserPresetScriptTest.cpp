// User presets from the interface script: the "UserPresetHandler" object (versions, its load
// and save callbacks, the custom data model, custom automation) and the preset methods of
// "Engine" (stepping, listing, loading and saving by path).

#include "ScriptApiTestHelpers.h"

#include "core/presets/CustomAutomationData.h"
#include "core/presets/ModuleStateManager.h"
#include "core/presets/ModuleTreeWalk.h"
#include "core/presets/TagCache.h"
#include "modules/effects/GainEffect.h"
#include "core/presets/UserPresetHandler.h"
#include "resources/handlers/FrontendHandler.h"
#include "scripting/api/DebugInformation.h"
#include "scripting/api/ScriptUserPresetHandler.h"
#include "scripting/api/engine/EngineUserPresets.h"

#include <kobu_product_settings.h>

#include <array>
#include <vector>

namespace kobu::test
{

namespace
{
    /** The children's types of a preset tree, in order. */
    juce::StringArray userPresetChildTypes (const juce::ValueTree& v)
    {
        // Order and repeats are kept, so comparing the whole list also checks the order of the
        // children, while contains() checks only that one is there.
        juce::StringArray types;

        for (const auto& c : v)
            types.add (c.getType().toString());

        return types;
    }
    juce::ValueTree presetContentOf (const juce::ValueTree& preset)
    {
        // Without a "Content" child this is an invalid tree, whose properties read as void. A
        // valid result shares its data with the preset, so appending to it changes the preset too.
        return preset.getChildWithName ("Content");
    }

    /** A preset tree with the version, one control per (type, id, value, data) and the three
        state children in the wrong order.
    */
    juce::ValueTree makePresetForObject (const juce::String& version,
                                         const std::vector<std::array<juce::var, 4>>& controls)
    {
        // "Content" goes between the state children and "MidiAutomation" is not made at all, so a
        // reader has to supply that part itself and a writer has to reorder the rest.
        juce::ValueTree preset ("Preset");

        // An empty version leaves the property out altogether instead of storing an empty text.
        if (version.isNotEmpty())
            preset.setProperty ("Version", version, nullptr);

        preset.appendChild (juce::ValueTree ("MPEData", { { "Enabled", 1 } }), nullptr);
        juce::ValueTree content ("Content");

        for (const auto& c : controls)
        {
            juce::ValueTree control ("Control");
            control.setProperty ("type", c[0], nullptr);
            control.setProperty ("id", c[1], nullptr);
            control.setProperty ("value", c[2], nullptr);

            // A void var means no "data" property, while "" stores an empty one. The tests treat
            // these as different inputs.
            if (! c[3].isVoid())
                control.setProperty ("data", c[3], nullptr);

            content.appendChild (control, nullptr);
        }

        preset.appendChild (content, nullptr);
        preset.appendChild (juce::ValueTree ("Modules"), nullptr);
        // A child that belongs to none of the known parts, with a property to recognise it by.
        // Writing back must carry it along.
        preset.appendChild (juce::ValueTree ("Custom", { { "keep", 1 } }), nullptr);
        return preset;
    }

    juce::String base64OfFloats (std::initializer_list<float> values)
    {
        // The bytes are the floats as they lie in memory, and the text is their count, a point and
        // JUCE's own Base64 characters. Six floats are 24 bytes, so that text starts with "24.".
        juce::MemoryBlock mb (values.begin(), values.size() * sizeof (float));
        return mb.toBase64Encoding();
    }
} // namespace

/** The script processor as the front interface ("Content.makeFrontInterface"), with the knob "Knob1" that presets store,
    and an empty user preset folder.
*/
class UserPresetScriptTest : public ScriptProcessorTest
{
protected:
    void SetUp() override
    {
        // The base class goes first because the fixture's helpers work on what it sets up. Presets
        // left by an earlier run are then removed, since the listing and stepping tests count on
        // knowing each file in the folder. A failed assertion here makes GoogleTest skip the test
        // body.
        ScriptProcessorTest::SetUp();

        presetFolder = FrontendHandler::getUserPresetDirectory();
        presetFolder.deleteRecursively();
        ASSERT_TRUE (presetFolder.createDirectory().wasOk());
    }

    void TearDown() override
    {
        // The current file is cleared before its folder goes, so the preset handler is not left
        // naming a deleted file. Both resets reach the handler through mc and so come before the
        // base class's TearDown.
        presets().setCurrentlyLoadedFile ({});
        presets().setUseUndoForPresetLoad (false);
        presetFolder.deleteRecursively();
        ScriptProcessorTest::TearDown();
    }

    /** Compiles onInit with the knob and the code after it. */
    void compileInterface (const juce::String& code)
    {
        // Knob1 is created before the given code, so that code may use it, even for connections
        // made in onInit. It is also the first control of a saved preset, which is why scripts
        // here change it through Content[0].
        setCallback (Callback::onInit, "Content.makeFrontInterface(600, 400);\n"
                                       "const var Knob1 = Content.addKnob(\"Knob1\", 0, 0);\n" + code);
        const auto r = compile();
        // A failed assertion leaves only this helper, not the calling test, so a test goes on
        // after a failed compile with whatever script state there is.
        ASSERT_TRUE (r.r.wasOk()) << r.r.getErrorMessage();
    }

    /** Runs script code as the processor's own code runs. */
    void run (const juce::String& code)
    {
        // The script lock is taken first and the run is announced to the engine guard while it is
        // held; both end in reverse order when the method returns. An error counts as a test
        // failure here, so code that is meant to fail goes through errorOfRun().
        const LockHelpers::ScopedLock sl (mc.getEngineLocks(), LockHelpers::Type::ScriptLock);
        const ScriptEngineGuard::ScopedScriptRun running (script->getEngineGuard());
        const auto r = script->getScriptEngine()->execute (code);
        EXPECT_TRUE (r.wasOk()) << code << ": " << r.getErrorMessage();
    }

    /** The script error that running the code raises (empty when it runs). */
    juce::String errorOfRun (const juce::String& code)
    {
        const LockHelpers::ScopedLock sl (mc.getEngineLocks(), LockHelpers::Type::ScriptLock);
        const ScriptEngineGuard::ScopedScriptRun running (script->getEngineGuard());
        // A Result that is ok has an empty message, so an empty return means the code ran to its
        // end. Nothing is expected here, which leaves the judgement to the caller.
        return script->getScriptEngine()->execute (code).getErrorMessage();
    }

    MainController::UserPresetHandler& presets()            { return mc.getUserPresetHandler(); }

    /** The handler object of the script variable. */
    ScriptUserPresetHandler* handler (const juce::String& name = "uph")
    {
        // Null when the variable holds no object or one of another type. The pointer does not own
        // the handler: it stays valid only while the script still refers to it, so do not keep it
        // over a compile or a new value for the variable.
        return dynamic_cast<ScriptUserPresetHandler*> (get (name).getObject());
    }

    /** The text of the handler's last refused call: the plug-in prints none. */
    juce::String lastRefusal (const juce::String& name = "uph")
    {
        auto* h = handler (name);
        // A handler that is gone gives a text of its own, because an empty one means that no call
        // was refused and would let such a check pass.
        return h != nullptr ? h->getLastDiagnostic() : juce::String ("no handler");
    }

    double knob()                                           { return (double) content().getComponentValue ("Knob1"); }
    void setKnob (double v)                                 { content().setComponentValue ("Knob1", v); }

    /** Saves the current state with the knob at the value as the preset (a relative path). */
    juce::File savePreset (const juce::String& relativePath, double knobValue)
    {
        // The knob keeps the saved value afterwards. A test that wants to see a load take effect
        // therefore has to set another value first.
        setKnob (knobValue);
        // The extension is appended, not exchanged: replacing it would turn "Warm 1.5" into "Warm
        // 1.preset".
        const auto f = presetFolder.getChildFile (relativePath + ".preset");
        // A relative path such as "Bank/Lead" needs its bank folder before the file can be
        // written.
        f.getParentDirectory().createDirectory();
        const auto r = UserPresetHelpers::saveUserPreset (root.get(), f, false);
        EXPECT_TRUE (r.wasOk()) << relativePath << ": " << r.getErrorMessage();
        return f;
    }

    // SetUp and TearDown delete this folder with everything in it, and it is the one
    // FrontendHandler names, not a temporary one made for the test.
    juce::File presetFolder;
};

//==============================================================================
TEST_F (UserPresetScriptTest, OldVersionComparesMajorMinorPatchWithTheProductVersion)
{
    // The expected answers below hold only for this product version, so another one stops the test
    // here instead of failing case by case.
    ASSERT_STREQ (KOBU_PRODUCT_VERSION, "1.0.0");
    compileInterface ("const var uph = Engine.createUserPresetHandler();");

    // "0.9.9" is older because its major number 0 is below 1, and "v1.0.1" is not, since its
    // letter is skipped and patch 1 is above 0. "2" counts as older although 2 is above 1, because
    // a text without three parts reads as 0.0.0.
    const struct { const char* text; bool older; } cases[] =
    {
        { "1.0.0", false },
        { "0.9.9", true },
        { "v1.0.1", false },
        { "2", true },          // anything but three parts reads as 0.0.0
        { "1.2", true },
        { "V0.10.0", true },
        { "1.0.0.1", true },
        { " 1. 0.1", false },   // white space before a number is skipped
        { "0.99.99", true },
        { "1.0.-1", true },
    };

    for (const auto& c : cases)
        EXPECT_EQ ((bool) get ("uph.isOldVersion(\"" + juce::String (c.text) + "\")"), c.older) << c.text;
}

TEST_F (UserPresetScriptTest, EveryHandlerIsAListenerOfItsOwn)
{
    compileInterface ("var a = Engine.createUserPresetHandler();\n"
                      "var b = Engine.createUserPresetHandler();\n"
                      "var loads = [];\n"
                      "a.setPreCallback(function(f) { loads.push(\"a\"); });\n"
                      "b.setPreCallback(function(f) { loads.push(\"b\"); });\n");

    // Each call makes a new object, so the two compare as different and the functions set on one
    // do not replace those of the other.
    EXPECT_EQ (get ("a == b"), juce::var (false));
    EXPECT_EQ (get ("a.isCurrentlyLoadingPreset()"), juce::var (false));
    EXPECT_EQ (get ("a.isInternalPresetLoad()"), juce::var (false));

    const auto f = savePreset ("First", 0.25);
    ASSERT_TRUE (presets().loadUserPresetFromFile (f));
    // The list is read straight after the load without running the message loop, so both pre-load
    // functions must have run inside the load, in the order in which the handlers were created.
    EXPECT_EQ (juce::JSON::toString (get ("loads"), true), R"(["a", "b"])");
}

TEST_F (UserPresetScriptTest, AHandlerThatTheScriptDropsIsGoneAndIsNotCalledAgain)
{
    // Each way a script lets go of a handler whose functions it set; "" compiles the script
    // again (its new handler sets its own function).
    const struct { const char* setUp; const char* drop; int callsAfter; } cases[] =
    {
        { "var uph = Engine.createUserPresetHandler();\nuph.setPreCallback(function(f) { calls++; });", "uph = 0;", 0 },
        { "var uph = Engine.createUserPresetHandler();\nuph.setPreCallback(function(f) { calls++; uph.isOldVersion(\"1.0.0\"); });",
          "uph = 0;", 0 },
        { "var uph = Engine.createUserPresetHandler();\nuph.setPostCallback(function(f) { calls++; });\n"
          "uph.setParameterGestureCallback(function(t, i, s) { calls++; });", "uph = undefined;", 0 },
        { "var uph = Engine.createUserPresetHandler();\nuph.setPreCallback(function(f) { calls++; });",
          "uph = Engine.createUserPresetHandler();", 0 },
        { "reg uph = Engine.createUserPresetHandler();\nuph.setPreCallback(function(f) { calls++; });", "uph = 0;", 0 },
        { "var uph = Engine.createUserPresetHandler();\n"
          "uph.setUseCustomUserPresetModel(function(o) { calls++; }, function(n) { return { \"a\": 1 }; }, false);",
          "uph = 0;", 0 },
        { "const var uph = Engine.createUserPresetHandler();\nuph.setPreCallback(function(f) { calls++; });", "", 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.setUp);
        const auto code = "var calls = 0;\n" + juce::String (c.setUp);
        compileInterface (code);

        // A weak reference does not keep the handler alive and turns null when it is deleted, so
        // it can be asked after the drop.
        juce::WeakReference<ScriptUserPresetHandler> handler;

        {
            // The var is a counted reference to the handler. The block ends its life before the
            // script drops the handler; otherwise the test itself would keep the object alive and
            // the check below would fail.
            const auto value = get ("uph");
            handler = dynamic_cast<ScriptUserPresetHandler*> (value.getObject());
        }

        ASSERT_NE (handler.get(), nullptr);

        const auto f = savePreset ("Dropped", 0.25);
        ASSERT_TRUE (presets().loadUserPresetFromFile (f));
        // This first load proves that the functions are connected, so that a later count of 0
        // means something. It has to wait because a post-load function runs from the message loop.
        ASSERT_TRUE (runMessageLoopUntil ("the first load's callback", [this] { return (int) get ("calls") == 1; }));

        if (juce::String (c.drop).isEmpty())
            compileInterface (code);
        else
            run (c.drop);

        // The handler must be gone as soon as the drop has run, with no message dispatched in
        // between.
        EXPECT_EQ (handler.get(), nullptr) << "the handler outlived the script's last reference";

        run ("calls = 0;");
        ASSERT_TRUE (presets().loadUserPresetFromFile (f));
        // Calls that were only posted are delivered before the count is read, so that a late one
        // from the dropped handler would show.
        dispatchPendingMessages();
        EXPECT_EQ ((int) get ("calls"), c.callsAfter);

        // One case installs a custom data model on the preset handler, which the following cases
        // share. Clearing it lets them store and load interface values again.
        presets().setCustomDataModel (nullptr);
    }
}

TEST_F (UserPresetScriptTest, CallbacksGetTheFileOfTheLoadAndTheSave)
{
    // Each function notes the file and the knob's value at its call, so one text shows both which
    // preset was meant and whether its values were in place. toString(0) gives the full path and
    // toString(3) the file name.
    compileInterface ("const var uph = Engine.createUserPresetHandler();\n"
                      "var pre = \"\"; var post = \"\"; var saved = \"\"; var secondsSince = -1;\n"
                      "uph.setPreCallback(function(f) { pre = f.toString(0) + \" \" + Knob1.getValue(); });\n"
                      "uph.setPostCallback(function(f) { post = f.toString(0) + \" \" + Knob1.getValue();\n"
                      "                                  secondsSince = uph.getSecondsSinceLastPresetLoad(); });\n"
                      "uph.setPostSaveCallback(function(f) { saved = f.toString(3); });\n");

    const auto f = savePreset ("Bank/Lead", 0.75);
    // The knob moves away from the saved 0.75, so "0.1" in the pre-load text can only be the state
    // before the load.
    setKnob (0.1);

    ASSERT_TRUE (presets().loadUserPresetFromFile (f));

    // The pre-load callback runs before the values are restored, the post-load one after.
    EXPECT_EQ (get ("pre").toString(), f.getFullPathName() + " 0.1");
    ASSERT_TRUE (runMessageLoopUntil ("the post-load callback", [this] { return get ("post").toString().isNotEmpty(); }));
    EXPECT_EQ (get ("post").toString(), f.getFullPathName() + " 0.75");

    const auto seconds = (double) get ("secondsSince");
    // The variable starts at -1, so a value from 0 up shows that the handler answered inside the
    // post-load function. The upper limit is wide to allow for slow machines.
    EXPECT_GE (seconds, 0.0);
    EXPECT_LT (seconds, 30.0);

    // Bank/Lead was saved by the helper, with false as its last argument, and the message loop has
    // run since, yet no post-save function was called. The script's own save below does call it,
    // later.
    EXPECT_EQ (get ("saved").toString(), "");
    run ("Engine.saveUserPreset(FileSystem.getFolder(FileSystem.UserPresets).getChildFile(\"Saved.preset\"));");
    ASSERT_TRUE (runMessageLoopUntil ("the post-save callback", [this] { return get ("saved").toString().isNotEmpty(); }));
    EXPECT_EQ (get ("saved").toString(), "Saved.preset");
    EXPECT_TRUE (presetFolder.getChildFile ("Saved.preset").existsAsFile());
}

TEST_F (UserPresetScriptTest, TheDebugViewShowsThePreAndPostLoadFunctions)
{
    compileInterface ("const var uph = Engine.createUserPresetHandler();\n");

    auto* h = handler();
    ASSERT_NE (h, nullptr);

    // The entries are asked for anew at each call, so the same lambda shows the list before and
    // after functions are set. An entry that is null is left out and would make the list shorter.
    const auto names = [h]
    {
        juce::StringArray list;

        for (int i = 0; i < h->getNumChildElements(); ++i)
            if (auto entry = h->getChildElement (i))
                list.add (entry->getTextForName());

        return list;
    };

    // Both entries exist while no function is set, so their number and order do not depend on the
    // script. An index outside 0 and 1 gives null.
    EXPECT_EQ (h->getNumChildElements(), 2);
    EXPECT_EQ (names(), juce::StringArray ({ "%PARENT%.preCallback", "%PARENT%.postCallback" }));
    EXPECT_EQ (h->getChildElement (2), nullptr);
    EXPECT_EQ (h->getChildElement (-1), nullptr);

    // A set function shows as a callback entry under the same name.
    run ("uph.setPreCallback(function(f) {}); uph.setPostCallback(function(f) {});");
    EXPECT_EQ (names(), juce::StringArray ({ "%PARENT%.preCallback", "%PARENT%.postCallback" }));
    EXPECT_EQ (h->getChildElement (0)->getType(), (int) DebugInformation::Callback);
    EXPECT_EQ (h->getChildElement (1)->getType(), (int) DebugInformation::Callback);
}

TEST_F (UserPresetScriptTest, ErrorsOfTheScriptsFunctionsAreNotReportedAndTheHookGoesOn)
{
    // The function changes the value first and fails afterwards, on a call to a name that does not
    // exist. This order is what shows that changes made before an error are kept.
    compileInterface ("const var uph = Engine.createUserPresetHandler();\n"
                      "var calls = [];\n"
                      "uph.setEnableUserPresetPreprocessing(true, false);\n"
                      "uph.setPreCallback(function(preset) { calls.push(\"pre\"); preset.Content[0].value = 0.625; missingPre(); });\n");

    const auto f = savePreset ("Failing", 0.25);
    setKnob (0.0);
    // The file holds 0.25 and the knob stands at 0, so neither can be mistaken for the 0.625 that
    // the failing function wrote.
    ASSERT_TRUE (presets().loadUserPresetFromFile (f));

    // What the object held when the function failed is loaded.
    EXPECT_DOUBLE_EQ (knob(), 0.625);

    run ("uph.setUseCustomUserPresetModel(function(data) { calls.push(\"load\"); missingLoad(); },\n"
         "                                 function(name) { calls.push(\"save\"); missingSave(); return { \"a\": 1 }; }, false);");
    const auto custom = savePreset ("Custom", 0.5);
    const auto stored = UserPresetHelpers::readPresetFile (custom).getChildWithName ("CustomJSON");
    // When the child does not exist, getChildWithName() gives an invalid tree whose counts are
    // both 0. The check therefore accepts no child as well as an empty one.
    EXPECT_EQ (stored.getNumProperties() + stored.getNumChildren(), 0) << "a failed save function gives no data";

    // The failed save left no data to hand over, so the test adds some by hand. The load function
    // is thereby called and can fail in its turn.
    auto preset = UserPresetHelpers::readPresetFile (custom);
    preset.appendChild (juce::ValueTree ("CustomJSON", { { "a", 1 } }), nullptr);
    ASSERT_TRUE (custom.replaceWithText (preset.toXmlString()));
    ASSERT_TRUE (presets().loadUserPresetFromFile (custom));

    // The first "pre" is from the load of Failing, "save" from storing Custom, and the second
    // "pre" and "load" from loading Custom. Each name is pushed before the failing call, so the
    // list shows the call itself and not its success.
    EXPECT_EQ (juce::JSON::toString (get ("calls"), true), R"(["pre", "save", "pre", "load"])");
    // None of the errors raised on the way, in the pre-load, save or load function, may reach the
    // console.
    EXPECT_EQ (takeConsole(), "");
    presets().setCustomDataModel (nullptr);
}

TEST_F (UserPresetScriptTest, PreprocessingLetsThePreLoadFunctionRewriteThePreset)
{
    // With preprocessing on, the pre-load function gets an object of the preset's parts instead of
    // a file, and what it writes there is what gets loaded.
    compileInterface ("const var uph = Engine.createUserPresetHandler();\n"
                      "var seenVersion = \"\";\n"
                      "uph.setEnableUserPresetPreprocessing(true, true);\n"
                      "uph.setPreCallback(function(preset) {\n"
                      "    seenVersion = preset.version;\n"
                      "    preset.Content[0].value = 0.875;\n"
                      "});\n");

    const auto f = savePreset ("Rewritten", 0.25);
    setKnob (0.0);
    ASSERT_TRUE (presets().loadUserPresetFromFile (f));

    EXPECT_EQ (get ("seenVersion").toString(), KOBU_PRODUCT_VERSION);
    // 0.25 is stored and 0 was set just before, so 0.875 can only come from the script's change.
    EXPECT_DOUBLE_EQ (knob(), 0.875);

    // The file itself is left alone.
    const auto onDisk = presetContentOf (UserPresetHelpers::readPresetFile (f));
    // The file is read again after the load: the change was made to what was loaded from it and is
    // not written back.
    EXPECT_DOUBLE_EQ ((double) onDisk.getChild (0).getProperty ("value"), 0.25);
}

TEST_F (UserPresetScriptTest, ThePreLoadFunctionSeesUnpackedDataOrUndefinedWhereThereIsNone)
{
    compileInterface ("const var uph = Engine.createUserPresetHandler();\n"
                      "var seen = {};\n"
                      "uph.setEnableUserPresetPreprocessing(true, true);\n"
                      "uph.setPreCallback(function(preset) {\n"
                      "    for (c in preset.Content)\n"
                      "        seen[c.id] = c.data;\n"
                      "});\n");

    // The last member is the expected text: "undefined" for no data, otherwise the JSON of the
    // unpacked data.
    struct Case { const char* type; const char* id; juce::String data; const char* seen; };

    // A table's floats come in rows of three, so six of them give two rows. A block of zero bytes,
    // "0.", is still a pack, one with no sliders, but it is no table. An empty text is no data for
    // either type.
    const Case cases[] = {
        { "ScriptTable",      "Table",       base64OfFloats ({ 0.0f, 0.0f, 0.5f, 1.0f, 1.0f, 0.5f }), "[[0.0, 0.0, 0.5], [1.0, 1.0, 0.5]]" },
        { "ScriptTable",      "EmptyTable",  "",   "undefined" },
        { "ScriptTable",      "NoPoints",    "0.", "undefined" },       // a block without bytes holds no table
        { "ScriptSliderPack", "EmptyPack",   "",   "undefined" },
        { "ScriptSliderPack", "NoSliders",   "0.", "[]" },
    };

    const auto f = savePreset ("Unpacked", 0.25);
    auto preset = UserPresetHelpers::readPresetFile (f);
    // This tree shares its data with the preset, so the controls appended to it are part of the
    // XML that is written below.
    auto content = presetContentOf (preset);
    ASSERT_TRUE (content.isValid());

    // These ids have no component in the interface. They only have to pass through the pre-load
    // function, which copies each control's data under its id.
    for (const auto& c : cases)
        content.appendChild (juce::ValueTree ("Control", { { "type", c.type }, { "id", c.id }, { "value", 0 }, { "data", c.data } }), nullptr);

    ASSERT_TRUE (f.replaceWithText (preset.toXmlString()));
    ASSERT_TRUE (presets().loadUserPresetFromFile (f));

    for (const auto& c : cases)
    {
        const auto v = get (juce::String ("seen.") + c.id);
        // Undefined is asked for first, because it is neither an empty array nor an empty text and
        // the cases tell these apart. The second argument of toString() keeps the JSON on one
        // line.
        EXPECT_EQ (v.isUndefined() ? juce::String ("undefined") : juce::JSON::toString (v, true), juce::String (c.seen)) << c.id;
    }
}

TEST_F (UserPresetScriptTest, AWaveformWithoutAFileStaysWithoutOneThroughThePreLoadFunction)
{
    // The variable starts as 0, so an undefined value later on can only have been put there by the
    // pre-load function.
    compileInterface ("const var Wave1 = Content.addAudioWaveform(\"Wave1\", 0, 100);\n"
                      "const var uph = Engine.createUserPresetHandler();\n"
                      "var seen = 0;\n"
                      "uph.setEnableUserPresetPreprocessing(true, true);\n"
                      "uph.setPreCallback(function(preset) {\n"
                      "    for (c in preset.Content)\n"
                      "        if (c.id == \"Wave1\")\n"
                      "            seen = c.data;\n"
                      "});\n");

    const auto f = savePreset ("NoFile", 0.5);
    const auto stored = UserPresetHelpers::readPresetFile (f);
    const auto storedWave = presetContentOf (stored).getChildWithProperty ("id", "Wave1");
    // An invalid tree or a property that is absent would also read as an empty text. Asking for
    // the property first makes sure that the preset stores an empty reference.
    ASSERT_TRUE (storedWave.hasProperty ("data"));
    ASSERT_EQ (storedWave["data"].toString(), "");

    // The load hook hands the script the preset and loads what comes back.
    auto* h = handler();
    ASSERT_NE (h, nullptr);
    // The hook is called directly because its result, the tree about to be loaded, is what has to
    // be looked at. A complete load would show only its effect on the interface.
    const auto loaded = h->prepareForLoad (stored, f);

    EXPECT_TRUE (get ("seen").isUndefined()) << "no file reads as undefined";
    const auto loadedWave = presetContentOf (loaded).getChildWithProperty ("id", "Wave1");
    ASSERT_TRUE (loadedWave.isValid());
    // The undefined value goes back to an empty text. Any other text would stand in the preset as
    // a file reference.
    EXPECT_EQ (loadedWave["data"].toString(), "") << "no file goes back as no reference";
}

//==============================================================================
TEST_F (UserPresetScriptTest, CustomDataModelStoresWhatTheFirstHandlerGivesAndHandsItToEveryHandler)
{
    // Both handlers give a save function with a different answer, so the stored data shows whose
    // was used. The first load function also notes whether its handler reports a running load.
    compileInterface ("var state = { \"Level\": 3, \"Names\": [\"x\", \"y\"] };\n"
                      "var gotA = 0; var gotB = 0; var loadingThread = false;\n"
                      "const var a = Engine.createUserPresetHandler();\n"
                      "const var b = Engine.createUserPresetHandler();\n"
                      "a.setUseCustomUserPresetModel(function(o) { gotA = o; loadingThread = a.isCurrentlyLoadingPreset(); },\n"
                      "                              function(name) { return state; }, false);\n"
                      "b.setUseCustomUserPresetModel(function(o) { gotB = o; },\n"
                      "                              function(name) { return { \"Other\": name }; }, false);\n");

    ASSERT_TRUE (presets().isUsingCustomDataModel());

    const auto f = presetFolder.getChildFile ("Custom.preset");
    ASSERT_TRUE (UserPresetHelpers::saveUserPreset (root.get(), f, false).wasOk());

    const auto tree = UserPresetHelpers::readPresetFile (f);
    EXPECT_TRUE (userPresetChildTypes (tree).contains ("CustomJSON")) << userPresetChildTypes (tree).joinIntoString (",");
    // With a custom data model the script's data takes the place of the interface's values, so the
    // preset has no "Content".
    EXPECT_FALSE (userPresetChildTypes (tree).contains ("Content"));

    // The script's state is emptied first, so Level 3 and the name "y" can only come from the
    // file.
    run ("state = {};");
    ASSERT_TRUE (presets().loadUserPresetFromFile (f));

    // Both load functions get the same data, although the second handler's save function would
    // have answered with an object holding "Other".
    EXPECT_EQ (juce::JSON::toString (get ("gotA"), true), juce::JSON::toString (get ("gotB"), true));
    EXPECT_EQ ((int) get ("gotA.Level"), 3);
    EXPECT_EQ (get ("gotA.Names[1]").toString(), "y");
    EXPECT_EQ (get ("loadingThread"), juce::var (true));

    presets().setCustomDataModel (nullptr);
}

TEST_F (UserPresetScriptTest, CustomDataModelKeepsAnArrayOrAnObjectThroughAPreset)
{
    // What the save function returns is what the load function gets back, lists included.
    const char* answers[] =
    {
        "[1, 2, 3]",
        "[{ \"Level\": 1 }, { \"Level\": 2 }]",
        "[\"only\"]",
        "[[1, 2], [3]]",
        "{ \"Level\": 3, \"Names\": [\"x\", \"y\"] }",
    };

    for (const auto* answer : answers)
    {
        SCOPED_TRACE (answer);
        // The variable "state" stays as it was during the load, because the load function writes
        // to "got". The two can then be compared as JSON.
        compileInterface ("var state = " + juce::String (answer) + ";\n"
                          "var got = 0;\n"
                          "const var uph = Engine.createUserPresetHandler();\n"
                          "uph.setUseCustomUserPresetModel(function(o) { got = o; }, function(n) { return state; }, false);\n");

        // The same file is written over for each answer, so nothing of the one before may be left
        // in it.
        const auto f = presetFolder.getChildFile ("List.preset");
        ASSERT_TRUE (UserPresetHelpers::saveUserPreset (root.get(), f, false).wasOk());

        const auto stored = UserPresetHelpers::readPresetFile (f).getChildWithName ("CustomJSON");
        ASSERT_TRUE (stored.isValid());
        // Data may be stored as children or as properties of the tree, so both are counted.
        EXPECT_GT (stored.getNumChildren() + stored.getNumProperties(), 0) << stored.toXmlString();

        ASSERT_TRUE (presets().loadUserPresetFromFile (f));
        // Comparing the texts also checks the kind of the data: a list with one element must not
        // come back as the element alone, nor as an object.
        EXPECT_EQ (juce::JSON::toString (get ("got"), true), juce::JSON::toString (get ("state"), true));

        presets().setCustomDataModel (nullptr);
    }
}

TEST_F (UserPresetScriptTest, PersistentCustomDataSurvivesACompileAndTravelsWithTheStoredState)
{
    // onInit sets the level to 0, so after a compile any other value must have been handed to the
    // load function.
    const auto interfaceWith = [] (bool persistent)
    {
        return "var state = { \"level\": 0 };\n"
               "const var uph = Engine.createUserPresetHandler();\n"
               "uph.setUseCustomUserPresetModel(function(o) { state = o; }, function(n) { return state; }, "
               + juce::String (persistent ? "true" : "false") + ");\n";
    };

    // Persistent: the level 7 is kept over the compile, then 5 is stored, 1 is set and the restore
    // brings 5 back. Not persistent: the compile leaves 0, the stored state has no custom data,
    // and the restore gives 0 and not 1, which shows that onInit has run again.
    const struct { bool persistent; int afterCompile; int afterRestore; bool stored; } cases[] =
    {
        { true, 7, 5, true },
        { false, 0, 0, false },     // the data comes only from presets and the host state
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.persistent ? "persistent" : "not persistent");
        compileInterface (interfaceWith (c.persistent));
        ASSERT_EQ (presets().isPersistentCustomData(), c.persistent);

        run ("state.level = 7;");
        compileInterface (interfaceWith (c.persistent));
        EXPECT_EQ ((int) get ("state.level"), c.afterCompile);

        run ("state.level = 5;");
        const auto stored = script->storeAsValueTree();
        EXPECT_EQ (stored.getChildWithName ("CustomJSON").isValid(), c.stored);

        run ("state.level = 1;");
        script->restoreFromValueTree (stored);
        EXPECT_EQ ((int) get ("state.level"), c.afterRestore);

        // The model and the persistence flag are two settings of the preset handler, and clearing
        // the model is not relied on to clear the flag. Both are reset before the next case.
        presets().setCustomDataModel (nullptr);
        presets().setPersistentCustomData (false);
    }
}

TEST_F (UserPresetScriptTest, CustomDataModelNeedsTwoFunctions)
{
    // One call has a number for the save function, the other a text for the load function. Neither
    // raises a script error, since the compile must succeed, and neither installs half a model.
    compileInterface ("const var uph = Engine.createUserPresetHandler();\n"
                      "uph.setUseCustomUserPresetModel(function(o) {}, 1, true);\n"
                      "uph.setUseCustomUserPresetModel(\"load\", function(n) { return {}; }, true);\n");

    EXPECT_FALSE (presets().isUsingCustomDataModel());

    // Without it, the interface's values travel as before.
    const auto f = savePreset ("Plain", 0.5);
    EXPECT_TRUE (userPresetChildTypes (UserPresetHelpers::readPresetFile (f)).contains ("Content"));
}

//==============================================================================
TEST_F (UserPresetScriptTest, CustomAutomationSlotsAreInstalledOnlyWhenEveryConnectionIsMade)
{
    // The list is offered once during onInit, before a custom data model is set, and has to be
    // refused. "slots" is a const variable, but its elements can still be changed, which a later
    // step uses.
    compileInterface ("const var uph = Engine.createUserPresetHandler();\n"
                      "const var slots = [ { \"ID\": \"Cutoff\", \"min\": 20, \"max\": 200, \"defaultValue\": 50,\n"
                      "                      \"connections\": [ { \"automationId\": \"Later\" } ] },\n"
                      "                    { \"ID\": \"Later\", \"connections\": [ { \"processorId\": \"Sine\", \"parameterId\": \"Gain\" } ] } ];\n"
                      "uph.setCustomAutomation([ { \"ID\": \"Alone\", \"connections\": [] } ]);\n");

    // The custom data model is off: nothing is installed.
    EXPECT_EQ (lastRefusal(), "you need to enable setUseCustomDataModel() before calling this method");
    EXPECT_EQ (presets().getNumCustomAutomationData(), 0);

    // An empty model is enough here: it only opens the way for setCustomAutomation().
    run ("uph.setUseCustomUserPresetModel(function(o) {}, function(n) { return {}; }, false);");

    // A connection that cannot be made installs no list, and the script hears why.
    EXPECT_TRUE (errorOfRun ("uph.setCustomAutomation(slots);").contains ("Cutoff - Can't find automation ID for meta automation: Later"));
    EXPECT_EQ (lastRefusal(), "Cutoff - Can't find automation ID for meta automation: Later");
    // "Later" stands behind "Cutoff" in the list and so cannot be found when the connection of
    // "Cutoff" is made. The list as a whole is dropped, not just that slot.
    EXPECT_EQ (presets().getNumCustomAutomationData(), 0);

    // Without the meta connection the list is built; a later list with a connection that
    // cannot be made leaves it as it is.
    run ("slots[0].connections = [];\n"
         "uph.setCustomAutomation(slots);");
    ASSERT_EQ (presets().getNumCustomAutomationData(), 2);

    // "Fine" comes first and could be made, yet it is not installed either. The checks after this
    // see the two slots of the earlier list, so a list replaces the old one completely or not at
    // all.
    EXPECT_TRUE (errorOfRun ("uph.setCustomAutomation([ { \"ID\": \"Fine\", \"connections\": [] },\n"
                             "                          { \"ID\": \"Broken\", \"connections\": [ { \"processorId\": \"Nowhere\", \"parameterId\": \"Gain\" } ] } ]);")
                     .contains ("Broken - Can't find processor / parameter with ID Nowhere.Gain"));
    EXPECT_EQ (lastRefusal(), "Broken - Can't find processor / parameter with ID Nowhere.Gain");
    ASSERT_EQ (presets().getNumCustomAutomationData(), 2);
    EXPECT_EQ (presets().getCustomAutomationData (0)->id, "Cutoff");
    // A slot's index is its place in the list, and -1 stands for an id without a slot.
    EXPECT_EQ ((int) get ("uph.getAutomationIndex(\"Cutoff\")"), 0);
    EXPECT_EQ ((int) get ("uph.getAutomationIndex(\"Later\")"), 1);
    EXPECT_EQ ((int) get ("uph.getAutomationIndex(\"Missing\")"), -1);

    // Values are limited to the slot's range; unknown slots set nothing.
    EXPECT_EQ (get ("uph.setAutomationValue(\"Cutoff\", 500)"), juce::var (true));
    // A slot can be named by its index as well as by its id; an index beyond the last slot sets
    // nothing and answers false.
    EXPECT_EQ (get ("uph.setAutomationValue(1, 0.25)"), juce::var (true));
    EXPECT_EQ (get ("uph.setAutomationValue(7, 0.25)"), juce::var (false));
    // 500 was asked for and 200 is stored, the "max" of Cutoff. The object lists the slots in
    // their own order.
    EXPECT_EQ (juce::JSON::toString (get ("uph.createObjectForAutomationValues()"), true),
               R"([{"id": "Cutoff", "value": 200.0}, {"id": "Later", "value": 0.25}])");

    // Several at once, in slot order: the script's own list is sorted so (an id without a
    // slot counts as slot 0), and as one undoable step.
    run ("var several = [ { \"id\": \"Later\", \"value\": 0.5 }, { \"id\": \"Cutoff\", \"value\": 100 },\n"
         "                { \"id\": \"Missing\", \"value\": 1 } ];\n"
         "uph.updateAutomationValues(several, SyncNotification, false);");
    // The value 1 given for "Missing" changed nothing: it sorts like slot 0, but Cutoff has the
    // 100 meant for it.
    EXPECT_EQ (juce::JSON::toString (get ("uph.createObjectForAutomationValues()"), true),
               R"([{"id": "Cutoff", "value": 100.0}, {"id": "Later", "value": 0.5}])");
    // By slot the elements Later, Cutoff and Missing count as 1, 0 and 0, so Later moves to the
    // end. Reading the script's own variable shows that the list itself was sorted and not a copy.
    EXPECT_EQ (get ("several[2].id").toString(), "Later");

    // With an empty history, undo() can only take back the update that follows: from 40 to the 100
    // set before it.
    mc.getControlUndoManager()->clearUndoHistory();
    run ("uph.updateAutomationValues([ { \"id\": \"Cutoff\", \"value\": 40 } ], SyncNotification, true);");
    EXPECT_FLOAT_EQ (presets().getCustomAutomationData (0)->getLastValue(), 40.0f);
    ASSERT_TRUE (mc.getControlUndoManager()->undo());
    EXPECT_FLOAT_EQ (presets().getCustomAutomationData (0)->getLastValue(), 100.0f);

    run ("uph.updateAutomationValues({ \"id\": \"Cutoff\", \"value\": 60 }, SyncNotification, false);");
    // A single object is refused even though its members are right. Cutoff therefore keeps its 100
    // and does not take the 60.
    EXPECT_TRUE (lastRefusal().startsWith ("data must be a list of JSON objects"));
    EXPECT_FLOAT_EQ (presets().getCustomAutomationData (0)->getLastValue(), 100.0f);

    // A function attached to a slot hears its changes until it is replaced or removed.
    run ("var heard = [];\n"
         "uph.attachAutomationCallback(\"Later\", function(index, value) { heard.push([index, value]); }, SyncNotification);\n"
         "uph.setAutomationValue(1, 0.75);\n"
         "uph.attachAutomationCallback(\"Missing\", function(index, value) {}, SyncNotification);");
    // Later stood at 0.5 when the function was attached, and there is only one entry, so attaching
    // alone does not call it. The entry holds the slot's index and its new value.
    EXPECT_EQ (juce::JSON::toString (get ("heard"), true), "[[1, 0.75]]");
    EXPECT_EQ (lastRefusal(), "Missing not found");

    // A value that is no function removes the one attached before, so the change to 0.25 adds
    // nothing to the list.
    run ("uph.attachAutomationCallback(\"Later\", 0, SyncNotification);\n"
         "uph.setAutomationValue(1, 0.25);");
    EXPECT_EQ (juce::JSON::toString (get ("heard"), true), "[[1, 0.75]]");

    // This attaches a function again, so that clearAttachedCallbacks() has something to remove.
    // The unchanged list shows that it did.
    run ("uph.attachAutomationCallback(\"Later\", function(index, value) { heard.push(value); }, SyncNotification);\n"
         "uph.clearAttachedCallbacks();\n"
         "uph.setAutomationValue(1, 0.5);");
    EXPECT_EQ (juce::JSON::toString (get ("heard"), true), "[[1, 0.75]]");

    // The undo steps recorded for slot values are dropped before the slots themselves, and the
    // model that the slots need goes last.
    mc.getControlUndoManager()->clearUndoHistory();
    presets().setCustomAutomationData ({});
    presets().setCustomDataModel (nullptr);
}

TEST_F (UserPresetScriptTest, ACustomAutomationDefaultThatIsNoFiniteNumberStartsAtZero)
{
    compileInterface ("const var uph = Engine.createUserPresetHandler();\n");
    // 1.0 / 0.0 is infinity. Limiting it to the range would give 1 and falling back to the start
    // of the range -1, so the expected 0 differs from both.
    run ("uph.setUseCustomUserPresetModel(function(o) {}, function(n) { return {}; }, false);\n"
         "uph.setCustomAutomation([ { \"ID\": \"Wide\", \"min\": -1, \"max\": 1, \"defaultValue\": 1.0 / 0.0, \"connections\": [] } ]);");

    ASSERT_EQ (presets().getNumCustomAutomationData(), 1);
    EXPECT_FLOAT_EQ (presets().getCustomAutomationData (0)->defaultValue, 0.0f) << "not the range's start";

    presets().setCustomAutomationData ({});
    presets().setCustomDataModel (nullptr);
}

TEST_F (UserPresetScriptTest, CustomAutomationDrivesAControlOfTheInterface)
{
    // The connection names the script's own processor and its knob while onInit is still running.
    // It can be made because Knob1 was created in the lines before this code.
    compileInterface ("const var uph = Engine.createUserPresetHandler();\n"
                      "uph.setUseCustomUserPresetModel(function(o) {}, function(n) { return {}; }, false);\n"
                      "uph.setCustomAutomation([ { \"ID\": \"Level\",\n"
                      "                            \"connections\": [ { \"processorId\": \"Script\", \"parameterId\": \"Knob1\" } ] } ]);\n");

    // The console is read once and kept, so that its text can be shown if the check fails.
    const auto console = takeConsole();
    EXPECT_FALSE (console.contains ("Can't find processor")) << console;
    ASSERT_EQ (presets().getNumCustomAutomationData(), 1);

    auto slot = presets().getCustomAutomationData (0);
    // The element is read below without a bounds check, so the count has to be asserted first.
    ASSERT_EQ (slot->connections.size(), 1);
    EXPECT_EQ (slot->connections.getObjectPointerUnchecked (0)->getDisplayString(), "Script::Knob1");

    run ("uph.setAutomationValue(\"Level\", 0.75);");
    // The knob is a control of the interface and not a variable of the script, so this shows that
    // the slot's value arrived through its connection.
    EXPECT_DOUBLE_EQ (knob(), 0.75);

    presets().setCustomAutomationData ({});
    presets().setCustomDataModel (nullptr);
}

TEST_F (UserPresetScriptTest, CustomAutomationAndAGlobalCableDriveEachOther)
{
    // The slot's middle at 0.25 gives it the skew 0.5: the cable's 0.5 is the slot's 0.25.
    compileInterface ("const var uph = Engine.createUserPresetHandler();\n"
                      "uph.setUseCustomUserPresetModel(function(o) {}, function(n) { return {}; }, false);\n"
                      "var seen = [];\n"
                      "inline function onValue(v) { seen.push(v); }\n"
                      "const var cable = Engine.getGlobalRoutingManager().getCable(\"level\");\n"
                      "cable.registerCallback(onValue, SyncNotification);\n"
                      "uph.setCustomAutomation([ { \"ID\": \"Level\", \"min\": 0, \"max\": 1, \"middlePosition\": 0.25,\n"
                      "                            \"connections\": [ { \"cableId\": \"level\" },\n"
                      "                                             { \"processorId\": \"Script\", \"parameterId\": \"Knob1\" } ] } ]);\n");

    // A refused list would leave no slot, and the reads of slot 0 below depend on there being one.
    ASSERT_EQ (presets().getNumCustomAutomationData(), 1);
    auto slot = presets().getCustomAutomationData (0);
    ASSERT_EQ (slot->connections.size(), 2);
    auto* cableConnection = slot->connections.getObjectPointerUnchecked (0);
    EXPECT_TRUE (cableConnection->isValid());
    EXPECT_EQ (cableConnection->getDisplayString(), juce::String ("Cable: level"));

    // The slot moves the cable (and its other connection) ...
    run ("uph.setAutomationValue(\"Level\", 0.3);");
    // The slot hands its value on as it is: the cable gets 0.3, and not 0.3 ^ 0.5 = 0.548, the
    // position of 0.3 in the skewed range.
    EXPECT_NEAR ((double) get ("cable.getValueNormalised()"), 0.3, 1.0e-6);
    EXPECT_NEAR (knob(), 0.3, 1.0e-6);
    EXPECT_NEAR (cableConnection->getLastValue(), 0.3f, 1.0e-6f);

    // ... and the cable moves the slot through its range; the value does not come back into
    // the cable.
    run ("cable.setValueNormalised(0.5);");
    // In this direction the range applies: with the skew 0.5 the cable's 0.5 becomes 0.5 ^ (1 /
    // 0.5) = 0.25, and the slot passes that on to the knob.
    EXPECT_NEAR (slot->getLastValue(), 0.25f, 1.0e-6f);
    EXPECT_NEAR (knob(), 0.25, 1.0e-6);
    EXPECT_NEAR ((double) get ("cable.getValueNormalised()"), 0.5, 1.0e-6);

    const auto seen = get ("seen");
    // The three values are the cable's 0 before the slot was set, the 0.3 from the slot and the
    // 0.5 set by the script. A fourth would be the slot's 0.25 sent back into the cable.
    ASSERT_EQ (seen.size(), 3) << juce::JSON::toString (seen, true);
    EXPECT_DOUBLE_EQ ((double) seen[0], 0.0);
    EXPECT_NEAR ((double) seen[1], 0.3, 1.0e-6);
    EXPECT_DOUBLE_EQ ((double) seen[2], 0.5);

    presets().setCustomAutomationData ({});
    presets().setCustomDataModel (nullptr);
}

TEST_F (UserPresetScriptTest, GroupNamesAndDefaultPresetReportBadUse)
{
    // Here the names are set during onInit and below from running code, so the method is tried at
    // both times.
    compileInterface ("const var uph = Engine.createUserPresetHandler();\n"
                      "uph.setPluginParameterGroupNames([\"Filter\", \"Amp\"]);\n");

    EXPECT_EQ (presets().parameterGroupNames, juce::StringArray ({ "Filter", "Amp" }));

    // Every element names a group by its text; anything but an array changes nothing.
    run ("uph.setPluginParameterGroupNames([1, \"Filter\"]);");
    // The number 1 becomes the text "1", and the new list replaces the old one instead of adding
    // to it.
    EXPECT_EQ (presets().parameterGroupNames, juce::StringArray ({ "1", "Filter" }));

    // A single text is not taken as a list with one name: the call is refused and the names set
    // before stay.
    run ("uph.setPluginParameterGroupNames(\"Filter\");");
    EXPECT_EQ (lastRefusal(), "pluginParameterGroupNames must be an array of strings");
    EXPECT_EQ (presets().parameterGroupNames, juce::StringArray ({ "1", "Filter" }));
}

TEST_F (UserPresetScriptTest, ResetToDefaultLoadsTheStoredDefaultPresetWithNoCurrentFileAndNoUndoStep)
{
    // The checks below depend on the product naming this default preset, since the name decides
    // whether a reset without a stored one counts as refused.
    ASSERT_STREQ (KOBU_DEFAULT_USER_PRESET, "Choose A Preset");
    compileInterface ("const var uph = Engine.createUserPresetHandler();\n");

    // No default preset stored yet: nothing loads, and the product names one, so no refusal.
    const auto other = savePreset ("Other", 0.875);
    ASSERT_TRUE (presets().loadUserPresetFromFile (other));
    run ("uph.resetToDefaultUserPreset();");
    // The knob and the current file are both still those of the preset loaded before, so the reset
    // did nothing at all.
    EXPECT_DOUBLE_EQ (knob(), 0.875);
    EXPECT_EQ (presets().getCurrentlyLoadedFile(), other);
    EXPECT_EQ (lastRefusal(), "");

    // The default preset as the plug-in stores it at start-up (which loads it).
    const auto defaultTree = UserPresetHelpers::readPresetFile (savePreset ("Stored", 0.375));
    ASSERT_TRUE (defaultTree.isValid());
    // Saving "Stored" left the knob at 0.375, the very value the default preset is to bring.
    // Loading the other preset first puts it at 0.875, so that the change can be seen.
    ASSERT_TRUE (presets().loadUserPresetFromFile (other));
    ASSERT_EQ (presets().getCurrentlyLoadedFile(), other);
    // This call stores the tree as the default preset and loads it as well, so the knob and the
    // current file can be checked right after it.
    presets().getDefaultPresetManager().resetToDefault (defaultTree);

    // The default preset is no file of the user's: none is current after it loaded, and a save
    // over the current preset (what an unnamed save does) makes no "Choose A Preset" preset.
    EXPECT_DOUBLE_EQ (knob(), 0.375);
    // A default constructed File has no path and stands for no current preset.
    EXPECT_EQ (presets().getCurrentlyLoadedFile(), juce::File());
    // The current file is the empty one here. The save must cope with that and write nothing under
    // the default preset's name.
    UserPresetHelpers::saveUserPreset (mc.getMainSynthChain(), presets().getCurrentlyLoadedFile(), true);
    EXPECT_FALSE (presetFolder.getChildFile ("Choose A Preset.preset").existsAsFile());

    ASSERT_TRUE (presets().loadUserPresetFromFile (other));
    ASSERT_DOUBLE_EQ (knob(), 0.875);

    // Undo is switched on because without it no load would leave a step, and the last check would
    // prove nothing. TearDown switches it off again.
    presets().setUseUndoForPresetLoad (true);
    mc.getControlUndoManager()->clearUndoHistory();
    run ("uph.resetToDefaultUserPreset();");

    EXPECT_DOUBLE_EQ (knob(), 0.375);
    EXPECT_EQ (presets().getCurrentlyLoadedFile(), juce::File());
    // The history was empty before the reset, so any step found now would have come from it.
    EXPECT_FALSE (mc.getControlUndoManager()->canUndo());
}

TEST_F (UserPresetScriptTest, SavedComponentValuesAsScriptDataAndBack)
{
    // Knob2 starts out of the preset, so that only one component is stored at first.
    compileInterface ("const var uph = Engine.createUserPresetHandler();\n"
                      "const var Knob2 = Content.addKnob(\"Knob2\", 0, 0);\n"
                      "Knob2.set(\"saveInPreset\", false);\n");
    run ("Knob1.setValue(0.25);");

    // One stored component: an object with the member "Control".
    EXPECT_EQ (juce::JSON::toString (get ("uph.createObjectForSaveInPresetComponents()"), true),
               R"({"Control": {"id": "Knob1", "value": 0.25}})");

    run ("Knob2.set(\"saveInPreset\", true);\n"
         "Knob2.setValue(0.75);\n"
         "var stored = uph.createObjectForSaveInPresetComponents();");

    // Several components give a plain array, one gives an object with the member "Control", and
    // none gives an empty object. A script that reads the result has to expect all three forms.
    EXPECT_EQ (juce::JSON::toString (get ("stored"), true),
               R"([{"id": "Knob1", "value": 0.25}, {"id": "Knob2", "value": 0.75}])");

    // Handing the same data back restores every stored component.
    run ("Knob1.setValue(0.5); Knob2.setValue(0.0);\n"
         "uph.updateSaveInPresetComponents(stored);");
    // The knobs were moved to 0.5 and 0 before, so both values come from the object. Setting the
    // first alone would leave Knob2 at 0.
    EXPECT_DOUBLE_EQ (knob(), 0.25);
    EXPECT_DOUBLE_EQ ((double) content().getComponentValue ("Knob2"), 0.75);

    run ("Knob1.set(\"saveInPreset\", false); Knob2.set(\"saveInPreset\", false);");
    EXPECT_EQ (juce::JSON::toString (get ("uph.createObjectForSaveInPresetComponents()"), true), "{}");
}

TEST_F (UserPresetScriptTest, SelfTestReportsStatisticsWarningsAndDataConsistency)
{
    // Knob2 is connected to a module but left out of the preset, a state that the report warns
    // about. "saves" counts the calls of the save functions set further down.
    compileInterface ("const var uph = Engine.createUserPresetHandler();\n"
                      "const var Knob2 = Content.addKnob(\"Knob2\", 0, 0);\n"
                      "Knob2.set(\"saveInPreset\", false);\n"
                      "Knob2.set(\"processorId\", \"Sine\");\n"
                      "Knob2.set(\"parameterId\", \"Gain\");\n"
                      "var saves = 0;\n"
                      "var state = { \"Level\": 2 };\n");

    // The check is an EXPECT, since an ASSERT returns without a value and cannot stand in a lambda
    // that returns a text. A null handler gives an empty report, which fails the checks that
    // follow.
    auto reportOf = [this]
    {
        auto* handler = dynamic_cast<ScriptUserPresetHandler*> (get ("uph").getObject());
        EXPECT_NE (handler, nullptr);
        return handler != nullptr ? handler->createTestReport() : juce::String();
    };

    // Without the custom data model and module states the report ends after the components.
    auto report = reportOf();
    EXPECT_TRUE (report.contains ("| Stats: isCustomModel: false\n")) << report;
    // Of the two knobs only Knob1 is stored in presets, which makes 1 of 2.
    EXPECT_TRUE (report.contains ("numSaveInPreset: 1\n")) << report;
    EXPECT_TRUE (report.contains ("totalComponents: 2\n")) << report;
    EXPECT_TRUE (report.contains ("WARNING: Knob2 is connected to a processor but does not have saveInPreset enabled\n")) << report;
    // Custom data and module states would add further sections, so this ending shows that the
    // report has neither.
    EXPECT_TRUE (report.endsWith ("...OK\n")) << report;

    // A save function that answers the same after a load passes; one that does not warns.
    run ("uph.setUseCustomUserPresetModel(function(o) { state = o; }, function(name) { saves++; return state; }, false);\n"
         "Engine.addModuleStateToUserPreset(\"Sine\");");

    report = reportOf();
    // One report asks the save function twice, once before and once after a load, and compares the
    // two answers.
    EXPECT_EQ ((int) get ("saves"), 2);
    EXPECT_TRUE (report.contains ("Test custom data consistency...\n...OK\n")) << report;
    EXPECT_TRUE (report.contains ("WARNING: Knob2 is connected to a processor that is restored with a module state.\n")) << report;
    EXPECT_TRUE (report.contains ("Module State for Sine\n<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n")) << report;
    EXPECT_FALSE (report.containsChar ('\r')) << "the report's lines end with a line feed only";

    // One routine gives the statistics by name.
    auto* handler = dynamic_cast<ScriptUserPresetHandler*> (get ("uph").getObject());
    ASSERT_NE (handler, nullptr);

    // The counts match the script as it stands: two knobs, one of them stored, no automation id
    // and the one registered module Sine. A name that the routine does not know gives "unknown".
    const std::pair<const char*, const char*> statistics[] = {
        { "allComponents", "2" }, { "saveInPreset", "1" }, { "automationID", "0" }, { "moduleStates", "1" }, { "anything", "unknown" }
    };

    for (const auto& [name, expected] : statistics)
        EXPECT_EQ (handler->collectTestStatistic (name), expected) << name;

    // The counter stands at 2, so this function answers 3 and then 4 within one report. The two
    // differ, and that has to be reported.
    run ("uph.setUseCustomUserPresetModel(function(o) {}, function(name) { saves++; return { \"n\": saves }; }, false);");
    EXPECT_TRUE (reportOf().contains ("WARNING: Data inconsistency detected\n"));

    run ("uph.runTest();");
    // The two reports made before account for 4 calls, and runTest() adds two more, so it goes
    // through the same comparison.
    EXPECT_EQ ((int) get ("saves"), 6);

    // The empty name removes the registration of Sine, so that it does not stay with the
    // controller.
    mc.getModuleStateManager().addModule ("");
    presets().setCustomDataModel (nullptr);
}

//==============================================================================
TEST_F (UserPresetScriptTest, ModuleStatesAreRegisteredReplacedAndCleared)
{
    compileInterface ("");
    auto& states = mc.getModuleStateManager();

    // The ids come in the order of registration, which is also the order of the modules in a
    // preset. The list is read anew at each call because registering again moves an entry.
    auto ids = [&states]
    {
        juce::StringArray list;

        for (int i = 0; i < states.getNumStoredModules(); ++i)
            list.add (states.getStoredModule (i)->moduleId);

        return list;
    };

    run ("Engine.addModuleStateToUserPreset({ \"ID\": \"Sine\", \"RemovedProperties\": [\"ID\", \"Bypassed\", \"\"] });\n"
         "Engine.addModuleStateToUserPreset(\"Script\");");
    EXPECT_EQ (ids(), juce::StringArray ({ "Sine", "Script" }));

    juce::StringArray fixed;

    // This pointer is used only until the next registration of Sine, which replaces the entry.
    // Later checks ask for the entry again.
    auto* sineEntry = states.getStoredModule (0);
    ASSERT_NE (sineEntry, nullptr);

    for (const auto& f : sineEntry->fixedProperties)
        fixed.add (f.path);

    // A property is kept under its path in the module's state, so "Bypassed" becomes
    // "Processor:Bypassed". The id is not captured although it was listed, because the preset
    // needs it to find the module.
    EXPECT_TRUE (fixed.contains ("Processor:Bypassed")) << fixed.joinIntoString (", ");
    EXPECT_FALSE (fixed.contains ("Processor:ID")) << fixed.joinIntoString (", ");

    // An entry is a property name, also when it holds ':': "Processor:Bypassed" names none.
    run ("Engine.addModuleStateToUserPreset({ \"ID\": \"Sine\", \"RemovedProperties\": [\"Processor:Bypassed\"] });");
    ASSERT_EQ (ids(), juce::StringArray ({ "Script", "Sine" }));
    EXPECT_TRUE (states.getStoredModule (1)->fixedProperties.isEmpty()) << "nothing is captured";

    run ("Engine.addModuleStateToUserPreset({ \"ID\": \"Sine\", \"RemovedProperties\": [\"ID\", \"Bypassed\", \"\"] });\n"
         "Engine.addModuleStateToUserPreset(\"Script\");");
    // Sine was registered first and moved behind Script; registering Script then moved it behind
    // Sine. This brings Sine back to index 0, where the checks on the preset expect it.
    ASSERT_EQ (ids(), juce::StringArray ({ "Sine", "Script" }));

    // The fixed property stays out of the preset; the module's id travels.
    const auto withModules = savePreset ("Modules", 0.5);
    const auto modules = UserPresetHelpers::readPresetFile (withModules).getChildWithName ("Modules");
    ASSERT_TRUE (modules.isValid());
    EXPECT_EQ (modules.getChild (0).getProperty ("ID").toString(), "Sine");
    // "Bypassed" was listed under RemovedProperties, so the stored state of Sine lacks it, while
    // its id is there.
    EXPECT_FALSE (modules.getChild (0).hasProperty ("Bypassed"));

    // A second registration replaces the first at the end; bad ones change nothing.
    run ("Engine.addModuleStateToUserPreset(\"Sine\");");

    // Each bad one is reported silently (in an order in which each report differs from the
    // one before it).
    struct BadCase { const char* argument; const char* report; };
    // An object with an empty id is invalid, but the empty text by itself is not among these
    // cases: it has a meaning of its own, which the end of the test checks.
    const BadCase badCases[] = {
        { "{ \"ID\": \"\" }", "Invalid ID" },
        { "\"Nowhere\"",      "Can't find processor Nowhere" },
        { "5",                "Invalid ID" },
    };

    for (const auto& c : badCases)
    {
        run ("Engine.addModuleStateToUserPreset(" + juce::String (c.argument) + ");");
        EXPECT_EQ (lastEngineReport(), c.report) << c.argument;
    }

    // Script comes first because Sine was registered again before the bad calls, and none of those
    // added or moved an entry.
    EXPECT_EQ (ids(), juce::StringArray ({ "Script", "Sine" }));
    auto* again = states.getStoredModule (1);
    ASSERT_NE (again, nullptr);
    // The latest registration gave only the id, so the properties captured by the one before are
    // gone with it.
    EXPECT_TRUE (again->fixedProperties.isEmpty());

    const auto console = takeConsole();
    EXPECT_FALSE (console.contains ("Invalid ID")) << console;
    EXPECT_FALSE (console.contains ("Can't find processor Nowhere")) << console;

    // The empty text removes every registration: the next preset has no "Modules".
    run ("Engine.addModuleStateToUserPreset(\"\");");
    EXPECT_TRUE (ids().isEmpty());
    const auto without = savePreset ("NoModules", 0.5);
    EXPECT_FALSE (userPresetChildTypes (UserPresetHelpers::readPresetFile (without)).contains ("Modules"));
}

TEST_F (UserPresetScriptTest, ARegisteredChainKeepsItsChildModulesThroughALoad)
{
    compileInterface ("");
    run ("Engine.addModuleStateToUserPreset(\"Root\");");

    // The gain and the bypass are set before saving. Only the gain is changed afterwards, so it
    // alone has to come back, while the bypass must not be lost.
    root->setAttribute (ModulatorSynth::Gain, 0.5f, dispatch::dontDispatch);
    sine->setBypassed (true, dispatch::dontDispatch);
    const auto f = savePreset ("Chain", 0.5);

    root->setAttribute (ModulatorSynth::Gain, 0.25f, dispatch::dontDispatch);
    // The address is kept to compare with the child found after the load. A module built anew from
    // the preset would be another object, even if it had the same state.
    auto* const sineBefore = sine;
    ASSERT_TRUE (presets().loadUserPresetFromFile (f));
    dispatchPendingMessages();

    EXPECT_FLOAT_EQ (root->getAttribute (ModulatorSynth::Gain), 0.5f) << "the chain's own state comes back";
    // The count is asserted before the child is read, and a second copy of the child would show
    // here as well.
    ASSERT_EQ (root->getHandler()->getNumProcessors(), 1);
    EXPECT_EQ (root->getHandler()->getProcessor (0), sineBefore) << "the child is kept, not made anew";
    EXPECT_TRUE (sineBefore->isBypassed()) << "the child keeps its state";

    mc.getModuleStateManager().addModule ("");
}

TEST_F (UserPresetScriptTest, WithheldPropertiesOfSiblingTreesKeepTheirOwnValues)
{
    compileInterface ("");

    // The controls of a second script module share one path in its state
    // ("Processor:Content:Control:value"): a preset load gives each its own value back.
    auto* other = addScriptProcessor ("Other");
    // Two knobs of the same kind give two sibling trees with equal names. A value kept by path
    // alone could not tell them apart.
    setCallback (Callback::onInit, "const var A = Content.addKnob(\"A\", 0, 0);\n"
                                   "const var B = Content.addKnob(\"B\", 0, 50);\n", other);
    ASSERT_TRUE (compile (other).r.wasOk());

    auto& controls = *other->getScriptingContent();
    // The values must be set before the registration, since registering is what captures the
    // withheld ones.
    controls.setComponentValue ("A", 0.25);
    controls.setComponentValue ("B", 0.75);
    run ("Engine.addModuleStateToUserPreset({ \"ID\": \"Other\", \"RemovedProperties\": [\"value\"] });");

    const auto f = savePreset ("Siblings", 0.5);
    const auto saved = UserPresetHelpers::readPresetFile (f).getChildWithName ("Modules").toXmlString();
    // With no value in the saved modules, what the knobs get back below can only come from the
    // captured properties.
    EXPECT_FALSE (saved.contains ("value=")) << saved;

    // Both knobs go to 0, a value that neither of them had, so one that is not restored shows at
    // once.
    controls.setComponentValue ("A", 0.0);
    controls.setComponentValue ("B", 0.0);
    ASSERT_TRUE (presets().loadUserPresetFromFile (f));
    dispatchPendingMessages();

    // Two different values are expected, so giving both knobs the first or the last one captured
    // would fail one of the checks.
    EXPECT_DOUBLE_EQ ((double) controls.getComponentValue ("A"), 0.25);
    EXPECT_DOUBLE_EQ ((double) controls.getComponentValue ("B"), 0.75);

    mc.getModuleStateManager().addModule ("");
}

//==============================================================================
TEST (UserPresetObject, ReadsTheVersionControlsAndStateParts)
{
    const auto table = base64OfFloats ({ 0.0f, 0.0f, 0.5f, 1.0f, 1.0f, 0.5f });
    // The checks use these controls by index, from 0 for Table1 to 6 for DamagedTable, so a new
    // one belongs at the end.
    const auto preset = makePresetForObject ("1.2.0", {
        { "ScriptTable", "Table1", 0, table },
        { "ScriptSliderPack", "Pack1", 0, "0." },
        { "ScriptSliderPack", "Pack2", 0, "" },
        { "ScriptSliderPack", "Damaged", 0, "-1.abc" },
        { "ScriptAudioWaveform", "Wave1", 0, "{PROJECT_FOLDER}loop.wav" },
        { "ScriptPanel", "Panel1", "JSON{\"a\": 1}", juce::var() },
        { "ScriptTable", "DamagedTable", 0, "3000000000.abc" } });

    // Without unpacking, data and values stay the texts that the preset holds, including the
    // "JSON" in front of the panel's value.
    const auto packed = ScriptUserPresetHandler::convertPresetToObject (preset, false);
    EXPECT_EQ (packed["version"].toString(), "1.2.0");
    EXPECT_EQ (packed["Content"][0]["data"].toString(), table);
    EXPECT_EQ (packed["Content"][5]["value"].toString(), "JSON{\"a\": 1}");
    // The preset has no "MidiAutomation" child, yet the object has a member for it, so a script
    // can read the part without asking whether it exists.
    EXPECT_TRUE (packed["MidiAutomation"].isObject());

    const auto unpacked = ScriptUserPresetHandler::convertPresetToObject (preset, true);
    // The 24 bytes of the block give six floats and therefore two rows of three.
    EXPECT_EQ (juce::JSON::toString (unpacked["Content"][0]["data"], true), "[[0.0, 0.0, 0.5], [1.0, 1.0, 0.5]]");
    EXPECT_EQ (juce::JSON::toString (unpacked["Content"][1]["data"], true), "[]");
    // An empty text is no data at all, unlike the "0." of Pack1, which is a pack with no sliders.
    EXPECT_TRUE (unpacked["Content"][2]["data"].isUndefined());
    // A text that does not decode holds no bytes: a pack without sliders, no table.
    EXPECT_EQ (juce::JSON::toString (unpacked["Content"][3]["data"], true), "[]");
    EXPECT_TRUE (unpacked["Content"][6]["data"].isUndefined());
    // A waveform's data is a file reference and no Base64 block, so it stays a text when the other
    // data is unpacked.
    EXPECT_EQ (unpacked["Content"][4]["data"].toString(), "{PROJECT_FOLDER}loop.wav");
    // When unpacking, the text after "JSON" is parsed, so the script finds an object with the
    // member "a".
    EXPECT_EQ ((int) unpacked["Content"][5]["value"]["a"], 1);

    // A preset without a version gives an empty text. The host state below has no version either
    // but gives "0.0.0", so the two kinds of tree are told apart.
    EXPECT_EQ (ScriptUserPresetHandler::convertPresetToObject (makePresetForObject ({}, {}), false)["version"].toString(), "");

    juce::ValueTree hostState ("ControlData");
    juce::ValueTree interfaceData ("InterfaceData");
    interfaceData.appendChild (juce::ValueTree ("Content"), nullptr);
    hostState.appendChild (interfaceData, nullptr);
    EXPECT_EQ (ScriptUserPresetHandler::convertPresetToObject (hostState, false)["version"].toString(), "0.0.0");
}

TEST (UserPresetObject, WritesBackControlsInAnyMemberOrderAndThePartsLast)
{
    const auto table = base64OfFloats ({ 0.0f, 0.0f, 0.5f, 1.0f, 1.0f, 0.5f });
    const auto preset = makePresetForObject ("1.0.0", {
        { "ScriptTable", "Table1", 0, table },
        { "ScriptSlider", "Knob1", 0.5, juce::var() },
        { "ScriptAudioWaveform", "Wave1", 0, "{PROJECT_FOLDER}loop.wav" } });

    // The object is made with unpacking on, and it has to be written back with the same setting,
    // since that decides whether arrays are packed into text again.
    auto object = ScriptUserPresetHandler::convertPresetToObject (preset, true);

    // The first control with "data" before "type"; the knob removed; a new control added.
    auto* first = new juce::DynamicObject();
    first->setProperty ("data", object["Content"][0]["data"]);
    first->setProperty ("id", "Table1");
    first->setProperty ("type", "ScriptTable");
    first->setProperty ("value", 0);

    // Dynamic objects are counted by reference and not owned by anybody yet. Each one belongs to
    // the var that wraps it when the new Content array is built.
    auto* added = new juce::DynamicObject();
    added->setProperty ("type", "ScriptPanel");
    added->setProperty ("id", "Panel1");
    added->setProperty ("value", juce::JSON::parse (R"({ "a": 1 })"));

    // A pack whose "data" the script left a text: only an array is packed data.
    auto* textData = new juce::DynamicObject();
    textData->setProperty ("type", "ScriptSliderPack");
    textData->setProperty ("id", "Pack1");
    textData->setProperty ("data", base64OfFloats ({ 0.5f }));

    // Element 2 is the waveform; element 1, the knob, is left out and so removed. The written
    // controls are then Table1, Wave1, Panel1 and Pack1, at the indices 0 to 3.
    object.getDynamicObject()->setProperty ("Content", juce::Array<juce::var> { juce::var (first), object["Content"][2], juce::var (added),
                                                                                juce::var (textData) });
    // The part is taken out of the object, not out of the preset. Writing back still has to make a
    // "Modules" child, an empty one.
    object.getDynamicObject()->removeProperty ("Modules");

    const auto written = ScriptUserPresetHandler::applyPresetObject (preset, object, true);
    const auto content = presetContentOf (written);

    ASSERT_EQ (content.getNumChildren(), 4);
    // Packing the two rows again gives exactly the text they were read from, although "data" came
    // before "type" in the object.
    EXPECT_EQ (content.getChild (0).getProperty ("data").toString(), table);
    // With unpacking on, the pack's text is not passed through, even though it is a valid block:
    // the stored data is empty.
    EXPECT_EQ (content.getChild (3).getProperty ("data").toString(), "");
    EXPECT_EQ (content.getChild (1).getProperty ("data").toString(), "{PROJECT_FOLDER}loop.wav");
    EXPECT_TRUE (content.getChild (2).getProperty ("value").toString().startsWith ("JSON"));
    // The four characters of "JSON" are cut off before parsing. The exact text after them is left
    // open, so only the member is compared.
    EXPECT_EQ ((int) juce::JSON::parse (content.getChild (2).getProperty ("value").toString().substring (4))["a"], 1);

    // The three parts end as the last children in order; the rest of the tree stays.
    EXPECT_EQ (userPresetChildTypes (written), juce::StringArray ({ "Content", "Custom", "Modules", "MidiAutomation", "MPEData" }));
    // The part is moved behind the other children, but it keeps its contents.
    EXPECT_EQ ((int) written.getChildWithName ("MPEData")["Enabled"], 1);
    EXPECT_EQ (written.getChildWithName ("Modules").getNumChildren(), 0);
    // The written tree has four controls and the preset still three, so the result shares no
    // "Content" with its source.
    EXPECT_EQ (presetContentOf (preset).getNumChildren(), 3);       // the original is untouched
}

//==============================================================================
TEST (EngineUserPresetPaths, RelativePathsAndTheFilesTheyLoad)
{
    // Both methods only work on paths, so neither the folder nor the files have to exist.
    const juce::File folder ("/tmp/presets");

    EXPECT_EQ (ScriptingApi::EngineUserPresets::getRelativePresetPath (folder.getChildFile ("Bank/Lead.preset"), folder), "Bank/Lead");
    // The extension is taken off whatever its case, so a file named in capitals is listed without
    // it too.
    EXPECT_EQ (ScriptingApi::EngineUserPresets::getRelativePresetPath (folder.getChildFile ("Top.PRESET"), folder), "Top");

    // ".preset" is added unless the path already ends with it, and no other ending is replaced:
    // "Pad.old" becomes "Pad.old.preset". A full path is taken as it stands, outside the folder
    // too.
    const struct { const char* path; const char* file; } cases[] =
    {
        { "Bank/Lead", "/tmp/presets/Bank/Lead.preset" },
        { "Bank/Lead.preset", "/tmp/presets/Bank/Lead.preset" },
        { "Pad.old", "/tmp/presets/Pad.old.preset" },
        { "Warm 1.5", "/tmp/presets/Warm 1.5.preset" },
        { "/elsewhere/Pad.preset", "/elsewhere/Pad.preset" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (ScriptingApi::EngineUserPresets::resolvePresetPath (c.path, folder).getFullPathName(), juce::String (c.file)) << c.path;

    // A path that starts with "~" counts as a full one, from the user's home folder.
    EXPECT_EQ (ScriptingApi::EngineUserPresets::resolvePresetPath ("~/Pad.preset", folder),
               juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("Pad.preset"));
}

TEST_F (UserPresetScriptTest, EveryListedNameLoadsAsItStandsAPointInANameIsNoExtension)
{
    compileInterface ("");

    // "Warm 1" sits beside "Warm 1.5": a name whose point were taken for an extension would
    // load the other preset; so do "Pad" and "Pad.preset v2", whose name holds the extension's
    // text. Only the file's own ".preset" goes: a name that would still end in ".preset" keeps
    // it, since a listed name ending so loads as it is written.
    const struct { const char* name; const char* listed; double knob; } cases[] =
    {
        { "Warm 1", "Warm 1", 0.125 },
        { "Warm 1.5", "Warm 1.5", 0.25 },
        { "Pad", "Pad", 0.375 },
        { "Pad.old", "Pad.old", 0.5 },
        { "Bank/Lead v2.1", "Bank/Lead v2.1", 0.625 },
        { "Pad.preset v2", "Pad.preset v2", 0.75 },
        { "Old.presets/Lead", "Old.presets/Lead", 0.875 },
        { "Kept.preset/Lead", "Kept.preset/Lead", 0.0625 },
        { "Twice.preset", "Twice.preset.preset", 0.1875 },
    };

    // All presets are saved before any is loaded, because the neighbours with similar names are
    // what a wrong path would hit.
    for (const auto& c : cases)
        savePreset (c.name, c.knob);

    const auto list = get ("Engine.getUserPresetList()");
    ASSERT_TRUE (list.isArray());
    // The exact count makes sure that no name is listed twice and that folders such as
    // "Kept.preset" are not taken for presets.
    EXPECT_EQ (list.size(), (int) std::size (cases));

    for (const auto& c : cases)
    {
        // None of the presets stores 0.9, so a load that does nothing leaves a value that matches
        // no case.
        setKnob (0.9);
        run ("Engine.loadUserPreset(\"" + juce::String (c.listed) + "\");");

        EXPECT_TRUE (list.getArray()->contains (juce::var (c.listed))) << c.name;
        // The path is built from the name given when saving, not from the listed one. For
        // "Twice.preset" the listed name keeps both endings: with one taken off it would be
        // "Twice.preset", which loads as that very file and not as the saved
        // "Twice.preset.preset".
        EXPECT_EQ (presets().getCurrentlyLoadedFile().getFullPathName(),
                   presetFolder.getChildFile (juce::String (c.name) + ".preset").getFullPathName()) << c.name;
        EXPECT_DOUBLE_EQ (knob(), c.knob) << c.name;
    }

    EXPECT_FALSE (takeConsole().contains ("doesn't exist"));
}

TEST_F (UserPresetScriptTest, TheTagListTakesTheTextsOfAnArray)
{
    compileInterface ("");
    // This is a reference to the live list, so the checks see each change without asking for it
    // again. The copy in the next line is what the end of the test puts back.
    auto& tags = presets().getTagCache().tagList;
    const auto before = tags;

    run ("Engine.setUserPresetTagList([\"Lead\", 2, \"Pad\"]);");
    // Elements are taken by their text, so the number 2 becomes the tag "2".
    EXPECT_EQ (tags, juce::StringArray ({ "Lead", "2", "Pad" }));

    run ("Engine.setUserPresetTagList(\"Bass\");\nEngine.setUserPresetTagList({ \"a\": 1 });");
    EXPECT_EQ (tags, juce::StringArray ({ "Lead", "2", "Pad" })) << "anything but an array changes nothing";

    run ("Engine.setUserPresetTagList([]);");
    // An empty array is a valid list and clears the tags, unlike a value that is no array, which
    // leaves them alone.
    EXPECT_TRUE (tags.isEmpty());

    // The method gives no result, which scripts see as undefined, not as an empty value.
    EXPECT_TRUE (get ("Engine.setUserPresetTagList([\"Keys\"])").isUndefined());
    EXPECT_TRUE (get ("Engine.setUserPresetTagList(5)").isUndefined());

    // The cache is shared by every instance of the process.
    tags = before;
}

TEST_F (UserPresetScriptTest, EngineListsLoadsAndStepsThroughThePresets)
{
    compileInterface ("");
    // The three values differ, so the knob tells which preset a step has loaded.
    const auto a = savePreset ("A", 0.125);
    const auto b = savePreset ("Bank/Lead", 0.25);
    const auto c = savePreset ("C", 0.375);

    auto list = get ("Engine.getUserPresetList()");
    juce::StringArray names;

    for (const auto& v : *list.getArray())
        names.add (v.toString());

    // The names are sorted because the order of the list is not part of what is checked here.
    names.sort (true);
    EXPECT_EQ (names, juce::StringArray ({ "A", "Bank/Lead", "C" }));

    // Each entry loads as it is.
    run ("Engine.loadUserPreset(\"Bank/Lead\");");
    EXPECT_DOUBLE_EQ (knob(), 0.25);
    EXPECT_EQ (get ("Engine.getCurrentUserPresetName()").toString(), "Lead");

    // A missing file loads nothing and keeps the current preset.
    run ("Engine.loadUserPreset(\"Bank/Missing\");");
    // The report names the complete path that was looked for, so the bank and the added extension
    // can be seen in it.
    EXPECT_EQ (lastEngineReport(), "User preset " + presetFolder.getChildFile ("Bank/Missing.preset").getFullPathName() + " doesn't exist");
    EXPECT_FALSE (takeConsole().contains ("doesn't exist")) << "reported silently";
    EXPECT_EQ (presets().getCurrentlyLoadedFile(), b);

    // Next from the last loads the first; previous from the first the last.
    presets().setCurrentlyLoadedFile (c);
    // Setting the current file alone loads nothing: the knob is still at 0.25 here. The step goes
    // from C round to A and brings 0.125.
    run ("Engine.loadNextUserPreset(false);");
    EXPECT_EQ (presets().getCurrentlyLoadedFile(), a);
    EXPECT_DOUBLE_EQ (knob(), 0.125);

    run ("Engine.loadPreviousUserPreset(false);");
    EXPECT_EQ (presets().getCurrentlyLoadedFile(), c);
    EXPECT_DOUBLE_EQ (knob(), 0.375);

    // In its own folder, Bank/Lead is alone: neither direction loads anything.
    run ("Engine.loadUserPreset(\"Bank/Lead\");");
    // The current file would be the same after loading Bank/Lead again. Only the knob, moved from
    // 0.25 to 0.9, shows that the step does not load it.
    setKnob (0.9);

    for (auto* call : { "Engine.loadNextUserPreset(true);", "Engine.loadPreviousUserPreset(true);" })
    {
        run (call);
        EXPECT_EQ (presets().getCurrentlyLoadedFile(), b) << call;
        EXPECT_DOUBLE_EQ (knob(), 0.9) << call;
    }

    EXPECT_EQ (get ("Engine.isUserPresetReadOnly(\"A\")"), juce::var (false));
}

TEST_F (UserPresetScriptTest, ALoadBeforeTheFirstAudioBlockIsReportedAndGoesAhead)
{
    compileInterface ("");
    savePreset ("Early", 0.25);
    setKnob (0.8);

    // The report depends on this state, so it is made sure of first: nothing before this line may
    // process an audio block.
    ASSERT_EQ (mc.getKillStateHandler().getState(), KillStateHandler::Initialising);
    run ("Engine.loadUserPreset(\"Early\");");
    EXPECT_EQ (lastEngineReport(), "Do not load user presets at startup.");
    // The report is only a notice. The knob has left 0.8 for the stored 0.25, so the load was
    // carried out.
    EXPECT_DOUBLE_EQ (knob(), 0.25);
    EXPECT_FALSE (takeConsole().contains ("at startup")) << "reported silently";
}

TEST_F (UserPresetScriptTest, DamagedPresetLoadsNothingAndTheStateStays)
{
    compileInterface ("");
    const auto good = savePreset ("Good", 0.4);
    run ("Engine.loadUserPreset(\"Good\");");

    const auto damaged = presetFolder.getChildFile ("Damaged.preset");
    // The text ends inside the control's tag, after a readable value of 0.9. A reader that took
    // what it could get would set the knob to that.
    ASSERT_TRUE (damaged.replaceWithText ("<?xml version=\"1.0\"?>\n<Preset><Content Processor=\"Script\"><Control id=\"Knob1\" value=\"0.9\""));

    // The knob now differs from the good preset's 0.4 and the damaged one's 0.9, so 0.6 afterwards
    // means that nothing was loaded, not even the current preset again.
    setKnob (0.6);
    run ("Engine.loadUserPreset(\"Damaged\");");

    EXPECT_DOUBLE_EQ (knob(), 0.6);
    EXPECT_EQ (presets().getCurrentlyLoadedFile(), good);
    EXPECT_TRUE (lastEngineReport().endsWith ("can't be read")) << lastEngineReport();
    EXPECT_FALSE (takeConsole().contains ("can't be read")) << "reported silently";
}

TEST_F (UserPresetScriptTest, NamedSaveWritesBesideTheCurrentPresetLater)
{
    compileInterface ("");
    const auto current = savePreset ("Bank/Lead", 0.375);
    run ("Engine.loadUserPreset(\"Bank/Lead\");");
    // A save by name alone goes to the folder of the current preset, so the target below is only
    // right if this load has worked.
    ASSERT_EQ (presets().getCurrentlyLoadedFile(), current);

    setKnob (0.875);
    run ("Engine.saveUserPreset(\"Bright\");");

    const auto target = presetFolder.getChildFile ("Bank/Bright.preset");
    // The file must not exist yet when the call returns, because the save is carried out later,
    // from the message loop.
    EXPECT_FALSE (target.exists());
    ASSERT_TRUE (runMessageLoopUntil ("the named save", [&] { return target.existsAsFile(); }));

    // The knob is moved off 0.875, so the value after the load proves what was written to the
    // file.
    setKnob (0.0);
    run ("Engine.loadUserPreset(\"Bank/Bright\");");
    EXPECT_DOUBLE_EQ (knob(), 0.875);
}


TEST_F (UserPresetScriptTest, AutomationUpdatesGoInSlotOrderWithTheirDispatchTypeAndSafeValues)
{
    // "First" has no "connections" member at all and is still accepted; "Second" follows the
    // balance of Sine, which the refresh further down needs.
    compileInterface ("const var uph = Engine.createUserPresetHandler();\n"
                      "var heard = [];\n"
                      "uph.setUseCustomUserPresetModel(function(o) {}, function(n) { return {}; }, false);\n"
                      "uph.setCustomAutomation([ { \"ID\": \"First\" },\n"
                      "                          { \"ID\": \"Second\", \"connections\": [ { \"processorId\": \"Sine\", \"parameterId\": \"Balance\" } ] } ]);\n");

    ASSERT_EQ (presets().getNumCustomAutomationData(), 2);

    // Both functions note only their index, so the list shows the order of the calls and which
    // slots were told.
    run ("uph.attachAutomationCallback(\"First\", function(index, value) { heard.push(index); }, SyncNotification);\n"
         "uph.attachAutomationCallback(\"Second\", function(index, value) { heard.push(index); }, SyncNotification);");

    struct Step { const char* code; const char* heard; const char* values; };

    // The steps build on each other. Second gets 0.25 in the first step and keeps it in the
    // others, since an update leaves the slots that it does not name as they are.
    const Step steps[] = {
        // The list is taken in the order of the slots, not of its elements.
        { "uph.updateAutomationValues([ { \"id\": \"Second\", \"value\": 0.25 }, { \"id\": \"First\", \"value\": 0.5 } ], SyncNotification, false);",
          "[0, 1]", "[0.5, 0.25]" },
        // A value that is no finite number is stored as 0.
        { "uph.updateAutomationValues([ { \"id\": \"First\", \"value\": Math.sqrt(-1) } ], SyncNotification, false);",
          "[0]", "[0.0, 0.25]" },
        // false stores the values without telling anybody.
        { "uph.updateAutomationValues([ { \"id\": \"First\", \"value\": 0.75 } ], false, false);",
          "[]", "[0.75, 0.25]" },
    };

    for (const auto& s : steps)
    {
        // The list is emptied before each step, while the slot values are carried over to the
        // next.
        run ("heard = [];");
        run (s.code);
        EXPECT_EQ (juce::JSON::toString (get ("heard"), true), juce::String (s.heard)) << s.code;

        juce::Array<juce::var> values;

        // The values are halves and quarters, which a float holds exactly, so their JSON text is
        // the same after the change to double.
        for (int i = 0; i < 2; ++i)
            values.add ((double) presets().getCustomAutomationData (i)->getLastValue());

        EXPECT_EQ (juce::JSON::toString (juce::var (values), true), juce::String (s.values)) << s.code;
    }

    // A number refreshes every slot from its connection.
    sine->setAttribute (ModulatorSynth::Balance, 0.5f, dispatch::dontDispatch);
    run ("heard = []; uph.updateAutomationValues(0, SyncNotification, false);");
    // The slot had 0.25 and takes the 0.5 that was set on the module directly, so the value is
    // read from the connection and not from the call.
    EXPECT_FLOAT_EQ (presets().getCustomAutomationData (1)->getLastValue(), 0.5f);
    EXPECT_FLOAT_EQ (presets().getCustomAutomationData (0)->getLastValue(), 0.75f) << "a slot without connections is left alone";

    // Attached with false, a function hears its slot later, not within the change.
    run ("heard = []; uph.attachAutomationCallback(\"First\", function(index, value) { heard.push(value); }, false);\n"
         "uph.setAutomationValue(0, 0.125);");
    // The value was set in the code that has just run, and the function has not been called by the
    // time that code returns.
    EXPECT_EQ (juce::JSON::toString (get ("heard"), true), "[]");
    // The script thread is waited for in each round, so that a call handed to it can finish before
    // the list is read.
    ASSERT_TRUE (runMessageLoopUntil ("the deferred automation call", [this]
    {
        waitForScriptThread();
        return (int) get ("heard.length") > 0;
    }));
    EXPECT_EQ (juce::JSON::toString (get ("heard"), true), "[0.125]");

    // The attached functions are removed before the slots they belong to, and the data model is
    // cleared last.
    run ("uph.clearAttachedCallbacks();");
    presets().setCustomAutomationData ({});
    presets().setCustomDataModel (nullptr);
}

} // namespace kobu::test
