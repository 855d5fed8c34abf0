// The ramp and phasor generators, the FM oscillator and the look-up nodes per block of 512
// stereo samples at 48 kHz, each beside the JUCE class that does the same job, timed in the
// same loop: "ratio" is the node's time over JUCE's.
//   phasor (440 Hz), ramp (10 ms period), clock_ramp (a 1/16 at 120 bpm, added to the
//   signal), fm (440 Hz, "Modulator" 0.3)       juce::dsp::Oscillator over a 2,048-point table
//   math.table, math.pack (512 sliders)        juce::dsp::LookupTableTransform of 512 points
// and the 256-voice forms of the phasor, the ramp and the global-modulator pickup (rendering
// voice 3, the pickup reading a control-rate source into the first channel) beside their
// one-voice forms: "ratio" is the 256-voice time over the one-voice time.
// The "allocations" counter must stay 0.

#include "nodegraph/core/clock_ramp.h"
#include "nodegraph/core/fm.h"
#include "nodegraph/core/global_mod.h"
#include "nodegraph/core/phasor.h"
#include "nodegraph/core/ramp.h"
#include "nodegraph/math/complex_data_lut.h"
#include "BesideCounters.h"
#include "StereoBenchBlock.h"
#include "complexdata/SliderPackData.h"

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

//==============================================================================
/** The 256-voice form (rendering voice 3) beside the one-voice form, set up alike. */
template <typename OneVoice, typename ManyVoices, typename Setup>
void runVoiceForms (benchmark::State& state, Setup&& setup)
{
    static brel::Types::PolyHandler voice { true };
    voice.setVoiceIndex (3);
    OneVoice one;
    auto many = std::make_unique<ManyVoices>();

    setup (one, nullptr);
    setup (*many, &voice);
    kobu::bench::runBlocksBeside<Block> (state,
                                         [&] (Block& b) { auto d = b.data(); many->process (d); },
                                         [&] (Block& b) { auto d = b.data(); one.process (d); });
}

static void BM_PhasorNode_256VoicesBesideOneVoice (benchmark::State& state)
{
    runVoiceForms<core::phasor<1>, core::phasor<256>> (state, [] (auto& p, brel::Types::PolyHandler* voice)
    {
        p.setFrequency (440.0);
        p.prepare ({ sampleRate, blockSize, 2, voice });
    });
}

static void BM_RampNode_256VoicesBesideOneVoice (benchmark::State& state)
{
    runVoiceForms<core::ramp<1>, core::ramp<256>> (state, [] (auto& r, brel::Types::PolyHandler* voice)
    {
        r.setGate (1.0);
        r.prepare ({ sampleRate, blockSize, 2, voice });
    });
}

/** A global modulator's source at the control rate: 64 values per block in slot 0. */
struct ControlRateSource : public kobu::runtime_target::source_base
{
    ControlRateSource()
    {
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = 0.5f + 0.5f * std::sin ((float) i * 0.1f);

        table.sampleRate = sampleRate * 0.125;
        table.count = count;
        table.slots[0] = { [] (modulation::SlotValue& r, void* d, const kobu::KobuEvent*, bool)
                           {
                               auto* self = static_cast<ControlRateSource*> (d);
                               r.kind = 2;
                               r.data = self->values.data();
                               r.numValues = &self->count;
                           }, this };
    }

    int getRuntimeHash() const override     { return 1; }
    int getType() const override            { return 4; }

    void connect (kobu::runtime_target::target_base& t)
    {
        kobu::runtime_target::connection c;
        c.source = this;
        c.connectFunction = [] (kobu::runtime_target::source_base* s, kobu::runtime_target::target_base* target)
        {
            static_cast<modulation::signal_target*> (target)->onValue (static_cast<ControlRateSource*> (s)->table);
            return true;
        };
        t.handleConnectionMessage (true, c);
    }

    std::vector<float> values = std::vector<float> (64);
    int count = 64;
    modulation::SignalSource table;
};

static void BM_GlobalModNode_256VoicesBesideOneVoice (benchmark::State& state)
{
    ControlRateSource source;

    runVoiceForms<core::global_mod<1>, core::global_mod<256>> (state, [&] (auto& g, brel::Types::PolyHandler* voice)
    {
        g.setProcessSignal (1.0);
        source.connect (g);
        g.prepare ({ sampleRate, blockSize, 2, voice });
        g.reset();
    });
}

} // namespace vantra::generatorNodeBench

BENCHMARK (vantra::generatorNodeBench::BM_PhasorNode_BesideJuceOscillator);
BENCHMARK (vantra::generatorNodeBench::BM_RampNode_BesideJuceOscillator);
BENCHMARK (vantra::generatorNodeBench::BM_ClockRampNode_BesideJuceOscillator);
BENCHMARK (vantra::generatorNodeBench::BM_FmNode_BesideJuceOscillator);
BENCHMARK (vantra::generatorNodeBench::BM_TableNode_BesideJuceLookupTableTransform);
BENCHMARK (vantra::generatorNodeBench::BM_PackNode_BesideJuceLookupTableTransform);
BENCHMARK (vantra::generatorNodeBench::BM_PhasorNode_256VoicesBesideOneVoice);
BENCHMARK (vantra::generatorNodeBench::BM_RampNode_256VoicesBesideOneVoice);
BENCHMARK (vantra::generatorNodeBench::BM_GlobalModNode_256VoicesBesideOneVoice);
