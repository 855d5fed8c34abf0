// Note-on collection over the 10,000 sounds of one sampler, three ways in the same loop: the
// synth's own search, which asks every sound whether it plays the note and the current group;
// the grouped round-robin collector, which asks only the sounds of the current group; and the
// group manager, which walks the cached list of the note's key. Two layouts: 8 round-robin
// groups, and 3 layers (8 round-robin groups, 2 keyswitch groups, 3 groups of a cached custom
// layer), whose combinations the search and the collector see as one group number each.
//
// Counters per note-on: searchNs, collectorNs and managerNs; collectorRatio and managerRatio
// (each over the search); sounds (found per note, the same for all three, or the run fails);
// allocations (heap calls of all three; must stay 0).

#include "core/synth/SynthStack.h"
#include "frontend/controller/MainController.h"
#include "identifiers/SharedIdentifiers.h"
#include "modules/sampler/ModulatorSampler.h"
#include "modules/sampler/SampleMap.h"
#include "modules/sampler/groups/ComplexGroupManager.h"
#include "modules/sampler/groups/ComplexGroupManagerLayer.h"
#include "modules/sampler/groups/GroupedRoundRobinCollector.h"
#include "resources/handlers/FrontendHandler.h"

#include "support/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include <chrono>
#include <memory>

namespace kobu::groupBench
{
namespace
{

constexpr int numSounds = 10000;
constexpr int numRoundRobinGroups = 8;
constexpr int numKeyswitchGroups = 2;
constexpr int numCustomGroups = 3;

/** The bit layout of the three layers: RR in bits 0-3, Keyswitch in 4-5, Custom in 6-7. */
constexpr int keyswitchOffset = 4;
constexpr int customOffset = 6;

juce::String makeTokens (int n)
{
    juce::StringArray tokens;

    for (int i = 1; i <= n; ++i)
        tokens.add (juce::String (i));

    return tokens.joinIntoString (",");
}

juce::ValueTree makeLayer (const juce::String& type, int numGroups, bool cached = false)
{
    juce::ValueTree layer ("Layer");
    layer.setProperty ("type", type, nullptr);
    layer.setProperty ("tokens", makeTokens (numGroups), nullptr);

    if (cached)
        layer.setProperty ("cached", true, nullptr);

    return layer;
}

/** One sampler with 10,000 sounds of one short file on random three-key ranges, beside a
    grouped collector and a group manager made for it (neither installed, so that the sampler
    still searches by itself).
*/
struct GroupedSampler
{
    explicit GroupedSampler (bool threeLayers)
        : sampler (&mc, "Sampler", 8)
    {
        const auto folder = mc.getSampleManager().getProjectHandler()->getSubDirectory (FileHandlerBase::Samples);
        folder.createDirectory();
        const auto file = folder.getChildFile ("GroupBench.wav");

        {
            juce::WavAudioFormat wav;
            file.deleteFile();
            std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), 44100.0, 1, 16, {}, 0));
            juce::AudioBuffer<float> buffer (1, 256);
            buffer.clear();

            if (writer != nullptr)
                writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
        }

        juce::ValueTree map ("samplemap");
        map.setProperty ("ID", "GroupBench", nullptr);
        map.setProperty ("SaveMode", 0, nullptr);
        juce::Random random (7);

        for (int i = 0; i < numSounds; ++i)
        {
            const int key = 20 + random.nextInt (100);
            int group = 1 + i % numRoundRobinGroups;

            if (threeLayers)
                group |= ((1 + (i / numRoundRobinGroups) % numKeyswitchGroups) << keyswitchOffset)
                         | ((1 + (i / (numRoundRobinGroups * numKeyswitchGroups)) % numCustomGroups) << customOffset);

            juce::ValueTree s ("sample");
            s.setProperty ("FileName", "{PROJECT_FOLDER}GroupBench.wav", nullptr);
            s.setProperty ("Root", key, nullptr);
            s.setProperty ("LoKey", key, nullptr);
            s.setProperty ("HiKey", juce::jmin (127, key + 2), nullptr);
            s.setProperty ("LoVel", 0, nullptr);
            s.setProperty ("HiVel", 127, nullptr);
            s.setProperty ("RRGroup", group, nullptr);
            map.appendChild (s, nullptr);
        }

        sampler.getSampleMap()->loadFromTree (map);

        // The search and the collector know one group number per combination of the layers.
        sampler.setAttribute (ModulatorSampler::RRGroupAmount, threeLayers ? 255.0f : (float) numRoundRobinGroups, dispatch::dontDispatch);

        collector = std::make_unique<ModulatorSampler::GroupedRoundRobinCollector> (sampler);
        manager = std::make_unique<ComplexGroupManager> (sampler);
        manager->addLayer (makeLayer ("RR", numRoundRobinGroups));

        if (threeLayers)
        {
            manager->addLayer (makeLayer ("Keyswitch", numKeyswitchGroups));
            manager->addLayer (makeLayer ("Custom", numCustomGroups, true));
        }
    }

    ~GroupedSampler()
    {
        collector.reset();
        manager.reset();
    }

    MainController mc;
    ModulatorSampler sampler;
    std::unique_ptr<ModulatorSampler::GroupedRoundRobinCollector> collector;
    std::unique_ptr<ComplexGroupManager> manager;
};

void runCollection (benchmark::State& state, bool threeLayers)
{
    using Clock = std::chrono::steady_clock;

    // Built before the loop: loading 10,000 sounds is no part of a note-on. The fixed number
    // of iterations runs the function once, so the map is loaded once.
    GroupedSampler g (threeLayers);

    if (g.sampler.getNumSamplerSounds() != numSounds)
    {
        state.SkipWithError ("the sample map did not load");
        return;
    }

    SynthStack<ModulatorSynthSound*> fromCollector, fromManager;
    Clock::duration searchTime {}, collectorTime {}, managerTime {};
    int64_t allocations = 0;
    int64_t found = 0;
    int note = 0;

    for (auto _ : state)
    {
        ++note;
        KobuEvent e (KobuEvent::Type::NoteOn, 1, (uint8_t) (21 + (note * 7) % 98), 100);
        e.setEventId ((uint16_t) note);

        // The manager's layers choose the groups; the sampler is told the same combination.
        if (threeLayers)
        {
            g.manager->setLayerValue (1, (uint8_t) (1 + (note / 3) % numKeyswitchGroups), juce::dontSendNotification);
            g.manager->setLayerValue (2, (uint8_t) (1 + (note / 5) % numCustomGroups), juce::dontSendNotification);
        }

        test::ScopedAllocationCounter counter;

        auto start = Clock::now();
        g.manager->handleEventForLayers (e);

        // The round-robin group of this note (a note without sounds of the layer resets it).
        int group = g.manager->getLayer (0)->getCurrentValue();

        fromManager.clear();
        g.manager->collectSounds (e, fromManager);
        const auto afterManager = Clock::now();

        if (threeLayers)
            group |= (g.manager->getLayer (1)->getCurrentValue() << keyswitchOffset)
                     | (g.manager->getLayer (2)->getCurrentValue() << customOffset);

        g.sampler.setCurrentRRGroup (group);

        const auto beforeSearch = Clock::now();
        const int searched = g.sampler.collectSoundsToBeStarted (e);
        const auto afterSearch = Clock::now();

        fromCollector.clear();
        g.collector->collectSounds (e, fromCollector);
        const auto afterCollector = Clock::now();

        managerTime += afterManager - start;
        searchTime += afterSearch - beforeSearch;
        collectorTime += afterCollector - afterSearch;
        allocations += counter.getCount();

        if (searched != fromCollector.size() || searched != fromManager.size())
        {
            state.SkipWithError ("the three ways found different sounds");
            return;
        }

        found += searched;
        benchmark::DoNotOptimize (found);
    }

    const auto n = (double) state.iterations();
    const auto ns = [n] (Clock::duration d) { return (double) std::chrono::duration_cast<std::chrono::nanoseconds> (d).count() / n; };

    state.counters["searchNs"] = ns (searchTime);
    state.counters["collectorNs"] = ns (collectorTime);
    state.counters["managerNs"] = ns (managerTime);
    state.counters["collectorRatio"] = ns (collectorTime) / ns (searchTime);
    state.counters["managerRatio"] = ns (managerTime) / ns (searchTime);
    state.counters["sounds"] = (double) found / n;
    state.counters["allocations"] = (double) allocations;
}

void BM_GroupCollectionEightRoundRobinGroups (benchmark::State& state)   { runCollection (state, false); }
void BM_GroupCollectionThreeLayers (benchmark::State& state)             { runCollection (state, true); }

BENCHMARK (BM_GroupCollectionEightRoundRobinGroups)->Unit (benchmark::kMicrosecond)->Iterations (5000);
BENCHMARK (BM_GroupCollectionThreeLayers)->Unit (benchmark::kMicrosecond)->Iterations (5000);

} // namespace
} // namespace kobu::groupBench
