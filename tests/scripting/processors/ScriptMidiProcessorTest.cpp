// The script MIDI processor: the objects every compile puts into its engine, how events reach
// the callbacks (synchronously, or deferred to the script thread), the timer, and events that
// meet an engine busy on another thread.

#include "ScriptProcessorTestHelpers.h"

#include "scripting/api/ScriptingApiModuleIds.h"
#include "scripting/api/ScriptingApiSampler.h"
#include "scripting/api/ScriptingApiServer.h"
#include "scripting/engine/KobuSpecialData.h"
#include "scripting/engine/RootObject.h"

#include <map>

namespace kobu::test
{

namespace
{
    // Reads the ids from the root object of the current engine, in the order they were registered,
    // so a caller that compares the joined text notices a moved object as well as a missing one.
    // The engine is used without a null check: call this after a compile.
    juce::StringArray getApiClassNames (JavascriptMidiProcessor& p)
    {
        juce::StringArray names;

        for (const auto& id : p.getScriptEngine()->getRootObject()->getSpecialData().apiIds)
            names.add (id.toString());

        return names;
    }

    // Keeps the order of the property set, which is the order in which the properties were first
    // added. Callers can therefore look at the end of the list for what was added last.
    juce::StringArray getRootPropertyNames (JavascriptMidiProcessor& p)
    {
        juce::StringArray names;
        const auto& properties = p.getScriptEngine()->getRootObject()->getProperties();

        for (int i = 0; i < properties.size(); ++i)
            names.add (properties.getName (i).toString());

        return names;
    }

    /** The names of the constants of the processor's "ModuleIds" object, in their order. */
    juce::StringArray getModuleIdsConstantNames (JavascriptMidiProcessor& p)
    {
        // Index 1 is the place of "ModuleIds" in the list that TheScriptSeesItsObjectsInTheirOrder
        // checks. If another kind of object stood there, the cast would give null and the caller
        // would get an empty list.
        auto* moduleIds = dynamic_cast<ApiClass*> (p.getScriptEngine()->getRootObject()->getSpecialData().apiClasses[1].get());
        juce::Array<juce::Identifier> constants;

        if (moduleIds != nullptr)
            moduleIds->addConstantNames (constants);

        juce::StringArray names;

        for (const auto& c : constants)
            names.add (c.toString());

        return names;
    }

    // Script text for onInit, so a compile with it sets every counter back. lastNote and keys
    // start at -1, which is neither a note number nor a number of keys, so "never written" can be
    // told from a real 0.
    const char* const eventCounters = "var ons = 0; var offs = 0; var ccs = 0; var timers = 0; var notesOff = 0;\n"
                                      "var lastNote = -1; var keys = -1;\n";
} // namespace

//==============================================================================
TEST_F (ScriptProcessorTest, TheScriptSeesItsObjectsInTheirOrder)
{
    ASSERT_TRUE (compile().r.wasOk());

    EXPECT_EQ (getApiClassNames (*script).joinIntoString (" "),
               "Math ModuleIds Message Engine Settings FileSystem Threads Date Server Console Colours Synth Sampler");

    const auto rootNames = getRootPropertyNames (*script);
    // Has to stop the test here: with fewer than four names the pointer arithmetic below would
    // start before the array.
    ASSERT_GE (rootNames.size(), 4);
    // Compares the last four names only. What stands before them is left open and is just printed
    // when the check fails.
    EXPECT_EQ (juce::StringArray (rootNames.begin() + rootNames.size() - 4, 4).joinIntoString (" "),
               "Content Libraries Buffer Globals") << rootNames.joinIntoString (" ");

    // One constant per module type of the sound generator's chains, each once, in text order.
    const auto ids = getModuleIdsConstantNames (*script);

    // Sorting a copy and dropping its duplicates lets one comparison check both rules. For example
    // B, A, A would become A, B and differ from the original. Both calls respect case.
    auto sorted = ids;
    sorted.sort (false);
    sorted.removeDuplicates (false);

    // Also keeps the comparison below from passing on an empty list, which would equal its own
    // sorted copy.
    EXPECT_GT (ids.size(), 3);
    EXPECT_EQ (ids, sorted);
    EXPECT_TRUE (ids.contains ("ScriptProcessor")) << ids.joinIntoString (" ");
    EXPECT_EQ (get ("ModuleIds.ScriptProcessor").toString(), "ScriptProcessor");

    // The constants that are in place, and a sampler object without a sampler in a sine
    // generator.
    EXPECT_EQ ((int) get ("Server.StatusNoConnection"), 0);
    // An undefined value also converts to 0, so it takes a constant with another value to show
    // that the names on this object really resolve.
    EXPECT_EQ ((int) get ("Server.StatusAuthenticationFail"), 403);
    // The sampler object exists in any case and is dereferenced next; what is absent here is the
    // sampler behind it.
    ASSERT_NE (script->getSamplerObject(), nullptr);
    EXPECT_EQ (script->getSamplerObject()->getSampler(), nullptr);

}

TEST_F (ScriptProcessorTest, TheModuleIdsHoldTheTypesOfChildContainersInCodePointOrder)
{
    // Reads the list anew at every call, because each compile replaces the ModuleIds object; a
    // list kept from before the container was added would be out of date.
    const auto constantNames = [this] { return getModuleIdsConstantNames (*script); };

    // The root's own chains offer MIDI processors, modulators and effects; sound generators
    // come only with a container among its children.
    ASSERT_TRUE (compile().r.wasOk());
    EXPECT_FALSE (constantNames().contains ("SineSynth"));

    // The container has to be in the tree before the next compile, which builds the ModuleIds
    // object that is checked below.
    root->getHandler()->add (new ModulatorSynthChain (&mc, "Container", 8), nullptr);
    ASSERT_TRUE (compile().r.wasOk());

    EXPECT_EQ (get ("ModuleIds.SineSynth").toString(), "SineSynth");
    EXPECT_EQ (get ("ModuleIds.StreamingSampler").toString(), "StreamingSampler");
    EXPECT_EQ (get ("ModuleIds.ScriptProcessor").toString(), "ScriptProcessor");

    const auto ids = constantNames();

    // Code points: every name that starts upper-case before any that starts lower-case.
    EXPECT_LT (ids.indexOf ("SineSynth"), ids.indexOf ("StreamingSampler"));
    // Becomes true at the first lower-case name and stays true, so one pass over the list finds an
    // upper-case name anywhere behind it.
    bool seenLowerCase = false;

    for (const auto& id : ids)
    {
        const auto lower = juce::CharacterFunctions::isLowerCase (id[0]);
        // Checked before the flag is updated. The first lower-case name passes and sets the flag;
        // an upper-case name after it then fails.
        EXPECT_FALSE (seenLowerCase && ! lower) << id << " comes after a name in lower case: " << ids.joinIntoString (" ");
        seenLowerCase = seenLowerCase || lower;
    }

    auto unique = ids;
    unique.removeDuplicates (false);
    EXPECT_EQ (unique.size(), ids.size());
}

TEST_F (ScriptProcessorTest, EveryModuleTypeHasAConstantThatAScriptReachesByItsText)
{
    // The sine generator's modulator chains offer types whose ids hold blanks: a script reaches
    // them by subscript, with a literal or a variable, as it reaches any other id.
    setCallback (Callback::onInit,
                 "const var envelope = ModuleIds[\"Hardcoded Envelope Modulator\"];\n"
                 "var key = \"Hardcoded Timevariant Modulator\";\n"
                 "const var timeVariant = ModuleIds[key];\n"
                 "const var script = ModuleIds[\"ScriptProcessor\"];\n"
                 "const var unknown = ModuleIds[\"NoSuchModule\"];\n"
                 "const var dotted = ModuleIds.ScriptProcessor;\n");
    const auto r = compile();
    ASSERT_TRUE (r.r.wasOk()) << r.r.getErrorMessage();

    struct Case { const char* name; juce::var expected; };

    // The expected values are the id texts themselves, since a constant's value is its own name.
    // The one id that no module has must read as undefined and must not make the compile fail.
    const Case cases[] = {
        { "envelope",    "Hardcoded Envelope Modulator" },
        { "timeVariant", "Hardcoded Timevariant Modulator" },
        { "script",      "ScriptProcessor" },
        { "dotted",      "ScriptProcessor" },
        { "unknown",     juce::var::undefined() },
    };

    for (const auto& c : cases)
    {
        const auto v = get (c.name);
        // In JUCE a void value equals an undefined one, so equality alone would accept void for
        // "unknown". Comparing isUndefined() on both sides tells the two apart.
        EXPECT_TRUE (v == c.expected && v.isUndefined() == c.expected.isUndefined()) << c.name << ": " << v.toString().toStdString();
    }

    // Every type id of the chains is a constant, the ones with blanks among them.
    const auto names = getModuleIdsConstantNames (*script);
    const auto typeIds = ScriptingApi::ModuleIds::collectTypeIds (root.get());
    // Comparing the arrays checks the order as well as the contents, so the constants have to
    // follow the order in which collectTypeIds gives the ids.
    EXPECT_EQ (names, typeIds);
    EXPECT_TRUE (names.contains ("Hardcoded Envelope Modulator")) << names.joinIntoString (", ");
}

TEST_F (ScriptProcessorTest, TheBufferObjectMakesBuffersAndViewsWithinBounds)
{
    // b has 8 samples, and the lengths and bounds expected below follow from that. The variables
    // stay in the engine, so the later evaluate and execute calls can use them.
    setCallback (Callback::onInit, "var b = Buffer.create(8);\nvar views = [];");
    ASSERT_TRUE (compile().r.wasOk());

    struct Case { const char* expression; juce::var expected; const char* error; };

    // A row with an error text has only its message checked, any other row only its length.
    // Without a length a view reaches to the end of the source: from 5 in 8 samples leaves 3. A
    // range that starts at 6 and takes 5 would end at 11, past the 8, and fails.
    const Case cases[] = {
        { "Buffer.create(16).length",                        16,  nullptr },
        { "Buffer.create(-5).length",                        0,   nullptr },
        { "Buffer.create(1, 2).length",                      0,   nullptr },
        { "Buffer.create(100000000).length",                 {},  "too many" },
        { "Buffer.referTo(b, 2, 3).length",                  3,   nullptr },
        { "Buffer.referTo(b, 5).length",                     3,   nullptr },
        { "Buffer.referTo(b).length",                        8,   nullptr },
        { "Buffer.referTo(b, 6, 5).length",                  {},  "lie outside the buffer" },
        { "Buffer.referTo(b, -1, 2).length",                 {},  "lie outside the buffer" },
        { "Buffer.referTo(5).length",                        {},  "Referenced object is not a buffer" },
        { "Buffer.referTo(5, 0, 1, 2).length",               {},  "Referenced object is not a buffer" },
    };

    for (const auto& c : cases)
    {
        // A new result for each row, so that an error from one expression is not read as the next
        // one's.
        juce::Result r = juce::Result::ok();
        const auto v = script->getScriptEngine()->evaluate (c.expression, &r);

        if (c.error != nullptr)
            EXPECT_TRUE (r.getErrorMessage().contains (c.error)) << c.expression << ": " << r.getErrorMessage();
        else
            EXPECT_EQ ((int) v, (int) c.expected) << c.expression << ": " << r.getErrorMessage();
    }

    // More than three arguments: the free view comes back as it was, not made anew.
    {
        juce::Result r = juce::Result::ok();
        // Asks for 5 samples because no successful row above made a view of that length. A length
        // of 5 could only come from this call's own arguments.
        const auto length = (int) script->getScriptEngine()->evaluate ("Buffer.referTo(b, 0, 5, 1).length", &r);
        EXPECT_TRUE (r.wasOk()) << r.getErrorMessage();
        EXPECT_NE (length, 5);
    }

    // A view shows its source's samples; the stack of views holds 64.
    ASSERT_TRUE (script->getScriptEngine()->execute ("var v = Buffer.referTo(b, 2, 3);\nv[0] = 0.5;").wasOk());
    // The view starts at sample 2, so its index 0 is b[2]. The value 0.5 is exact in float and in
    // double, so the comparison holds whichever of them the buffer stores.
    EXPECT_DOUBLE_EQ ((double) get ("b[2]"), 0.5);

    // Pushing each view into the array keeps it in use. Without that a view could become free
    // again after each round, and 70 rounds would not have to exhaust the 64 places.
    const auto fill = script->getScriptEngine()->execute ("for (var i = 0; i < 70; i++) views.push(Buffer.referTo(b, 0, 1));");
    EXPECT_TRUE (fill.getErrorMessage().contains ("Buffer stack size reached!")) << fill.getErrorMessage();
}

TEST_F (ScriptProcessorTest, TheGettersThatHadNoBodyAnswerWithoutTheMissingBodyError)
{
    // These answered "... is not available yet" until their objects were built; they now give
    // an object, or a handle without a module, for ids that name nothing of their kind.
    const char* calls[] = { "Synth.getMidiPlayer(\"Gain\")", "Synth.getWavetableController(\"Sine\")",
                            "Synth.getAudioSampleProcessor(\"x\")", "Engine.getWavetableList()" };

    ASSERT_TRUE (compile().r.wasOk());

    for (const auto* call : calls)
    {
        juce::Result r = juce::Result::ok();
        script->getScriptEngine()->evaluate (call, &r);
        // Rules out one message only. The ids name nothing suitable, so a call may still report
        // some other error.
        EXPECT_FALSE (r.getErrorMessage().contains ("not available")) << call << ": " << r.getErrorMessage();
    }

    // Printing works and shows nothing.
    EXPECT_TRUE (script->getScriptEngine()->execute ("Console.print(\"hello\");").wasOk());
}

TEST_F (ScriptProcessorTest, EveryCompileMakesNewObjectsAndClearsTheFrontInterfaceMark)
{
    setCallback (Callback::onInit, "Content.makeFrontInterface(900, 600);");
    ASSERT_TRUE (compile().r.wasOk());
    EXPECT_TRUE (script->isFront());

    // Holding references keeps the old objects alive through the next compile. Otherwise a new
    // object could be created at the same address and the pointer comparisons below would mean
    // nothing.
    juce::ReferenceCountedObjectPtr<ScriptingApi::Message> firstMessage (script->getMessageObject());
    juce::ReferenceCountedObjectPtr<ScriptingApi::Synth> firstSynth (script->getSynthObject());
    // A plain pointer, checked before the next compile only. Afterwards it may point to a deleted
    // object, so it is not compared with the new one.
    auto* firstServer = script->getServerObject();
    ASSERT_NE (firstServer, nullptr);

    setCallback (Callback::onInit, " ");
    ASSERT_TRUE (compile().r.wasOk());

    EXPECT_FALSE (script->isFront()) << "a script that no longer declares the front interface is not it";
    EXPECT_NE (script->getMessageObject(), firstMessage.get());
    EXPECT_NE (script->getSynthObject(), firstSynth.get());
    EXPECT_NE (script->getServerObject(), nullptr);
    EXPECT_EQ (getApiClassNames (*script).indexOf ("Message"), 2);
    // The one reference left is firstMessage itself.
    EXPECT_EQ (firstMessage->getReferenceCount(), 1) << "the old engine let go of its objects";
}

//==============================================================================
TEST_F (ScriptProcessorTest, EachEventReachesItsCallback)
{
    setCallback (Callback::onInit, eventCounters);
    setCallback (Callback::onNoteOn, "function onNoteOn()\n{\n\tons++;\n\tlastNote = Message.getNoteNumber();\n"
                                     "\tkeys = Synth.getNumPressedKeys();\n}\n");
    setCallback (Callback::onNoteOff, "function onNoteOff()\n{\n\toffs++;\n\tkeys = Synth.getNumPressedKeys();\n}\n");
    setCallback (Callback::onController, "function onController()\n{\n\tccs++;\n}\n");

    ASSERT_TRUE (compile().r.wasOk());

    // One event after the other: the callback it runs and the keys held afterwards.
    struct Case
    {
        const char* what;
        KobuEvent event;
        bool artificial;
        const char* counter;    // the callback's counter, or null for none
        int keys;
    };

    // The keys column follows the played notes only. Note 60 makes it 1, the artificial 61 leaves
    // it at 1 although its callback runs, and the note-off for 60 brings it to 0. The note-off for
    // 70, which was never pressed, must not take it below 0.
    const Case cases[] = {
        { "a note-on",                      { KobuEvent::Type::NoteOn, 1, 60, 100 },     false, "ons",   1 },
        { "an artificial note-on",          { KobuEvent::Type::NoteOn, 1, 61, 100 },     true,  "ons",   1 },
        { "the note-off",                   { KobuEvent::Type::NoteOff, 1, 60, 0 },      false, "offs",  0 },
        { "a note-off without its note-on", { KobuEvent::Type::NoteOff, 1, 70, 0 },      false, "offs",  0 },
        { "a controller",                   { KobuEvent::Type::Controller, 1, 1, 64 },   false, "ccs",   0 },
        { "pitch bend",                     { KobuEvent::Type::PitchBend, 1, 0, 64 },    false, "ccs",   0 },
        { "aftertouch",                     { KobuEvent::Type::Aftertouch, 1, 60, 9 },   false, "ccs",   0 },
        { "a program change",               { KobuEvent::Type::ProgramChange, 1, 3, 0 }, false, "ccs",   0 },
        { "a song position",                { KobuEvent::Type::SongPosition, 1, 0, 0 },  false, nullptr, 0 },
        { "a volume fade",                  { KobuEvent::Type::VolumeFade, 1, 0, 0 },    false, nullptr, 0 },
    };

    // Holds running totals, which end at 2 note-ons, 2 note-offs and 4 controller calls. All three
    // are compared after every event, so a callback that runs for the wrong type shows up at once.
    std::map<std::string, int> expected { { "ons", 0 }, { "offs", 0 }, { "ccs", 0 } };

    for (const auto& c : cases)
    {
        // A copy, because the table is const while marking and processing an event can change it.
        auto e = c.event;

        if (c.artificial)
            e.setArtificial();

        // The mode is synchronous and the engine is free, so the callback has finished when this
        // returns and the counters can be read without waiting.
        script->processKobuEvent (e);

        if (c.counter != nullptr)
            ++expected[c.counter];

        for (const auto& [counter, count] : expected)
            EXPECT_EQ ((int) get (counter), count) << c.what << ": " << counter;

        EXPECT_EQ (script->getSynthObject()->getNumPressedKeys(), c.keys) << c.what;
    }

    // 61 was the artificial note: its callback read the real event although the key count ignored
    // it.
    EXPECT_EQ ((int) get ("lastNote"), 61);
    EXPECT_EQ ((int) get ("keys"), 0) << "the script saw the count of its last note callback";

    // Outside an event callback the last event is not read again: the getter reads an empty
    // event, without a script error.
    juce::Result r = juce::Result::ok();
    const auto outside = script->getScriptEngine()->evaluate ("Message.getNoteNumber()", &r);
    EXPECT_TRUE (r.wasOk()) << r.getErrorMessage();
    EXPECT_EQ ((int) outside, 0);
}

TEST_F (ScriptProcessorTest, TheSustainPedalAndAllNotesOffChangeTheKeyStateOnly)
{
    setCallback (Callback::onInit, juce::String (eventCounters) + "inline function onAllNotesOff() { notesOff++; }\n"
                                                                  "Message.setAllNotesOffCallback(onAllNotesOff);");
    setCallback (Callback::onNoteOn, "function onNoteOn()\n{\n\tons++;\n}\n");
    setCallback (Callback::onController, "function onController()\n{\n\tccs++;\n}\n");
    ASSERT_TRUE (compile().r.wasOk());
    auto& synth = *script->getSynthObject();

    struct Case { int pedalValue; bool down; };
    // Each row expects the opposite of the row before it, so a value that changed nothing would
    // fail. The border lies between 64, which counts as up, and 65, which counts as down.
    const Case pedal[] = { { 65, true }, { 64, false }, { 127, true }, { 0, false } };

    for (const auto& c : pedal)
    {
        // Controller number 64 is the sustain pedal in the MIDI standard; the pedal's position is
        // the last argument.
        KobuEvent cc (KobuEvent::Type::Controller, 1, 64, (uint8_t) c.pedalValue);
        script->processKobuEvent (cc);
        EXPECT_EQ (synth.isSustainPedalDown(), c.down) << c.pedalValue;
    }

    EXPECT_EQ ((int) get ("ccs"), 4) << "onController runs for the pedal too";

    for (int note : { 60, 64, 67 })
    {
        KobuEvent on (KobuEvent::Type::NoteOn, 1, (uint8_t) note, 100);
        script->processKobuEvent (on);
    }

    ASSERT_EQ (synth.getNumPressedKeys(), 3);

    // The artificial event comes first, while three keys are held. In the other order the keys
    // would already be gone and nothing would show that it leaves them alone.
    auto allOff = KobuEvent::createEngineAllNotesOff();
    allOff.setArtificial();
    script->processKobuEvent (allOff);
    EXPECT_EQ (synth.getNumPressedKeys(), 3) << "an artificial all-notes-off leaves the keys";
    EXPECT_EQ ((int) get ("notesOff"), 1) << "but calls the script's function";

    KobuEvent played (KobuEvent::Type::AllNotesOff, 1, 0, 0);
    script->processKobuEvent (played);
    EXPECT_EQ (synth.getNumPressedKeys(), 0);
    // Asks for one of the three held keys by number, since the count and the state of the single
    // keys both have to be reset.
    EXPECT_FALSE (synth.isKeyDown (64));
    EXPECT_EQ ((int) get ("notesOff"), 2);
    EXPECT_EQ ((int) get ("ons"), 3) << "no other callback runs";
    EXPECT_EQ ((int) get ("ccs"), 4);
}

TEST_F (ScriptProcessorTest, TheTimerRunsOnTimerForItsOwnTicksUntilItFails)
{
    setCallback (Callback::onInit, juce::String (eventCounters) + "var failNow = false;\nSynth.startTimer(0.1);");
    // The counter goes up before the failing call, so a run that fails still counts. That is how
    // the test tells a run that failed from one that never started.
    setCallback (Callback::onTimer, "function onTimer()\n{\n\ttimers++;\n\tif (failNow) undefinedFunction();\n}\n");
    ASSERT_TRUE (compile().r.wasOk());

    const auto slot = script->getTimerSlot();
    ASSERT_TRUE (juce::isPositiveAndBelow (slot, 4));
    EXPECT_TRUE (script->isScriptTimerRunning());
    EXPECT_DOUBLE_EQ (sine->getTimerInterval (slot), 0.0) << "the timer is the root's, not the sine generator's";

    auto tick = [this] (int timerIndex)
    {
        // A timer event carries its slot index in the place where the note events pass 1.
        KobuEvent e (KobuEvent::Type::TimerEvent, (uint8_t) timerIndex, 0, 0);
        e.setArtificial();
        script->processKobuEvent (e);
        return e.isIgnored();
    };

    // The remainder keeps the other index within the four slots: slot 3 gives 0.
    EXPECT_FALSE (tick ((slot + 1) % 4)) << "another module's tick is left alone";
    EXPECT_EQ ((int) get ("timers"), 0);

    EXPECT_TRUE (tick (slot)) << "the module's own tick goes no further";
    EXPECT_EQ ((int) get ("timers"), 1);

    // Set by a direct script run instead of a compile, which would reset the counter. The first
    // tick below takes it from 1 to 2 and fails, and the second must leave it at 2.
    ASSERT_TRUE (script->getScriptEngine()->execute ("failNow = true;").wasOk());
    tick (slot);
    tick (slot);
    EXPECT_EQ ((int) get ("timers"), 2) << "a failed onTimer does not run again";
    EXPECT_TRUE (script->getLastResult().failed());

    ASSERT_TRUE (compile().r.wasOk()) << "a compile leaves the result OK";
    // The compile ran onInit again, so timers is back at 0 and failNow is false, and one tick
    // gives 1. The slot was read before the compile, so this also needs the script to get the same
    // slot again.
    tick (slot);
    EXPECT_EQ ((int) get ("timers"), 1);

    // An interval below 4 ms stops no script: the slot stays, its ticks stop.
    juce::Result r = juce::Result::ok();
    // The interval is in seconds, so 0.001 is 1 ms and lies below the limit.
    script->getScriptEngine()->evaluate ("Synth.startTimer(0.001)", &r);
    EXPECT_TRUE (r.wasOk()) << r.getErrorMessage();
    EXPECT_EQ (script->getTimerSlot(), slot);
    EXPECT_EQ (root->getNextTimerTick (slot), 0.0);
}

//==============================================================================
TEST_F (ScriptProcessorTest, DeferredCallbacksRunOnTheScriptThreadWithAReadOnlyEvent)
{
    ThreadRecorder threads (mc);
    setCallback (Callback::onInit, "Synth.deferCallbacks(true);\nvar notes = [];\nvar changeNote = false;");
    setCallback (Callback::onNoteOn, "function onNoteOn()\n{\n\tnotes.push(Message.getNoteNumber());\n"
                                     "\tGlobals.recordThread();\n\tif (changeNote) Message.setNoteNumber(1);\n}\n");
    ASSERT_TRUE (compile().r.wasOk());
    ASSERT_TRUE (script->isDeferred());
    // Clears away what was printed so far, so that the text read later belongs to the events
    // below.
    takeConsole();

    // Needed for the thread check: while no audio runs, script runs happen at once on the message
    // thread instead of the script thread.
    RunningAudio audio (mc);

    // Between two ticks of the executioner (this thread is the message thread) the ring takes
    // 1023 of 1024 events; an artificial one and an ignored one never reach the script.
    for (int i = 0; i < JavascriptMidiProcessor::deferredRingSize; ++i)
    {
        KobuEvent e (KobuEvent::Type::NoteOn, 1, (uint8_t) (i % 100), 100);

        // The events at 10 and 11 still take a place in the ring, as the count of 1023 after the
        // loop shows. They are left out only when the ring's events are run.
        if (i == 10)
            e.setArtificial();

        if (i == 11)
            e.ignoreEvent (true);

        script->processKobuEvent (e);
        EXPECT_EQ (e.getNoteNumber(), i % 100) << "the audio thread's event is not the script's";
    }

    EXPECT_EQ (script->getNumDeferredEvents(), JavascriptMidiProcessor::deferredRingSize - 1);
    EXPECT_EQ ((int) get ("notes.length"), 0);

    // 1024 events, less one that found the ring full, less the artificial and the ignored one:
    // 1021 callbacks.
    const auto expected = JavascriptMidiProcessor::deferredRingSize - 1 - 2;
    ASSERT_TRUE (runMessageLoopUntil ("the deferred events to run", [&] { return (int) get ("notes.length") == expected; }));
    // Notes 0 to 9 fill the first ten places. Events 10 and 11 are skipped, so the next entry is
    // note 12.
    EXPECT_EQ ((int) get ("notes[10]"), 12) << "in order, without the artificial and the ignored one";
    EXPECT_EQ (threads.getNames().joinIntoString (","), "Javascript Thread");

    // The lost event is reported, and every note ends.
    const auto console = takeConsole();
    EXPECT_TRUE (console.contains ("1 MIDI events for the script of Script were lost")) << console;
    EXPECT_TRUE (mc.takeAllNotesOffRequest());

    // The event the script reads is a copy, which the setters leave alone, without an error.
    ASSERT_TRUE (script->getScriptEngine()->execute ("changeNote = true; notes = [];").wasOk());
    KobuEvent e (KobuEvent::Type::NoteOn, 1, 50, 100);
    script->processKobuEvent (e);

    ASSERT_TRUE (runMessageLoopUntil ("the deferred callback to run", [this] { return (int) get ("notes.length") == 1; }));
    EXPECT_TRUE (script->getLastResult().wasOk()) << script->getLastResult().getErrorMessage();
    // The script stores the number before it calls the setter, so the 50 here shows what arrived,
    // and the check below shows that the caller's event was left alone.
    EXPECT_EQ ((int) get ("notes[0]"), 50);
    EXPECT_EQ (e.getNoteNumber(), 50);
}

TEST_F (ScriptProcessorTest, DeferredTimerTicksRunOnTheScriptThread)
{
    ThreadRecorder threads (mc);
    // deferCallbacks comes before startTimer, so the timer starts in deferred mode and takes no
    // slot.
    setCallback (Callback::onInit, "Synth.deferCallbacks(true);\nvar timers = 0;\nSynth.startTimer(0.01);");
    setCallback (Callback::onTimer, "function onTimer()\n{\n\ttimers++;\n\tGlobals.recordThread();\n}\n");
    ASSERT_TRUE (compile().r.wasOk());

    EXPECT_LT (script->getTimerSlot(), 0) << "no timer slot of the sound generator";
    EXPECT_TRUE (script->isScriptTimerRunning());

    // A tick that came while no audio ran (during the compile, on a slow machine) ran at once
    // on the message thread, as every script run does then: only ticks with audio running count.
    RunningAudio audio (mc);
    // Has to come after audio is running, so that the names recorded from here on belong to ticks
    // that count.
    threads.clear();
    const int before = (int) get ("timers");
    // Waits for at least three, because further ticks may arrive between two looks at the counter
    // and an exact number could be missed.
    ASSERT_TRUE (runMessageLoopUntil ("three ticks", [this, before] { return (int) get ("timers") >= before + 3; }));
    EXPECT_EQ (threads.getNames().joinIntoString (","), "Javascript Thread");

    ASSERT_TRUE (script->getScriptEngine()->execute ("Synth.stopTimer();").wasOk());
    EXPECT_FALSE (script->isScriptTimerRunning());
}

namespace
{
    /** Holds the script side of a processor's engine, as a control callback on the script
        thread does.
    */
    struct ScopedBusyEngine
    {
        // Enters on the thread that creates the object, which in the test below is also the one
        // that then plays the events. The destructor leaves again, also when a failed assertion
        // ends the test early.
        explicit ScopedBusyEngine (JavascriptMidiProcessor& p) : guard (p.getEngineGuard())   { guard.enterScript(); }
        ~ScopedBusyEngine()                                                                  { guard.exitScript(); }

        ScriptEngineGuard& guard;
    };
} // namespace

TEST_F (ScriptProcessorTest, EventsMeetingABusyEngineGoToTheScriptThreadAndLostOnesAreReported)
{
    setCallback (Callback::onInit, "var notes = [];");
    setCallback (Callback::onNoteOn, "function onNoteOn()\n{\n\tnotes.push(Message.getNoteNumber());\n}\n");
    ASSERT_TRUE (compile().r.wasOk());
    takeConsole();

    struct Case { int numEvents; int waiting; int lost; };

    // Waiting and lost always add up to the number of events. The ring holds 1023: the second row
    // fills it exactly and loses none, and the third is 7 over.
    const Case cases[] = {
        { 10,   10,   0 },
        { 1023, 1023, 0 },
        { 1030, 1023, 7 },
    };

    for (const auto& c : cases)
    {
        // The wait below compares the length with this row's count alone, so notes from the row
        // before must be gone.
        ASSERT_TRUE (script->getScriptEngine()->execute ("notes = [];").wasOk());

        {
            // The inner block frees the engine before the message loop runs, so that the waiting
            // events can then reach the script.
            const ScopedBusyEngine busy (*script);

            for (int i = 0; i < c.numEvents; ++i)
            {
                KobuEvent e (KobuEvent::Type::NoteOn, 1, (uint8_t) (i % 128), 100);
                script->processKobuEvent (e);
            }

            EXPECT_EQ (script->getNumDeferredEvents(), c.waiting) << c.numEvents;
        }

        // Freeing the engine runs nothing by itself; the events stay in the ring until the message
        // loop gets its turn.
        EXPECT_EQ ((int) get ("notes.length"), 0) << "nothing ran on the audio thread";

        ASSERT_TRUE (runMessageLoopUntil ("the waiting events to run", [&] { return (int) get ("notes.length") == c.waiting; }));
        // In the row with losses this also shows which events go: the oldest stay and the latest
        // are dropped.
        EXPECT_EQ ((int) get ("notes[0]"), 0) << "in order";
        EXPECT_EQ (script->getNumDeferredEvents(), 0);

        const auto console = takeConsole();

        if (c.lost > 0)
            EXPECT_TRUE (console.contains (juce::String (c.lost) + " MIDI events for the script of Script were lost")) << console;
        else
            EXPECT_FALSE (console.contains ("were lost")) << console;

        // Taken in every row, so that a request from one row is not still pending when the next is
        // checked.
        EXPECT_EQ (mc.takeAllNotesOffRequest(), c.lost > 0) << "a lost note-off may leave a note hanging";
    }

    // With the engine free an event runs on the spot again.
    KobuEvent next (KobuEvent::Type::NoteOn, 1, 127, 100);
    script->processKobuEvent (next);
    // The array was not emptied after the last row, so the 1023 notes of that row are still there
    // and this one makes 1024, without the message loop running.
    EXPECT_EQ ((int) get ("notes.length"), cases[2].waiting + 1);
}

//==============================================================================
TEST_F (ScriptProcessorTest, TheEditorStatesNameEachCallbackAndTheInterface)
{
    const char* ids[] = { "contentShown", "onInitOpen", "onNoteOnOpen", "onNoteOffOpen", "onControllerOpen",
                          "onTimerOpen", "onControlOpen", "externalPopupShown" };

    // The script's own states follow those of the base class, so their index is numEditorStates
    // plus the position in ids. The order of the list therefore matters, not just its contents.
    ASSERT_EQ (script->getNumEditorStates(), Processor::numEditorStates + (int) std::size (ids));

    for (int i = 0; i < (int) std::size (ids); ++i)
        EXPECT_EQ (script->getEditorStateId (Processor::numEditorStates + i), juce::Identifier (ids[i]));

    // Nothing was compiled or opened in this test, so these are the states a new processor starts
    // with.
    EXPECT_TRUE (script->getEditorState ("contentShown"));
    EXPECT_TRUE (script->getEditorState ("onInitOpen"));
    EXPECT_FALSE (script->getEditorState ("onNoteOnOpen"));

    const auto icon = script->getIconPath();
    EXPECT_FALSE (icon.isEmpty());
    // A path can have elements and still cover no area, so the bounds are checked separately.
    EXPECT_FALSE (icon.getBounds().isEmpty());
}

TEST_F (ScriptProcessorTest, ASuspendedInterfaceHoldsDeferredEventsBackUntilItResumes)
{
    setCallback (Callback::onInit, juce::String (eventCounters) + "Synth.deferCallbacks (true);");
    setCallback (Callback::onNoteOn, "function onNoteOn()\n{\n\tons++;\n}\n");
    ASSERT_TRUE (compile().r.wasOk());
    ASSERT_TRUE (script->isDeferred());

    script->suspendStateChanged (true);
    EXPECT_TRUE (script->isDeferredExecutionSuspended());
    EXPECT_TRUE (script->arePanelsSuspended());

    KobuEvent on (KobuEvent::Type::NoteOn, 1, 60, 100);
    script->processKobuEvent (on);
    // The same event object goes in twice; each call puts its own copy into the ring, which makes
    // two waiting events.
    script->processKobuEvent (on);

    // No poll hands them on while the interface is suspended.
    runMessageLoopFor (100);
    EXPECT_EQ (script->getNumDeferredEvents(), 2);

    script->suspendStateChanged (false);
    EXPECT_FALSE (script->arePanelsSuspended());
    ASSERT_TRUE (runMessageLoopUntil ("the held events to be handed on", [this] { return script->getNumDeferredEvents() == 0; }));
    // An empty ring says only that the events were handed on. Their callbacks may still be
    // running, so the counter is read after the script thread has finished.
    waitForScriptThread();
    EXPECT_EQ ((int) get ("ons"), 2);
}

} // namespace kobu::test
