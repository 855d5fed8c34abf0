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
#include <memory>
#include <string>
#include <vector>

namespace kobu::soundGeneratorBench
{

constexpr int numGenerators = 4;
constexpr int numVoicesPerGenerator = 64;
constexpr int blockSize = 512;
constexpr double sampleRate = 48000.0;
constexpr int numNotesPerBlock = 32;
constexpr int numPreparedBlocks = 64;

/** How far the RMS of our phrase may lie from that of JUCE's synthesisers. */
constexpr double levelTolerance = 0.02;

/** The note of event i of block b. The blocks take turns at four sets of 32 notes, so that
    the notes of three blocks in a row (the ones that sound at once) are all different: a
    note-off then ends the one voice it was meant for, here (by event id) as in JUCE's
    synthesiser (by note number).
*/
inline int noteFor (int block, int i)
{
    return (block % 4) * 32 + (block * 11 + i * 5) % 32;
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
/** A sine voice of JUCE's own synthesiser with the gain envelope of our generators' default
    envelope: a 5 ms linear attack and a 10 ms linear release.
*/
class JuceSineVoice : public juce::SynthesiserVoice
{
public:
    bool canPlaySound (juce::SynthesiserSound*) override        { return true; }

    void startNote (int note, float, juce::SynthesiserSound*, int) override
    {
        phase = 0.0;
        delta = juce::MidiMessage::getMidiNoteInHertz (note) * juce::MathConstants<double>::twoPi / getSampleRate();
        level = 0.0f;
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

        const float attackStep = (float) (1.0 / (0.005 * getSampleRate()));
        const float releaseStep = (float) (1.0 / (0.01 * getSampleRate()));

        for (int i = start; i < start + numSamples; ++i)
        {
            const float x = (float) std::sin (phase) * level * 0.25f;
            phase += delta;

            output.addSample (0, i, x);
            output.addSample (1, i, x);

            if (releasing)
            {
                if ((level -= releaseStep) <= 0.0f)
                {
                    clearCurrentNote();
                    return;
                }
            }
            else if (level < 1.0f)
            {
                level = juce::jmin (1.0f, level + attackStep);
            }
        }
    }

    using juce::SynthesiserVoice::renderNextBlock;

private:
    double phase = 0.0, delta = 0.0;
    float level = 0.0f;
    bool releasing = false;
};

struct JuceSineSound : public juce::SynthesiserSound
{
    bool appliesToNote (int) override       { return true; }
    bool appliesToChannel (int) override    { return true; }
};


//==============================================================================
/** The root chain with the four generators, as the benchmark plays them. */
struct OurSynths
{
    OurSynths()
        : root (&mc, "Root", numVoicesPerGenerator)
    {
        mc.setMainSynthChain (&root);
        root.prepareToPlay (sampleRate, blockSize);

        for (int g = 0; g < numGenerators; ++g)
            root.getHandler()->add (new SineSynth (&mc, "Sine" + juce::String (g), numVoicesPerGenerator), nullptr);
    }

    ~OurSynths()
    {
        mc.setMainSynthChain (nullptr);
    }

    void render (juce::AudioBuffer<float>& output, KobuEventBuffer& events)
    {
        output.clear();
        root.renderWithModulators (output, events);
        mc.advanceUptime ((double) blockSize / sampleRate);
    }

    MainController mc;
    ModulatorSynthChain root;
};

/** JUCE's four synthesisers of 64 sine voices each. */
struct JuceSynths
{
    JuceSynths()
    {
        for (auto& s : synths)
        {
            for (int v = 0; v < numVoicesPerGenerator; ++v)
                s.addVoice (new JuceSineVoice());

            s.addSound (new JuceSineSound());
            s.setCurrentPlaybackSampleRate (sampleRate);
        }
    }

    void render (juce::AudioBuffer<float>& output, const juce::MidiBuffer& events)
    {
        output.clear();

        for (auto& s : synths)
            s.renderNextBlock (output, events, 0, blockSize);
    }

    int getNumActiveVoices() const
    {
        int n = 0;

        for (auto& s : synths)
            for (int v = 0; v < s.getNumVoices(); ++v)
                n += s.getVoice (v)->isVoiceActive() ? 1 : 0;

        return n;
    }

    juce::Synthesiser synths[numGenerators];
};

/** The MIDI form of the event blocks, for JUCE's synthesiser. */
std::vector<juce::MidiBuffer> makeMidiBlocks()
{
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

    return blocks;
}

/** Plays every prepared block through fresh copies of both sides and compares what they do:
    the same number of sounding voices after each block, and the same level. The two differ
    in their details (a table against std::sin, a 5 ms attack, a kill fade where JUCE stops a
    stolen voice at once), so the level is compared as the RMS of the whole phrase, which a
    voice that stays silent, plays twice or is left out moves well beyond the tolerance.
*/
struct Comparison
{
    std::string difference;     // empty when the two agree
    double levelRatio = 0.0;    // our RMS over JUCE's
};

Comparison compareWithJuce()
{
    auto events = makeEventBlocks();
    auto midi = makeMidiBlocks();

    auto ours = std::make_unique<OurSynths>();
    JuceSynths theirs;

    juce::AudioBuffer<float> a (2, blockSize), b (2, blockSize);
    double sumOurs = 0.0, sumTheirs = 0.0;

    for (int block = 0; block < numPreparedBlocks; ++block)
    {
        ours->render (a, events[(size_t) block]);
        theirs.render (b, midi[(size_t) block]);

        for (int c = 0; c < 2; ++c)
        {
            for (int i = 0; i < blockSize; ++i)
            {
                sumOurs += (double) a.getSample (c, i) * (double) a.getSample (c, i);
                sumTheirs += (double) b.getSample (c, i) * (double) b.getSample (c, i);
            }
        }

        const int voicesOurs = ours->root.getNumActiveVoices();
        const int voicesTheirs = theirs.getNumActiveVoices();

        if (voicesOurs != voicesTheirs)
            return { "after block " + std::to_string (block) + " " + std::to_string (voicesOurs)
                     + " voices sound, JUCE's synthesisers " + std::to_string (voicesTheirs), 0.0 };
    }

    const double ratio = std::sqrt (sumOurs / juce::jmax (sumTheirs, 1.0e-30));

    if (! (std::abs (ratio - 1.0) <= levelTolerance))
        return { "the phrase's RMS is " + std::to_string (ratio) + " times JUCE's", ratio };

    return { {}, ratio };
}

/** Fails the benchmark when the two sides do not do the same work (checked once per process). */
bool checkSameWork (benchmark::State& state)
{
    static const Comparison comparison = compareWithJuce();

    if (comparison.difference.empty())
    {
        state.counters["rms_vs_juce"] = comparison.levelRatio;
        return true;
    }

    state.SkipWithError (("not the same work as JUCE's synthesiser: " + comparison.difference).c_str());
    return false;
}

//==============================================================================
void BM_SynthChainFourSineGenerators (benchmark::State& state)
{
    if (! checkSameWork (state))
        return;

    OurSynths synths;
    auto blocks = makeEventBlocks();
    juce::AudioBuffer<float> output (2, blockSize);

    // The first block may size what it needs; every later one must not allocate.
    synths.render (output, blocks[0]);

    size_t blockIndex = 1;
    int allocations = 0;
    int maxActiveVoices = 0;

    for (auto _ : state)
    {
        test::ScopedAllocationCounter counter;
        synths.render (output, blocks[blockIndex]);
        allocations += counter.getCount();

        blockIndex = (blockIndex + 1) % blocks.size();
        maxActiveVoices = juce::jmax (maxActiveVoices, synths.root.getNumActiveVoices());
        benchmark::DoNotOptimize (output.getReadPointer (0)[blockSize - 1]);
    }

    state.counters["allocations"] = allocations;
    state.counters["voices"] = maxActiveVoices;
    state.counters["realtime_ratio"] = benchmark::Counter ((double) blockSize / sampleRate * (double) state.iterations(),
                                                           benchmark::Counter::kIsRate);
    state.SetItemsProcessed ((int64_t) state.iterations());
}

void BM_JuceSynthesiserFourTimes64Voices (benchmark::State& state)
{
    if (! checkSameWork (state))
        return;

    JuceSynths synths;
    auto blocks = makeMidiBlocks();
    juce::AudioBuffer<float> output (2, blockSize);
    size_t blockIndex = 0;

    for (auto _ : state)
    {
        synths.render (output, blocks[blockIndex]);

        blockIndex = (blockIndex + 1) % blocks.size();
        benchmark::DoNotOptimize (output.getReadPointer (0)[blockSize - 1]);
    }

    state.SetItemsProcessed ((int64_t) state.iterations());
}

// Beside the timed runs, one of a fixed number of blocks (every prepared block once), for
// instruction counts that repeat exactly:
//   valgrind --tool=callgrind build/bench/kobu_benchmarks --benchmark_filter='iterations'
BENCHMARK (BM_SynthChainFourSineGenerators)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_SynthChainFourSineGenerators)->Unit (benchmark::kMicrosecond)->Iterations (numPreparedBlocks);
BENCHMARK (BM_JuceSynthesiserFourTimes64Voices)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_JuceSynthesiserFourTimes64Voices)->Unit (benchmark::kMicrosecond)->Iterations (numPreparedBlocks);

} // namespace kobu::soundGeneratorBench
