// One block of 512 samples at 48 kHz through a gain chain of 256 voices that holds four
// voice-start modulators, two envelopes and one LFO: the monophonic values once, then every
// voice's values, as a sound generator computes them. The "allocations" counter must stay 0:
// this runs on the audio thread.

#include "core/modulation/ModulationBuffers.h"
#include "core/modulation/ModulatorFactories.h"
#include "frontend/controller/MainController.h"

#include "support/AllocationCounter.h"

#include <benchmark/benchmark.h>

namespace kobu::modulationBench
{

// Measures what a filled modulation chain costs per block when every voice is active. BenchSetup
// builds a controller and a processor with one chain, adds the modulators, prepares them, sends a
// note-on and starts the voices, in that order and outside the measured loop. Each iteration then
// computes the monophonic block before the voice blocks, all through the same chain record.
constexpr int numBenchVoices = 256;
constexpr int blockSize = 512;
constexpr double sampleRate = 48000.0;

/** A module with one gain chain, as a sound generator has. */
class BenchOwner : public Processor
{
public:
    explicit BenchOwner (MainController* mc)
        : Processor (mc, "Synth", numBenchVoices)
    {
        // The chain is declared first and then created, so chains[0] can be used as soon as the
        // constructor returns.
        chains.addDeclaration (this, "Gain Modulation", ModulatorChainList::Kind::Normal, Modulation::Gain);
        chains.createChains();
    }

    juce::Identifier getType() const override                   { return "BenchOwner"; }
    juce::String getDescription() const override                { return "benchmark owner"; }
    float getAttribute (int) const override                     { return 0.0f; }
    void setInternalAttribute (int, float) override             {}
    Processor* getChildProcessor (int i) override               { return chains.getChain (i); }
    const Processor* getChildProcessor (int i) const override   { return chains.getChain (i); }
    int getNumChildProcessors() const override                  { return chains.size(); }

    void prepareToPlay (double sr, int bs) override
    {
        Processor::prepareToPlay (sr, bs);
        // Passes the same rate and block size on to the chain, which is reached only through this
        // call.
        chains.prepareToPlay (sr, bs);
    }

    ModulatorChainList chains;
};

struct BenchSetup
{
    BenchSetup()
    {
        auto* chain = owner.chains[0].getChain();
        auto* factory = chain->getFactoryType();

        // Each string is used twice: to look up the type index in the factory and as the second
        // argument of createProcessor.
        for (auto* type : { "Velocity", "KeyNumber", "Random", "Constant", "SimpleEnvelope", "AHDSR", "LFO" })
            chain->getHandler()->add (factory->createProcessor (factory->getProcessorTypeIndex (type), type), nullptr);

        // Comes after the modulators are added, so that preparing the owner reaches a chain that
        // already holds them.
        owner.prepareToPlay (sampleRate, blockSize);

        auto& record = owner.chains[0];
        // One note-on goes to the chain before any voice starts; all 256 voices start after this
        // single event.
        chain->handleKobuEvent (KobuEvent (KobuEvent::Type::NoteOn, 1, 60, 100));

        for (int v = 0; v < numBenchVoices; ++v)
            record.startVoice (v);
    }

    ~BenchSetup()
    {
        mc.setMainSynthChain (nullptr);
    }

    // Declared before owner, which takes its address: members are destroyed in reverse order, so
    // the controller outlives the processor.
    MainController mc;
    BenchOwner owner { &mc };
};

void BM_ModulationChain256Voices (benchmark::State& state)
{
    BenchSetup setup;
    auto& record = setup.owner.chains[0];
    int allocations = 0;
    float sink = 0.0f;

    for (auto _ : state)
    {
        test::ScopedAllocationCounter counter;

        record.calculateMonophonicBlock (0, blockSize);

        for (int v = 0; v < numBenchVoices; ++v)
        {
            record.calculateVoiceBlock (v, 0, blockSize);
            // A null pointer from getValues() means there is no value array to read, and
            // constantValue is used instead. The sum keeps each voice's result in use.
            sink += record.getValues() != nullptr ? record.getValues()[0] : record.constantValue;
        }

        allocations += counter.getCount();
    }

    benchmark::DoNotOptimize (sink);
    // This is the total over all iterations, not an average, so even one allocation shows up as a
    // whole number.
    state.counters["allocations"] = allocations;
    state.counters["voices"] = numBenchVoices;
    // An item is one voice block: 1,000 iterations count as 256,000 items.
    state.SetItemsProcessed ((int64_t) state.iterations() * numBenchVoices);
}

BENCHMARK (BM_ModulationChain256Voices)->Unit (benchmark::kMicrosecond);

} // namespace kobu::modulationBench
