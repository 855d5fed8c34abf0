// The module handler that scripts add and remove modules through: where a new module goes,
// what an existing id or an unknown type gives, the refusals on an audio thread and of the
// types that a chain refuses, and the compile of the script effects that join a chain.

#include "ModuleHandleTestHelpers.h"

#include "core/presets/MidiControllerAutomationHandler.h"
#include "modules/modulators/MPEModulator.h"
#include "scripting/api/ScriptingApiSynth.h"
#include "scripting/objects/ModuleHandler.h"
#include "support/RunningAudio.h"

#include <functional>
#include <thread>

namespace kobu::test
{

namespace
{
    juce::StringArray idsOf (EffectProcessorChain& chain)
    {
        juce::StringArray ids;

        for (int i = 0; i < chain.getHandler()->getNumProcessors(); ++i)
            ids.add (chain.getHandler()->getProcessor (i)->getId());

        return ids;
    }

    /** Runs the function on a thread registered as an audio thread; the text it threw. */
    juce::String throwOnAudioThread (MainController& mc, const std::function<void()>& f)
    {
        juce::String thrown;

        std::thread audio ([&]
        {
            const auto id = juce::Thread::getCurrentThreadId();
            mc.getEngineLocks().addAudioThread (id);

            try                                 { f(); }
            catch (const juce::String& text)    { thrown = text; }

            mc.getEngineLocks().removeAudioThread (id);
        });

        audio.join();
        return thrown;
    }
}

TEST_F (ModuleHandleTest, AddModulePlacesANewModuleByIndexAndReturnsAnExistingIdAsItIs)
{
    ApiHelpers::ModuleHandler handler (root.get(), script);
    auto* chain = root->getEffectChain();

    struct AddCase
    {
        const char* type;
        const char* id;
        int index;
        juce::StringArray expectedIds;
    };

    const AddCase cases[] = {
        { "SimpleGain", "Front", 0,  { "Front", "Gain", "Slot 1", "Slot 2", "Holder" } },
        { "SimpleGain", "End",   -1, { "Front", "Gain", "Slot 1", "Slot 2", "Holder", "End" } },
        { "SimpleGain", "Past",  99, { "Front", "Gain", "Slot 1", "Slot 2", "Holder", "End", "Past" } },
        { "SimpleGain", "Third", 2,  { "Front", "Gain", "Third", "Slot 1", "Slot 2", "Holder", "End", "Past" } },
    };

    for (const auto& c : cases)
    {
        auto* p = handler.addModule (chain, c.type, c.id, c.index);
        ASSERT_NE (p, nullptr) << c.id;
        EXPECT_EQ (p->getType().toString(), c.type);
        EXPECT_EQ (idsOf (*chain), c.expectedIds) << c.id;
    }

    // An existing id gives that module, whatever type was asked for.
    EXPECT_EQ (handler.addModule (chain, "Hardcoded Master FX", "Gain", 0), gain);
    EXPECT_EQ (chain->getHandler()->getNumProcessors(), 8);
}

TEST_F (ModuleHandleTest, AddModuleRefusesAnUnknownTypeAndAnAudioThreadLeavingTheChain)
{
    ApiHelpers::ModuleHandler handler (root.get(), script);
    auto* chain = root->getEffectChain();
    const auto before = idsOf (*chain);

    juce::String thrown;

    try                                 { handler.addModule (chain, "Nope", "New", -1); }
    catch (const juce::String& text)    { thrown = text; }

    EXPECT_EQ (thrown, "Module with type Nope could not be generated.");
    EXPECT_EQ (idsOf (*chain), before);

    // On an audio thread nothing is made at all; an existing id is still just found.
    EXPECT_EQ (throwOnAudioThread (mc, [&] { handler.addModule (chain, "SimpleGain", "New", -1); }),
               ApiHelpers::ModuleHandler::getAddRefusal());
    EXPECT_EQ (throwOnAudioThread (mc, [&] { EXPECT_EQ (handler.addModule (chain, "SimpleGain", "Gain", -1), gain); }), "");
    EXPECT_EQ (throwOnAudioThread (mc, [&] { handler.removeModule (gain); }), "Effects can't be removed from the audio thread!");
    EXPECT_EQ (idsOf (*chain), before);
}

TEST_F (ModuleHandleTest, ScriptsAddEffectsToTheOwnersEffectChain)
{
    compileOnInit ("const var added = Synth.addEffect('SimpleGain', 'Added', -1);\n"
                   "const var again = Synth.addEffect('SimpleGain', 'Added', 0);\n");

    EXPECT_EQ (eval ("added.getId()").toString(), "Added");
    EXPECT_EQ (eval ("again.getId()").toString(), "Added");
    EXPECT_EQ (idsOf (*root->getEffectChain()).joinIntoString (","), "Gain,Slot 1,Slot 2,Holder,Added");

    // Modulators go to the gain (1) or the pitch (2) chain of the owner.
    EXPECT_EQ (eval ("Synth.addModulator(1, 'LFO', 'Root LFO').getId()").toString(), "Root LFO");
    EXPECT_EQ (eval ("Synth.getModulatorIndex(1, 'Root LFO')"), juce::var (root->getGainChain()->getHandler()->getNumProcessors() - 1));
    EXPECT_EQ (eval ("Synth.getModulatorIndex(3, 'Root LFO')"), juce::var (-1));

    // Another chain type gives an object value without an object, not a handle.
    const auto noChain = eval ("Synth.addModulator(3, 'LFO', 'X')");
    EXPECT_TRUE (noChain.isObject() && noChain.getObject() == nullptr) << noChain.toString();

    // The refusals of the modulator edits name what they missed, silently.
    auto* synth = script->getSynthObject();
    ASSERT_NE (synth, nullptr);

    const std::pair<const char*, const char*> reports[] = {
        { "Synth.setModulatorAttribute(1, 99, 0, 1.0)", "No Modulator found in GainModulation at index 99" },
        { "Synth.setModulatorAttribute(2, 0, 0, 1.0)",  "No Modulator found in PitchModulation at index 0" },
        { "Synth.setUseUniformVoiceHandler('Sine', true)", "This function is deprecated. Just remove that call and enjoy global envelopes..." },
    };

    for (const auto& [expression, report] : reports)
    {
        eval (expression);
        EXPECT_EQ (synth->getLastSilentReport(), juce::String (report)) << expression;
    }

    // The owner's own attributes.
    eval ("Synth.setAttribute(0, 0.25)");
    EXPECT_EQ (root->getAttribute (0), 0.25f);
    EXPECT_EQ (eval ("Synth.getAttribute(0)"), juce::var (0.25));

    // Macros 1 to 8 of the root chain.
    eval ("Synth.setMacroControl(2, 99)");
    eval ("Synth.setMacroControl(9, 10)");
    EXPECT_FLOAT_EQ (mc.getMacroManager()->getMacroControlData (1)->getCurrentValue(), 99.0f);

    // An unknown type stops the onInit with the error.
    setCallback (Callback::onInit, "Synth.addEffect('Nope', 'X', -1);");
    const auto r = compile();
    EXPECT_TRUE (r.r.getErrorMessage().contains ("Module with type Nope could not be generated.")) << r.r.getErrorMessage();
    EXPECT_EQ (idsOf (*root->getEffectChain()).joinIntoString (","), "Gain,Slot 1,Slot 2,Holder,Added");
}

TEST_F (ScriptProcessorTest, MacroControlsAreThoseOfTheChainThatOwnsTheScript)
{
    // A chain inside the root has eight macros of its own; its script sets those.
    auto* inner = new ModulatorSynthChain (&mc, "Inner", 8);
    root->getHandler()->add (inner, nullptr);

    auto* innerScript = new JavascriptMidiProcessor (&mc, "InnerScript");
    innerScript->setOwnerSynth (inner);
    mc.setScriptCompilationEnabled (false);
    inner->getMidiProcessorChain()->getHandler()->add (innerScript, nullptr);
    mc.setScriptCompilationEnabled (true);
    ASSERT_TRUE (compile (innerScript).r.wasOk());

    get ("Synth.setMacroControl(3, 64)", innerScript);
    EXPECT_FLOAT_EQ (inner->getMacroControlData (2)->getCurrentValue(), 64.0f);
    EXPECT_FLOAT_EQ (root->getMacroControlData (2)->getCurrentValue(), 0.0f) << "the root's macro stays";

    // The root's script sets the root's.
    ASSERT_TRUE (compile().r.wasOk());
    get ("Synth.setMacroControl(3, 32)");
    EXPECT_FLOAT_EQ (root->getMacroControlData (2)->getCurrentValue(), 32.0f);
    EXPECT_FLOAT_EQ (inner->getMacroControlData (2)->getCurrentValue(), 64.0f);
}

TEST_F (ModuleHandleTest, TypesThatAChainRefusesAreNotCreatedOnAnyRoad)
{
    // The root chain has no voices: its gain and effect chains refuse the voice modulators and
    // three polyphonic effects, and the chains of the effects inside it refuse them too.
    struct Case
    {
        const char* name;
        const char* code;
        const char* error;      // what the script callback ends with ("" for none)
    };

    const Case cases[] = {
        { "Modulator",            "Synth.addModulator(1, 'SimpleEnvelope', 'E');",  "Module with type SimpleEnvelope could not be generated." },
        { "VoiceStartModulator",  "Synth.addModulator(1, 'Velocity', 'E');",        "Module with type Velocity could not be generated." },
        { "Effect",               "Synth.addEffect('StereoFX', 'S', 0);",            "Module with type StereoFX could not be generated." },
        { "InsideAnEffect",       "Synth.getEffect('Gain').addModulator(0, 'SimpleEnvelope', 'E');",
                                  "Module with type SimpleEnvelope could not be generated." },
        { "Builder",              "const var b = Synth.createBuilder();\n"
                                  "Console.assertEqual(b.create('StereoFX', 'S', 0, b.ChainIndexes.FX), -1);\n"
                                  "Console.assertEqual(b.create('SimpleEnvelope', 'E', 0, b.ChainIndexes.Gain), -1);", "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        setCallback (Callback::onInit, c.code);
        const auto r = compile();

        if (juce::String (c.error).isEmpty())
            EXPECT_TRUE (r.r.wasOk()) << r.r.getErrorMessage();
        else
            EXPECT_TRUE (r.r.getErrorMessage().contains (c.error)) << r.r.getErrorMessage();

        dispatchPendingMessages();
        EXPECT_EQ (ProcessorHelpers::getFirstProcessorWithId (root.get(), "E"), nullptr);
        EXPECT_EQ (ProcessorHelpers::getFirstProcessorWithId (root.get(), "S"), nullptr);
    }

    // The same types go where voices are: the sine generator's chains take them.
    ApiHelpers::ModuleHandler handler (sine, script);
    EXPECT_NE (handler.addModule (sine->getGainChain(), "SimpleEnvelope", "E", -1), nullptr);
    EXPECT_NE (handler.addModule (sine->getEffectChain(), "StereoFX", "S", -1), nullptr);
}

// An MPE modulator that a script adds to a generator's gain chain runs only while MPE is on
// and the MPE settings hold it: until then it is bypassed and the notes sound as before (a new
// one that ran would take every note's gain to its default of 0).
TEST_F (ModuleHandleTest, AnMPEModulatorAddedByAScriptWaitsForMpeAndItsConnection)
{
    const auto peakOfANote = [this]
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        float peak = 0.0f;

        for (int block = 0; block < 8; ++block)
        {
            midi.clear();
            buffer.clear();

            if (block == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 69, (juce::uint8) 127), 0);
            else if (block == 7)
                midi.addEvent (juce::MidiMessage::noteOff (1, 69), 0);

            mc.getBlockRasterAdapter().processHostBlock (buffer, midi);

            if (block >= 2 && block < 7)
                peak = juce::jmax (peak, buffer.getMagnitude (0, 0, buffer.getNumSamples()));
        }

        return peak;
    };

    const auto before = peakOfANote();
    ASSERT_GT (before, 0.05f);

    compileOnInit ("const var sine = Synth.getChildSynth('Sine');\n"
                   "const var mpe = sine.addModulator(1, 'MPEModulator', 'Press');\n");
    auto* mpe = dynamic_cast<MPEModulator*> (ProcessorHelpers::getFirstProcessorWithId (root.get(), "Press"));
    ASSERT_NE (mpe, nullptr);
    EXPECT_TRUE (mpe->isBypassed());
    EXPECT_NEAR (peakOfANote(), before, before * 0.1f) << "MPE is off: the notes keep their gain";

    // MPE on alone does not start it, nor does a connection while MPE is off; both do.
    auto& settings = mc.getMidiControllerAutomationHandler().getMPEData();
    settings.enableMpe (true);
    EXPECT_TRUE (mpe->isBypassed());
    settings.addConnection (mpe);
    EXPECT_FALSE (mpe->isBypassed());
    settings.enableMpe (false);
    EXPECT_TRUE (mpe->isBypassed());

    // A stored state that was saved running does not start it either.
    auto stored = mpe->storeAsValueTree();
    stored.setProperty ("Bypassed", false, nullptr);
    settings.removeConnection (mpe);
    mpe->restoreFromValueTree (stored);
    EXPECT_TRUE (mpe->isBypassed());

    settings.resetUserPresetState();
}

TEST_F (ModuleHandleTest, AScriptEffectCompilesOnceHoweverItJoinsAnEffectChain)
{
    // Each road ends with the effect of that id in a chain; its script has compiled once. The
    // restored ones compile with their stored script, once.
    holder->getSnippet (0)->replaceContentWithoutUndo ("const var restored = 1;\n");
    const auto storedChain = root->getEffectChain()->storeAsValueTree();

    struct Case
    {
        const char* name;
        const char* id;
        std::function<void()> join;
    };

    const Case cases[] = {
        { "SynthAddEffect", "Added", [this]
            {
                compileOnInit ("const var fx = Synth.addEffect('ScriptFX', 'Added', 0);");
            } },
        { "PolyphonicScriptEffect", "AddedPoly", [this]
            {
                compileOnInit ("const var fx = Synth.addEffect('PolyScriptFX', 'AddedPoly', -1);");
            } },
        { "Builder", "Built", [this]
            {
                compileOnInit ("const var b = Synth.createBuilder();\n"
                               "b.create('ScriptFX', 'Built', b.getExisting('Sine'), b.ChainIndexes.FX);\n"
                               "b.flush();\n");
            } },
        { "HandlerWhileAudioRuns", "Deferred", [this]
            {
                // From the message thread: the loading thread adds it, the script thread compiles it.
                {
                    RunningAudio audio (mc);
                    ApiHelpers::ModuleHandler handler (root.get(), script);
                    auto* added = dynamic_cast<JavascriptProcessor*> (handler.addModule (root->getEffectChain(), "ScriptFX", "Deferred", -1));
                    ASSERT_NE (added, nullptr);
                    EXPECT_TRUE (runMessageLoopUntil ("the added effect to compile", [added] { return added->isCompiledOK(); }));
                }

                // The next roads run without audio again.
                EXPECT_TRUE (runMessageLoopUntil ("the audio to stop", [this] { return ! mc.getKillStateHandler().isAudioRunning(); }));
            } },
        { "RestoredChain", "Holder", [this, storedChain]
            {
                root->getEffectChain()->restoreFromValueTree (storedChain);
            } },
        { "LoadedTree", "Holder", [this]
            {
                mc.loadPresetInternal (root->storeAsValueTree());
            } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        c.join();
        dispatchPendingMessages();

        auto* fx = dynamic_cast<JavascriptProcessor*> (ProcessorHelpers::getFirstProcessorWithId (root.get(), c.id));
        ASSERT_NE (fx, nullptr);
        EXPECT_TRUE (fx->isCompiledOK()) << fx->getLastResult().getErrorMessage();
        EXPECT_EQ (fx->getNumCompilations(), 1);
    }
}


TEST_F (ModuleHandleTest, AScriptModulatorCompilesOnceWhenItJoinsAModulatorChainAtRunTime)
{
    // Voice-start, time-variant and envelope script modulators, added while the tree runs: by
    // a script's addModulator (of the sound generator's handle, and of Synth for the root's
    // chain), by the module handler, by the builder. Each has compiled
    // its (empty) script once, as script effects and MIDI processors do; a tree that is loaded
    // again compiles the stored ones once too.
    struct Case
    {
        const char* name;
        const char* id;
        std::function<void()> add;
    };

    const Case cases[] = {
        { "VoiceStartByTheHandlesAddModulator", "AddedVoiceStart", [this]
            {
                compileOnInit ("const var m = Synth.getChildSynth('Sine').addModulator(1, 'ScriptVoiceStartModulator', 'AddedVoiceStart');");
            } },
        { "TimeVariantBySynthAddModulator", "AddedTimeVariant", [this]
            {
                compileOnInit ("const var m = Synth.addModulator(1, 'ScriptTimeVariantModulator', 'AddedTimeVariant');");
            } },
        { "EnvelopeByTheModuleHandler", "AddedEnvelope", [this]
            {
                ApiHelpers::ModuleHandler handler (sine, script);
                ASSERT_NE (handler.addModule (sine->getGainChain(), "ScriptEnvelopeModulator", "AddedEnvelope", -1), nullptr);
            } },
        { "VoiceStartByTheBuilder", "BuiltVoiceStart", [this]
            {
                compileOnInit ("const var b = Synth.createBuilder();\n"
                               "b.create('ScriptVoiceStartModulator', 'BuiltVoiceStart', b.getExisting('Sine'), b.ChainIndexes.Gain);\n"
                               "b.flush();\n");
            } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        c.add();
        dispatchPendingMessages();

        auto* m = dynamic_cast<JavascriptProcessor*> (ProcessorHelpers::getFirstProcessorWithId (root.get(), c.id));
        ASSERT_NE (m, nullptr);
        EXPECT_TRUE (m->isCompiledOK()) << m->getLastResult().getErrorMessage();
        EXPECT_EQ (m->getNumCompilations(), 1);
    }

    mc.loadPresetInternal (root->storeAsValueTree());
    dispatchPendingMessages();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("loaded again: ") + c.name);
        auto* m = dynamic_cast<JavascriptProcessor*> (ProcessorHelpers::getFirstProcessorWithId (root.get(), c.id));
        ASSERT_NE (m, nullptr);
        EXPECT_EQ (m->getNumCompilations(), 1);
    }
}

} // namespace kobu::test
