// The sampler's audio path with the grouped round-robin collector: its note-on collection and
// notes rendered through it allocate nothing (and, in the sanitizer build, neither lock nor
// block).

#include "../SamplerVoiceTestHelpers.h"
#include "../RealtimeRenderHelpers.h"

#include "update/RealtimeContext.h"
#include "modules/sampler/groups/GroupedRoundRobinCollector.h"
#include "support/AllocationCounter.h"

namespace kobu::test
{
namespace
{

using namespace sampler;

// Checks the same promise at two depths. One test calls the collector directly and counts around
// that call alone; the other sends notes through whole rendered blocks with renderNotes. Both load
// the map from makeGroupedMap and switch the sampler to sorting by group before they use it.
class SamplerCollectorRealtimeTest : public SamplerVoiceFixture
{
protected:
    /** Four groups over five key ranges; every sample fits into its preload buffer. */
    juce::ValueTree makeGroupedMap()
    {
        juce::ValueTree map ("samplemap");
        map.setProperty ("ID", "Grouped", nullptr);
        map.setProperty ("SaveMode", 0, nullptr);

        // Twenty samples: each group has keys 36, 48, 60, 72 and 84 as roots, and key + 11 closes
        // each range just below the next, so keys 36 to 95 are covered without gaps in all four
        // groups.
        for (int group = 1; group <= 4; ++group)
        {
            for (int key = 36; key < 96; key += 12)
            {
                auto s = makeSample (addRampFile ("g" + juce::String (group) + "k" + juce::String (key) + ".wav", 4410), key, key + 11, key);
                s.setProperty ("RRGroup", group, nullptr);
                map.appendChild (s, nullptr);
            }
        }

        return map;
    }

    /** Renders blocks of notes in a real-time context; the heap calls made. */
    int renderNotes (int numBlocks)
    {
        // The audio and event buffers are made before the loop, outside the counted render call,
        // so their own allocations do not show in the result.
        juce::AudioBuffer<float> out (2, voiceTestBlockSize);
        KobuEventBuffer events;
        int heapCalls = 0;

        for (int block = 0; block < numBlocks; ++block)
        {
            events.clear();
            events.addEvent (KobuEvent (KobuEvent::Type::Controller, 1, 1, (uint8_t) ((block * 13) % 128)));
            // The key stays within 36 to 95, so each note-on meets a sample: block 9 gives 36 + 63
            // % 60 = 39. The odd event id, 2 * block + 1, is what the matching note-off repeats.
            events.addEvent (noteOn (36 + (block * 7) % 60, (uint16_t) (2 * block + 1), 100, 8));

            // Releases the note started three blocks earlier: block 3 ends key 36 with id 1. The
            // notes of the last three blocks get no note-off, which leaves voices sounding for the
            // caller to count.
            if (block > 2)
                events.addEvent (noteOff (36 + ((block - 3) * 7) % 60, (uint16_t) (2 * (block - 3) + 1)));

            heapCalls += renderCountingHeapCalls (*sampler, out, events);
            mc.advanceUptime ((double) voiceTestBlockSize / voiceTestRate);
        }

        return heapCalls;
    }
};

TEST_F (SamplerCollectorRealtimeTest, TheGroupedCollectorCollectsWithoutTheHeap)
{
    getMap().loadFromTree (makeGroupedMap());
    sampler->setSortByRRGroup (true);
    auto* collector = sampler->getGroupedRoundRobinCollector();
    ASSERT_NE (collector, nullptr);

    SynthStack<ModulatorSynthSound*> stack;
    int heapCalls = 0;
    int collected = 0;

    for (int i = 0; i < 200; ++i)
    {
        sampler->setCurrentRRGroup (1 + i % 5);     // group 5 has no list
        // Keys run from 30 to 99 and so pass both ends of the mapped 36 to 95; a note that finds
        // nothing must stay off the heap too.
        const auto on = noteOn (30 + i % 70, (uint16_t) (i + 1), 1 + i % 127);

        // Starts counting after the note is built, so only the collection and the stack's clearing
        // are measured.
        ScopedAllocationCounter allocations;

        {
            ScopedRealtimeContext realtime;
            stack.clear();
            collector->collectSounds (on, stack);
        }

        heapCalls += allocations.getCount();
        collected += stack.size();
    }

    // Without this, a collector that found nothing would pass the heap check.
    EXPECT_GT (collected, 0);

    // Where allocations cannot be counted, a zero would prove nothing, so only the collecting
    // itself is checked.
    if (ScopedAllocationCounter::canCount())
    {
        EXPECT_EQ (heapCalls, 0);
    }
}

TEST_F (SamplerCollectorRealtimeTest, NotesThroughTheGroupedCollectorRenderWithoutTheHeap)
{
    getMap().loadFromTree (makeGroupedMap());
    sampler->setSortByRRGroup (true);
    sampler->setCurrentRRGroup (3);

    const int heapCalls = renderNotes (40);
    EXPECT_GT (countActiveVoices(), 0);

    if (ScopedAllocationCounter::canCount())
    {
        EXPECT_EQ (heapCalls, 0);
    }
}

} // namespace
} // namespace kobu::test
