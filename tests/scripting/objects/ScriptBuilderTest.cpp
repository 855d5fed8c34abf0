// The module builder: its list of modules, creating modules in chains, finding existing ones,
// setting attributes by name, clearing, and publishing the changes once.

#include "ModuleHandleTestHelpers.h"

#include "frontend/controller/ProcessorChangeHandler.h"
#include "scripting/components/ScriptingApiContent.h"
#include "scripting/engine/RootObject.h"
#include "scripting/objects/ScriptBuilder.h"
#include "scripting/objects/ScriptingAudioSampleProcessor.h"
#include "complexdata/ExternalDataHolder.h"

namespace kobu::test
{

namespace
{
    /** Counts the tree changes that reach the interface, by kind. */
    struct ChangeCounter : public ProcessorChangeHandler::Listener
    {
        // Kinds other than these two leave both counts alone, so a test can demand an exact number
        // of rebuilds.
        void processorTreeChanged (Processor*, ProcessorChangeHandler::ChangeKind kind) override
        {
            if (kind == ProcessorChangeHandler::TreeRebuilt)
                ++rebuilt;
            else if (kind == ProcessorChangeHandler::TreeCleared)
                ++cleared;
        }

        int rebuilt = 0, cleared = 0;
    };
}

class ScriptBuilderTest : public ModuleHandleTest
{
protected:
    // Looks up the script variable `b` on each call, so a test has to compile a script that
    // declares it first. The object belongs to the script; the reference is only borrowed.
    ScriptingObjects::ScriptBuilder& builder()
    {
        auto* b = dynamic_cast<ScriptingObjects::ScriptBuilder*> (eval ("b").getObject());

        // GoogleTest's ASSERT macros need a function that returns void, so a missing builder is
        // reported by an exception, which the framework turns into a failure of the test.
        if (b == nullptr)
            throw std::runtime_error ("no builder");

        return *b;
    }
};

TEST_F (ScriptBuilderTest, ANewBuilderKnowsTheRootAndListsTheFactoriesTypes)
{
    compileOnInit ("const var b = Synth.createBuilder();");

    // Entry 0 is the root from the start, which is why the scripts below pass 0 as the parent to
    // build directly under it.
    EXPECT_EQ (builder().getNumModules(), 1);
    EXPECT_EQ (builder().getModule (0), root.get());
    EXPECT_EQ (eval ("b.get(0, b.InterfaceTypes.ChildSynth).getId()").toString(), "Root");
    // An index past the last entry and a type that does not fit the module both give an undefined
    // value, so a script can test the result.
    EXPECT_TRUE (eval ("b.get(1, 'ChildSynth')").isVoid());
    EXPECT_TRUE (eval ("b.get(0, 'Effect')").isVoid());
    EXPECT_NE (dynamic_cast<ScriptingObjects::ScriptingAudioSampleProcessor*> (eval ("b.get(0, b.InterfaceTypes.AudioSampleProcessor)").getObject()), nullptr)
        << "an audio-sample handle is made for any module";

    struct ConstantCase { const char* expression; juce::var expected; };

    // The names on the left are script identifiers and can't hold blanks, while the values are the
    // strings that create takes: HardcodedMasterFX stands for "Hardcoded Master FX".
    const ConstantCase cases[] = {
        { "b.ChainIndexes.Direct",      -1 },
        { "b.ChainIndexes.FX",          3 },
        { "b.ChainIndexes.GlobalMod",   1 },
        { "b.Effects.SimpleGain",       "SimpleGain" },
        { "b.Effects.HardcodedMasterFX", "Hardcoded Master FX" },
        { "b.Modulators.LFO",           "LFO" },
        { "b.SoundGenerators.SineSynth", "SineSynth" },
        { "b.InterfaceTypes.SlotFX",    "SlotFX" },
    };

    for (const auto& c : cases)
        EXPECT_TRUE (eval (c.expression) == c.expected) << c.expression << ": " << eval (c.expression).toString();
}

TEST_F (ScriptBuilderTest, CreateAppendsToTheChainAndFindsAnExistingIdWithoutAChange)
{
    // Indexes are handed out in order after the root's 0: the added gain gets 1 and the gain found
    // by its id gets 2. Parent 7 is then beyond the list, chain 9 is no chain of the root and
    // 'Nope' is no type, so each of these calls fails on a different argument.
    compileOnInit ("const var b = Synth.createBuilder();\n"
                   "const var added = b.create('SimpleGain', 'Added Gain', 0, b.ChainIndexes.FX);\n"
                   "b.flush();\n"
                   "const var existing = b.create('SimpleGain', 'Gain', 0, b.ChainIndexes.FX);\n"
                   "const var noParent = b.create('SimpleGain', 'X', 7, b.ChainIndexes.FX);\n"
                   "const var noChain = b.create('SimpleGain', 'X', 0, 9);\n"
                   "const var noType = b.create('Nope', 'X', 0, b.ChainIndexes.FX);\n"
                   "const var synthIndex = b.create('SineSynth', 'New Sine', 0, b.ChainIndexes.Direct);\n");

    // Read after the whole script has run: since "Added Gain" is still the last effect, the later
    // create with the id 'Gain' and the failed calls have appended nothing behind it.
    auto* fx = root->getEffectChain()->getHandler();
    const auto last = fx->getProcessor (fx->getNumProcessors() - 1);

    EXPECT_EQ (eval ("added"), juce::var (1));
    ASSERT_NE (last, nullptr);
    EXPECT_EQ (last->getId(), "Added Gain");
    EXPECT_EQ (last->getType().toString(), "SimpleGain");
    EXPECT_EQ (builder().getModule (1), last);

    // The existing module gets an entry of its own in the builder's list, but the entry points to
    // the gain that was already in the tree.
    EXPECT_EQ (eval ("existing"), juce::var (2));
    EXPECT_EQ (builder().getModule (2), gain);

    for (const auto* failed : { "noParent", "noChain", "noType" })
        EXPECT_EQ (eval (failed), juce::var (-1)) << failed;

    // A sound generator gets its default envelope.
    auto* made = builder().getModule ((int) eval ("synthIndex"));
    // The cast passes a null pointer through, so the assertion below catches both an empty entry
    // and a module of another kind.
    auto* synth = dynamic_cast<ModulatorSynth*> (made);
    ASSERT_NE (synth, nullptr);
    EXPECT_EQ (synth->getId(), "New Sine");
    EXPECT_GE (synth->getGainChain()->getHandler()->getNumProcessors(), 1);

    // After onInit nothing is created.
    EXPECT_EQ (eval ("b.create('SimpleGain', 'Late', 0, b.ChainIndexes.FX)"), juce::var (-1));
    // The returned -1 alone would not show that the tree stayed as it was, so the id is searched
    // from the root as well.
    EXPECT_EQ (ProcessorHelpers::getFirstProcessorWithId (root.get(), "Late"), nullptr);
}

TEST_F (ScriptBuilderTest, AGeneratorMadeInAGroupHasNoEnvelopeAndStillStartsItsVoices)
{
    // The index that the first create returns serves as the parent of the second, so the sine
    // lands inside the group and not beside it.
    compileOnInit ("const var b = Synth.createBuilder();\n"
                   "const var group = b.create('SynthGroup', 'Built Group', 0, b.ChainIndexes.Direct);\n"
                   "const var child = b.create('SineSynth', 'Group Sine', group, b.ChainIndexes.Direct);\n");

    auto* group = dynamic_cast<ModulatorSynth*> (builder().getModule ((int) eval ("group")));
    auto* child = dynamic_cast<ModulatorSynth*> (builder().getModule ((int) eval ("child")));
    ASSERT_NE (group, nullptr);
    ASSERT_NE (child, nullptr);
    // The checks below rest on this link: the child has to know its group, not just sit beneath it
    // in the tree.
    ASSERT_EQ (child->getGroup(), group);

    // The group in the root chain gets the envelope; the generator inside it none.
    EXPECT_EQ (group->getGainChain()->getHandler()->getNumProcessors(), 1);
    EXPECT_EQ (child->getGainChain()->getHandler()->getNumProcessors(), 0);

    // The group's voice starts the child's voice although the child has no envelope of its
    // own: the note sounds through the group (the root's own generator is out of the way).
    sine->setBypassed (true, dispatch::dontDispatch);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 100), 0);
    // A new AudioBuffer holds undefined samples. Without the clear, leftover memory could pass for
    // the sound of the note.
    buffer.clear();
    mc.getBlockRasterAdapter().processHostBlock (buffer, midi);
    EXPECT_GT (buffer.getMagnitude (0, 0, buffer.getNumSamples()), 0.0f) << "the child in the group plays the note";

    // Without an envelope the child's voice ends at its first release check, and with it the
    // group's voice.
    midi.clear();
    buffer.clear();
    // The MIDI buffer is empty now, or the note would start a second time. No note-off was sent
    // either, so the voices must end by themselves within this block.
    mc.getBlockRasterAdapter().processHostBlock (buffer, midi);
    EXPECT_EQ (child->getNumActiveVoices(), 0);
    EXPECT_EQ (group->getNumActiveVoices(), 0);
}

TEST_F (ScriptBuilderTest, ANewModuleKeepsTheIdsOfItsChainsAndNumbersWhatTheyHold)
{
    compileOnInit ("const var b = Synth.createBuilder();\n"
                   "const var synthIndex = b.create('SineSynth', 'New Sine', 0, b.ChainIndexes.Direct);\n"
                   "const var gainIndex = b.create('SimpleGain', 'New Gain', 0, b.ChainIndexes.FX);\n");

    // The chains of a module are found by their ids when a stored tree comes back: they keep
    // the ids that every module of the type has.
    SineSynth reference (&mc, "Reference", 8);
    // Both references are constructed directly, without the builder, so their chains carry the ids
    // that the type itself gives them.
    GainEffect referenceGain (&mc, "Reference Gain");

    const struct { int index; Processor* fresh; } cases[] = {
        { (int) eval ("synthIndex"), &reference },
        { (int) eval ("gainIndex"), &referenceGain },
    };

    for (const auto& c : cases)
    {
        auto* made = builder().getModule (c.index);
        ASSERT_NE (made, nullptr);
        // The loop below uses one index for both modules, so the counts have to match before the
        // reference's children are read.
        ASSERT_EQ (made->getNumChildProcessors(), c.fresh->getNumChildProcessors());

        for (int i = 0; i < made->getNumChildProcessors(); ++i)
        {
            auto* chain = made->getChildProcessor (i);
            ASSERT_NE (chain, nullptr);
            // Ids are compared position by position, so two chains that had swapped their ids
            // would fail too.
            EXPECT_EQ (chain->getId(), c.fresh->getChildProcessor (i)->getId()) << made->getId() << " chain " << i;
        }
    }

    // What the chains hold is numbered after the modules of its name before it: the new
    // generator's envelope follows the sine generator's envelope of the tree.
    auto* synth = dynamic_cast<ModulatorSynth*> (builder().getModule ((int) eval ("synthIndex")));
    ASSERT_NE (synth, nullptr);
    auto* envelope = synth->getGainChain()->getHandler()->getProcessor (0);
    ASSERT_NE (envelope, nullptr);
    // The search returns the first match from the root. If the new envelope shared its id with an
    // earlier module, that one would be found and the pointers would differ.
    EXPECT_EQ (ProcessorHelpers::getFirstProcessorWithId (root.get(), envelope->getId()), envelope) << envelope->getId();

    // The stored tree restores what the new generator's chains hold into a module of the type.
    envelope->setAttribute (2, 123.0f, dispatch::dontDispatch);
    // The attribute is set before the tree is stored, so that the value can travel with it: the
    // 123 read at the end has gone through the stored tree into a separate module.
    auto stored = synth->storeAsValueTree();
    SineSynth restored (&mc, "New Sine", 8);
    restored.restoreFromValueTree (stored);
    auto* restoredEnvelope = restored.getGainChain()->getHandler()->getProcessor (0);
    ASSERT_NE (restoredEnvelope, nullptr);
    EXPECT_FLOAT_EQ (restoredEnvelope->getAttribute (2), 123.0f);
}

TEST_F (ScriptBuilderTest, GetExistingGivesTheFirstIndexOrAnEmptyEntry)
{
    // The root is 0, so the LFO becomes 1, and asking again returns 1 without a second entry. The
    // unknown id still takes up index 2, but as an empty entry, and a create beneath it fails with
    // -1.
    compileOnInit ("const var b = Synth.createBuilder();\n"
                   "const var lfo = b.getExisting('LFO');\n"
                   "const var again = b.getExisting('LFO');\n"
                   "const var missing = b.getExisting('Nothing');\n"
                   "const var underMissing = b.create('SimpleGain', 'X', missing, -1);\n");

    EXPECT_EQ (eval ("lfo"), juce::var (1));
    EXPECT_EQ (eval ("again"), juce::var (1));
    EXPECT_EQ (eval ("missing"), juce::var (2));
    // An empty entry behaves like a wrong type here: get gives an undefined value.
    EXPECT_TRUE (eval ("b.get(missing, 'Effect')").isVoid());
    EXPECT_EQ (eval ("underMissing"), juce::var (-1));
    EXPECT_EQ (eval ("b.get(lfo, 'Modulator').getId()").toString(), "LFO");
}

TEST_F (ScriptBuilderTest, TableAndSliderPackHandlesAreMadeForEveryDataHolder)
{
    // The matrix modulator holds its data itself, without the processor data base.
    compileOnInit ("const var b = Synth.createBuilder();\n"
                   "const var matrix = b.create('MatrixModulator', 'Matrix', b.getExisting('Sine'), b.ChainIndexes.Gain);\n"
                   "const var lfo = b.getExisting('LFO');\n"
                   "const var fx = b.getExisting('Gain');\n");

    // Makes sure that the matrix modulator really offers the data interface, so that its two rows
    // in the table below stand for a data holder.
    ASSERT_NE (dynamic_cast<brel::ExternalDataHolder*> (builder().getModule ((int) eval ("matrix"))), nullptr);

    struct Case { const char* module; const char* type; bool made; };

    // The gain effect is the counterexample: unlike the audio-sample handle, which any module
    // gets, these two handles are refused for a module without such data.
    const Case cases[] = {
        { "matrix", "TableProcessor",      true },
        { "matrix", "SliderPackProcessor", true },
        { "lfo",    "TableProcessor",      true },
        { "lfo",    "SliderPackProcessor", true },
        { "fx",     "TableProcessor",      false },
        { "fx",     "SliderPackProcessor", false },
    };

    for (const auto& c : cases)
    {
        // For the first row this gives b.get(matrix, 'TableProcessor'). A refused handle is no
        // object, so isObject tells the two outcomes apart.
        const auto expression = juce::String ("b.get(") + c.module + ", '" + c.type + "')";
        EXPECT_EQ (eval (expression).isObject(), c.made) << expression;
    }
}

TEST_F (ScriptBuilderTest, SetAttributesStopsAtTheFirstNameThatIsNoAttribute)
{
    // Known starting values that differ from those the script sets: a Width of 50 shows that a
    // value was applied, a Balance still at 0 that it was not.
    gain->setAttribute (GainEffect::Width, 100.0f, dispatch::dontDispatch);
    gain->setAttribute (GainEffect::Balance, 0.0f, dispatch::dontDispatch);

    compileOnInit ("const var b = Synth.createBuilder();\n"
                   "const var g = b.getExisting('Gain');\n");

    // The order of the names matters. Delay and Width come before the unknown name and are
    // applied; Balance comes after it, so its 20 never arrives.
    eval ("b.setAttributes(g, { 'Delay': 'text', 'Width': 50, 'NoAttribute': 1, 'Balance': 20 })");

    // Text counts as 0 and does not end the list, as the Width after it is still set.
    EXPECT_EQ (gain->getAttribute (GainEffect::Delay), 0.0f);
    EXPECT_EQ (gain->getAttribute (GainEffect::Width), 50.0f);
    EXPECT_EQ (gain->getAttribute (GainEffect::Balance), 0.0f) << "after the unknown name";
}

TEST_F (ScriptBuilderTest, TwoFlushesInARowPublishOnce)
{
    // The counter has to listen before the script compiles, because the flushes run within onInit.
    ChangeCounter counter;
    mc.getProcessorChangeHandler().addProcessorChangeListener (&counter);

    compileOnInit ("const var b = Synth.createBuilder();\n"
                   "b.create('SimpleGain', 'Added Gain', 0, b.ChainIndexes.FX);\n"
                   "b.flush();\n"
                   "b.flush();\n");

    EXPECT_TRUE (runMessageLoopUntil ("the change to reach the interface", [&counter] { return counter.rebuilt > 0; }));
    // The wait above ends at the first notice. A second one could still be queued, so the queue is
    // emptied before the exact count is checked.
    dispatchPendingMessages();
    EXPECT_EQ (counter.rebuilt, 1);
    EXPECT_TRUE (builder().isFlushed());

    // The counter lives on the stack, so it has to be unregistered before the test returns.
    mc.getProcessorChangeHandler().removeProcessorChangeListener (&counter);
}

TEST_F (ScriptBuilderTest, TypeNamesWithBlanksMakeTheirModules)
{
    compileOnInit ("const var b = Synth.createBuilder();\n"
                   "const var sine = b.getExisting('Sine');\n"
                   "const var made = [b.create('Hardcoded Master FX', 'Built Slot', 0, b.ChainIndexes.FX),\n"
                   "                  b.create('Hardcoded Timevariant Modulator', 'Built Time', 0, b.ChainIndexes.Gain),\n"
                   "                  b.create('Hardcoded Envelope Modulator', 'Built Envelope', sine, b.ChainIndexes.Gain)];\n"
                   "const var addedEffect = Synth.addEffect('Hardcoded Master FX', 'Added Slot', -1);\n"
                   "const var addedModulator = Synth.addModulator(1, 'Hardcoded Timevariant Modulator', 'Added Time');\n");

    struct Case { const char* id; const char* type; };

    const Case cases[] = {
        { "Built Slot",     "Hardcoded Master FX" },
        { "Built Time",     "Hardcoded Timevariant Modulator" },
        { "Built Envelope", "Hardcoded Envelope Modulator" },
        { "Added Slot",     "Hardcoded Master FX" },
        { "Added Time",     "Hardcoded Timevariant Modulator" },
    };

    for (const auto& c : cases)
    {
        // Searching by id covers the modules made by the builder and those added through Synth in
        // the same way.
        auto* p = ProcessorHelpers::getFirstProcessorWithId (root.get(), c.id);
        ASSERT_NE (p, nullptr) << c.id;
        EXPECT_EQ (p->getType().toString(), c.type) << c.id;
    }

    // 0 is the root and -1 a failure, so only an index above 0 stands for a made module.
    for (int i = 0; i < 3; ++i)
        EXPECT_GT ((int) eval ("made[" + juce::String (i) + "]"), 0) << i;

    // The Synth functions return handles and not indexes, so the ids are asked from the results
    // directly.
    EXPECT_EQ (eval ("addedEffect.getId()").toString(), "Added Slot");
    EXPECT_EQ (eval ("addedModulator.getId()").toString(), "Added Time");
}

TEST_F (ScriptBuilderTest, ClearAndFlushTellTheInterfaceThatTheTreeIsRebuiltAndClearWaitsForIt)
{
    // Keeps the notices in the order they arrive, so the test can tell a clear (true) from a flush
    // (false) and see a repeated notice.
    struct Listener : public ScriptingApi::Content::RebuildListener
    {
        void onContentRebuilt() override {}
        void contentRebuildStateChanged (bool isRebuilding) override    { states.add (isRebuilding); }

        juce::Array<bool> states;
    };

    compileOnInit ("const var b = Synth.createBuilder();\n");

    Listener listener;
    content().addRebuildListener (&listener);

    auto* rootObject = script->getScriptEngine()->getRootObject();
    const auto span = rootObject->getMaximumExecutionTime().inMilliseconds();
    const auto clock = [] { return KobuJavascriptEngine::RootObject::getTimeLimitClock(); };

    const auto before = clock();
    eval ("b.clear()");
    const auto after = clock();
    // Takes the limit as the start of the call plus the span plus any extension, so removing span
    // and start leaves the extension. With a start of 1000, a span of 5000 and a limit of 6500,
    // the result is 500. The few milliseconds between reading the clock and starting the script
    // are included.
    const auto movedBy = rootObject->getTimeLimit() - span - before;

    // The half second is not the script's time: the limit moves on by it.
    EXPECT_GE (after - before, 490) << "clear did not wait";
    EXPECT_GE (movedBy, 500);
    // The limit may move on by no more than the call really took, with 10 ms of tolerance, or the
    // script would gain running time through clear.
    EXPECT_LE (movedBy, after - before + 10);

    EXPECT_TRUE (runMessageLoopUntil ("the notice of clear", [&listener] { return listener.states.size() >= 1; }));
    // The notices arrive through the message loop, hence the wait. At this point there is just the
    // one for clear; the tree counts as being rebuilt until flush is called.
    EXPECT_EQ (listener.states, juce::Array<bool> ({ true }));

    eval ("b.flush()");
    EXPECT_TRUE (runMessageLoopUntil ("the notice of flush", [&listener] { return listener.states.size() >= 2; }));
    EXPECT_EQ (listener.states, juce::Array<bool> ({ true, false }));

    // The content would otherwise keep a pointer to a listener that ends with this test.
    content().removeRebuildListener (&listener);
}

TEST_F (ScriptBuilderTest, ClearKeepsTheOwnScriptAndRemovesEveryOtherModule)
{
    // A second script processor, so that clear must recognise the script that owns the builder and
    // can't simply spare every script.
    auto* other = addScriptProcessor ("Other");
    juce::ignoreUnused (other);

    // Chain 7 does not exist, so clearChildren must leave the tree alone. The gain's id is read
    // between the two calls, because after clear its entry is empty.
    compileOnInit ("const var b = Synth.createBuilder();\n"
                   "const var g = b.getExisting('Gain');\n"
                   "b.clearChildren(0, 7);\n"
                   "const var afterBadChain = b.get(g, 'Effect').getId();\n"
                   "b.clear();\n");

    EXPECT_EQ (eval ("afterBadChain").toString(), "Gain");
    EXPECT_EQ (builder().getModule (1), nullptr) << "the entry of a removed module is empty";
    // Clearing counts as a change that has not been published, and this script never calls flush.
    EXPECT_FALSE (builder().isFlushed());

    EXPECT_EQ (root->getEffectChain()->getHandler()->getNumProcessors(), 0);
    EXPECT_EQ (root->getMidiProcessorChain()->getHandler()->getNumProcessors(), 1);
    // The count of one would also fit if the wrong script had survived, so the pointer is compared
    // too.
    EXPECT_EQ (root->getMidiProcessorChain()->getHandler()->getProcessor (0), script);
    EXPECT_EQ (ProcessorHelpers::getFirstProcessorWithId (root.get(), "Sine"), nullptr);
}

TEST_F (ScriptBuilderTest, ClearChildrenEmptiesOneChain)
{
    compileOnInit ("const var b = Synth.createBuilder();\n"
                   "b.clearChildren(0, b.ChainIndexes.FX);\n");

    EXPECT_EQ (root->getEffectChain()->getHandler()->getNumProcessors(), 0);
    // A module outside the effect chain is still found, which sets clearChildren apart from clear.
    EXPECT_NE (ProcessorHelpers::getFirstProcessorWithId (root.get(), "LFO"), nullptr);
}

} // namespace kobu::test
