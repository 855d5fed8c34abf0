// The streaming sampler playing the product's demo set from its monolith: 256 voices at 48 kHz
// in 512-sample blocks, paced in real time so that the sample-loading thread streams as it
// would in a host. Beside it, in the same loop, JUCE's Synthesiser with 256 SamplerVoices plays
// the same notes on the same samples, held in memory.
//
// Counters: oursNs, besideNs and ratio (time per block, ours over JUCE's), allocations (heap
// calls in our render; must stay 0), besideAllocations (the same in JUCE's), lateBuffers (voice data that came too late from the
// loading thread; must be 0) and voices (the most voices of ours sounding at once).

#include "BesideCounters.h"
#include "DemoSet.h"

#include "core/synth/ModulatorSynthChain.h"
#include "frontend/controller/MainController.h"
#include "modules/sampler/ModulatorSampler.h"
#include "modules/sampler/SampleMap.h"
#include "resources/handlers/FrontendHandler.h"
#include "streaming/codec/KobuLosslessAudioFormat.h"
#include "streaming/loader/SampleLoader.h"

#include "support/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace kobu::samplerBench
{

using quillmere::demo::DemoSet;

constexpr int numVoices = 256;
constexpr int blockSize = 512;
constexpr double playbackRate = 48000.0;
constexpr int numNotesPerBlock = 6;     // 6 notes x 47 blocks of sample: the voices stay full
constexpr int numChannels = 16;         // notes on channels of their own never stop each other

/** The note, velocity and channel of the n-th note of the phrase: keys over the whole set,
    both velocity layers in turn.
*/
struct Note
{
    int key, velocity, channel;
};

inline Note noteFor (int n)
{
    return { 24 + (n * 7) % 73, (n % 2) == 0 ? 50 : 110, 1 + n % numChannels };
}

/** The demo monolith in the sample folder that the controller's project uses. */
juce::File installDemoMonolith()
{
    const auto folder = FrontendHandler::getSampleFolder();
    const auto file = folder.getChildFile (DemoSet::monolithFileName);

    if (! file.existsAsFile())
    {
        folder.createDirectory();
        DemoSet::writeMonolith (file);
    }

    return file;
}

//==============================================================================
/** Our side: a root chain with a streaming sampler that has the demo map. */
struct OurSampler
{
    OurSampler()
        : root (&mc, "Root", numVoices)
    {
        mc.setMainSynthChain (&root);
        sampler = new ModulatorSampler (&mc, "Sampler", numVoices);
        root.getHandler()->add (sampler, nullptr);
        sampler->getSampleMap()->loadFromTree (DemoSet::createSampleMap());
        root.prepareToPlay (playbackRate, blockSize);
    }

    ~OurSampler()
    {
        mc.setMainSynthChain (nullptr);
    }

    void render (juce::AudioBuffer<float>& output, KobuEventBuffer& events)
    {
        output.clear();
        root.renderWithModulators (output, events);
        mc.advanceUptime ((double) blockSize / playbackRate);
    }

    MainController mc;
    ModulatorSynthChain root;
    ModulatorSampler* sampler = nullptr;
};

//==============================================================================
/** JUCE's side: one SamplerSound per sample of the set. A note starts the one sound of its
    key, velocity layer and round-robin group, as the sampler does; JUCE's own note-on would
    start every sound of the key.
*/
class JuceDemoSynth : public juce::Synthesiser
{
public:
    explicit JuceDemoSynth (const juce::File& monolith)
    {
        mavo::KobuLosslessAudioFormat format;
        std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (monolith.createInputStream().release(), true));

        if (reader == nullptr)
            return;

        for (const auto& s : DemoSet::getSamples())
        {
            juce::AudioSubsectionReader section (reader.get(), s.getMonolithOffset(), DemoSet::sampleLength, false);
            juce::BigInteger keys;
            keys.setRange (s.loKey, s.hiKey - s.loKey + 1, true);
            addSound (new juce::SamplerSound (s.fileName, section, keys, s.root, 0.0, 0.01, 1.0));
            samples.push_back (s);
        }

        for (int v = 0; v < numVoices; ++v)
            addVoice (new juce::SamplerVoice());

        setCurrentPlaybackSampleRate (playbackRate);
    }

    void noteOn (int channel, int key, float velocity) override
    {
        const juce::ScopedLock sl (lock);
        const int v127 = juce::jlimit (1, 127, juce::roundToInt (velocity * 127.0f));

        for (size_t i = 0; i < samples.size(); ++i)
        {
            const auto& s = samples[i];

            if (key >= s.loKey && key <= s.hiKey && v127 >= s.loVel && v127 <= s.hiVel && s.group == nextGroup)
            {
                auto* sound = getSound ((int) i).get();
                startVoice (findFreeVoice (sound, channel, key, true), sound, channel, key, velocity);
                break;
            }
        }

        nextGroup = nextGroup % DemoSet::numGroups + 1;
    }

    bool isComplete() const noexcept        { return (int) samples.size() == DemoSet::numSamples; }

private:
    std::vector<DemoSet::Sample> samples;
    int nextGroup = 1;
};

//==============================================================================
void BM_SamplerDemoSet256Voices (benchmark::State& state)
{
    const auto monolith = installDemoMonolith();
    const double seconds = (double) state.range (0);

    auto ours = std::make_unique<OurSampler>();
    JuceDemoSynth theirs (monolith);

    if (! theirs.isComplete())
    {
        state.SkipWithError ("the demo monolith can't be read");
        return;
    }

    if (ours->sampler->getNumSamplerSounds() != DemoSet::numSamples)
    {
        state.SkipWithError ("the sampler did not load the demo map");
        return;
    }

    // The events of every block, made before the loop: making them allocates.
    const int numBlocks = (int) (seconds * playbackRate / blockSize);
    std::vector<KobuEventBuffer> events ((size_t) numBlocks);
    std::vector<juce::MidiBuffer> midi ((size_t) numBlocks);

    for (int b = 0; b < numBlocks; ++b)
    {
        for (int i = 0; i < numNotesPerBlock; ++i)
        {
            const int n = b * numNotesPerBlock + i;
            const auto note = noteFor (n);
            const int offset = i * (blockSize / numNotesPerBlock);

            KobuEvent on (KobuEvent::Type::NoteOn, (uint8_t) note.channel, (uint8_t) note.key, (uint8_t) note.velocity);
            on.setTimestamp (offset);
            on.setEventId ((uint16_t) (n % 65000 + 1));
            events[(size_t) b].addEvent (on);

            midi[(size_t) b].addEvent (juce::MidiMessage::noteOn (note.channel, note.key, (juce::uint8) note.velocity), offset);
        }
    }

    juce::AudioBuffer<float> a (2, blockSize), b (2, blockSize);
    std::chrono::steady_clock::duration oursTime {}, theirsTime {};
    int64_t allocations = 0, besideAllocations = 0;
    int maxVoices = 0;
    bool sounded = false;

    const auto lateBefore = SampleLoader::getNumLateBuffers();
    const auto blockTime = std::chrono::duration<double> (blockSize / playbackRate);

    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();

        for (int block = 0; block < numBlocks; ++block)
        {
            int count = 0, theirCount = 0;

            {
                test::ScopedAllocationCounter counter;
                const auto t0 = std::chrono::steady_clock::now();
                ours->render (a, events[(size_t) block]);
                const auto t1 = std::chrono::steady_clock::now();
                count = counter.getCount();
                oursTime += t1 - t0;
            }

            {
                // JUCE's voice stealing builds a list of the busy voices on the heap.
                test::ScopedAllocationCounter counter;
                const auto t1 = std::chrono::steady_clock::now();
                b.clear();
                theirs.renderNextBlock (b, midi[(size_t) block], 0, blockSize);
                const auto t2 = std::chrono::steady_clock::now();
                theirCount = counter.getCount();
                theirsTime += t2 - t1;
            }

            // The first blocks may size what they need; from the second second on nothing.
            if (block * blockSize >= (int) playbackRate)
            {
                allocations += count;
                besideAllocations += theirCount;
            }

            maxVoices = juce::jmax (maxVoices, ours->root.getNumActiveVoices());
            sounded = sounded || a.getMagnitude (0, blockSize) > 0.0f;
            benchmark::DoNotOptimize (a.getReadPointer (0)[blockSize - 1]);
            benchmark::DoNotOptimize (b.getReadPointer (0)[blockSize - 1]);

            std::this_thread::sleep_until (start + std::chrono::duration_cast<std::chrono::steady_clock::duration> (blockTime * (block + 1)));
        }
    }

    if (! sounded)
    {
        state.SkipWithError ("the sampler stayed silent");
        return;
    }

    // Per block, not per run of the phrase.
    const auto perRun = (double) numBlocks;
    bench::reportBeside (state, std::chrono::steady_clock::duration ((std::chrono::steady_clock::rep) ((double) oursTime.count() / perRun)),
                         std::chrono::steady_clock::duration ((std::chrono::steady_clock::rep) ((double) theirsTime.count() / perRun)),
                         allocations);
    state.counters["lateBuffers"] = (double) (SampleLoader::getNumLateBuffers() - lateBefore);
    state.counters["voices"] = maxVoices;
    state.counters["besideAllocations"] = (double) besideAllocations;
}

BENCHMARK (BM_SamplerDemoSet256Voices)->Arg (10)->Iterations (1)->Unit (benchmark::kSecond)->UseRealTime();

} // namespace kobu::samplerBench
