// The debug logger's cost. The audio callback of a 16-voice root chain with 256 MIDI events
// per 512-sample block, with logging off and with logging on (every event recorded), beside
// the empty-chain callback of AudioCallbackBench.cpp: "ratio" is the callback's time over the
// empty chain's, and "allocations" (the audio thread's heap calls) must stay 0. The lists are
// flushed outside the timing, as the message thread's timer does between blocks. And a flush
// of 10,000 records (parameter changes of as many controls) beside writing the same text to
// the file with juce::FileOutputStream.

#include "core/presets/FrontInterface.h"
#include "core/synth/ModulatorSynthChain.h"
#include "frontend/controller/DebugLogger.h"
#include "frontend/controller/MainController.h"

#include "BesideCounters.h"

#include <benchmark/benchmark.h>

namespace kobu::debugLoggerBench
{

constexpr int blockSize = 512;
constexpr int numEventsPerBlock = 256;

juce::MidiBuffer makeHostMidi()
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

/** A prepared controller with a root chain of the given voices, ready for host blocks. */
struct Instance
{
    explicit Instance (int numVoices)
        : root (&mc, "Master Chain", numVoices)
    {
        mc.setMainSynthChain (&root);
        mc.prepareToPlay (44100.0, blockSize);
        midi.ensureSize (16384);
        render();
    }

    ~Instance()
    {
        mc.getDebugLogger().stopLogging();
        mc.setMainSynthChain (nullptr);
    }

    void refill()
    {
        midi.clear();
        midi.addEvents (hostMidi, 0, -1, 0);
    }

    void render()           { refill(); mc.getBlockRasterAdapter().processHostBlock (buffer, midi); }

    MainController mc;
    ModulatorSynthChain root;
    juce::MidiBuffer hostMidi = makeHostMidi();
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> buffer { 2, blockSize };
};

void BM_DebugLoggerAudioCallback (benchmark::State& state)
{
    const auto logging = state.range (0) != 0;

    Instance empty (256), chain (16);

    if (logging)
        chain.mc.getDebugLogger().startLogging();

    bench::BesideTimer timer;

    for (auto _ : state)
    {
        state.PauseTiming();
        chain.mc.getDebugLogger().flush();
        chain.refill();
        empty.refill();
        state.ResumeTiming();

        timer.time ([&] { chain.mc.getBlockRasterAdapter().processHostBlock (chain.buffer, chain.midi); },
                    [&] { empty.mc.getBlockRasterAdapter().processHostBlock (empty.buffer, empty.midi); });

        benchmark::DoNotOptimize (chain.buffer.getReadPointer (0));
    }

    timer.report (state);
    state.SetLabel (logging ? "logging on" : "logging off");
}

struct InterfaceChain : public ModulatorSynthChain,
                        public FrontInterface
{
    using ModulatorSynthChain::ModulatorSynthChain;
};

void BM_DebugLoggerFlush (benchmark::State& state)
{
    constexpr int numRecords = 10000;

    MainController mc;
    InterfaceChain ui (&mc, "Interface", 1);
    ui.setFrontInterface (true);

    auto& logger = mc.getDebugLogger();
    logger.startLogging();

    juce::StringArray names;

    for (int i = 0; i < numRecords; ++i)
        names.add ("Knob" + juce::String (i));

    // The same text as the flush writes, for the plain stream beside it.
    juce::String text;

    for (const auto& n : names)
        text << "**Parameter Change** ID: `" << n << "` value: `0.5`  CI: `0`  \n";

    const auto plainFile = logger.getLogFile().getSiblingFile ("plain-stream.txt");
    std::chrono::steady_clock::duration ours {}, theirs {};

    for (auto _ : state)
    {
        state.PauseTiming();

        for (const auto& n : names)
            logger.logParameterChange (&ui, n, 0.5);

        state.ResumeTiming();

        const auto start = std::chrono::steady_clock::now();
        logger.flush();
        const auto middle = std::chrono::steady_clock::now();

        {
            juce::FileOutputStream out (plainFile, 512);
            out.writeText (text, false, false, "\n");
        }

        theirs += std::chrono::steady_clock::now() - middle;
        ours += middle - start;
    }

    // The flush runs on the message thread, where allocating is fine: no count of it.
    bench::reportBeside (state, ours, theirs, 0);
    state.counters.erase ("allocations");
    state.counters["records"] = numRecords;

    plainFile.deleteFile();
    logger.getLogFile().deleteFile();
    logger.stopLogging();
}

} // namespace kobu::debugLoggerBench

BENCHMARK (kobu::debugLoggerBench::BM_DebugLoggerAudioCallback)->Arg (0)->Arg (1);
BENCHMARK (kobu::debugLoggerBench::BM_DebugLoggerFlush)->Unit (benchmark::kMillisecond);
