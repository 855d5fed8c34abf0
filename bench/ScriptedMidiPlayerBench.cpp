// A script's "loadAsMidiFile" of a 10,000-note file (read, checked, converted to a sequence and
// handed out as message holders with its time signature) beside JUCE's MidiFile::readFrom of
// the same file, both from disk, as a ratio in one run.

#include "BesideCounters.h"

#include "scripting/objects/ScriptFile.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

namespace scripted_midi_player_bench
{

/** One track of 10,000 notes over 2,000 quarters, in a folder of this process's own. */
juce::File writeTenThousandNotes()
{
    auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                       .getChildFile ("kobu-midi-bench-XXXXXX").getFullPathName().toStdString();

    if (mkdtemp (pattern.data()) == nullptr)
        return {};

    const auto file = juce::File (juce::String (pattern)).getChildFile ("notes.mid");

    juce::MidiMessageSequence track;
    juce::Random r (103);

    for (int n = 0; n < 10000; ++n)
    {
        const auto on = (double) (n * 192);
        const auto note = 30 + r.nextInt (70);
        track.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) (1 + r.nextInt (126))), on);
        track.addEvent (juce::MidiMessage::noteOff (1, note), on + 1.0 + r.nextInt (180));
    }

    track.sort();
    track.updateMatchedPairs();

    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (960);
    midi.addTrack (track);

    juce::FileOutputStream out (file);
    midi.writeTo (out, 1);
    return file;
}

void BM_LoadAsMidiFileBesideReadFrom (benchmark::State& state)
{
    const auto file = writeTenThousandNotes();
    const juce::ReferenceCountedObjectPtr<kobu::ScriptingObjects::ScriptFile> scriptFile (new kobu::ScriptingObjects::ScriptFile (nullptr, file));

    // Called as a script calls it: through the object's method table.
    const auto slot = scriptFile->findMethod ("loadAsMidiFile");
    const juce::var trackIndex (0);

    std::chrono::steady_clock::duration ours {}, theirs {};
    int numEvents = 0;

    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        const auto result = scriptFile->callFunction (slot.index, &trackIndex, 1);
        const auto middle = std::chrono::steady_clock::now();

        juce::MidiFile midi;
        juce::FileInputStream in (file);
        midi.readFrom (in);
        const auto end = std::chrono::steady_clock::now();

        benchmark::DoNotOptimize (midi.getNumTracks());

        if (auto* events = result["Events"].getArray())
            numEvents = events->size();

        ours += middle - start;
        theirs += end - middle;
    }

    // Files are read on the script thread: allocations are not counted.
    kobu::bench::reportBeside (state, ours, theirs, 0);
    state.counters.erase ("allocations");
    state.counters["events"] = (double) numEvents;

    file.getParentDirectory().deleteRecursively();
}

BENCHMARK (BM_LoadAsMidiFileBesideReadFrom)->Unit (benchmark::kMillisecond)->Iterations (10);

} // namespace scripted_midi_player_bench
