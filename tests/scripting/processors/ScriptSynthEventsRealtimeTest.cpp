// A script MIDI processor that turns every key into a chord: its "onNoteOn" plays three
// artificial notes with "Synth.playNote" and keeps their ids in MIDI lists, its "onNoteOff"
// ends them with "Synth.noteOffByEventId"; the key's own events are ignored. Rendered through
// the main controller's audio callback on a thread of its own at every host block size from 1
// to 8192 and every rate from 22,050 to 192,000 Hz: the chord sounds with three voices, every
// voice ends after the key's note-off (no note hangs), and once warmed up the callbacks touch
// the heap no more (the heap-call counter in the ordinary build, RealtimeSanitizer in its
// build, where the script's callbacks are a scope that may block by design).

#include "ScriptProcessorTestHelpers.h"

#include "../../nodegraph/core/RealtimeFormsTable.h"

#include "update/RealtimeContext.h"
#include "support/AllocationCounter.h"
#include "support/HostAudioThread.h"

namespace kobu::test
{

namespace
{
    constexpr const char* chordInit = "const var roots = Engine.createMidiList();\n"
                                      "const var thirds = Engine.createMidiList();\n"
                                      "const var fifths = Engine.createMidiList();\n";

    constexpr const char* chordOn = "function onNoteOn()\n{\n"
                                    "\tMessage.ignoreEvent(true);\n"
                                    "\tlocal n = Message.getNoteNumber();\n"
                                    "\tlocal v = Message.getVelocity();\n"
                                    "\troots.setValue(n, Synth.playNote(n, v));\n"
                                    "\tthirds.setValue(n, Synth.playNote(n + 4, v));\n"
                                    "\tfifths.setValue(n, Synth.playNote(n + 7, v));\n"
                                    "}\n";

    /** The chord, and module edits that find nothing: a modulator index beyond the gain chain's
        and an id that no modulator of it has.
    */
    constexpr const char* chordWithMissedEditsOn = "function onNoteOn()\n{\n"
                                                   "\tMessage.ignoreEvent(true);\n"
                                                   "\tlocal n = Message.getNoteNumber();\n"
                                                   "\tlocal v = Message.getVelocity();\n"
                                                   "\tSynth.setModulatorAttribute(1, 99, 0, 0.5);\n"
                                                   "\tSynth.getModulatorIndex(1, \"Nothing\");\n"
                                                   "\troots.setValue(n, Synth.playNote(n, v));\n"
                                                   "\tthirds.setValue(n, Synth.playNote(n + 4, v));\n"
                                                   "\tfifths.setValue(n, Synth.playNote(n + 7, v));\n"
                                                   "}\n";

    constexpr const char* chordOff = "function onNoteOff()\n{\n"
                                     "\tMessage.ignoreEvent(true);\n"
                                     "\tlocal n = Message.getNoteNumber();\n"
                                     "\tSynth.noteOffByEventId(roots.getValue(n));\n"
                                     "\tSynth.noteOffByEventId(thirds.getValue(n));\n"
                                     "\tSynth.noteOffByEventId(fifths.getValue(n));\n"
                                     "}\n";

    /** The root chain with a sine generator and, in the root's MIDI chain, the chord script. */
    struct ChordInstance
    {
        explicit ChordInstance (const char* noteOnCode = chordOn)
        {
            root = std::make_unique<ModulatorSynthChain> (&mc, "Root", 8);
            mc.setMainSynthChain (root.get());
            sine = new SineSynth (&mc, "Sine", 16);
            root->getHandler()->add (sine, nullptr);

            script = new JavascriptMidiProcessor (&mc, "Chords");
            script->setOwnerSynth (root.get());
            root->getMidiProcessorChain()->getHandler()->add (script, nullptr);

            script->getSnippet (JavascriptMidiProcessor::onInit)->replaceContentWithoutUndo (chordInit);
            script->getSnippet (JavascriptMidiProcessor::onNoteOn)->replaceContentWithoutUndo (noteOnCode);
            script->getSnippet (JavascriptMidiProcessor::onNoteOff)->replaceContentWithoutUndo (chordOff);

            bool compiled = false;
            script->compileScript ([&compiled] (const JavascriptProcessor::SnippetResult& r) { compiled = r.r.wasOk(); });
            EXPECT_TRUE (runMessageLoopUntil ("the compile to end", [&compiled] { return compiled; }));
        }

        ~ChordInstance()
        {
            mc.getJavascriptThreadPool().cancelAndStop();
            mc.setMainSynthChain (nullptr);
            root.reset();
        }

        ControllerWithSettings mc;
        std::unique_ptr<ModulatorSynthChain> root;
        SineSynth* sine = nullptr;
        JavascriptMidiProcessor* script = nullptr;
    };

    /** What one key, held for 40 ms or two blocks, did: the most voices at once, whether every voice ended
        within half a second after the release, and the heap calls of the measured blocks.
    */
    struct KeyOutcome
    {
        int maxVoices = 0;
        bool ended = false;
        int numHeapCalls = 0;
    };

    KeyOutcome playOneKey (ChordInstance& instance, HostAudioThread& audioThread, double rate, int blockSize, bool count)
    {
        KeyOutcome outcome;
        // Held across a block boundary, so that the chord sounds at the end of a block.
        const auto noteOffSample = juce::jmax ((juce::int64) (rate * 0.04), (juce::int64) blockSize * 2);
        const auto lastSample = noteOffSample + (juce::int64) (rate * 0.5);

        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        midi.ensureSize (4096);

        EXPECT_TRUE (audioThread.call ([&]
        {
            for (juce::int64 start = 0; start < lastSample; start += blockSize)
            {
                midi.clear();
                buffer.clear();

                if (start == 0)
                    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);

                if (noteOffSample >= start && noteOffSample < start + blockSize)
                    midi.addEvent (juce::MidiMessage::noteOff (1, 60), (int) (noteOffSample - start));

                {
                    ScopedAllocationCounter heapCalls;

                    if (count)
                    {
                        ScopedRealtimeContext realtime;
                        instance.mc.getBlockRasterAdapter().processHostBlock (buffer, midi);
                    }
                    else
                    {
                        instance.mc.getBlockRasterAdapter().processHostBlock (buffer, midi);
                    }

                    if (count)
                        outcome.numHeapCalls += heapCalls.getCount();
                }

                const auto voices = instance.sine->getNumActiveVoices();
                outcome.maxVoices = juce::jmax (outcome.maxVoices, voices);

                if (start > noteOffSample && voices == 0)
                {
                    outcome.ended = true;
                    return;
                }
            }
        })) << "the blocks never ended";

        return outcome;
    }
} // namespace

TEST (ScriptSynthEventsRealtime, ChordsOfArtificialNotesEndByTheirIdsAtEveryBlockSizeAndRate)
{
    HostAudioThread audioThread;

    for (const auto rate : vantra::realtime_table::rates)
    {
        ChordInstance instance;

        for (const auto blockSize : vantra::realtime_table::blockSizes)
        {
            SCOPED_TRACE (juce::String (rate) + " Hz, " + juce::String (blockSize) + " samples");
            instance.mc.prepareToPlay (rate, blockSize);

            // The first key registers the thread, starts the engine and warms the script up.
            const auto warmUp = playOneKey (instance, audioThread, rate, blockSize, false);
            EXPECT_EQ (warmUp.maxVoices, 3);
            EXPECT_TRUE (warmUp.ended) << "a voice of the chord hangs";

            const auto measured = playOneKey (instance, audioThread, rate, blockSize, true);
            EXPECT_EQ (measured.maxVoices, 3);
            EXPECT_TRUE (measured.ended) << "a voice of the chord hangs";

            if (ScopedAllocationCounter::canCount())
            {
                EXPECT_EQ (measured.numHeapCalls, 0);
            }

            EXPECT_TRUE (instance.script->getLastResult().wasOk()) << instance.script->getLastResult().getErrorMessage();
            EXPECT_EQ (instance.root->getMidiProcessorChain()->getFutureEventBuffer().getNumUsed(), 0) << "nothing waits";
        }
    }
}

TEST (ScriptSynthEventsRealtime, ModuleEditsThatFindNothingInANoteCallbackTouchNoHeap)
{
    // Their reports name the module and the chain, which the audio thread may not build: there
    // the reason is kept as a constant text.
    HostAudioThread audioThread;
    ChordInstance instance (chordWithMissedEditsOn);

    for (const auto blockSize : { 64, 512 })
    {
        SCOPED_TRACE (juce::String (blockSize) + " samples");
        instance.mc.prepareToPlay (44100.0, blockSize);

        const auto warmUp = playOneKey (instance, audioThread, 44100.0, blockSize, false);
        EXPECT_EQ (warmUp.maxVoices, 3);

        const auto measured = playOneKey (instance, audioThread, 44100.0, blockSize, true);
        EXPECT_EQ (measured.maxVoices, 3);
        EXPECT_TRUE (measured.ended) << "a voice of the chord hangs";

        if (ScopedAllocationCounter::canCount())
        {
            EXPECT_EQ (measured.numHeapCalls, 0);
        }

        EXPECT_TRUE (instance.script->getLastResult().wasOk()) << instance.script->getLastResult().getErrorMessage();
        EXPECT_NE (instance.script->getSynthObject()->getLastRefusal(), "") << "the reason is kept";
    }
}

} // namespace kobu::test
