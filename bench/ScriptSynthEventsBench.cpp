// Artificial notes made by a script on the audio path.
//
// BM_ScriptPlayNoteBesideMidiBuffer: one 512-sample block of 64 note-ons, 8 samples apart,
// through the processKobuEvent() of a script MIDI processor whose "onNoteOn" reads the event
// through "Message" (note number, velocity, timestamp), ignores it and plays the note one
// octave up with "Synth.playNote" (registered in the event-id handler, added to the MIDI
// processor chain); beside it, the same 64 note-ons added to a juce::MidiBuffer from C++.
// Counters (bench/BesideCounters.h): "oursNs" and "besideNs" per block, "ratio", and
// "allocations" (both sides, after a warm-up block: must be 0); "oursNsPerCall" is our time
// per script call (5 per event).

#include "BesideCounters.h"

#include "core/midi/MidiProcessorChain.h"
#include "core/synth/ModulatorSynthChain.h"
#include "frontend/controller/MainController.h"
#include "scripting/processors/JavascriptMidiProcessor.h"
#include "scripting/processors/SnippetDocument.h"

#include <benchmark/benchmark.h>

namespace kobu::scriptSynthEventsBench
{

constexpr int numEventsPerBlock = 64;
constexpr int blockSize = 512;
constexpr int numCallsPerEvent = 5;

void BM_ScriptPlayNoteBesideMidiBuffer (benchmark::State& state)
{
    MainController mc;
    mc.prepareToPlay (48000.0, blockSize);
    auto root = std::make_unique<ModulatorSynthChain> (&mc, "Root", 8);
    mc.setMainSynthChain (root.get());

    auto* script = new JavascriptMidiProcessor (&mc, "Script");
    script->setOwnerSynth (root.get());
    root->getMidiProcessorChain()->getHandler()->add (script, nullptr);

    script->getSnippet (JavascriptMidiProcessor::onNoteOn)->replaceContentWithoutUndo (
        "function onNoteOn()\n{\n"
        "\tMessage.ignoreEvent(true);\n"
        "\tif (Message.getTimestamp() >= 0)\n"
        "\t\tSynth.playNote(Message.getNoteNumber() + 12, Message.getVelocity());\n"
        "}\n");

    bool compiled = false;
    script->compileScript ([&compiled] (const JavascriptProcessor::SnippetResult& r) { compiled = r.r.wasOk(); });

    if (! compiled)
    {
        state.SkipWithError ("the script did not compile");
        mc.setMainSynthChain (nullptr);
        return;
    }

    auto* chain = root->getMidiProcessorChain();
    KobuEvent block[numEventsPerBlock];
    KobuEventBuffer played;

    auto fill = [&block] (int blockIndex)
    {
        for (int i = 0; i < numEventsPerBlock; ++i)
        {
            block[i] = KobuEvent (KobuEvent::Type::NoteOn, 1, (uint8_t) (36 + (i + blockIndex) % 48), (uint8_t) (1 + i));
            block[i].setTimestamp (i * (blockSize / numEventsPerBlock));
        }
    };

    juce::MidiBuffer midi;
    midi.ensureSize (numEventsPerBlock * 16);

    auto ours = [&]
    {
        for (auto& e : block)
            script->processKobuEvent (e);
    };

    auto theirs = [&]
    {
        midi.clear();

        for (const auto& e : block)
            midi.addEvent (juce::MidiMessage::noteOn (e.getChannel(), e.getNoteNumber() + 12, (juce::uint8) e.getVelocity()), e.getTimestamp());
    };

    // A warm-up block, then the chain gives the played notes away after every block.
    fill (0);
    ours();
    chain->moveFutureEvents (played, blockSize);
    played.clear();

    bench::BesideTimer timer;
    int blockIndex = 1;
    int numPlayed = 0;

    for (auto _ : state)
    {
        fill (blockIndex++);
        timer.time (ours, theirs);

        chain->moveFutureEvents (played, blockSize);
        numPlayed += played.getNumUsed();
        played.clear();

        benchmark::DoNotOptimize (midi.data.getRawDataPointer());
        benchmark::ClobberMemory();
    }

    timer.report (state);

    const auto numCalls = (double) state.iterations() * numEventsPerBlock * numCallsPerEvent;
    state.counters["oursNsPerCall"] = numCalls > 0.0 ? state.counters["oursNs"] * (double) state.iterations() / numCalls : 0.0;
    state.counters["notesPerBlock"] = state.iterations() > 0 ? (double) numPlayed / (double) state.iterations() : 0.0;

    mc.setMainSynthChain (nullptr);
    root.reset();
}

} // namespace kobu::scriptSynthEventsBench

BENCHMARK (kobu::scriptSynthEventsBench::BM_ScriptPlayNoteBesideMidiBuffer)->Unit (benchmark::kMicrosecond);
