// The Sampler object as scripts reach it: its constants, Synth.getSampler, the sound-generator
// handle's asSampler, a map loaded from a control callback, and Engine.reloadAllSamples.

#include "../processors/ScriptProcessorTestHelpers.h"

#include "modules/sampler/ModulatorSampler.h"
#include "modules/sampler/SampleMap.h"
#include "scripting/engine/RootObject.h"
#include "scripting/objects/ScriptingSamplerSound.h"
#include "support/RunningAudio.h"
#include "support/TemporaryFolder.h"

namespace kobu::test
{

class SamplerScript : public ScriptProcessorTest
{
protected:
    void SetUp() override
    {
        ScriptProcessorTest::SetUp();
        sampler = new ModulatorSampler (&mc, "Sampler", 8);
        root->getHandler()->add (sampler, nullptr);
    }

    juce::ValueTree makeMap (const juce::String& id)
    {
        const auto sample = folder.getChildFile (id + ".wav");
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> w (wav.createWriterFor (new juce::FileOutputStream (sample), 44100.0, 1, 16, {}, 0));
        juce::AudioBuffer<float> b (1, 4096);
        b.clear();
        w->writeFromAudioSampleBuffer (b, 0, 4096);
        w.reset();

        juce::ValueTree map ("samplemap");
        map.setProperty ("ID", id, nullptr);
        map.setProperty ("SaveMode", 0, nullptr);
        juce::ValueTree s ("sample");
        s.setProperty ("FileName", sample.getFullPathName(), nullptr);
        s.setProperty ("LoKey", 0, nullptr);
        s.setProperty ("HiKey", 127, nullptr);
        s.setProperty ("Root", 60, nullptr);
        map.appendChild (s, nullptr);
        return map;
    }

    ModulatorSampler* sampler = nullptr;
    TemporaryFolder folder;
};

TEST_F (SamplerScript, ScriptsSeeTheConstantsAndGetSamplersOnlyForSamplers)
{
    setCallback (Callback::onInit,
                 "const var s = Synth.getSampler(\"Sampler\");\n"
                 "const var viaHandle = Synth.getChildSynth(\"Sampler\").asSampler();\n"
                 "const var ofSine = Synth.getChildSynth(\"Sine\").asSampler();\n"
                 "const var constants = [Sampler.FileName, Sampler.Root, Sampler.NumQuarters];\n"
                 "const var ownNum = Sampler.getNumSelectedSounds();\n"
                 "const var ownClear = Sampler.clearSampleMap();\n"
                 "const var attributeIndex = s.getAttributeIndex(\"RRGroupAmount\");\n");
    ASSERT_TRUE (compile().r.wasOk()) << takeConsole();

    EXPECT_EQ (juce::JSON::toString (get ("constants"), true), juce::JSON::toString (juce::JSON::parse ("[1, 2, 24]"), true));
    EXPECT_TRUE (get ("ofSine").isVoid());
    EXPECT_TRUE (get ("viaHandle").isObject());
    EXPECT_EQ ((int) get ("attributeIndex"), ModulatorSampler::RRGroupAmount);

    // The script's own Sampler belongs to the root chain, which is no sampler.
    EXPECT_EQ ((int) get ("ownNum"), -1);
    EXPECT_FALSE ((bool) get ("ownClear"));

    // Both objects drive the same sampler.
    get ("s.enableRoundRobin(false)");
    EXPECT_FALSE (sampler->isRoundRobinEnabled());
    get ("viaHandle.enableRoundRobin(true)");
    EXPECT_TRUE (sampler->isRoundRobinEnabled());

    // "ID", property 0, has no constant.
    setCallback (Callback::onInit, "const var x = Sampler.ID;");
    const auto r = compile();
    EXPECT_TRUE (r.r.getErrorMessage().contains ("Function / constant not found: Sampler.ID")) << r.r.getErrorMessage();
}

TEST_F (SamplerScript, AMapLoadedFromAControlCallbackArrivesAfterTheLoadingThread)
{
    const auto file = folder.getChildFile ("Loaded.xml");
    ASSERT_TRUE (file.replaceWithText (makeMap ("Loaded").toXmlString()));

    setCallback (Callback::onInit,
                 "const var s = Synth.getChildSynth(\"Sampler\").asSampler();\n"
                 "const var Knob = Content.addKnob(\"Knob\", 0, 0);\n"
                 "var idAfterCall = \"unset\";\n");
    setOnControl ("\ts.loadSampleMap(\"" + file.getFullPathName() + "\");\n\tidAfterCall = s.getCurrentSampleMapId();");
    ASSERT_TRUE (compile().r.wasOk()) << takeConsole();

    script->controlCallback (script->getScriptingContent()->getComponent ("Knob"), 0.5);
    ASSERT_TRUE (runMessageLoopUntil ("the map to load", [this] { return sampler->getCurrentSampleMapId() == "Loaded"; }));
    EXPECT_EQ (sampler->getNumSamplerSounds(), 1);

    // The filter runs with each "Sample" as this; a number is read as an integer.
    EXPECT_EQ ((int) get ("s.createSelectionWithFilter(function() { return this.get(this.Root) == 60; }).length"), 1);
    EXPECT_EQ ((int) get ("s.createSelectionWithFilter(function() { return 0.5; }).length"), 0);
    EXPECT_EQ ((int) get ("s.createSelectionFromIndexes(0)[0][\"Root\"]"), 60);

    // A removed sampler leaves a Sampler whose methods fail quietly.
    get ("s.enableRoundRobin(false)");
    root->getHandler()->remove (sampler, true);
    sampler = nullptr;
    EXPECT_EQ (get ("s.getCurrentSampleMapId()").toString(), "");
    get ("s.loadSampleMap(\"" + file.getFullPathName() + "\")");
}

// A saved sampler keeps its time-stretch options only while they stretch: options of the
// mode "Disabled" are left out, and a sampler restored from such a state has the defaults.
TEST_F (SamplerScript, TimeStretchOptionsTravelInTheStateOnlyWhileTheyStretch)
{
    setCallback (Callback::onInit, "const var s = Synth.getSampler(\"Sampler\");\n");
    ASSERT_TRUE (compile().r.wasOk()) << takeConsole();

    struct Case { const char* mode; bool kept; double tonality; };

    for (const auto& c : { Case { "Disabled", false, 0.0 }, Case { "VoiceStart", true, 0.5 }, Case { "TempoSynced", true, 0.5 } })
    {
        SCOPED_TRACE (c.mode);
        get ("s.setTimestretchOptions({ \"Mode\": \"" + juce::String (c.mode) + "\", \"Tonality\": 0.5, \"NumQuarters\": 4 })");

        const auto state = sampler->storeAsValueTree();
        EXPECT_EQ (state.getChildWithName ("TimestretchOptions").isValid(), c.kept);

        // A module tree restored from the state makes its sampler anew.
        auto* restored = new ModulatorSampler (&mc, "Restored", 8);
        root->getHandler()->add (restored, nullptr);
        restored->restoreFromValueTree (state);

        const auto options = restored->getTimestretchOptionsAsJSON();
        EXPECT_EQ (options["Mode"].toString(), c.kept ? juce::String (c.mode) : juce::String ("Disabled"));
        EXPECT_DOUBLE_EQ ((double) options["Tonality"], c.tonality);
        EXPECT_DOUBLE_EQ ((double) options["NumQuarters"], c.kept ? 4.0 : 0.0);

        root->getHandler()->remove (restored, true);
    }

    get ("s.setTimestretchOptions({ \"Mode\": \"Disabled\" })");
}

TEST_F (SamplerScript, ASelectionWhosePatternSearchPassesTheBoundIsAScriptErrorThatNamesIt)
{
    // "(a+)+$" backtracks exponentially in the run of "a" before the end of the file name.
    sampler->getSampleMap()->loadFromTree (makeMap ("aaaaaaaaaaaaaaaaaaaaaaaaab"));
    ASSERT_EQ (sampler->getNumSamplerSounds(), 1);

    setCallback (Callback::onInit,
                 "const var s = Synth.getSampler(\"Sampler\");\n"
                 "s.selectSounds(\"b\\\\.wav\");\n");
    ASSERT_TRUE (compile().r.wasOk()) << takeConsole();
    ASSERT_EQ ((int) get ("s.getNumSelectedSounds()"), 1);

    const auto errorOf = [this] (const juce::String& expression)
    {
        const LockHelpers::ScopedLock sl (mc.getEngineLocks(), LockHelpers::Type::ScriptLock);
        const ScriptEngineGuard::ScopedScriptRun running (script->getEngineGuard());
        auto r = juce::Result::ok();
        script->getScriptEngine()->evaluate (expression, &r);
        return r.getErrorMessage();
    };

    for (const auto* call : { "s.selectSounds('(a+)+$')", "s.selectSounds('add:(a+)+$')", "s.createSelection('(a+)+$')",
                              "s.createSelection('b&(a+)+$')" })
    {
        const auto error = errorOf (call);
        EXPECT_TRUE (error.contains ("The regular expression (a+)+$ was stopped: it needs more than ")) << call << ": " << error;
    }

    // The stopped searches changed no selection; ordinary patterns find as before.
    EXPECT_EQ ((int) get ("s.getNumSelectedSounds()"), 1);
    EXPECT_EQ ((int) get ("s.createSelection('a+b').length"), 1);
}

TEST_F (SamplerScript, AMidiListChoosesTheGroupsOfItsSetValues)
{
    sampler->setRRGroupAmount (4);

    setCallback (Callback::onInit,
                 "const var s = Synth.getSampler(\"Sampler\");\n"
                 "s.enableRoundRobin(false);\n"
                 "const var groups = Engine.createMidiList();\n"
                 "groups.fill(-1);\n"
                 "groups.setValue(1, 1);\n"
                 "groups.setValue(3, 0);\n"
                 "const var none = Engine.createMidiList();\n"
                 "none.fill(-1);\n");
    ASSERT_TRUE (compile().r.wasOk()) << takeConsole();

    // A list's set values (whatever they are) enable their groups and every other one is
    // off; the flag is not looked at. Any other object changes nothing.
    const struct { const char* call; std::uint64_t mask; bool noGroup; int count; } cases[] =
    {
        { "s.setMultiGroupIndex(groups, true)", 0b1010, false, 2 },
        { "s.setMultiGroupIndex(none, true)", 0, true, 0 },
        { "s.setMultiGroupIndex(groups, false)", 0b1010, false, 2 },
        { "s.setMultiGroupIndex({ \"1\": 1 }, true)", 0b1010, false, 2 },
        { "s.setMultiGroupIndex(2, true)", 0b1110, false, 3 },
    };

    for (const auto& c : cases)
    {
        get (c.call);
        const auto& selection = sampler->getGroupSelection();
        EXPECT_EQ (selection.groupMask, c.mask) << c.call;
        EXPECT_EQ (selection.allGroups, c.noGroup) << c.call;
        EXPECT_EQ ((int) selection.groupCount, c.count) << c.call;
    }

    // For an event the list starts from a fresh entry: the earlier choice does not leak in.
    get ("s.setMultiGroupIndexForEventId(7, groups, true)");
    EXPECT_EQ (sampler->getGroupSelection().groupMask, (std::uint64_t) 0b1010);
    EXPECT_EQ ((int) sampler->getGroupSelection().groupCount, 2);
}

TEST_F (SamplerScript, AnSfzImportMovesTheScriptsTimeLimitOnByItsOwnDuration)
{
    setCallback (Callback::onInit, "const var s = Synth.getSampler(\"Sampler\");\n");
    ASSERT_TRUE (compile().r.wasOk()) << takeConsole();

    auto* rootObject = script->getScriptEngine()->getRootObject();
    const auto span = rootObject->getMaximumExecutionTime().inMilliseconds();
    const auto clock = [] { return KobuJavascriptEngine::RootObject::getTimeLimitClock(); };

    // A long file of one sound, so that the import, not the map's load, takes most of the
    // call: the file doubles until the call lasts long enough to tell the two apart.
    const auto sfz = folder.getChildFile ("big.sfz");
    const juce::String group ("<group> lokey=60 hikey=62 pitch_keycenter=61 volume=-3 tune=5 lovel=1 hivel=127\n");

    for (int numGroups = 2000;; numGroups *= 2)
    {
        juce::String text;
        text.preallocateBytes ((size_t) (group.length() * (numGroups + 1)));

        for (int i = 0; i < numGroups; ++i)
            text << group;

        text << "<region> sample=s.wav\n";

        ASSERT_TRUE (sfz.replaceWithText (text));

        const auto before = clock();
        get ("s.loadSfzFile(\"" + sfz.getFullPathName() + "\")");
        const auto after = clock();

        if (after - before < 40 && numGroups < 1024000)
            continue;

        ASSERT_GE (after - before, 40) << "the import never took long enough to measure";

        // The limit started with the call; the import's duration comes on top, so that a long
        // import does not end the script by its time limit.
        const auto movedBy = rootObject->getTimeLimit() - span - before;
        EXPECT_GE (movedBy, (after - before) / 2) << "the limit was not moved by the import (call took "
                                                  << (after - before) << " ms, limit moved by " << movedBy << " ms)";
        // The import is timed with the millisecond counter, the limit's clock ticks coarsely.
        EXPECT_LE (movedBy, after - before + 10);
        break;
    }
}

TEST_F (SamplerScript, ADuplicateWaitsForTheVoicesHoweverLongItTakesIsUndoableAndMovesTheTimeLimitOn)
{
    sampler->getSampleMap()->loadFromTree (makeMap ("One"));
    ASSERT_EQ (sampler->getNumSamplerSounds(), 1);
    sampler->getSamplerSound (0)->setSampleProperty ("Root", 64, false);

    setCallback (Callback::onInit, "const var s = Synth.getSampler(\"Sampler\");\nvar copy;\n");
    ASSERT_TRUE (compile().r.wasOk()) << takeConsole();

    auto* rootObject = script->getScriptEngine()->getRootObject();
    const auto span = rootObject->getMaximumExecutionTime().inMilliseconds();
    const auto clock = [] { return KobuJavascriptEngine::RootObject::getTimeLimitClock(); };

    // A host whose blocks cannot reach the kill step for 1.5 s (another thread holds the audio
    // lock): the voices are killed only after that, well past a second.
    std::atomic<juce::uint32> heldUntil { 0 };
    std::atomic<bool> stop { false };

    std::thread audio ([this, &heldUntil, &stop]
    {
        const auto id = juce::Thread::getCurrentThreadId();
        mc.getEngineLocks().addAudioThread (id);

        while (! stop.load())
        {
            if (juce::Time::getMillisecondCounter() < heldUntil.load())
                mc.getKillStateHandler().noteAudioCallback();
            else
                mc.getKillStateHandler().handleKillState();

            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }

        mc.getEngineLocks().removeAudioThread (id);
    });

    const struct StopAudio { std::atomic<bool>& stop; std::thread& t; ~StopAudio() { stop = true; t.join(); } } stopAudio { stop, audio };
    ASSERT_TRUE (waitUntil ("the audio to run", [this] { return mc.getKillStateHandler().isAudioRunning(); }));

    const auto before = clock();
    heldUntil = juce::Time::getMillisecondCounter() + 1500;
    get ("copy = s.createSelectionFromIndexes(0)[0].duplicateSample()");
    const auto after = clock();
    const auto movedBy = rootObject->getTimeLimit() - span - before;

    ASSERT_GE (after - before, 1000) << "the copy did not wait for the voices";

    // The copy is there when the call returns, last in the map, with the original's properties.
    ASSERT_EQ (sampler->getNumSamplerSounds(), 2);
    EXPECT_EQ (sampler->getSampleMap()->getValueTree().getNumChildren(), 2);
    EXPECT_TRUE (get ("copy.refersToSameSample(s.createSelectionFromIndexes(1)[0])"));
    EXPECT_EQ ((int) get ("copy.get(Sampler.Root)"), 64);
    EXPECT_EQ (get ("copy.get(Sampler.FileName)").toString(), get ("s.createSelectionFromIndexes(0)[0].get(Sampler.FileName)").toString());

    // The wait is not the script's time: the limit moves on by it.
    EXPECT_GE (movedBy, (after - before) / 2) << "the call took " << (after - before) << " ms, the limit moved by " << movedBy << " ms";
    EXPECT_LE (movedBy, after - before + 10);

    // The copy is one undoable step.
    ASSERT_TRUE (mc.getControlUndoManager()->undo());
    EXPECT_EQ (sampler->getSampleMap()->getValueTree().getNumChildren(), 1);
    EXPECT_TRUE (runMessageLoopUntil ("the copy's sound to go", [this] { return sampler->getNumSamplerSounds() == 1; }));
}

TEST_F (SamplerScript, ASampleWhoseSamplerWasRemovedKeepsItsSoundButCopiesNothing)
{
    sampler->getSampleMap()->loadFromTree (makeMap ("Kept"));
    ASSERT_EQ (sampler->getNumSamplerSounds(), 1);

    setCallback (Callback::onInit, "const var s = Synth.getSampler(\"Sampler\");\nvar sample;\n");
    ASSERT_TRUE (compile().r.wasOk()) << takeConsole();
    get ("sample = s.createSelectionFromIndexes(0)[0]");

    root->getHandler()->remove (sampler, true);
    sampler = nullptr;

    // The copy has no sampler to go into: undefined, and nothing raised.
    EXPECT_EQ (get ("typeof sample.duplicateSample()").toString(), "undefined");
    EXPECT_EQ (takeConsole(), juce::String());

    auto* object = dynamic_cast<ScriptingObjects::ScriptingSamplerSound*> (get ("sample").getObject());
    ASSERT_NE (object, nullptr);
    EXPECT_EQ (object->getLastDiagnostic(), "Can't find sampler");

    // The properties live in the sound the object holds: they are read and edited as before.
    const struct { const char* expression; const char* json; } reads[] = {
        { "sample.get(sample.Root)",           "60" },
        { "sample.get(sample.HiKey)",          "127" },
        { "sample[\"LoKey\"]",                 "0" },
        { "sample.getRange(sample.Root)",      "[0, 127]" },
        { "sample.getSampleRate()",            "44100.0" },
    };

    for (const auto& r : reads)
        EXPECT_EQ (juce::JSON::toString (get (r.expression), true), juce::String (r.json)) << r.expression;

    get ("sample.set(sample.Root, 64)");
    get ("sample.setFromJSON({ \"HiKey\": 100 })");
    get ("sample[sample.LoKey] = 12");
    EXPECT_EQ (juce::JSON::toString (get ("[sample.get(sample.Root), sample.get(sample.HiKey), sample.get(sample.LoKey)]"), true),
               juce::String ("[64, 100, 12]"));
    EXPECT_EQ (object->getLastDiagnostic(), "Can't find sampler") << "no call found the sound missing";
    EXPECT_EQ (takeConsole(), juce::String());
}

TEST_F (SamplerScript, ReloadAllSamplesLoadsEveryPooledMapAgainAndLeavesOthers)
{
    // A tree without samplers: the check runs, nothing is reloaded.
    root->getHandler()->remove (sampler, true);
    sampler = nullptr;
    setCallback (Callback::onInit, "const var nothing = Engine.reloadAllSamples();\n");
    ASSERT_TRUE (compile().r.wasOk()) << takeConsole();
    EXPECT_TRUE (get ("nothing").isUndefined()) << "no result, not an empty value";

    auto* pooled = new ModulatorSampler (&mc, "Pooled", 8);
    root->getHandler()->add (pooled, nullptr);
    auto* fromTree = new ModulatorSampler (&mc, "FromTree", 8);
    root->getHandler()->add (fromTree, nullptr);

    const auto file = folder.getChildFile ("Pooled.xml");
    ASSERT_TRUE (file.replaceWithText (makeMap ("Pooled").toXmlString()));
    pooled->loadSampleMap ({ &mc, file.getFullPathName(), FileHandlerBase::SampleMaps });
    fromTree->loadEmbeddedValueTree (makeMap ("Embedded"));
    ASSERT_EQ (pooled->getNumSamplerSounds(), 1);
    ASSERT_EQ (fromTree->getNumSamplerSounds(), 1);

    const ModulatorSamplerSound::Ptr pooledBefore = pooled->getSamplerSound (0);
    const ModulatorSamplerSound::Ptr treeBefore = fromTree->getSamplerSound (0);

    // Without audio the reload runs at once.
    get ("Engine.reloadAllSamples()");

    ASSERT_EQ (pooled->getNumSamplerSounds(), 1);
    EXPECT_NE (pooled->getSamplerSound (0), pooledBefore.get()) << "the pooled map is read again";
    EXPECT_EQ (pooled->getCurrentSampleMapId(), "Pooled");
    EXPECT_EQ (fromTree->getSamplerSound (0), treeBefore.get()) << "a map without a reference stays";
}


TEST_F (SamplerScript, SelectionsAndListsTakeTheirArgumentsAsAScriptWritesThem)
{
    const auto file = folder.getChildFile ("Pads.xml");
    ASSERT_TRUE (file.replaceWithText (makeMap ("Pads").toXmlString()));

    setCallback (Callback::onInit, "const var s = Synth.getSampler(\"Sampler\");\n");
    ASSERT_TRUE (compile().r.wasOk()) << takeConsole();
    get ("s.loadSampleMap(\"" + file.getFullPathName() + "\")");
    ASSERT_TRUE (runMessageLoopUntil ("the map to load", [this] { return sampler->getNumSamplerSounds() == 1; }));

    // The pattern searches the file name; "sub:" and "add:" change the selection, "&" asks
    // every part to match.
    const struct { const char* pattern; int selected; } selections[] =
    {
        { "ads.w", 1 }, { "sub:Pad", 0 }, { "add:Pads", 1 }, { "nothing", 0 }, { "Pads&nothing", 0 }, { "Pads&wav", 1 },
        { "sub:Pads&wav", 0 }, { "add:Pads&wav", 1 },
    };

    for (const auto& c : selections)
    {
        get ("s.selectSounds(\"" + juce::String (c.pattern) + "\")");
        EXPECT_EQ ((int) get ("s.getNumSelectedSounds()"), c.selected) << c.pattern;
    }

    const struct { const char* expression; juce::var expected; } lists[] =
    {
        { "s.createSelectionFromIndexes(-1).length", 1 },
        { "s.createSelectionFromIndexes(2.5).length", 0 },
        { "s.createSelectionFromIndexes(5).length", 1 },
        { "s.createSelectionFromIndexes([0, 0]).length", 2 },
        { "s.createSelection(\"Pads\").length", 1 },
        { "s.createListFromScriptSelection().length", 1 },
        { "s.getSoundProperty(Sampler.Root, 0)", 60 },
        { "typeof s.getSoundProperty(Sampler.Root, 1)", "void" },
        { "typeof s.createListFromGUISelection()", "void" },
    };

    for (const auto& c : lists)
        EXPECT_EQ (get (c.expression).toString(), c.expected.toString()) << c.expression;

    // An empty purge list unpurges every sound.
    get ("s.purgeSampleSelection(s.createSelectionFromIndexes(-1))");
    ASSERT_TRUE (runMessageLoopUntil ("the purge", [this] { return sampler->getSamplerSound (0) != nullptr && sampler->getSamplerSound (0)->isPurged(); }));
    get ("s.purgeSampleSelection([])");
    ASSERT_TRUE (runMessageLoopUntil ("the unpurge", [this] { return ! sampler->getSamplerSound (0)->isPurged(); }));
}


TEST_F (SamplerScript, ASampleShowsEachPropertyOfItsSoundInTheDebugView)
{
    const auto file = folder.getChildFile ("Watched.xml");
    ASSERT_TRUE (file.replaceWithText (makeMap ("Watched").toXmlString()));

    setCallback (Callback::onInit, "const var s = Synth.getSampler(\"Sampler\");\nvar sample;\n");
    ASSERT_TRUE (compile().r.wasOk()) << takeConsole();
    get ("s.loadSampleMap(\"" + file.getFullPathName() + "\")");
    ASSERT_TRUE (runMessageLoopUntil ("the map to load", [this] { return sampler->getNumSamplerSounds() == 1; }));

    get ("sample = s.createSelectionFromIndexes(0)[0]");
    auto* sample = dynamic_cast<ScriptingObjects::ScriptingSamplerSound*> (get ("sample").getObject());
    ASSERT_NE (sample, nullptr);

    if (sample == nullptr)
        return;

    const auto& ids = ScriptingObjects::ScriptingSamplerSound::getPropertyIds();
    ASSERT_EQ (sample->getNumChildElements(), ids.size()) << "one entry per property";

    for (int i = 0; i < ids.size(); ++i)
    {
        auto entry = sample->getChildElement (i);
        ASSERT_NE (entry, nullptr) << i;
        EXPECT_EQ (entry->getTextForName(), "%PARENT%." + ids[i].toString());
    }

    // The entries read the sound each time the table draws them.
    auto root = sample->getChildElement (ids.indexOf ("Root"));
    EXPECT_EQ (root->getTextForValue(), "60");
    get ("sample[sample.Root] = 62");
    EXPECT_EQ (root->getTextForValue(), "62");
    EXPECT_TRUE (sample->getChildElement (ids.indexOf ("FileName"))->getValue().toString().endsWith ("Watched.wav"));

    // Custom properties add one entry after them, holding the object as it was then.
    get ("sample.getCustomProperties().tag = 5");
    ASSERT_EQ (sample->getNumChildElements(), ids.size() + 1);
    auto custom = sample->getChildElement (ids.size());
    ASSERT_NE (custom, nullptr);
    EXPECT_EQ (custom->getTextForName(), "%PARENT%.CustomProperties");
    EXPECT_EQ ((int) custom->getValue()["tag"], 5);
    EXPECT_EQ (sample->getChildElement (ids.size() + 1), nullptr);
    EXPECT_EQ (sample->getChildElement (-1), nullptr);
}

TEST_F (SamplerScript, TheIndexSyntaxReadsWholeNumbersAndTheFileNameAsText)
{
    const auto file = folder.getChildFile ("Indexed.xml");
    auto map = makeMap ("Indexed");
    map.getChild (0).setProperty ("Volume", -3.7, nullptr);
    ASSERT_TRUE (file.replaceWithText (map.toXmlString()));

    setCallback (Callback::onInit, "const var s = Synth.getSampler(\"Sampler\");\nvar sample;\n");
    ASSERT_TRUE (compile().r.wasOk()) << takeConsole();
    get ("s.loadSampleMap(\"" + file.getFullPathName() + "\")");
    ASSERT_TRUE (runMessageLoopUntil ("the map to load", [this] { return sampler->getNumSamplerSounds() == 1; }));
    get ("sample = s.createSelectionFromIndexes(0)[0]");

    struct Case { const char* expression; juce::var expected; };

    const Case cases[] =
    {
        { "sample[\"Root\"]",        60 },
        { "sample[sample.Root]",      60 },
        { "sample[\"Volume\"]",      -3 },      // stored with a fraction, read as an int
        { "sample[\"NoSuchThing\"]", 0 },       // names no property: no error, the int of nothing
        { "sample[99]",               0 },
    };

    for (const auto& c : cases)
    {
        const auto v = get (c.expression);
        EXPECT_TRUE (v.isInt()) << c.expression << " gave " << v.toString();
        EXPECT_EQ (v, c.expected) << c.expression;
    }

    // A name that is no property is named in the object's diagnostic (which no script sees);
    // without a sound the index syntax says so as get() and set() do.
    auto* object = dynamic_cast<ScriptingObjects::ScriptingSamplerSound*> (get ("sample").getObject());
    ASSERT_NE (object, nullptr);
    get ("sample[\"NoSuchThing\"]");
    EXPECT_EQ (object->getLastDiagnostic(), "Can't find property NoSuchThing");

    for (const bool write : { false, true })
    {
        juce::ReferenceCountedObjectPtr<ScriptingObjects::ScriptingSamplerSound> empty (
            new ScriptingObjects::ScriptingSamplerSound (script, sampler, nullptr));

        if (write)
            empty->assign (ScriptingObjects::ScriptingSamplerSound::getPropertyIds().indexOf ("Root"), 64);
        else
            EXPECT_TRUE (empty->getAssignedValue (2).isVoid());

        EXPECT_EQ (empty->getLastDiagnostic(), "Sound does not exist") << (write ? "written" : "read");
    }

    const auto name = get ("sample[sample.FileName]");
    EXPECT_TRUE (name.isString());
    EXPECT_TRUE (name.toString().endsWith ("Indexed.wav")) << name.toString();
    EXPECT_EQ (takeConsole(), juce::String()) << "an unknown name raises nothing";

    // Every property of the sampler is one of the sample's, the last one too: its name, the
    // sampler's constant and the sample's own constant reach the same property.
    get ("sample[\"NumQuarters\"] = 8");
    EXPECT_EQ (get ("sample[s.NumQuarters]"), juce::var (8));
    EXPECT_EQ (get ("sample.get(sample.NumQuarters)"), juce::var (8));
    get ("sample[s.NumQuarters] = 4");
    EXPECT_EQ (get ("sample[\"NumQuarters\"]"), juce::var (4));
    EXPECT_EQ (ScriptingObjects::ScriptingSamplerSound::getPropertyIds(), ModulatorSamplerSound::getPropertyIdList());

    // A write through the syntax is one undoable step.
    get ("sample[\"Root\"] = 64");
    EXPECT_EQ ((int) get ("sample.get(sample.Root)"), 64);
    ASSERT_TRUE (mc.getUndoManager()->undo());
    EXPECT_EQ ((int) get ("sample.get(sample.Root)"), 60);
}

} // namespace kobu::test
