// The converter and the pitch tracker, each beside another way of doing the same job, timed
// in the same loop ("ratio" is ours over the other; "allocations" must stay 0 for the
// converter):
//   converter -> core.gain   a network's "control.converter" ("db2Gain" reversed: "Gain2dB")
//                            set once per 512-sample stereo block at 48 kHz and driving the
//                            "Gain" of a "core.gain" (20 ms smoothing), the block processed;
//                            beside juce::dsp::Gain (20 ms ramp) set to the same gain per block
//   trackPitch               one second of a 220 Hz tone at 44.1 kHz tracked in windows of
//                            4,096 samples (hop 2,048); beside libaubio's YIN detector over the
//                            same windows and hop (the median of its estimates)

#include "BesideCounters.h"
#include "StereoBenchBlock.h"

#include "frontend/controller/NodePropertyRegistry.h"
#include "nodegraph/control/file_analysers/PitchDetector.h"
#include "nodegraph/interpreted/InterpretedCableNode.h"
#include "nodegraph/network/DspNetwork.h"

#include <juce_dsp/juce_dsp.h>

#include <aubio/aubio.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace vantra::controlNodesIBench
{

constexpr int blockSize = 512;
constexpr double sampleRate = 48000.0;
using Block = kobu::bench::StereoBenchBlock<blockSize>;

const char* converterNetwork = R"(
<Network ID="bench">
  <Node ID="root" FactoryPath="container.chain">
    <Nodes>
      <Node ID="conv" FactoryPath="control.converter">
        <Properties><Property ID="Mode" Value="Gain2dB"/></Properties>
        <ModulationTargets><Connection NodeId="gain" ParameterId="Gain"/></ModulationTargets>
      </Node>
      <Node ID="gain" FactoryPath="core.gain"/>
    </Nodes>
  </Node>
</Network>)";

static void BM_ConverterDrivingGain_BesideJuceGain (benchmark::State& state)
{
    NodePropertyRegistry::ScopedReference registry;
    DspNetwork network (juce::ValueTree::fromXml (converterNetwork), nullptr);
    network.setNumChannels (2);
    network.prepareToPlay (sampleRate, blockSize);

    auto* converter = dynamic_cast<InterpretedCableNode*> (network.getNodeWithId ("conv"));
    auto* gain = network.getNodeWithId ("gain");

    if (converter == nullptr || gain == nullptr)
    {
        state.SkipWithError ("the network was not built");
        return;
    }

    auto& value = converter->getOpaqueNode();

    juce::dsp::Gain<float> juceGain;
    juceGain.setRampDurationSeconds (0.02);
    juceGain.prepare ({ sampleRate, (juce::uint32) blockSize, 2 });

    bool up = false;

    kobu::bench::runBlocksBeside<Block> (state,
        [&] (Block& b)
        {
            up = ! up;
            value.setParameter (0, up ? 0.5 : 0.25);
            auto d = b.data();
            gain->process (d);
        },
        [&] (Block& b)
        {
            juceGain.setGainLinear (up ? 0.5f : 0.25f);
            auto ab = b.audioBlock();
            juceGain.process (juce::dsp::ProcessContextReplacing<float> (ab));
        });

    // The gain the converter set last (-6.02 dB or -12.04 dB): proof that it drove the node.
    state.counters["gainDb"] = gain->getParameter (0)->getValue();
}
BENCHMARK (BM_ConverterDrivingGain_BesideJuceGain)->Name ("ControlNodesI/converter driving core.gain beside juce::dsp::Gain");

//==============================================================================
/** libaubio's YIN pitch detector over the same windows, the median of its estimates. */
class AubioPitch
{
public:
    static constexpr int window = 4096, hop = 2048;

    explicit AubioPitch (double rate)
        : pitch (new_aubio_pitch ("yin", (uint_t) window, (uint_t) hop, (uint_t) rate)),
          input (new_fvec ((uint_t) hop)),
          output (new_fvec (1))
    {
        aubio_pitch_set_unit (pitch, "Hz");
    }

    ~AubioPitch()
    {
        del_aubio_pitch (pitch);
        del_fvec (input);
        del_fvec (output);
    }

    double track (const float* x, int numSamples)
    {
        estimates.clear();

        for (int start = 0; start + hop <= numSamples; start += hop)
        {
            std::copy (x + start, x + start + hop, input->data);
            aubio_pitch_do (pitch, input, output);

            // The first hop only fills the detector's window.
            if (start >= window - hop)
                estimates.push_back ((double) output->data[0]);
        }

        if (estimates.empty())
            return 0.0;

        std::sort (estimates.begin(), estimates.end());
        return estimates[estimates.size() / 2];
    }

private:
    aubio_pitch_t* pitch;
    fvec_t* input;
    fvec_t* output;
    std::vector<double> estimates;
};

static void BM_TrackPitch_BesideAubio (benchmark::State& state)
{
    constexpr double rate = 44100.0;
    std::vector<float> second ((size_t) rate);

    for (size_t i = 0; i < second.size(); ++i)
        second[i] = 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * 220.0 * (double) i / rate);

    AubioPitch aubio (rate);
    kobu::bench::BesideTimer timer;
    double ours = 0.0, theirs = 0.0;

    for (auto _ : state)
    {
        timer.time ([&] { ours = kobu::PitchDetector::trackPitch (second.data(), (int) second.size(), rate); },
                    [&] { theirs = aubio.track (second.data(), (int) second.size()); });
        benchmark::DoNotOptimize (ours);
        benchmark::DoNotOptimize (theirs);
    }

    timer.report (state);
    state.counters["oursHz"] = ours;
    state.counters["besideHz"] = theirs;
}
BENCHMARK (BM_TrackPitch_BesideAubio)->Name ("ControlNodesI/trackPitch per second of audio beside libaubio");

} // namespace vantra::controlNodesIBench
