// The script modulators: the voice value that "onVoiceStart" returns, the time-variant signal
// from "processBlock" (unclipped) or from a network (clipped to 0 ... 1), which is the
// modulator's own beside the chain's other modulators, and the "Modulator" object with which
// their scripts set their own intensity and bypass.

#include "ScriptAudioModuleTestHelpers.h"

#include "support/HostAudioThread.h"

namespace kobu::test
{

// Covers the script modulators in two ways. Most tests put a module into the fixture's gain chain,
// write its callbacks, compile it, and then call it directly with startVoice, calculateBlock or
// handleKobuEvent. The rest render a note through a root chain of their own on a host audio thread
// and compare its peak and zero crossings with a reference note. Callbacks have to be set before
// the compile, and a script's variables are read back only after the call that should have changed
// them. The table-driven tests make new modules for each row, so that no script state passes from
// one row to the next.
class ScriptModulator : public ScriptAudioModuleTest {};

TEST_F (ScriptModulator, OnVoiceStartGivesTheVoiceItsValue)
{
    // The flag "fails" is about the run of the callback, not the compile, which has to succeed for
    // each row.
    struct Case { const char* name; const char* body; float expected; bool fails; };

    // An empty body and a body that returns nothing are different cases: the first counts as no
    // callback and gives the neutral 1.0, the second runs and gives 0.0. With voice 3 the second
    // row gives 3 + 0.25 = 3.25, and like 2.5 it shows that values above 1 are not clipped.
    const Case cases[] = {
        { "a number",              "return 2.5;",                 2.5f, false },
        { "the voice index",       "return voiceIndex + 0.25;",   3.25f, false },
        { "an empty callback",     "",                            1.0f, false },
        { "nothing returned",      "var x = 1;",                  0.0f, false },
        { "a failing callback",    "noSuchFunction(); return 4;", 0.0f, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        // The modules of earlier rows are not removed here, so each gets its own name. They don't
        // affect the result, because the voice is started on this module and not through the
        // chain.
        auto* m = addToGainChain (new JavascriptVoiceStartModulator (&mc, juce::String ("VS") + c.name, 8, Modulation::Gain));
        EXPECT_EQ (m->getDescription(), "Creates a scriptable modulation value at the start of the voice.");

        setCallback (*m, JavascriptVoiceStartModulator::onVoiceStart,
                     juce::String ("function onVoiceStart(voiceIndex)\n{\n\t") + c.body + "\n}\n");
        // The row that calls an unknown function passes here too: the name is looked up when the
        // call runs, so the error shows only after startVoice.
        ASSERT_TRUE (compile (*m).r.wasOk());

        // The value is checked twice, as the return value of the start and as the value stored for
        // the voice. Exact comparison works because the expected numbers have exact float
        // representations.
        EXPECT_EQ (m->startVoice (3), c.expected);
        EXPECT_EQ (m->getVoiceValue (3), c.expected);
        EXPECT_EQ (m->getLastResult().failed(), c.fails);
    }
}

TEST_F (ScriptModulator, AVoiceStartWithCodeResetsTheVoicesScriptGainAndPitchFirst)
{
    // The gain and pitch that the voice should have after the start, not the value that the
    // callback returns.
    struct Case { const char* name; const char* body; float gain; double pitch; };

    // The second row shows the order: the reset to 1.0 comes before the callback, so the 0.5 that
    // the script sets survives while the pitch goes back to 1.0. In the last row there is no code
    // to run, so the old 0.25 and 0.75 stay.
    const Case cases[] = {
        { "a callback that sets nothing",  "return 1;",                                                       1.0f,  1.0 },
        { "a callback that sets the gain", "Synth.setVoiceGainValue(voiceIndex, 0.5);\n\treturn 1;",         0.5f,  1.0 },
        { "an empty callback",             "",                                                                0.25f, 0.75 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        auto* m = addToGainChain (new JavascriptVoiceStartModulator (&mc, juce::String ("VS") + c.name, 8, Modulation::Gain));
        // The row without code passes an empty string, not a function with an empty body as in the
        // test above.
        setCallback (*m, JavascriptVoiceStartModulator::onVoiceStart,
                     c.body[0] != 0 ? juce::String ("function onVoiceStart(voiceIndex)\n{\n\t") + c.body + "\n}\n" : juce::String());
        ASSERT_TRUE (compile (*m).r.wasOk());

        // What a script of the voice's earlier note left.
        auto* voice = sine->getVoiceAt (3);
        ASSERT_NE (voice, nullptr);
        // These values differ from the neutral 1.0 and from the script's 0.5, so the checks can
        // tell a value that was left alone from one that was reset or set.
        voice->setScriptGainValue (0.25f);
        voice->setScriptPitchValue (0.75);

        m->startVoice (3);

        EXPECT_EQ (voice->getScriptGainValue(), c.gain);
        EXPECT_EQ (voice->getScriptPitchValue(), c.pitch);
        EXPECT_TRUE (m->getLastResult().wasOk()) << m->getLastResult().getErrorMessage();
    }
}

namespace
{
    /** What a note of the root chain's sine generator sounds like with a voice-start script in
        its gain chain: its peak and its number of zero crossings once it plays steadily.
    */
    struct NoteMeasure
    {
        // The largest absolute sample of the first channel.
        float peak = 0.0f;
        // Counts changes of sign, with 0 on the positive side, so a silent note has no crossings.
        // It stands for the pitch: twice the frequency gives twice the count.
        int crossings = 0;
    };

    /** Compiles a script module of the tree, waiting for the outcome on the message thread. */
    void compileInTree (JavascriptProcessor& p)
    {
        // A compile that fails leaves this false, so the wait below can end only with a successful
        // one. The callback writes to this local by reference, which is why the function has to
        // wait for it.
        bool compiled = false;
        p.compileScript ([&compiled] (const JavascriptProcessor::SnippetResult& r) { compiled = r.r.wasOk(); });
        EXPECT_TRUE (runMessageLoopUntil ("the compile to end", [&compiled] { return compiled; }));
    }

    /** What a note of the root chain's sine generator sounds like once it plays steadily, with
        the modulators that the function adds to the generator's gain chain.
    */
    NoteMeasure renderNote (const std::function<void (ControllerWithSettings&, ModulatorChain&)>& addModulators)
    {
        // Each note gets its own controller and chain, so nothing from an earlier render can
        // colour the measurement.
        ControllerWithSettings mc;
        auto root = std::make_unique<ModulatorSynthChain> (&mc, "Root", 8);
        mc.setMainSynthChain (root.get());
        auto* sine = new SineSynth (&mc, "Sine", 8);
        root->getHandler()->add (sine, nullptr);

        // The scripts are added and compiled before prepareToPlay and before the first block, so
        // the note starts with its modulators complete and no compile runs beside the audio.
        addModulators (mc, *sine->getGainChain());

        constexpr int blockSize = 512;
        mc.prepareToPlay (48000.0, blockSize);

        HostAudioThread audioThread;
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        NoteMeasure result;
        float last = 0.0f;

        // 16 blocks of 512 samples, of which the last 8 are measured: 4096 samples, or about 85 ms
        // at 48 kHz. Note 69 at 440 Hz has about 37.5 periods in that time, so about 75 crossings.
        for (int block = 0; block < 16; ++block)
        {
            // The block runs on the audio thread while this thread waits for it, so the captured
            // locals can be read here afterwards without a lock.
            EXPECT_TRUE (audioThread.call ([&]
            {
                // The MIDI buffer is reused, so it is emptied to keep the note-on from being sent
                // again with later blocks. No note-off follows, and the note is held to the end.
                midi.clear();

                if (block == 0)
                    midi.addEvent (juce::MidiMessage::noteOn (1, 69, (juce::uint8) 127), 0);

                buffer.clear();
                mc.getBlockRasterAdapter().processHostBlock (buffer, midi);
            })) << "the block never ended";

            // The second half, where the note plays steadily.
            if (block < 8)
                continue;

            for (int i = 0; i < blockSize; ++i)
            {
                const auto x = buffer.getSample (0, i);
                result.peak = juce::jmax (result.peak, std::abs (x));
                // The last sample is kept from block to block, so a change of sign between two
                // blocks counts as well.
                result.crossings += (x >= 0.0f) != (last >= 0.0f) ? 1 : 0;
                last = x;
            }
        }

        // The order matters: the script threads stop before the modules they may be working on go
        // away, and the controller lets go of the root chain before that is deleted.
        mc.getJavascriptThreadPool().cancelAndStop();
        mc.setMainSynthChain (nullptr);
        root.reset();
        return result;
    }

    NoteMeasure renderNoteWithVoiceStartScript (const juce::String& onVoiceStartBody)
    {
        // The added "return 1" keeps the modulator itself neutral, so a difference in the note
        // comes from what the body sets on the voice. With an empty body the callback still runs,
        // which makes that note a fair reference.
        return renderNote ([&onVoiceStartBody] (ControllerWithSettings& mc, ModulatorChain& gainChain)
        {
            auto* m = new JavascriptVoiceStartModulator (&mc, "VS", 8, Modulation::Gain);
            gainChain.getHandler()->add (m, nullptr);
            m->getSnippet (JavascriptVoiceStartModulator::onVoiceStart)
             ->replaceContentWithoutUndo ("function onVoiceStart(voiceIndex)\n{\n\t" + onVoiceStartBody + "\n\treturn 1;\n}\n");
            compileInTree (*m);
        });
    }

    /** The note with one script time-variant modulator per "processBlock" body, in that order
        (each script counts its runs in "runs").
    */
    NoteMeasure renderNoteWithTimeVariantScripts (const juce::StringArray& processBlockBodies)
    {
        // An empty list adds no modulator, which gives the unmodulated reference note.
        return renderNote ([&processBlockBodies] (ControllerWithSettings& mc, ModulatorChain& gainChain)
        {
            for (const auto& body : processBlockBodies)
            {
                // The number of processors in the chain grows with each one added, so the names
                // differ.
                auto* m = new JavascriptTimeVariantModulator (&mc, "TV" + juce::String (gainChain.getHandler()->getNumProcessors()),
                                                              Modulation::Gain);
                gainChain.getHandler()->add (m, nullptr);
                m->getSnippet (JavascriptTimeVariantModulator::onInit)->replaceContentWithoutUndo ("var runs = 0;");
                m->getSnippet (JavascriptTimeVariantModulator::processBlock)
                 ->replaceContentWithoutUndo ("function processBlock(buffer)\n{\n\t" + body + "\n}\n");
                compileInTree (*m);
            }
        });
    }
} // namespace

TEST (ScriptVoiceValues, TheGainScalesTheNotesLevelAndThePitchItsPitchRatio)
{
    const auto reference = renderNoteWithVoiceStartScript ({});
    // Without a note that can be heard, the comparisons below would hold trivially, as 0 times any
    // gain is 0.
    ASSERT_GT (reference.peak, 0.1f) << "the note plays";
    ASSERT_GT (reference.crossings, 50);

    struct Case { const char* name; const char* body; float gain; double pitch; };

    // The octave rows expect about 150 and 37 crossings where the reference has about 75. The last
    // row expects the reference pitch: a ratio below 0 has no effect on the note.
    const Case cases[] = {
        { "half the gain",            "Synth.setVoiceGainValue(voiceIndex, 0.5);",                                        0.5f, 1.0 },
        { "no gain",                  "Synth.setVoiceGainValue(voiceIndex, 0.0);",                                        0.0f, 1.0 },
        { "an octave up",             "Synth.setVoicePitchValue(voiceIndex, 2.0);",                                       1.0f, 2.0 },
        { "an octave down, quieter",  "Synth.setVoicePitchValue(voiceIndex, 0.5);\n\tSynth.setVoiceGainValue(voiceIndex, 0.25);", 0.25f, 0.5 },
        { "a pitch below 0",          "Synth.setVoicePitchValue(voiceIndex, -2.0);",                                      1.0f, 1.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto measured = renderNoteWithVoiceStartScript (c.body);

        EXPECT_NEAR (measured.peak, reference.peak * c.gain, 1.0e-3f);

        // A silent note has no crossings to compare.
        if (c.gain > 0.0f)
        {
            // The tolerance of two allows for where the first and last crossing fall relative to
            // the measured span.
            EXPECT_NEAR ((double) measured.crossings, reference.crossings * c.pitch, 2.0);
        }
    }
}

TEST_F (ScriptModulator, EventCallbacksSeeTheEventAndTheKeys)
{
    auto* m = addToGainChain (new JavascriptVoiceStartModulator (&mc, "VS", 8, Modulation::Gain));
    setCallback (*m, JavascriptVoiceStartModulator::onInit, "var stops = [];\nvar controllers = 0;");
    // One number holds both values: voice 0 and note 60 give 0 * 100 + 60 = 60, while voice 1
    // would give 160.
    setCallback (*m, JavascriptVoiceStartModulator::onVoiceStop,
                 "function onVoiceStop(voiceIndex)\n{\n\tstops.push(voiceIndex * 100 + Message.getNoteNumber());\n}\n");
    // Adds the number of keys instead of counting calls, so the sum shows how many keys were down
    // at each controller event.
    setCallback (*m, JavascriptVoiceStartModulator::onController,
                 "function onController()\n{\n\tcontrollers += Synth.getNumPressedKeys();\n}\n");
    ASSERT_TRUE (compile (*m).r.wasOk());

    m->handleKobuEvent (KobuEvent (KobuEvent::Type::NoteOn, 1, 60, 100));
    m->handleKobuEvent (KobuEvent (KobuEvent::Type::Controller, 1, 1, 64));
    m->handleKobuEvent (KobuEvent (KobuEvent::Type::NoteOff, 1, 60, 0));
    // The key is up again, so this event adds 0 and the sum stays at 1. It would be 2 if the
    // note-off had not been counted.
    m->handleKobuEvent (KobuEvent (KobuEvent::Type::Controller, 1, 1, 64));

    EXPECT_EQ (get (*m, "stops").toString(), juce::var (juce::Array<juce::var> { 60 }).toString());
    EXPECT_EQ ((int) get (*m, "controllers"), 1);
    EXPECT_TRUE (m->getLastResult().wasOk()) << m->getLastResult().getErrorMessage();
}

// Events that arrive while the engine is taken can't run their callbacks, but the key state must
// not lose them. The test checks that state from the first callback after the engine is free, and
// again from a controller event.
TEST_F (ScriptModulator, KeysPlayedWhileTheScriptRunsElsewhereStillCount)
{
    using Type = KobuEvent::Type;

    struct Case
    {
        const char* name;
        std::vector<KobuEvent> whileBusy;   // after a note-on of 60 that the module handled
        // The expected state after the busy phase, with note 60 counted as held from before it.
        int pressedKeys;
        bool keyDown60, keyDown62;
    };

    // Takes the event by value, so the caller's event is left unmarked.
    auto artificial = [] (KobuEvent e) { e.setArtificial(); return e; };

    // A long run elsewhere (a big compile) while someone plays on.
    auto manyNotesThenTheHeldOnesEnd = []
    {
        std::vector<KobuEvent> events;

        // Each note-on is followed by its own note-off, so these 800 events leave nothing held.
        // They make the backlog long, which a short queue of missed events could not hold.
        for (int i = 0; i < 400; ++i)
        {
            events.push_back (KobuEvent (Type::NoteOn, 1, 62 + i % 3, 100));
            events.push_back (KobuEvent (Type::NoteOff, 1, 62 + i % 3, 0));
        }

        // Ends with 62 down and 60 up, so one key remains, and it is not the one that was held at
        // the start.
        events.push_back (KobuEvent (Type::NoteOn, 1, 62, 100));
        events.push_back (KobuEvent (Type::NoteOff, 1, 60, 0));
        return events;
    };

    // Artificial notes are not keys: after one, only 60 counts. "All notes off" clears the held
    // 60, but a key pressed after it counts again, so the order of the missed events matters.
    const Case cases[] = {
        { "a note-on",                      { KobuEvent (Type::NoteOn, 1, 62, 100) },                                      2, true,  true },
        { "the held note's note-off",       { KobuEvent (Type::NoteOff, 1, 60, 0) },                                        0, false, false },
        { "a note played and released",     { KobuEvent (Type::NoteOn, 1, 62, 100), KobuEvent (Type::NoteOff, 1, 62, 0) }, 1, true,  false },
        { "an artificial note-on",          { artificial (KobuEvent (Type::NoteOn, 1, 62, 100)) },                          1, true,  false },
        { "all notes off, then a note-on",  { KobuEvent (Type::AllNotesOff, 1, 0, 0), KobuEvent (Type::NoteOn, 1, 62, 100) }, 1, false, true },
        { "hundreds of notes, then a release of the held one", manyNotesThenTheHeldOnesEnd(),                             1, false, true },
    };

    for (const bool timeVariant : { false, true })
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (timeVariant ? "time variant: " : "voice start: ") + c.name);

            const juce::String controllerCallback ("function onController()\n{\n\tkeys = [Synth.getNumPressedKeys(), Synth.isKeyDown(60), Synth.isKeyDown(62)];\n}\n");
            // Just one of the two typed pointers is set for each run, and "m" points to the same
            // module for the calls that both kinds share.
            JavascriptVoiceStartModulator* voiceStart = nullptr;
            JavascriptTimeVariantModulator* tv = nullptr;
            Modulator* m = nullptr;

            if (timeVariant)
            {
                tv = addToGainChain (new JavascriptTimeVariantModulator (&mc, juce::String ("TV") + c.name, Modulation::Gain));
                setCallback (*tv, JavascriptTimeVariantModulator::onInit, "var keys = [];");
                setCallback (*tv, JavascriptTimeVariantModulator::onController, controllerCallback);
                // Fills the block with the key count, so that a single value of the output shows
                // what the callback saw.
                setCallback (*tv, JavascriptTimeVariantModulator::processBlock,
                             "function processBlock(buffer)\n{\n\tfor (i = 0; i < buffer.length; i++)\n\t\tbuffer[i] = Synth.getNumPressedKeys();\n}\n");
                tv->prepareToPlay (48000.0, 512);
                ASSERT_TRUE (compile (*tv).r.wasOk());
                m = tv;
            }
            else
            {
                voiceStart = addToGainChain (new JavascriptVoiceStartModulator (&mc, juce::String ("VS") + c.name, 8, Modulation::Gain));
                setCallback (*voiceStart, JavascriptVoiceStartModulator::onInit, "var keys = [];");
                setCallback (*voiceStart, JavascriptVoiceStartModulator::onController, controllerCallback);
                setCallback (*voiceStart, JavascriptVoiceStartModulator::onVoiceStart,
                             "function onVoiceStart(voiceIndex)\n{\n\treturn Synth.getNumPressedKeys();\n}\n");
                ASSERT_TRUE (compile (*voiceStart).r.wasOk());
                m = voiceStart;
            }

            auto& guard = tv != nullptr ? tv->getEngineGuard() : voiceStart->getEngineGuard();
            // Sent while the engine is free, so the module handles it normally and 60 is held
            // before the busy phase.
            m->handleKobuEvent (KobuEvent (Type::NoteOn, 1, 60, 100));

            {
                // Script code of the module runs (here on this thread): the audio side is refused.
                const ScriptEngineGuard::ScopedScriptRun busy (guard);

                // The scope ends right after these events, which frees the engine before a
                // callback is asked for.
                for (const auto& e : c.whileBusy)
                    m->handleKobuEvent (e);
            }

            if (voiceStart != nullptr)
            {
                // No event comes between the busy phase and this start, so the start itself has to
                // bring the key state up to date.
                EXPECT_EQ (voiceStart->startVoice (0), (float) c.pressedKeys) << "the voice's callback counts the keys";
            }
            else
            {
                // The next block, before any other event: its callback counts the keys too.
                std::vector<float> values (16, -1.0f);
                // The buffer starts at -1, which no key count can be. A start at 0 would hide a
                // callback that did not run in the row that expects 0 keys.
                tv->setComputedValuesBuffer (values.data(), (int) values.size());
                tv->calculateBlock (0, 16);
                EXPECT_EQ (values[0], (float) c.pressedKeys) << "the block's callback counts the keys";
            }

            m->handleKobuEvent (KobuEvent (Type::Controller, 1, 1, 64));
            const auto keys = tv != nullptr ? get (*tv, "keys") : get (*voiceStart, "keys");
            // The array is empty until the controller callback has run, so this stops the test
            // before it reads missing elements.
            ASSERT_EQ (keys.size(), 3) << keys.toString();
            EXPECT_EQ ((int) keys[0], c.pressedKeys);
            EXPECT_EQ ((bool) keys[1], c.keyDown60);
            EXPECT_EQ ((bool) keys[2], c.keyDown62);
        }
    }
}

TEST_F (ScriptModulator, TheTimeVariantSignalIsTheScriptsOrTheNetworksClipped)
{
    auto* m = addToGainChain (new JavascriptTimeVariantModulator (&mc, "TV", Modulation::Gain));
    EXPECT_EQ (m->getDescription(), "Creates a scriptable monophonic modulation signal.");

    setCallback (*m, JavascriptTimeVariantModulator::onInit, "var numRuns = 0;");
    // Writes 2.0, outside 0 ... 1, to tell an unclipped signal from a clipped one, and counts its
    // runs so that the test can see later whether it ran beside the network.
    setCallback (*m, JavascriptTimeVariantModulator::processBlock,
                 "function processBlock(buffer)\n{\n\tnumRuns++;\n\tfor (i = 0; i < buffer.length; i++)\n\t\tbuffer[i] = 2.0;\n}\n");
    m->prepareToPlay (48000.0, 512);
    ASSERT_TRUE (compile (*m).r.wasOk());

    std::vector<float> values (64, -1.0f);
    // The module writes into this vector from here on, so the vector has to outlive the
    // calculateBlock calls.
    m->setComputedValuesBuffer (values.data(), (int) values.size());

    // The script's values are not clipped; only the span asked for is written.
    m->calculateBlock (8, 16);

    // Start 8 and length 16 cover the indices 8 to 23. The values around them must still be the -1
    // they were filled with.
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ (values[(size_t) i], i >= 8 && i < 24 ? 2.0f : -1.0f) << "value " << i;

    // A network's output is clipped to 0 ... 1, and processBlock does not run beside it.
    const char* network = R"(
<Network ID="twice">
  <Node ID="twice" FactoryPath="container.chain">
    <Nodes>
      <Node ID="a1" FactoryPath="math.add"><Parameters><Parameter ID="Value" Value="1.0"/></Parameters></Node>
      <Node ID="a2" FactoryPath="math.add"><Parameters><Parameter ID="Value" Value="1.0"/></Parameters></Node>
    </Nodes>
  </Node>
</Network>)";

    ASSERT_NE (m->addNetwork (juce::ValueTree::fromXml (network)), nullptr);
    // The network came after the first prepareToPlay, so the module is prepared again before the
    // network has to process.
    m->prepareToPlay (48000.0, 512);
    ASSERT_TRUE (m->getActiveNetwork()->isPrepared());

    // Read before the block and compared afterwards: the number of runs must stand still while the
    // network makes the signal.
    const int runs = (int) get (*m, "numRuns");
    // From a signal of 0 the two add nodes make 1.0 + 1.0 = 2.0, so the 1.0 expected below is the
    // upper limit of the clipping.
    m->calculateBlock (0, 64);

    for (int i = 0; i < 64; ++i)
        EXPECT_EQ (values[(size_t) i], 1.0f) << "value " << i;

    EXPECT_EQ ((int) get (*m, "numRuns"), runs);
    EXPECT_EQ (m->getNumParameters(), 0);
}

TEST (ScriptTimeVariantSignal, ASpanThatTheScriptDoesNotWriteKeepsTheModulatorsOwnValues)
{
    const auto reference = renderNoteWithTimeVariantScripts ({});
    ASSERT_GT (reference.peak, 0.1f) << "the note plays";

    const juce::String half = "for (i = 0; i < buffer.length; i++) buffer[i] = 0.5;";
    const juce::String quarter = "for (i = 0; i < buffer.length; i++) buffer[i] = 0.25;";
    // The counter starts at 0, so runs 0 to 3 write and later ones leave the buffer alone. The
    // measured half of the note begins only after eight blocks, when the writing has stopped.
    const juce::String quarterThenNothing = "if (runs++ < 4) { for (i = 0; i < buffer.length; i++) buffer[i] = 0.25; }";
    // From the fifth run on the error comes before the loop, so a failed run writes nothing.
    const juce::String quarterThenAnError = "if (runs++ >= 4) notAFunction();\n\tfor (i = 0; i < buffer.length; i++) buffer[i] = 0.25;";
    // After four runs it multiplies the buffer by 1.0, which keeps 0.5 only if the buffer still
    // holds the script's own values. The counter goes up after the loop, so one run does not mix
    // the two cases.
    const juce::String scaleWhatItHad = "for (i = 0; i < buffer.length; i++) buffer[i] = runs < 4 ? 0.5 : buffer[i] * 1.0;\n\truns++;";

    struct Case { const char* name; juce::StringArray scripts; float gain; };

    // The gain is the product of the modulators' values: 0.5 * 0.25 = 0.125. If the second
    // script's unwritten span took over the first one's 0.5, the result would be 0.5 * 0.5 = 0.25,
    // and a neutral 1.0 would give 0.5.
    const Case cases[] = {
        { "a script that writes every span",                     { half },                      0.5f },
        { "a script that stops writing keeps its last values",   { quarterThenNothing },        0.25f },
        { "beside another modulator, its own values stay",       { half, quarterThenNothing },  0.125f },
        { "a script that failed keeps its last values",          { half, quarterThenAnError },  0.125f },
        { "the script reads the values it wrote before",         { scaleWhatItHad, quarter },   0.125f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_NEAR (renderNoteWithTimeVariantScripts (c.scripts).peak, reference.peak * c.gain, 1.0e-3f);
    }
}

TEST_F (ScriptModulator, TheModulatorObjectSetsBypassAndIntensity)
{
    struct Case { const char* name; const char* call; bool bypassed; float intensity; };

    // Numbers and booleans both work as the bypass flag, and bypassing leaves the intensity at
    // 1.0. An undefined intensity is not an error: it counts as 0.0.
    const Case cases[] = {
        { "bypassed by the number 1", "Modulator.setBypassed(1);",     true,  1.0f },
        { "bypassed by true",         "Modulator.setBypassed(true);",  true,  1.0f },
        { "on by the number 0",       "Modulator.setBypassed(0);",     false, 1.0f },
        { "on by false",              "Modulator.setBypassed(false);", false, 1.0f },
        { "an intensity",             "Modulator.setIntensity(0.25);", false, 0.25f },
        { "an undefined intensity",   "Modulator.setIntensity(undefined);", false, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        auto* vs = addToGainChain (new JavascriptVoiceStartModulator (&mc, juce::String ("VS") + c.name, 8, Modulation::Gain));
        auto* tv = addToGainChain (new JavascriptTimeVariantModulator (&mc, juce::String ("TV") + c.name, Modulation::Gain));

        // The two classes are compiled through one common base and checked below through another,
        // so the same steps serve both.
        for (auto* p : std::initializer_list<JavascriptProcessor*> { vs, tv })
        {
            // The call sits in callback 0 and takes effect with the compile: nothing else is run
            // before the checks.
            setCallback (*p, 0, c.call);
            const auto r = compile (*p);
            EXPECT_TRUE (r.r.wasOk()) << r.r.getErrorMessage();
        }

        for (auto* m : std::initializer_list<Modulator*> { vs, tv })
        {
            EXPECT_EQ (m->isBypassed(), c.bypassed);
            EXPECT_FLOAT_EQ (m->getModulation().getIntensity(), c.intensity);
        }
    }
}

} // namespace kobu::test
