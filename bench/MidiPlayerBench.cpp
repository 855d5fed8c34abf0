// The MIDI player's block beside the same events taken from JUCE's MIDI sequences into a
// MIDI buffer, and the loading of a 1 MB MIDI file beside JUCE's reader alone, as ratios in
// one run. The block's "allocations" counter must stay 0: it runs on the audio thread.

#include "BesideCounters.h"

#include "core/midi/MidiPlayer.h"
#include "frontend/controller/MainController.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

namespace midi_player_bench
{

constexpr int numTracks = 16;
constexpr int notesPerTrack = 250;        // 4,000 notes in all
constexpr double lengthInTicks = 15360.0; // four bars of 4/4

juce::MidiFile makeFile (int tracks, int notes, double length)
{
    juce::MidiFile file;
    file.setTicksPerQuarterNote (960);
    juce::Random r (7);

    for (int t = 0; t < tracks; ++t)
    {
        juce::MidiMessageSequence track;

        for (int n = 0; n < notes; ++n)
        {
            const auto on = std::floor (r.nextDouble() * (length - 100.0));
            const auto note = 30 + r.nextInt (70);
            track.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) (1 + r.nextInt (126))), on);
            track.addEvent (juce::MidiMessage::noteOff (1, note), on + 1.0 + r.nextInt (90));
        }

        track.sort();
        track.updateMatchedPairs();
        file.addTrack (track);
    }

    return file;
}

void BM_MidiPlayerBlockBesideMidiBuffer (benchmark::State& state)
{
    kobu::MainController mc;
    const auto file = makeFile (numTracks, notesPerTrack, lengthInTicks);

    // Sixteen players, each on its own track of the 16-track sequence.
    std::vector<std::unique_ptr<kobu::MidiPlayer>> players;

    for (int t = 0; t < numTracks; ++t)
    {
        auto p = std::make_unique<kobu::MidiPlayer> (&mc, "Player" + juce::String (t));
        p->prepareToPlay (48000.0, 512);

        kobu::KobuMidiSequence::Ptr seq = new kobu::KobuMidiSequence();
        seq->loadFromMidiFile (file);
        seq->signature.numBars = 4.0;
        seq->fixLengthToTimeSignature();
        p->addSequence (seq, true);
        p->setAttribute (kobu::MidiPlayer::CurrentTrack, (float) (t + 1), kobu::dispatch::dontDispatch);
        p->play (0);
        players.push_back (std::move (p));
    }

    // JUCE's side: the same tracks, read block by block into a MIDI buffer.
    std::vector<juce::MidiMessageSequence> sequences;

    for (int t = 0; t < numTracks; ++t)
        sequences.push_back (*file.getTrack (t));

    const double ticksPerBlock = 512.0 * 0.04;
    juce::MidiBuffer midi;
    midi.ensureSize (65536);
    kobu::KobuEventBuffer events;
    double position = 0.0;
    int numOurs = 0, numTheirs = 0;

    kobu::bench::BesideTimer timer;

    for (auto _ : state)
    {
        events.clear();
        midi.clear();

        timer.time ([&]
        {
            for (auto& p : players)
                p->processWholeBuffer (events, 512);
        },
        [&]
        {
            const auto end = position + ticksPerBlock;

            for (auto& s : sequences)
            {
                for (int i = s.getNextIndexAtTime (position); i < s.getNumEvents(); ++i)
                {
                    const auto& m = s.getEventPointer (i)->message;

                    if (m.getTimeStamp() >= end)
                        break;

                    midi.addEvent (m, (int) ((m.getTimeStamp() - position) * 25.0));
                }
            }

            position = end >= lengthInTicks ? 0.0 : end;
        });

        numOurs += events.getNumUsed();
        numTheirs += midi.getNumEvents();
        benchmark::DoNotOptimize (events.begin());
    }

    timer.report (state);
    state.counters["ourEvents"] = (double) numOurs / (double) juce::jmax ((juce::int64) 1, (juce::int64) state.iterations());
    state.counters["theirEvents"] = (double) numTheirs / (double) juce::jmax ((juce::int64) 1, (juce::int64) state.iterations());
}

void BM_LoadFromMidiFileBesideReadFrom (benchmark::State& state)
{
    // About 1 MB of MIDI data: 16 tracks of 8,000 notes.
    juce::MemoryOutputStream out;
    makeFile (16, 8000, 960.0 * 2000.0).writeTo (out, 1);
    const auto bytes = out.getMemoryBlock();

    juce::MidiFile parsed;
    juce::MemoryInputStream in (bytes, false);
    parsed.readFrom (in);

    std::chrono::steady_clock::duration ours {}, theirs {};

    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        kobu::KobuMidiSequence::Ptr seq = new kobu::KobuMidiSequence();
        seq->loadFromMidiFile (parsed);
        benchmark::DoNotOptimize (seq.get());
        const auto middle = std::chrono::steady_clock::now();

        juce::MidiFile file;
        juce::MemoryInputStream stream (bytes, false);
        file.readFrom (stream);
        benchmark::DoNotOptimize (file.getNumTracks());
        const auto end = std::chrono::steady_clock::now();

        ours += middle - start;
        theirs += end - middle;
    }

    // Loading runs on the message thread: its allocations are not counted.
    kobu::bench::reportBeside (state, ours, theirs, 0);
    state.counters.erase ("allocations");
    state.counters["megabytes"] = (double) bytes.getSize() / 1.0e6;
}

BENCHMARK (BM_MidiPlayerBlockBesideMidiBuffer)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_LoadFromMidiFileBesideReadFrom)->Unit (benchmark::kMillisecond)->Iterations (5);

} // namespace midi_player_bench
