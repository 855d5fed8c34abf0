// One host block through the main controller's block raster adapter and audio callback, with
// an empty root synth chain, at host block sizes of 32, 100, 441, 512 and 1100 samples
// (44.1 kHz), each block with 256 MIDI events (note-ons and note-offs spread over the block).
// This measures what the engine spends around the module tree: splitting and rastering the
// block, turning MIDI into events with ids, tempo and transport, and writing the output. The
// host's MIDI buffer, which the callback consumes, is refilled outside the timing. The
// "allocations" counter must stay 0: this is the audio thread's work.

#include "core/synth/ModulatorSynthChain.h"
#include "frontend/controller/MainController.h"

#include "support/AllocationCounter.h"

#include <benchmark/benchmark.h>

namespace kobu::audioCallbackBench
{

constexpr int numEventsPerBlock = 256;

juce::MidiBuffer makeHostMidi (int blockSize)
{
    juce::MidiBuffer midi;

    for (int i = 0; i < numEventsPerBlock; ++i)
    {
        const auto position = (i * blockSize) / numEventsPerBlock;
        const auto note = 24 + (i / 2) % 96;

        if (i % 2 == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), position);
        else
            midi.addEvent (juce::MidiMessage::noteOff (1, note), position);
    }

    return midi;
}

void BM_AudioCallbackEmptyChain (benchmark::State& state)
{
    const auto blockSize = (int) state.range (0);

    MainController mc;
    ModulatorSynthChain root (&mc, "Master Chain", 256);
    mc.setMainSynthChain (&root);

    // As the front end prepares: rounded up to the raster, capped at the maximum.
    const auto prepared = juce::jmin ((blockSize + 7) / 8 * 8, mc.getMaximumBlockSize());
    mc.prepareToPlay (44100.0, prepared);

    const auto hostMidi = makeHostMidi (blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (16384);
    juce::AudioBuffer<float> buffer (2, blockSize);

    // The first block registers the thread and settles what is set up once.
    midi.addEvents (hostMidi, 0, -1, 0);
    mc.getBlockRasterAdapter().processHostBlock (buffer, midi);

    int allocations = 0;

    for (auto _ : state)
    {
        // JUCE's MidiBuffer inserts by a scan from the start: refilling 256 events costs more
        // than the callback itself.
        state.PauseTiming();
        midi.clear();
        midi.addEvents (hostMidi, 0, -1, 0);
        state.ResumeTiming();

        kobu::test::ScopedAllocationCounter counter;
        mc.getBlockRasterAdapter().processHostBlock (buffer, midi);

        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        allocations += counter.getCount();
    }

    state.counters["allocations"] = allocations;
    state.SetItemsProcessed ((int64_t) state.iterations() * blockSize);

    mc.setMainSynthChain (nullptr);
}

} // namespace kobu::audioCallbackBench

BENCHMARK (kobu::audioCallbackBench::BM_AudioCallbackEmptyChain)->Arg (32)->Arg (100)->Arg (441)->Arg (512)->Arg (1100);
