// One block of 512 samples at 48 kHz through a root synth chain with four sine wave generators
// of 64 voices each, with 64 events per block (32 note-ons and the note-offs of notes started
// two blocks earlier), so that voices keep starting, releasing and being stolen. The
// "allocations" counter must stay 0: this is the audio thread's work.
//
// Beside it, JUCE's own synthesiser with four times 64 sine voices plays the same notes, for
// the ratio of the two.

#include "core/synth/ModulatorSynthChain.h"
#include "frontend/controller/MainController.h"
#include "modules/generators/SineSynth.h"

#include "support/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace kobu::soundGeneratorBench
{

constexpr int numGenerators = 4;
constexpr int numVoicesPerGenerator = 64;
constexpr int blockSize = 512;
constexpr double sampleRate = 48000.0;
constexpr int numNotesPerBlock = 32;
constexpr int numPreparedBlocks = 64;

/** The note of event i of block b. */
inline int noteFor (int block, int i)
{
    return 36 + (block * 11 + i * 5) % 60;
}

/** Blocks of note-ons and note-offs (of the notes two blocks earlier), made once. */
std::vector<KobuEventBuffer> makeEventBlocks()
{
    std::vector<KobuEventBuffer> blocks ((size_t) numPreparedBlocks);

    for (int b = 0; b < numPreparedBlocks; ++b)
    {
        for (int i = 0; i < numNotesPerBlock; ++i)
        {
            const auto id = (uint16_t) (b * numNotesPerBlock + i + 1);
            KobuEvent on (KobuEvent::Type::NoteOn, 1, (uint8_t) noteFor (b, i), 100);
            on.setTimestamp (i * 16);
            on.setEventId (id);
            blocks[(size_t) b].addEvent (on);

            const int earlier = (b + numPreparedBlocks - 2) % numPreparedBlocks;
            KobuEvent off (KobuEvent::Type::NoteOff, 1, (uint8_t) noteFor (earlier, i), 0);
            off.setTimestamp (i * 16 + 8);
            off.setEventId ((uint16_t) (earlier * numNotesPerBlock + i + 1));
            blocks[(size_t) b].addEvent (off);
        }
    }

    return blocks;
}

//==============================================================================
void BM_SynthChainFourSineGenerators (benchmark::State& state)
{
    MainController mc;

    {
        ModulatorSynthChain root (&mc, "Root", numVoicesPerGenerator);
        mc.setMainSynthChain (&root);
        root.prepareToPlay (sampleRate, blockSize);

        for (int g = 0; g < numGenerators; ++g)
            root.getHandler()->add (new SineSynth (&mc, "Sine" + juce::String (g), numVoicesPerGenerator), nullptr);

        auto blocks = makeEventBlocks();
        juce::AudioBuffer<float> output (2, blockSize);

        // The first block may size what it needs; every later one must not allocate.
        output.clear();
        root.renderWithModulators (output, blocks[0]);

        size_t blockIndex = 1;
        int allocations = 0;
        int maxActiveVoices = 0;

        for (auto _ : state)
        {
            test::ScopedAllocationCounter counter;

            output.clear();
            root.renderWithModulators (output, blocks[blockIndex]);
            mc.advanceUptime ((double) blockSize / sampleRate);

            allocations += counter.getCount();
            blockIndex = (blockIndex + 1) % blocks.size();
            maxActiveVoices = juce::jmax (maxActiveVoices, root.getNumActiveVoices());
            benchmark::DoNotOptimize (output.getReadPointer (0)[blockSize - 1]);
        }

        state.counters["allocations"] = allocations;
        state.counters["voices"] = maxActiveVoices;
        state.counters["realtime_ratio"] = benchmark::Counter ((double) blockSize / sampleRate * (double) state.iterations(),
                                                               benchmark::Counter::kIsRate);
        state.SetItemsProcessed ((int64_t) state.iterations());

        mc.setMainSynthChain (nullptr);
    }
}

BENCHMARK (BM_SynthChainFourSineGenerators)->Unit (benchmark::kMicrosecond);

//==============================================================================
/** A sine voice of JUCE's own synthesiser, with a 10 ms linear release. */
class JuceSineVoice : public juce::SynthesiserVoice
{
public:
    bool canPlaySound (juce::SynthesiserSound*) override        { return true; }

    void startNote (int note, float, juce::SynthesiserSound*, int) override
    {
        phase = 0.0;
        delta = juce::MidiMessage::getMidiNoteInHertz (note) * juce::MathConstants<double>::twoPi / getSampleRate();
        level = 1.0f;
        releasing = false;
    }

    void stopNote (float, bool allowTailOff) override
    {
        if (allowTailOff)
            releasing = true;
        else
            clearCurrentNote();
    }

    void pitchWheelMoved (int) override                         {}
    void controllerMoved (int, int) override                    {}

    void renderNextBlock (juce::AudioBuffer<float>& output, int start, int numSamples) override
    {
        if (! isVoiceActive())
            return;

        const float releaseStep = (float) (1.0 / (0.01 * getSampleRate()));

        for (int i = start; i < start + numSamples; ++i)
        {
            const float x = (float) std::sin (phase) * level * 0.25f;
            phase += delta;

            output.addSample (0, i, x);
            output.addSample (1, i, x);

            if (releasing && (level -= releaseStep) <= 0.0f)
            {
                clearCurrentNote();
                return;
            }
        }
    }

    using juce::SynthesiserVoice::renderNextBlock;

private:
    double phase = 0.0, delta = 0.0;
    float level = 1.0f;
    bool releasing = false;
};

struct JuceSineSound : public juce::SynthesiserSound
{
    bool appliesToNote (int) override       { return true; }
    bool appliesToChannel (int) override    { return true; }
};

void BM_JuceSynthesiserFourTimes64Voices (benchmark::State& state)
{
    juce::Synthesiser synths[numGenerators];

    for (auto& s : synths)
    {
        for (int v = 0; v < numVoicesPerGenerator; ++v)
            s.addVoice (new JuceSineVoice());

        s.addSound (new JuceSineSound());
        s.setCurrentPlaybackSampleRate (sampleRate);
    }

    std::vector<juce::MidiBuffer> blocks ((size_t) numPreparedBlocks);

    for (int b = 0; b < numPreparedBlocks; ++b)
    {
        for (int i = 0; i < numNotesPerBlock; ++i)
        {
            blocks[(size_t) b].addEvent (juce::MidiMessage::noteOn (1, noteFor (b, i), (juce::uint8) 100), i * 16);
            const int earlier = (b + numPreparedBlocks - 2) % numPreparedBlocks;
            blocks[(size_t) b].addEvent (juce::MidiMessage::noteOff (1, noteFor (earlier, i)), i * 16 + 8);
        }
    }

    juce::AudioBuffer<float> output (2, blockSize);
    size_t blockIndex = 0;

    for (auto _ : state)
    {
        output.clear();

        for (auto& s : synths)
            s.renderNextBlock (output, blocks[blockIndex], 0, blockSize);

        blockIndex = (blockIndex + 1) % blocks.size();
        benchmark::DoNotOptimize (output.getReadPointer (0)[blockSize - 1]);
    }

    state.SetItemsProcessed ((int64_t) state.iterations());
}

BENCHMARK (BM_JuceSynthesiserFourTimes64Voices)->Unit (benchmark::kMicrosecond);

} // namespace kobu::soundGeneratorBench
