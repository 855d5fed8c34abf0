// The module handles that the Synth object's look-ups give: which module each finds, the
// common frame of their methods, a handle whose module is gone, and the index access of the
// modulator and MIDI-processor handles.

#include "ModuleHandleTestHelpers.h"

#include "core/modules/ProcessorHelpers.h"
#include "core/presets/MidiControllerAutomationHandler.h"

#include "modules/generators/GlobalModulatorContainer.h"
#include "modules/modulators/MatrixModulator.h"
#include "modules/modulators/VelocityModulator.h"
#include "frontend/controller/JavascriptThreadPool.h"
#include "scripting/api/ScriptingApiSynth.h"
#include "scripting/engine/RootObject.h"
#include "scripting/objects/ScriptingEffect.h"
#include "scripting/objects/ScriptingMidiProcessor.h"
#include "scripting/objects/ScriptingModulator.h"
#include "scripting/objects/ScriptingSynth.h"

#include <optional>
#include <thread>

namespace kobu::test
{

namespace
{
    // One look-up and what its handle must report. The type name is expected even where no module
    // was found, because a failed look-up still returns a handle of its kind and not an undefined
    // value.
    struct LookUpCase
    {
        // The text becomes one element of a script array, so it has to be a single expression.
        const char* expression;
        const char* expectedId;     ///< "" for a handle without a module
        const char* expectedType;
    };

    // Three kinds of miss are covered: an id that does not exist, an id that belongs to a module
    // of another kind, and an index at either side of the valid range. The root has one child, so
    // index 0 is good while -1 and 1 are not.
    const LookUpCase lookUpCases[] = {
        { "Synth.getEffect('Gain')",            "Gain",   "Effect" },
        { "Synth.getEffect('LFO')",             "",       "Effect" },         // not an effect
        { "Synth.getEffect('Nothing')",         "",       "Effect" },
        { "Synth.getModulator('LFO')",          "LFO",    "Modulator" },
        { "Synth.getModulator('Gain')",         "",       "Modulator" },
        { "Synth.getMidiProcessor('Script')",   "Script", "MidiProcessor" },  // the caller itself
        { "Synth.getChildSynth('Root')",        "Root",   "ChildSynth" },     // the owner itself
        { "Synth.getChildSynth('Sine')",        "Sine",   "ChildSynth" },
        { "Synth.getChildSynthByIndex(0)",      "Sine",   "ChildSynth" },
        { "Synth.getChildSynthByIndex(-1)",     "",       "ChildSynth" },
        { "Synth.getChildSynthByIndex(1)",      "",       "ChildSynth" },     // the child count
        { "Synth.getSlotFX('Slot 1')",          "Slot 1", "SlotFX" },
        { "Synth.getSlotFX('Holder')",          "Holder", "SlotFX" },
        { "Synth.getSlotFX('Gain')",            "",       "SlotFX" },
    };

    // The cast gives null both for a value that is no object and for an object of another class,
    // so either case falls through to the text below.
    juce::String typeOf (const juce::var& v)
    {
        if (auto* o = dynamic_cast<ConstScriptingObject*> (v.getObject()))
            return o->getObjectName().toString();

        // This matches no expected type, so a wrong value fails the comparison with a readable
        // message instead of a crash.
        return "not a handle";
    }
}

// All look-ups run in one onInit callback, since they find modules only there, and their handles
// are kept in a script array for the checks that follow.
TEST_F (ModuleHandleTest, LookUpsInOnInitFindTheFirstModuleOfTheirKindById)
{
    juce::String code = "const var found = [";

    // Each element is followed by a comma, the last one too, so the script's array syntax has to
    // accept a trailing comma.
    for (const auto& c : lookUpCases)
        code << c.expression << ", ";

    compileOnInit (code + "];");

    // The array was built in the table's order, so the index of a row is also the index of its
    // handle.
    for (int i = 0; i < (int) std::size (lookUpCases); ++i)
    {
        const auto& c = lookUpCases[i];
        SCOPED_TRACE (c.expression);

        const auto handle = eval ("found[" + juce::String (i) + "]");
        EXPECT_EQ (typeOf (handle), c.expectedType);

        // The slot handle has no getId; its module is read through the handle class. The
        // debugger shows a handle by its module's id, whatever characters the id holds.
        if (auto* h = ScriptingObjects::ScriptingModuleHandle::fromVar (handle))
        {
            // A missing module is turned into an empty string, the same mark that the table uses.
            EXPECT_EQ (h->getModule() != nullptr ? h->getModule()->getId() : juce::String(), c.expectedId);

            if (juce::String (c.expectedId).isNotEmpty())
                EXPECT_EQ (h->getInstanceName().toString(), c.expectedId);
            else
                EXPECT_TRUE (h->getInstanceName().toString().startsWith ("Invalid ")) << h->getInstanceName().toString();
        }
        else
        {
            // This records the failure without leaving the loop, so the remaining rows are still
            // checked.
            ADD_FAILURE() << "no handle";
        }
    }
}

// The loop calls getId from one place in the script on objects of changing classes. If that place
// kept the method or the module it resolved for an earlier object, a later id would be wrong. The
// plain script object in the middle brings in a function of the script's own, and the repeated
// effect and LFO check the return to a class seen before.
TEST_F (ModuleHandleTest, OneCallSiteReachesEachHandlesOwnModuleWhateverClassCameBeforeIt)
{
    // Handles of several classes, two of one class and a script object, through one call.
    compileOnInit ("const var things = [Synth.getEffect('Gain'), Synth.getModulator('LFO'), Synth.getChildSynth('Sine'),"
                   " { getId: function() { return 'plain'; } }, Synth.getEffect('Gain'), Synth.getChildSynth('Root'),"
                   " Synth.getMidiProcessor('Script'), Synth.getModulator('LFO')];"
                   "const var ids = []; for (t in things) ids.push(t.getId());"
                   "const var counts = []; for (i = 0; i < 3; i++) counts.push(things[i].getNumAttributes());");

    // The ids must come out in the order of the array, with "plain" from the script's own
    // function.
    EXPECT_EQ (eval ("ids.join(',')").toString(), "Gain,LFO,Sine,plain,Gain,Root,Script,LFO");

    // The second loop of the script has one call site as well, for the effect, the modulator and
    // the sound generator. Each count is compared with what the module itself reports.
    for (int i = 0; i < 3; ++i)
    {
        auto* h = ScriptingObjects::ScriptingModuleHandle::fromVar (eval ("things[" + juce::String (i) + "]"));
        ASSERT_NE (h, nullptr);
        ASSERT_NE (h->getModule(), nullptr);
        EXPECT_EQ ((int) eval ("counts[" + juce::String (i) + "]"), h->getModule()->getNumAttributes()) << i;
    }
}

// A look-up that succeeds in onInit gives an empty handle once the callback is over. The ids used
// here all exist, even the script's own module, so the empty results come from the time of the
// call and not from a wrong name.
TEST_F (ModuleHandleTest, AfterOnInitTheLookUpsGiveHandlesWithoutAModuleAndNoError)
{
    compileOnInit ("const var fx = Synth.getEffect('Gain');");

    // Each call chains a method onto the look-up, which also shows that a handle object comes
    // back: a void value has no such method.
    for (const auto* expression : { "Synth.getEffect('Gain').getId()", "Synth.getModulator('LFO').getId()",
                                    "Synth.getChildSynth('Sine').getId()", "Synth.getMidiProcessor('Script').getId()",
                                    "Synth.getSlotFX('Slot 1').getCurrentEffectId()" })
        EXPECT_EQ (eval (expression).toString(), "") << expression;

    // The two lists give a void value there, neither undefined nor an empty array.
    EXPECT_TRUE (eval ("Synth.getAllEffects('.*')").isVoid());
    EXPECT_TRUE (eval ("Synth.getIdList('Simple Gain')").isVoid());

    // The handle taken in onInit still works.
    EXPECT_EQ (eval ("fx.getId()").toString(), "Gain");
    // An empty console shows that the late look-ups did not write a message either.
    EXPECT_EQ (takeConsole(), "");
}

// The effect and modulator lists match a pattern against the ids, while getIdList takes the name
// of a module type and returns ids as text. "Slot" finds both slots by a part of their ids, and
// "^LF" is tied to the start. The single "(" is no valid regular expression and gives an empty
// array rather than an error.
TEST_F (ModuleHandleTest, ListsByPatternAndTypeNameFollowTheWalk)
{
    compileOnInit ("const var effects = Synth.getAllEffects('Slot');\n"
                   "const var ids = [];\n"
                   "for (e in effects) ids.push(e.getId());\n"
                   "const var gains = Synth.getIdList('Simple Gain');\n"
                   "const var mods = Synth.getAllModulators('^LF');\n"
                   "const var none = Synth.getAllEffects('(');\n");

    // The order of the results matters as well: the slots come in the order in which the walk
    // through the modules meets them.
    EXPECT_EQ (eval ("ids.length"), juce::var (2));
    EXPECT_EQ (eval ("ids[0]").toString(), "Slot 1");
    EXPECT_EQ (eval ("ids[1]").toString(), "Slot 2");
    EXPECT_EQ (eval ("gains[0]").toString(), "Gain");
    EXPECT_EQ (eval ("gains.length"), juce::var (1));
    EXPECT_EQ (eval ("mods[0].getId()").toString(), "LFO");
    EXPECT_EQ (eval ("none.length"), juce::var (0));
    // Unlike the look-ups, the child count can be read after onInit.
    EXPECT_EQ (eval ("Synth.getNumChildSynths()"), juce::var (1));
}

TEST_F (ModuleHandleTest, AttributeConstantsSetTheAttributeAsAFloat)
{
    compileOnInit ("const var fx = Synth.getEffect('Gain');");

    // The handle offers each attribute's index as a constant under the attribute's name. The
    // script's number is a double, and the module stores it as a float, so the checks compare in
    // float precision.
    eval ("fx.setAttribute(fx.Gain, -6.1)");
    EXPECT_FLOAT_EQ (gain->getAttribute (GainEffect::Gain), -6.1f);
    EXPECT_FLOAT_EQ ((float) (double) eval ("fx.getAttribute(fx.Gain)"), gain->getAttribute (GainEffect::Gain));
    EXPECT_EQ (eval ("fx.Gain"), juce::var ((int) GainEffect::Gain));
    EXPECT_EQ (eval ("fx.getAttributeId(fx.Gain)").toString(), "Gain");
    EXPECT_EQ (eval ("fx.getAttributeIndex('Width')"), juce::var ((int) GainEffect::Width));
    // An unknown name gives -1, not 0, since 0 is the index of a real attribute.
    EXPECT_EQ (eval ("fx.getAttributeIndex('NoSuchThing')"), juce::var (-1));
    EXPECT_EQ (eval ("fx.getNumAttributes()"), juce::var (gain->getNumAttributes()));

    // Bypassing through the handle is checked on the module and then read back through the handle.
    eval ("fx.setBypassed(true)");
    EXPECT_TRUE (gain->isBypassed());
    EXPECT_TRUE ((bool) eval ("fx.isBypassed()"));
}

// The handles are taken while the modules exist, and the modules are deleted afterwards. From then
// on each method has to notice the loss and return a neutral value of its usual type, so a running
// script goes on.
TEST_F (ModuleHandleTest, AHandleWhoseModuleWasRemovedGivesNeutralResultsWithoutAnError)
{
    compileOnInit ("const var fx = Synth.getEffect('Gain');\n"
                   "const var mod = Synth.getModulator('LFO');\n"
                   "const var mp = Synth.getMidiProcessor('Script');\n");

    // After these two calls the fixture's pointers "gain" and "lfo" point to deleted modules, so
    // the rest of the test reaches them only through the script's handles.
    removeAndDelete (root->getEffectChain(), gain);
    removeAndDelete (sine->getGainChain(), lfo);

    struct Neutral { const char* expression; juce::var expected; };

    // The neutral value is an empty text for ids, types and states, 0 for numbers, false for flags
    // and -1 for an attribute's index.
    const Neutral cases[] = {
        { "fx.getId()",                  "" },
        { "fx.exportState()",            "" },
        { "fx.getAttribute(0)",          0 },
        { "fx.getAttributeIndex('Gain')", -1 },
        { "fx.isBypassed()",             false },
        { "fx.getNumAttributes()",       0 },
        { "fx.getCurrentLevel(true)",    0 },
        { "fx.getCurrentLevel(false)",   0 },
        { "mod.getId()",                 "" },
        { "mod.getIntensity()",          0 },
        { "mod.getType()",               "" },
    };

    // The values are compared with the == of juce::var, which compares numbers by value, so an int
    // 0 also matches a 0.0.
    for (const auto& c : cases)
        EXPECT_TRUE (eval (c.expression) == c.expected) << c.expression;

    // Methods that only change something have no neutral value to give; they do nothing and return
    // undefined.
    for (const auto* call : { "fx.setAttribute(0, 1.0)", "fx.setBypassed(true)", "fx.restoreState('abc')", "mod.setIntensity(0.5)" })
        EXPECT_TRUE (eval (call).isUndefined()) << call;

    // The chain methods give no handle at all.
    for (const auto* call : { "fx.getModulatorChain(0)", "mod.getModulatorChain(0)", "fx.addModulator(0, 'LFO', 'X')",
                              "mod.addGlobalModulator(0, mod, 'X')" })
        EXPECT_FALSE (eval (call).isObject()) << call;

    // Resolving a name on a modulator handle without its module is the one error.
    juce::String error;
    // The error is taken through the second argument, so it can be checked here without ending the
    // test.
    eval ("mod['Frequency']", &error);
    EXPECT_TRUE (error.contains ("Modulator does not exist")) << error;

    // The debugger's texts are not reachable from a script, so the handle object itself is asked.
    auto* handle = dynamic_cast<ScriptingObjects::ScriptingModulator*> (eval ("mod").getObject());
    ASSERT_NE (handle, nullptr);
    EXPECT_EQ (handle->getDisplayName(), "Invalid");
    EXPECT_EQ (handle->getValueText(), "0.0");
    EXPECT_FALSE (handle->ensureObjectExists());
    // The one error above was returned to the caller and left no line in the console.
    EXPECT_EQ (takeConsole(), "");
}

// The same rule for the other two kinds of handle. The test adds a sound generator and a script
// processor of its own, so the modules that the fixture and the running script need stay in place.
TEST_F (ModuleHandleTest, GoneSoundGeneratorAndMidiProcessorHandlesStayQuiet)
{
    // The root takes the generator into its child list in the next line; the plain pointer is kept
    // just for the removal below.
    auto* second = new SineSynth (&mc, "Second", 4);
    root->getHandler()->add (second, nullptr);
    auto* other = addScriptProcessor ("Other");

    compileOnInit ("const var synth = Synth.getChildSynth('Second');\n"
                   "const var other = Synth.getMidiProcessor('Other');\n");

    // The handles must already be resolved at this point, so the removal comes after the compile.
    removeAndDelete (root.get(), second);
    removeAndDelete (root->getMidiProcessorChain(), other);

    struct Quiet { const char* expression; juce::var expected; };

    // Asking the gone generator for a child still gives a handle, not a void value; otherwise the
    // getId chained to it would fail.
    const Quiet cases[] = {
        { "synth.getId()",                              "" },
        { "synth.getAttribute(0)",                      0 },
        { "synth.getChildSynthByIndex(0).getId()",      "" },
        { "synth.exportState()",                        "" },
        { "other.getId()",                              "" },
        { "other.getAttributeIndex('Knob')",            -1 },
        { "other.exportScriptControls()",               "" },
        { "other['Knob']",                              0 },    // the name resolves to -1
    };

    for (const auto& c : cases)
        EXPECT_TRUE (eval (c.expression) == c.expected) << c.expression << ": " << eval (c.expression).toString();

    // Writing through a name that resolves to -1 and restoring an empty text must both be ignored
    // without a message.
    eval ("other['Knob'] = 5");
    eval ("other.restoreScriptControls('')");

    auto* synthHandle = dynamic_cast<ScriptingObjects::ScriptingSynth*> (eval ("synth").getObject());
    auto* otherHandle = dynamic_cast<ScriptingObjects::ScriptingMidiProcessor*> (eval ("other").getObject());
    ASSERT_NE (synthHandle, nullptr);
    ASSERT_NE (otherHandle, nullptr);
    EXPECT_EQ (synthHandle->getDisplayName(), "Invalid");
    // The value text still has its usual form, with a count of 0 in place of the lost module's.
    EXPECT_EQ (synthHandle->getValueText(), "0 voices");
    EXPECT_EQ (otherHandle->getDisplayName(), "Invalid");
    EXPECT_EQ (otherHandle->getCachedIndex ("Knob"), -1);
    EXPECT_EQ (takeConsole(), "");
}

// The handles read the meters that the modules fill while they process audio. For the effect the
// argument picks the channel: true reads display value 1 and false reads display value 3, which
// are the output values.
TEST_F (ModuleHandleTest, CurrentLevelsAreTheOutputValuesOfTheModulesMeters)
{
    compileOnInit ("const var fx = Synth.getEffect('Gain');\n"
                   "const var mod = Synth.getModulator('LFO');\n");

    // The meters are filled by rendering, so without these blocks there would be nothing to
    // compare.
    renderBlocks (20, true);

    // Without these two checks the comparisons below could pass with 0 on both sides.
    ASSERT_GT (lfo->getDisplayValue (1), 0.0f) << "the LFO did not run";
    ASSERT_GT (gain->getDisplayValue (1), 0.0f) << "the gain effect heard nothing";

    EXPECT_FLOAT_EQ ((float) (double) eval ("mod.getCurrentLevel()"), lfo->getDisplayValue (1));
    EXPECT_FLOAT_EQ ((float) (double) eval ("fx.getCurrentLevel(true)"), gain->getDisplayValue (1));
    EXPECT_FLOAT_EQ ((float) (double) eval ("fx.getCurrentLevel(false)"), gain->getDisplayValue (3));
}

TEST_F (ModuleHandleTest, IndexAccessOnAModulatorReadsAndWritesTheAttributeByName)
{
    compileOnInit ("const var mod = Synth.getModulator('LFO');\n"
                   "const var mp = Synth.getMidiProcessor('Script');\n");

    // The value that the attribute has, not a fixed 1.0.
    lfo->setAttribute (LfoModulator::Frequency, 3.5f, dispatch::dontDispatch);
    // 3.5 and 2.25 have exact float representations, so they survive the way from double to float
    // and back and can be compared without a tolerance.
    EXPECT_EQ (eval ("mod['Frequency']"), juce::var (3.5));

    eval ("mod['Frequency'] = 2.25");
    EXPECT_EQ (lfo->getAttribute (LfoModulator::Frequency), 2.25f);

    // A name without an attribute must not land on another one; the frequency, which was just set,
    // would show it.
    eval ("mod['NoSuchThing'] = 5");
    EXPECT_EQ (lfo->getAttribute (LfoModulator::Frequency), 2.25f);
}

// A state taken from one effect is applied to another of the same type. The attributes move over,
// but the id has to stay, because scripts find a module by it.
TEST_F (ModuleHandleTest, ExportedStateRestoresAnotherModuleWhichKeepsItsId)
{
    auto* other = addEffect (new GainEffect (&mc, "Other"));
    // The width is changed before the export, so the other effect can only get 150 from the
    // exported text.
    gain->setAttribute (GainEffect::Width, 150.0f, dispatch::dontDispatch);

    compileOnInit ("const var fx = Synth.getEffect('Gain');\n"
                   "const var o = Synth.getEffect('Other');\n");

    eval ("o.restoreState(fx.exportState())");
    EXPECT_EQ (other->getAttribute (GainEffect::Width), 150.0f);
    EXPECT_EQ (other->getId(), "Other");

    // Texts that are no state change nothing.
    other->setAttribute (GainEffect::Width, 50.0f, dispatch::dontDispatch);

    // The width was set to 50 before this loop, so a reset to the default or to the exported 150
    // would be seen. The texts cover an empty one, one without the size in front, a negative size,
    // a size above the largest 32-bit int (2147483647), and a well-formed text whose bytes are no
    // state.
    for (const auto* text : { "", "abc", "-1.abc", "3000000000.abc", "12.AAAA" })
    {
        eval ("o.restoreState('" + juce::String (text) + "')");
        EXPECT_EQ (other->getAttribute (GainEffect::Width), 50.0f) << text;
        EXPECT_EQ (other->getId(), "Other");
    }

    // A gain effect has no script and therefore no controls, so the export gives an empty text.
    EXPECT_EQ (eval ("fx.exportScriptControls()").toString(), "");
}

// A nested container is of the same class as the instrument's root, but restoring it must not
// touch settings that belong to the whole instrument. MPE is switched on before the state is
// taken, and it must still be on after the restore.
TEST_F (ModuleHandleTest, RestoringANestedContainersStateKeepsTheInstrumentsMpeSetUp)
{
    auto* container = new ModulatorSynthChain (&mc, "Container", 8);
    root->getHandler()->add (container, nullptr);

    auto& mpe = mc.getMidiControllerAutomationHandler().getMPEData();
    mpe.enableMpe (true);
    // The pending messages are run before the check, so the switch has settled before anything is
    // exported.
    dispatchPendingMessages();
    ASSERT_TRUE (mpe.isMpeEnabled());

    compileOnInit ("const var c = Synth.getChildSynth('Container');\n"
                   "const var state = c.exportState();\n");

    // The state is restored (the gain comes back), and only the container's own state: the
    // MPE set-up belongs to the instrument and stays as it is.
    container->setAttribute (ModulatorSynth::Gain, 0.25f, dispatch::dontDispatch);
    // The gain was changed to 0.25 after the export. Its return to 1.0 proves that the restore
    // really ran, without which the MPE checks would say nothing.
    eval ("c.restoreState(state)");
    dispatchPendingMessages();

    EXPECT_FLOAT_EQ (container->getAttribute (ModulatorSynth::Gain), 1.0f);
    // The setting is read in both places that report it, its own data object and the main
    // controller.
    EXPECT_TRUE (mpe.isMpeEnabled());
    EXPECT_TRUE (mc.isMpeEnabled());
}

// A script may run only for a limited time, and waiting for voices to end must not count towards
// it. The helper keeps the voices from being killed, so each call waits for its longest time. The
// script then runs a short loop, which could not finish if the wait had used up the limit.
TEST_F (ModuleHandleTest, AWaitForTheVoicesIsNotTheScriptsTime)
{
    compileOnInit ("const var fx = Synth.getEffect('Gain');\n"
                   "const var state = fx.exportState();\n"
                   "const var sineHandle = Synth.getChildSynth('Sine');\n"
                   "var n = 0;\n");

    // Each call waits for the voices as long as it may, longer than the script may run: an
    // effect's restore, and the additions through the module handler.
    const char* const calls[] = { "fx.restoreState(state)",
                                  "Synth.addEffect('SimpleGain', 'Added', -1)",
                                  "sineHandle.addModulator(1, 'LFO', 'Added LFO')" };

    for (const auto* call : calls)
    {
        // The counter is reset after the call under test, so a result of 0 + 1 + ... + 99 = 4950
        // shows that this round's script went on to its end after the wait.
        const auto run = runWhileTheVoicesAreNeverKilled (juce::String (call) + "; n = 0; for (i = 0; i < 100; i++) n += i;");

        ASSERT_TRUE (run.result.has_value()) << call;
        // If the call returned sooner than the limit, the round would prove nothing about the
        // waiting time, so the wait itself is checked first.
        EXPECT_GT (run.took, timeLimitOfTimedRuns) << call << " did not wait for the voices";
        EXPECT_TRUE (run.result->wasOk()) << call << ": " << run.result->getErrorMessage();
        EXPECT_EQ (eval ("n"), juce::var (4950)) << call;
    }

    // Both additions must have taken place although the wait for the voices ran out.
    EXPECT_NE (ProcessorHelpers::getFirstProcessorWithId (root.get(), "Added"), nullptr);
    EXPECT_NE (ProcessorHelpers::getFirstProcessorWithId (root.get(), "Added LFO"), nullptr);
}

TEST_F (ModuleHandleTest, ScriptParametersMapTheControlsOfAScriptModuleToTheirIndexes)
{
    compileOnInit ("Content.addKnob('Knob1', 0, 0);\n"
                   "Content.addButton('Button1', 0, 50);\n"
                   "const var self = Synth.getMidiProcessor('Script');\n"
                   "const var fx = Synth.getEffect('Gain');\n");

    // The indexes follow the order in which onInit adds the controls: the knob is 0 and the button
    // 1.
    EXPECT_EQ (eval ("self.ScriptParameters.Knob1"), juce::var (0));
    EXPECT_EQ (eval ("self.ScriptParameters.Button1"), juce::var (1));
    // A module without a script still has the object, only with no entries, so a script can look
    // into it without testing for its existence.
    auto* fxParameters = eval ("fx.ScriptParameters").getDynamicObject();
    ASSERT_NE (fxParameters, nullptr);
    EXPECT_EQ (fxParameters->getProperties().size(), 0);

    // The controls' values travel as state text.
    eval ("Content.getComponent('Knob1').setValue(0.75)");
    const auto controls = eval ("self.exportScriptControls()").toString();
    EXPECT_TRUE (controls.isNotEmpty());
    // The knob is moved away from the exported value first, so that only the restore can bring
    // back 0.75.
    eval ("Content.getComponent('Knob1').setValue(0.25)");
    // The state text is pasted into a literal in single quotes, which works because the text holds
    // no quote.
    eval ("self.restoreScriptControls('" + controls + "')");
    EXPECT_EQ (eval ("Content.getComponent('Knob1').getValue()"), juce::var (0.75));
}

// Script effects have controls like script processors. The test gives two of them the same knob
// and moves its value from one to the other, first with the helpers for modules and then with the
// script handles, which must produce the same text.
TEST_F (ModuleHandleTest, AScriptEffectsControlsTravelAsStateText)
{
    auto* second = addEffect (new JavascriptMasterEffect (&mc, "Holder 2"));

    for (auto* fx : { holder, second })
    {
        fx->getSnippet (0)->replaceContentWithoutUndo ("const var Knob = Content.addKnob('Knob', 0, 0);\n");
        // The compile reports its result later through the callback. The empty optional tells "not
        // finished" from "failed", and since the callback writes to it by reference, the loop has
        // to wait before this variable goes out of scope.
        std::optional<JavascriptProcessor::SnippetResult> outcome;
        fx->compileScript ([&outcome] (const JavascriptProcessor::SnippetResult& r) { outcome = r; });
        ASSERT_TRUE (runMessageLoopUntil ("the effect's compile", [&outcome] { return outcome.has_value(); }));
        ASSERT_TRUE (outcome->r.wasOk()) << outcome->r.getErrorMessage();
    }

    // The knob is looked up at each use instead of being stored once.
    const auto knobOf = [] (JavascriptMasterEffect* fx) { return fx->getScriptingContent()->getComponent (juce::Identifier ("Knob")); };
    ASSERT_NE (knobOf (holder), nullptr);
    ASSERT_NE (knobOf (second), nullptr);

    // The module helpers write and read the controls of any script module.
    knobOf (holder)->setValue (0.75);
    // The last argument limits the export to the script's controls, which is why the decoded state
    // has the type "Content" and not that of a whole module.
    const auto text = ProcessorHelpers::exportStateAsBase64 (holder, true);
    EXPECT_EQ (ProcessorHelpers::decodeStateFromBase64 (text).getType(), juce::Identifier ("Content"));
    ASSERT_TRUE (ProcessorHelpers::restoreStateFromBase64 (second, text, true));
    EXPECT_EQ (knobOf (second)->getValue(), juce::var (0.75));
    // Only the controls were replaced, so the second effect keeps its id.
    EXPECT_EQ (second->getId(), "Holder 2");

    // The script handles' texts are the same.
    compileOnInit ("const var fx = Synth.getEffect('Holder');\nconst var other = Synth.getEffect('Holder 2');\n");
    // A value other than the 0.75 used above makes sure that the second transfer has something to
    // change.
    knobOf (holder)->setValue (0.25);
    EXPECT_EQ (eval ("fx.exportScriptControls()").toString(), ProcessorHelpers::exportStateAsBase64 (holder, true));
    eval ("other.restoreScriptControls(fx.exportScriptControls())");
    EXPECT_EQ (knobOf (second)->getValue(), juce::var (0.25));

    // A text that is no state changes nothing.
    EXPECT_FALSE (ProcessorHelpers::restoreStateFromBase64 (second, "12.AAAA", true));
    // The refused text must leave the knob at the value of the last good restore.
    EXPECT_EQ (knobOf (second)->getValue(), juce::var (0.25));
}

//==============================================================================
TEST_F (ModuleHandleTest, RemovingAnEffectOnAnAudioThreadIsRefusedAndTheModuleStays)
{
    compileOnInit ("const var fx = Synth.getEffect('Gain');\n"
                   "const var mod = Synth.getModulator('LFO');\n");

    // The removal is called on the C++ object directly, so it runs on the test's own thread below
    // and not through the script engine.
    auto* synth = script->getSynthObject();
    ASSERT_NE (synth, nullptr);
    // The handles are fetched here, before the thread starts, so that no script is evaluated while
    // the thread is registered as an audio thread.
    const auto fx = eval ("fx");
    const auto mod = eval ("mod");

    juce::String thrown;

    std::thread audio ([&]
    {
        const auto id = juce::Thread::getCurrentThreadId();
        // The refusal depends on the calling thread's id, so registering this id is enough to make
        // the thread count as an audio thread.
        mc.getEngineLocks().addAudioThread (id);

        // The error is thrown as a juce::String. It has to be caught inside the thread, since an
        // exception that leaves a std::thread's function ends the program.
        try                                 { synth->removeEffect (fx); }
        catch (const juce::String& text)    { thrown = text; }

        // The id is taken out before the thread ends, because the system may give it to a later
        // thread.
        mc.getEngineLocks().removeAudioThread (id);
    });

    // Joining comes before "thrown" is read, so the two threads do not use the string at the same
    // time.
    audio.join();

    EXPECT_EQ (thrown, "Effects can't be removed from the audio thread!");
    EXPECT_EQ (root->getEffectChain()->getHandler()->getProcessor (0), gain);

    // Elsewhere the removal goes through the module handling; the handle then turns invalid.
    EXPECT_FALSE ((bool) eval ("Synth.removeEffect(mod)"));
    // The call answers true once the removal is accepted. The module is deleted later through the
    // message loop, so the next line waits until the handle has lost its id.
    EXPECT_TRUE ((bool) eval ("Synth.removeEffect(fx)"));
    EXPECT_TRUE (runMessageLoopUntil ("the effect to be deleted", [this] { return eval ("fx.getId()").toString().isEmpty(); }));
    EXPECT_EQ (root->getEffectChain()->getHandler()->getNumProcessors(), 3);
}

} // namespace kobu::test

//==============================================================================
namespace kobu::test
{

// Chains are addressed by their child index in the sound generator. Index 1 is the gain chain,
// while 3 and 5 are no modulator chains. For those, addModulator gives a void value, but
// getModulatorChain gives a handle without a module.
TEST_F (ModuleHandleTest, ModulatorChainsTakeNewModulatorsThroughTheHandles)
{
    // The fixture's chain may already hold modulators, so the test compares with this count
    // instead of a fixed number.
    const auto numBefore = sine->getGainChain()->getHandler()->getNumProcessors();

    compileOnInit ("const var sineHandle = Synth.getChildSynth('Sine');\n"
                   "const var added = sineHandle.addModulator(1, 'LFO', 'Added LFO');\n"
                   "const var again = sineHandle.addModulator(1, 'SimpleEnvelope', 'Added LFO');\n"
                   "const var notAChain = sineHandle.addModulator(3, 'LFO', 'X');\n"
                   "const var outside = sineHandle.addModulator(5, 'LFO', 'X');\n"
                   "const var gainChain = sineHandle.getModulatorChain(1);\n"
                   "const var noChain = sineHandle.getModulatorChain(3);\n");

    auto* gainChain = sine->getGainChain();
    EXPECT_EQ (eval ("added.getId()").toString(), "Added LFO");
    EXPECT_EQ (eval ("again.getType()").toString(), "LFO") << "the chain's modulator of that id";
    // Two of the add calls succeeded but only one module was made: an id that the chain already
    // has returns the existing LFO, whatever type was asked for.
    EXPECT_EQ (gainChain->getHandler()->getNumProcessors(), numBefore + 1);
    EXPECT_TRUE (eval ("notAChain").isVoid());
    EXPECT_TRUE (eval ("outside").isVoid());
    EXPECT_EQ (eval ("gainChain.getId()").toString(), gainChain->getId());
    EXPECT_EQ (eval ("noChain.getId()").toString(), "");
}

// Scripts give pitch intensities in semitones, while the module stores them as a part of an
// octave: -6 becomes -6 / 12 = -0.5, and 24 is limited to 1.0. Gain intensities are stored as they
// are, limited to 0..1, so -0.5 becomes 0 and 3 becomes 1.
TEST_F (ModuleHandleTest, IntensitiesAndInitialValuesFollowTheModeOfTheModulation)
{
    auto* pitchLfo = new LfoModulator (&mc, "Pitch LFO", Modulation::Pitch);
    sine->getPitchChain()->getHandler()->add (pitchLfo, nullptr);

    compileOnInit ("const var pitch = Synth.getModulator('Pitch LFO');\n"
                   "const var gain = Synth.getModulator('LFO');\n"
                   "const var sineHandle = Synth.getChildSynth('Sine');\n");

    struct IntensityCase { const char* call; Modulation* target; float stored; };

    const IntensityCase cases[] = {
        { "pitch.setIntensity(24)",  pitchLfo, 1.0f },
        { "pitch.setIntensity(-6)",  pitchLfo, -0.5f },
        { "gain.setIntensity(-0.5)", lfo,      0.0f },
        { "gain.setIntensity(0.25)", lfo,      0.25f },
        { "gain.setIntensity(3)",    lfo,      1.0f },
    };

    for (const auto& c : cases)
    {
        eval (c.call);
        EXPECT_EQ (c.target->getIntensity(), c.stored) << c.call;
    }

    // The last pitch row left -0.5, so the intensity is set again. It reads back as 12 semitones,
    // the limit, and not as the 24 passed in.
    eval ("pitch.setIntensity(24)");
    EXPECT_EQ (eval ("pitch.getIntensity()"), juce::var (12.0));

    // An initial pitch value is given in semitones too but stored as a frequency ratio: 12
    // semitones are 2^(12 / 12) = 2.0.
    eval ("sineHandle.setModulationInitialValue(2, 12)");
    EXPECT_TRUE (sine->getPitchChain()->hasExplicitInitialValue());
    EXPECT_EQ (sine->getPitchChain()->getInitialValue(), 2.0f);

    // 1.0 leaves a gain unchanged, so it does not count as an explicit initial value.
    eval ("sineHandle.setModulationInitialValue(1, 1.0)");
    EXPECT_FALSE (sine->getGainChain()->hasExplicitInitialValue());

    // Index 3 is no modulator chain; the call must pass without a message.
    eval ("sineHandle.setModulationInitialValue(3, 0.5)");
    EXPECT_EQ (takeConsole(), "");
}

// Here the chain and the modulator are both given by index, and the attribute number selects the
// target: -12 is the intensity, -13 the bypass state and 0 upwards the modulator's own attributes.
// Pitch intensities are again semitones, so 12 is stored as 1.0.
TEST_F (ModuleHandleTest, SynthSetsModulatorAttributesBypassAndIntensityByChainIndex)
{
    // The script's owner is the root chain: its gain and pitch chains take one LFO each.
    auto* gainLfo = new LfoModulator (&mc, "Root Gain LFO", Modulation::Gain);
    auto* pitchLfo = new LfoModulator (&mc, "Root Pitch LFO", Modulation::Pitch);
    root->getGainChain()->getHandler()->add (gainLfo, nullptr);
    root->getPitchChain()->getHandler()->add (pitchLfo, nullptr);
    // Each LFO was added at the end of its chain, so its index is the last one, however many
    // modulators the chain had before.
    const auto g = root->getGainChain()->getHandler()->getNumProcessors() - 1;
    const auto p = root->getPitchChain()->getHandler()->getNumProcessors() - 1;

    // The script has nothing to set up, but it must be compiled before the calls below can be
    // evaluated.
    compileOnInit ("");

    // The reader is a function because the value has to be fetched after the call, and from a
    // different module or property in each row.
    struct Case { juce::String call; std::function<float()> read; float expected; };

    const Case cases[] = {
        { "Synth.setModulatorAttribute(2, P, -12, 12)",  [&] { return pitchLfo->getIntensity(); }, 1.0f },   // an octave up
        { "Synth.setModulatorAttribute(2, P, -12, 24)",  [&] { return pitchLfo->getIntensity(); }, 1.0f },   // limited to an octave
        { "Synth.setModulatorAttribute(2, P, -12, -6)",  [&] { return pitchLfo->getIntensity(); }, -0.5f },
        { "Synth.setModulatorAttribute(1, G, -12, 0.25)", [&] { return gainLfo->getIntensity(); }, 0.25f },
        { "Synth.setModulatorAttribute(1, G, -13, 1)",   [&] { return gainLfo->isBypassed() ? 1.0f : 0.0f; }, 1.0f },
        { "Synth.setModulatorAttribute(1, G, -13, 0.5)", [&] { return gainLfo->isBypassed() ? 1.0f : 0.0f; }, 0.0f },
        { "Synth.setModulatorAttribute(1, G, 0, 3.5)",   [&] { return gainLfo->getAttribute (0); }, 3.5f },
    };

    for (const auto& c : cases)
    {
        // The capitals P and G stand for the two indexes. The replacement is case-sensitive, and
        // the calls contain no other capital P or G.
        eval (c.call.replace ("P", juce::String (p)).replace ("G", juce::String (g)));
        EXPECT_EQ (c.read(), c.expected) << c.call;
    }

    // Wrong chains and indexes change nothing and raise no error.
    eval ("Synth.setModulatorAttribute(3, 0, 0, 1)");
    // Index 99 is past the end of the gain chain. The LFO's attribute 0 must still have the 3.5 of
    // the last row.
    eval ("Synth.setModulatorAttribute(1, 99, 0, 1)");
    EXPECT_EQ (gainLfo->getAttribute (0), 3.5f);
}

TEST_F (ModuleHandleTest, EffectChainOrderProcessesTheNamedEffectsAndBypassesTheOthers)
{
    auto* chain = sine->getEffectChain();

    // The ids A to D stand for the chain positions 0 to 3, which the orders below refer to.
    for (auto* id : { "A", "B", "C", "D" })
        chain->getHandler()->add (new GainEffect (&mc, id), nullptr);

    compileOnInit ("const var sineHandle = Synth.getChildSynth('Sine');\n");

    // "order" lists the effects as they are processed, while "bypassed" goes by their place in the
    // chain, which a custom order does not change.
    struct Case { const char* arguments; juce::StringArray order; std::vector<bool> bypassed; };

    // With the range [1, 3], A before it and D from its end stay, and the order [2] puts C in
    // between, so B is left out and bypassed. An effect can be named again, as B in the third row.
    // A text is no range, and the indexes 9 and -1 are dropped, which leaves D alone.
    const Case cases[] = {
        { "true, [0, 0], [2, 0]", { "C", "A" },                { false, true, false, true } },
        { "true, [1, 3], [2]",    { "A", "C", "D" },           { false, true, false, false } },
        { "true, [3, 1], [1]",    { "A", "B", "C", "B" },      { false, false, false, true } },   // end is at least start
        { "true, 'no range', [3, 9, -1]", { "D" },             { true, true, true, false } },
    };

    // The rows share one chain, so each call must also switch effects back on that the row before
    // had bypassed.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.arguments);
        eval (juce::String ("sineHandle.setEffectChainOrder(") + c.arguments + ")");

        juce::StringArray ids;

        for (auto* fx : chain->getCustomMasterOrder())
            ids.add (fx->getId());

        EXPECT_TRUE (chain->isUsingCustomMasterOrder());
        EXPECT_EQ (ids, c.order);

        for (int i = 0; i < 4; ++i)
            EXPECT_EQ (chain->getAllEffects()[i]->isBypassed(), c.bypassed[(size_t) i]) << i;
    }

    // An order that is no array switches the custom order off.
    eval ("sineHandle.setEffectChainOrder(false, [0, 0], 0)");
    // Leaving the custom order is checked by its flag, and the console must have stayed empty for
    // the odd arguments as well.
    EXPECT_FALSE (chain->isUsingCustomMasterOrder());
    EXPECT_EQ (takeConsole(), "");
}

// A global modulator lives in a container, and other chains take readers that follow it. The
// handles must choose the reader's class by the kind of source, refuse arguments that are no
// handle or no chain, and let a reader change its source later.
TEST_F (ModuleHandleTest, GlobalModulatorsAreAddedAndConnectedThroughTheHandles)
{
    auto* container = new GlobalModulatorContainer (&mc, "Globals", 8);
    root->getHandler()->add (container, nullptr);

    for (auto* id : { "Global LFO", "Other LFO" })
        container->getModulatorChain()->getHandler()->add (new LfoModulator (&mc, id, Modulation::Raw), nullptr);

    container->getModulatorChain()->getHandler()->add (new VelocityModulator (&mc, "Global Vel", 8, Modulation::Raw), nullptr);
    auto* gainChain = sine->getGainChain()->getHandler();
    // The count is taken before the script runs, so the wait below can tell when all the readers
    // have arrived.
    const auto numBefore = gainChain->getNumProcessors();

    // The gain chain (child 1) of the sine generator takes one reader of each kind.
    compileOnInit ("const var sineHandle = Synth.getChildSynth('Sine');\n"
                   "const var globalLfo = Synth.getModulator('Global LFO');\n"
                   "const var plainLfo = Synth.getModulator('LFO');\n"
                   "const var follows = sineHandle.addGlobalModulator(1, globalLfo, 'Follows LFO');\n"
                   "const var fixed = sineHandle.addStaticGlobalModulator(1, globalLfo, 'Static LFO');\n"
                   "const var vel = sineHandle.addGlobalModulator(1, Synth.getModulator('Global Vel'), 'Follows Vel');\n"
                   "const var notAHandle = sineHandle.addGlobalModulator(1, 'Global LFO', 'Nope');\n"
                   "const var notAChain = sineHandle.addGlobalModulator(7, globalLfo, 'Nope');\n");

    // The LFO gives a time-variant reader, the static call its static form, and the velocity
    // modulator a voice-start reader.
    EXPECT_EQ (eval ("follows.getType()").toString(), "GlobalTimeVariantModulator");
    EXPECT_EQ (eval ("fixed.getType()").toString(), "GlobalStaticTimeVariantModulator");
    EXPECT_EQ (eval ("vel.getType()").toString(), "GlobalVoiceStartModulator");
    EXPECT_TRUE (eval ("notAHandle").isVoid());
    EXPECT_TRUE (eval ("notAChain").isVoid());
    // The readers join the chain with a delay, so the test waits. The calls with a text or a wrong
    // chain index must add nothing, which leaves exactly three.
    EXPECT_TRUE (waitUntil ("the readers to join the chain", [&] { return gainChain->getNumProcessors() == numBefore + 3; }));

    // A reader names its source as the container's id and the modulator's id with a colon between
    // them.
    EXPECT_EQ (eval ("follows.getGlobalModulatorId()").toString(), "Globals:Global LFO");
    EXPECT_EQ (eval ("vel.getGlobalModulatorId()").toString(), "Globals:Global Vel");
    EXPECT_EQ (eval ("plainLfo.getGlobalModulatorId()").toString(), "");

    // A reader switches its source; an LFO is no reader.
    EXPECT_EQ (eval ("fixed.connectToGlobalModulator('Globals', 'Other LFO')"), juce::var (true));
    // The new source is read back, because a return value of true alone would not show that the
    // connection changed.
    EXPECT_EQ (eval ("fixed.getGlobalModulatorId()").toString(), "Globals:Other LFO");
    EXPECT_EQ (eval ("plainLfo.connectToGlobalModulator('Globals', 'Global LFO')"), juce::var (false));

    // A source outside a container stops the script with the module handler's error.
    setCallback (Callback::onInit, "Synth.getChildSynth('Sine').addGlobalModulator(1, Synth.getModulator('LFO'), 'Nope');");
    // The failing call gets a compile of its own, since the error ends onInit. The fixture's LFO
    // is a real modulator, but it sits in the sine generator's gain chain and not in a container.
    const auto r = compile();
    EXPECT_TRUE (r.r.getErrorMessage().contains ("The modulator you passed in is not a global modulator")) << r.r.getErrorMessage();
}

// The properties set on a matrix modulator's handle are stored in the container under the
// modulator's id. The same call on a plain LFO must leave no entry.
TEST_F (ModuleHandleTest, MatrixPropertiesReachTheContainersTargetSettings)
{
    auto* container = new GlobalModulatorContainer (&mc, "Globals", 8);
    root->getHandler()->add (container, nullptr);
    sine->getGainChain()->getHandler()->add (new MatrixModulator (&mc, "Matrix", 8, Modulation::Gain), nullptr);

    // The listener counts the announcements and keeps the last id. The broadcaster needs an object
    // that can be weakly referenced, hence the macro.
    struct Watcher
    {
        int announced = 0;
        juce::String id;
        JUCE_DECLARE_WEAK_REFERENCEABLE (Watcher)
    } watcher;

    container->getMatrixProperties().targetBroadcaster.addListener (watcher, [] (Watcher& w, MatrixIds::Helpers::Properties*, juce::String id)
    {
        ++w.announced;
        w.id = id;
    }, false);

    compileOnInit ("const var matrix = Synth.getModulator('Matrix');\n"
                   "const var lfo = Synth.getModulator('LFO');\n"
                   "matrix.setMatrixProperties({ 'mode': 'Frequency', 'InputRange': { 'min': 20, 'max': 20000, 'middlePosition': 1000 },"
                   " 'UseMidPositionAsZero': true });\n"
                   "lfo.setMatrixProperties({ 'mode': 'Frequency' });\n");

    const auto d = container->getMatrixProperties().getTargetData ("Matrix");
    // The check ends the test here if there is no entry, because the lines below read through the
    // optional.
    ASSERT_TRUE (d.has_value());
    EXPECT_EQ (d->textMode, "Frequency");
    EXPECT_EQ (d->inputRange.start, 20.0);
    EXPECT_EQ (d->inputRange.end, 20000.0);
    // The middle position of 1000 skews the range, so the normalised 0.5 gives 1000 and not the
    // linear middle of 10010. The skew is a computed exponent, which is why a tolerance is used.
    EXPECT_NEAR (d->inputRange.convertFrom0to1 (0.5), 1000.0, 0.01);
    // Only the input range was passed in, so the output range keeps its plain form.
    EXPECT_FALSE (d->inputIsPlainRange);
    EXPECT_TRUE (d->outputIsPlainRange);
    EXPECT_TRUE (d->useMidPositionAsZero);
    EXPECT_FALSE (container->getMatrixProperties().getTargetData ("LFO").has_value());

    // The change is announced through the message loop, so the condition runs the pending messages
    // on each try. One call with three properties counts as a single announcement, and the ignored
    // LFO call adds none.
    EXPECT_TRUE (waitUntil ("the change to be announced", [&] { dispatchPendingMessages(); return watcher.announced == 1; }));
    EXPECT_EQ (watcher.id, "Matrix");
    // The watcher is a local variable, so it is taken off the broadcaster before it goes out of
    // scope.
    container->getMatrixProperties().targetBroadcaster.removeListener (watcher);
}

} // namespace kobu::test
