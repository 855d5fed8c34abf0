// The nodes over an audio file and the neural node per block of 512 stereo samples at 48 kHz,
// each timed beside a reference in the same loop ("ratio" is ours over the reference):
//   stretch_player at time ratios 0.5, 1, 2   the Rubber Band library alone (real-time mode, the
//                                             same window options), fed and read the same amounts
//   granulator with 128 grains sounding      the bare work: 128 linear reads of the file, summed
//   file_player and neural, 256 voices         their one-voice forms (rendering voice 3)
// The "allocations" counter must stay 0.

#include "BesideCounters.h"
#include "update/events/KobuEvent.h"
#include "StereoBenchBlock.h"

#include "nodegraph/core/file_player.h"
#include "nodegraph/core/granulator.h"
#include "nodegraph/core/stretch_player.h"
#include "nodegraph/math/neural.h"

#include <rubberband/RubberBandStretcher.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace vantra::sampleNodeBench
{

constexpr int blockSize = 512;
constexpr double sampleRate = 48000.0;
using Block = kobu::bench::StereoBenchBlock<blockSize>;

/** A stereo file of two sines at 48 kHz, as an audio-file slot's block. */
struct BenchFile
{
    BenchFile()
    {
        buffer.setSize (2, length);

        for (int i = 0; i < length; ++i)
        {
            buffer.setSample (0, i, 0.4f * std::sin (0.031f * (float) i) + 0.1f * std::sin (0.29f * (float) i));
            buffer.setSample (1, i, 0.4f * std::sin (0.017f * (float) i) + 0.1f * std::sin (0.23f * (float) i));
        }
    }

    brel::ExternalData data()
    {
        brel::ExternalData d;
        d.dataType = brel::ExternalData::DataType::AudioFile;
        d.numSamples = length;
        d.numChannels = 2;
        d.data = const_cast<float**> (buffer.getArrayOfWritePointers());
        d.sampleRate = sampleRate;
        d.obj = lockOwner.get();
        return d;
    }

    static constexpr int length = 1 << 18;
    juce::AudioBuffer<float> buffer;

    // Lends its data lock (and its empty ranges) to the block, as a slot's buffer does.
    kobu::MultiChannelAudioBuffer::Ptr lockOwner { new kobu::MultiChannelAudioBuffer() };
};

//==============================================================================
static void BM_StretchPlayer_BesideRubberBandAlone (benchmark::State& state)
{
    NodePropertyRegistry::ScopedReference registry;
    const double ratio = (double) state.range (0) / 100.0;
    BenchFile file;

    auto player = std::make_unique<core::stretch_player<1>>();
    player->setParameter<4> (0.0);
    player->setParameter<1> (ratio);
    player->setExternalData (file.data(), 0);
    player->prepare ({ sampleRate, blockSize, 2 });

    using RB = RubberBand::RubberBandStretcher;
    RB library ((size_t) sampleRate, 2, RB::OptionProcessRealTime | RB::OptionThreadingNever | RB::OptionEngineFiner
                                         | RB::OptionPitchHighQuality | RB::OptionWindowShort, 1.0 / ratio, 1.0);
    library.setMaxProcessSize (4 * blockSize);
    double readPosition = 0.0, remainder = 0.0;

    kobu::bench::runBlocksBeside<Block> (state,
        [&] (Block& b) { auto d = b.data(); player->process (d); },
        [&] (Block& b)
        {
            // The same input per block as the player feeds its engine.
            const auto g = blockSize * ratio + remainder;
            const auto h = (int) std::round ((float) g);
            remainder = h - g;
            const auto start = (int) readPosition % (BenchFile::length - 4 * blockSize);
            const float* in[2] = { file.buffer.getReadPointer (0, start), file.buffer.getReadPointer (1, start) };
            library.process (in, (size_t) h, false);
            readPosition += h;

            const auto available = std::min (library.available(), blockSize);

            if (available > 0)
                library.retrieve (b.channels, (size_t) available);
        });
}

//==============================================================================
static void BM_Granulator128Grains_BesideBareReads (benchmark::State& state)
{
    BenchFile file;
    core::granulator g;
    g.setRandomSeed (1);
    g.setExternalData (file.data(), 0);
    g.prepare ({ sampleRate, blockSize, 2 });
    g.setGrainSize (800.0);
    g.setDensity (0.99);
    g.setSpread (0.5);
    g.setPosition (0.3);

    g.setPitch (0.5);

    // A held note and enough blocks for every grain to sound: at half speed a grain of 800 ms
    // lasts 76,800 samples, one starts every 400.
    kobu::KobuEvent on (kobu::KobuEvent::Type::NoteOn, 1, 64, 100);
    g.handleKobuEvent (on);

    for (int i = 0; i < 200; ++i)
    {
        Block warmUp;
        warmUp.fill (i);
        auto d = warmUp.data();
        g.process (d);
    }

    // The bare work: the same 128 spans read with linear interpolation and summed.
    const float* l = file.buffer.getReadPointer (0);
    const float* r = file.buffer.getReadPointer (1);
    double positions[128];

    for (int i = 0; i < 128; ++i)
        positions[i] = i * 400.0;

    kobu::bench::runBlocksBeside<Block> (state,
        [&] (Block& b) { auto d = b.data(); g.process (d); },
        [&] (Block& b)
        {
            for (int s = 0; s < blockSize; ++s)
            {
                float sl = 0.0f, sr = 0.0f;

                for (auto& p : positions)
                {
                    const int k = (int) p;
                    const auto f = (float) (p - k);
                    sl += l[k] + f * (l[k + 1] - l[k]);
                    sr += r[k] + f * (r[k + 1] - r[k]);
                    p += 1.01;

                    if (p > 100000.0)
                        p -= 100000.0;
                }

                b.left[(size_t) s] += sl;
                b.right[(size_t) s] += sr;
            }
        });

    state.counters["activeGrains"] = g.getNumActiveGrains();
}

//==============================================================================
/** The 256-voice form (rendering voice 3) beside the one-voice form, set up alike. */
template <typename OneVoice, typename ManyVoices, typename Setup>
void runVoiceForms (benchmark::State& state, Setup&& setup)
{
    static brel::Types::PolyHandler voice { true };
    voice.setVoiceIndex (3);
    auto one = std::make_unique<OneVoice>();
    auto many = std::make_unique<ManyVoices>();

    setup (*one, PrepareSpecs { sampleRate, blockSize, 2 });
    setup (*many, PrepareSpecs { sampleRate, blockSize, 2, &voice });

    kobu::bench::runBlocksBeside<Block> (state,
        [&] (Block& b) { auto d = b.data(); many->process (d); },
        [&] (Block& b) { auto d = b.data(); one->process (d); });

    if constexpr (requires { one->getPlaybackState (0); })
        state.counters["playing"] = one->getPlaybackState (0).increment != 0.0 && many->getPlaybackState (3).increment != 0.0;
}

static void BM_FilePlayer_256VoicesBesideOneVoice (benchmark::State& state)
{
    NodePropertyRegistry::ScopedReference registry;
    BenchFile file;

    runVoiceForms<core::file_player<1>, core::file_player<256>> (state, [&] (auto& p, PrepareSpecs specs)
    {
        p.setExternalData (file.data(), 0);
        p.prepare (specs);
    });
}

/** A small model with a state: a one-pole filter. */
struct OnePoleModel : public kobu::NeuralNetwork::ModelBase
{
    void reset() noexcept override                                  { z = 0.0f; }
    void process (const float* in, float* out) noexcept override    { z = 0.9f * z + 0.1f * *in; *out = z; }
    int getNumInputs() const noexcept override                      { return 1; }
    int getNumOutputs() const noexcept override                     { return 1; }
    ModelBase* clone() const override                               { return new OnePoleModel(); }

    float z = 0.0f;
};

static void BM_NeuralNode_256VoicesBesideOneVoice (benchmark::State& state)
{
    NodePropertyRegistry::ScopedReference registry;
    kobu::NeuralNetwork::Ptr network (new kobu::NeuralNetwork ("bench", nullptr));
    network->setModel (std::make_unique<OnePoleModel>());

    runVoiceForms<math::neural<1>, math::neural<256>> (state, [&] (auto& n, PrepareSpecs specs)
    {
        n.setHpfMode (5);
        n.prepare (specs);
        n.wantedHash = network->getRuntimeHash();
        n.connect (network.get(), nullptr);
    });
}

} // namespace vantra::sampleNodeBench

BENCHMARK (vantra::sampleNodeBench::BM_StretchPlayer_BesideRubberBandAlone)->Arg (50)->Arg (100)->Arg (200);
BENCHMARK (vantra::sampleNodeBench::BM_Granulator128Grains_BesideBareReads);
BENCHMARK (vantra::sampleNodeBench::BM_FilePlayer_256VoicesBesideOneVoice);
BENCHMARK (vantra::sampleNodeBench::BM_NeuralNode_256VoicesBesideOneVoice);
