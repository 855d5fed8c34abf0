// Note-on collection over 10,000 sounds: the synth's own search, which asks every sound whether
// it plays the note and the current group, beside the group manager, which walks the cached
// list of the note's key. Two layouts: 8 round-robin groups, and 3 layers (8 round-robin
// groups, 2 ignorable keyswitch groups, 4 cached custom groups). Reported per note-on: ours
// (the manager) and beside (the synth's search), their ratio and the allocations (0).

#include "BesideCounters.h"

#include "core/synth/ModulatorSynth.h"
#include "frontend/controller/MainController.h"
#include "modules/sampler/groups/ComplexGroupManager.h"
#include "modules/sampler/groups/ComplexGroupManagerLayer.h"

#include <benchmark/benchmark.h>

namespace kobu::bench
{
namespace
{

constexpr int numBenchSounds = 10000;

/** A sound with a key range and a group bitmask. */
class BenchGroupSound : public SynthSoundWithBitmask
{
public:
    BenchGroupSound (int lowKey, int highKey, std::uint64_t mask) : lo (lowKey), hi (highKey)    { bitmask = mask; }

    bool appliesToNote (int n) override             { return n >= lo && n <= hi; }
    bool appliesToChannel (int) override            { return true; }
    bool appliesToVelocity (int v) override         { return v >= 0 && v <= 127; }
    juce::Range<int> getNoteRange() const override  { return { lo, hi + 1 }; }

    const int lo, hi;
};

/** A generator without voices whose own search plays the sounds of the current group, as the
    sampler's does: the note, the velocity and the group of the bitmask's low bits.
*/
class BenchSearchSynth : public ModulatorSynth
{
public:
    explicit BenchSearchSynth (MainController* mc) : ModulatorSynth (mc, "Search", 0)  { finaliseModChains(); }

    juce::Identifier getType() const override       { return "BenchSearchSynth"; }
    juce::String getDescription() const override    { return "the synth's own search"; }

    bool soundCanBePlayed (ModulatorSynthSound* sound, int channel, int note, float velocity) override
    {
        auto* s = static_cast<BenchGroupSound*> (sound);
        return (s->getBitmask() & groupMask) == currentGroup && ModulatorSynth::soundCanBePlayed (sound, channel, note, velocity);
    }

    std::uint64_t groupMask = 0;
    std::uint64_t currentGroup = 0;
};

juce::ValueTree benchLayer (const juce::String& type, int numGroups, std::initializer_list<std::pair<const char*, juce::var>> properties = {})
{
    juce::StringArray tokens;

    for (int i = 1; i <= numGroups; ++i)
        tokens.add (juce::String (i));

    juce::ValueTree layer ("Layer");
    layer.setProperty ("type", type, nullptr);
    layer.setProperty ("tokens", tokens.joinIntoString (","), nullptr);

    for (const auto& [id, value] : properties)
        layer.setProperty (id, value, nullptr);

    return layer;
}

void runCollection (benchmark::State& state, bool threeLayers)
{
    using Clock = std::chrono::steady_clock;

    MainController mc;
    BenchSearchSynth search (&mc);
    BenchSearchSynth owner (&mc);
    ComplexGroupManager manager (owner);

    manager.addLayer (benchLayer ("RR", 8));                                                 // bits 0-3

    if (threeLayers)
    {
        manager.addLayer (benchLayer ("Keyswitch", 2, { { "ignorable", true }, { "LoKey", 12 } }));
        manager.addLayer (benchLayer ("Custom", 4, { { "cached", true } }));
    }

    juce::Random random (7);

    for (int i = 0; i < numBenchSounds; ++i)
    {
        const int key = random.nextInt (100) + 20;
        std::uint64_t mask = (std::uint64_t) (1 + i % 8);

        if (threeLayers)
        {
            auto* ks = manager.getLayer (1);
            auto* custom = manager.getLayer (2);
            mask |= (i % 5 == 0) ? ks->ignoreMask : ((std::uint64_t) (1 + (i / 8) % 2) << ks->bitOffset);
            mask |= (std::uint64_t) (1 + (i / 16) % 4) << custom->bitOffset;
        }

        search.addSound (new BenchGroupSound (key, key + 2, mask));
        owner.addSound (new BenchGroupSound (key, key + 2, mask));
    }

    manager.rebuildCachedGroups();
    search.groupMask = threeLayers ? ~(std::uint64_t) 0 >> 1 : 0xf;

    if (threeLayers)
        manager.setLayerValue (2, 3, juce::dontSendNotification);

    SynthStack<ModulatorSynthSound*> stack;
    Clock::duration ours {}, theirs {};
    int64_t allocations = 0;
    int note = 0;
    int64_t found = 0;

    for (auto _ : state)
    {
        KobuEvent e (KobuEvent::Type::NoteOn, 1, (uint8_t) (20 + note % 100), 100);
        e.setEventId ((uint16_t) (++note));

        // The synth's search is given the same combination of groups the manager selects.
        const int rr = 1 + (note - 1) % 8;
        search.currentGroup = (std::uint64_t) rr;

        if (threeLayers)
        {
            auto* ks = manager.getLayer (1);
            auto* custom = manager.getLayer (2);
            search.currentGroup |= ((std::uint64_t) 1 << ks->bitOffset) | ((std::uint64_t) 3 << custom->bitOffset);
            search.groupMask = manager.getLayer (0)->valueMask | ks->valueMask | custom->valueMask;
        }

        test::ScopedAllocationCounter counter;

        auto t = Clock::now();
        manager.handleEventForLayers (e);
        stack.clear();
        manager.collectSounds (e, stack);
        auto next = Clock::now();
        ours += next - t;

        found += search.collectSoundsToBeStarted (e);
        theirs += Clock::now() - next;

        allocations += counter.getCount();
        found += stack.size();
        benchmark::DoNotOptimize (found);
    }

    reportBeside (state, ours, theirs, allocations);
}

void BM_GroupCollectionEightRoundRobinGroups (benchmark::State& state)     { runCollection (state, false); }
void BM_GroupCollectionThreeLayers (benchmark::State& state)               { runCollection (state, true); }

BENCHMARK (BM_GroupCollectionEightRoundRobinGroups)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_GroupCollectionThreeLayers)->Unit (benchmark::kMicrosecond);

} // namespace
} // namespace kobu::bench
