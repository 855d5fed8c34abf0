// The ramp and phasor generators, the FM oscillator and the look-up nodes per block of 512
// stereo samples at 48 kHz, each beside the JUCE class that does the same job, timed in the
// same loop: "ratio" is the node's time over JUCE's.
//   phasor (440 Hz), ramp (10 ms period), clock_ramp (a 1/16 at 120 bpm, added to the
//   signal), fm (440 Hz, "Modulator" 0.3)       juce::dsp::Oscillator over a 2,048-point table
//   math.table, math.pack (512 sliders)        juce::dsp::LookupTableTransform of 512 points
// The "allocations" counter must stay 0.

#include "nodegraph/core/clock_ramp.h"
#include "nodegraph/core/fm.h"
#include "nodegraph/core/phasor.h"
#include "nodegraph/core/ramp.h"
#include "nodegraph/math/complex_data_lut.h"
#include "BesideCounters.h"
#include "StereoBenchBlock.h"
#include "ui/complexdata/SliderPackData.h"

#include <juce_dsp/juce_dsp.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace vantra::generatorNodeBench
{

constexpr int blockSize = 512;
constexpr double sampleRate = 48000.0;
using Block = kobu::bench::StereoBenchBlock<blockSize>;

/** JUCE's table oscillator (a sine of 2,048 points) at 440 Hz on the stereo block. */
struct JuceOscillator
{
    JuceOscillator()
    {
        osc.setFrequency (440.0f);
        osc.prepare ({ sampleRate, (juce::uint32) blockSize, 2 });
    }

    void operator() (Block& b)
    {
        auto ab = b.audioBlock();
        juce::dsp::ProcessContextReplacing<float> context (ab);
        osc.process (context);
    }

    juce::dsp::Oscillator<float> osc { [] (float x) { return std::sin (x); }, 2048 };
};

template <typename Node>
void runNodeBesideOscillator (benchmark::State& state, Node& node)
{
    JuceOscillator juce;
    kobu::bench::runBlocksBeside<Block> (state,
                                         [&] (Block& b) { auto d = b.data(); node.process (d); double v; node.handleModulation (v); },
                                         juce);
}

static void BM_PhasorNode_BesideJuceOscillator (benchmark::State& state)
{
    core::phasor<1> node;
    node.setFrequency (440.0);
    node.prepare ({ sampleRate, blockSize, 2 });

    JuceOscillator juce;
    kobu::bench::runBlocksBeside<Block> (state, [&] (Block& b) { auto d = b.data(); node.process (d); }, juce);
}

static void BM_RampNode_BesideJuceOscillator (benchmark::State& state)
{
    core::ramp<1> node;
    node.setGate (1.0);
    node.setPeriodTime (10.0);
    node.prepare ({ sampleRate, blockSize, 2 });
    runNodeBesideOscillator (state, node);
}

static void BM_ClockRampNode_BesideJuceOscillator (benchmark::State& state)
{
    brel::Types::DllBoundaryTempoSyncer syncer;
    syncer.tempoChanged (120.0);

    core::clock_ramp<1> node;
    node.setTempoIndex (11.0);
    node.setAddToSignal (1.0);
    node.prepare ({ sampleRate, blockSize, 2, nullptr, &syncer });
    syncer.onTransportChange (true, 0.0);
    runNodeBesideOscillator (state, node);
}

static void BM_FmNode_BesideJuceOscillator (benchmark::State& state)
{
    core::fm node;
    node.prepare ({ sampleRate, blockSize, 2 });
    node.setFrequency (440.0);
    node.setModulator (0.3);

    JuceOscillator juce;
    kobu::bench::runBlocksBeside<Block> (state, [&] (Block& b) { auto d = b.data(); node.process (d); }, juce);
}

//==============================================================================
/** JUCE's look-up table of 512 points over 0 ... 1 on both channels. */
struct JuceLookup
{
    JuceLookup()
    {
        transform.initialise ([] (float x) { return x * x; }, 0.0f, 1.0f, 512);
    }

    void operator() (Block& b)
    {
        for (auto* c : b.channels)
            transform.process (c, c, (size_t) blockSize);
    }

    juce::dsp::LookupTableTransform<float> transform;
};

template <typename Lut>
void runLookupBesideJuce (benchmark::State& state, Lut& lut)
{
    JuceLookup juce;
    kobu::bench::runBlocksBeside<Block> (state, [&] (Block& b) { auto d = b.data(); lut.process (d); }, juce);
}

static void BM_TableNode_BesideJuceLookupTableTransform (benchmark::State& state)
{
    kobu::SampleLookupTable::Ptr table = new kobu::SampleLookupTable();
    math::table node;
    node.setExternalData (brel::ExternalData (table.get()), 0);
    runLookupBesideJuce (state, node);
}

static void BM_PackNode_BesideJuceLookupTableTransform (benchmark::State& state)
{
    kobu::SliderPackData::Ptr pack = new kobu::SliderPackData();
    pack->setNumSliders (512);

    for (int i = 0; i < 512; ++i)
        pack->setValue (i, (float) (i * i) / (512.0f * 512.0f), juce::dontSendNotification);

    math::pack node;
    node.setExternalData (brel::ExternalData (pack.get()), 0);
    runLookupBesideJuce (state, node);
}

} // namespace vantra::generatorNodeBench

BENCHMARK (vantra::generatorNodeBench::BM_PhasorNode_BesideJuceOscillator);
BENCHMARK (vantra::generatorNodeBench::BM_RampNode_BesideJuceOscillator);
BENCHMARK (vantra::generatorNodeBench::BM_ClockRampNode_BesideJuceOscillator);
BENCHMARK (vantra::generatorNodeBench::BM_FmNode_BesideJuceOscillator);
BENCHMARK (vantra::generatorNodeBench::BM_TableNode_BesideJuceLookupTableTransform);
BENCHMARK (vantra::generatorNodeBench::BM_PackNode_BesideJuceLookupTableTransform);
