// The message thread rebuilds the grouped round-robin collector's table in a loop, with a
// changing number of groups, while an audio thread collects the sounds of note-ons: the audio
// thread must never read a table that is being replaced or freed (ThreadSanitizer finds any
// such read).

#include "../SamplerModuleTestHelpers.h"

#include "modules/sampler/groups/GroupedRoundRobinCollector.h"

#include <atomic>
#include <thread>

namespace kobu::test
{
namespace
{

using namespace sampler;

class GroupedRoundRobinCollectorStressTest : public SamplerModuleFixture
{
};

TEST_F (GroupedRoundRobinCollectorStressTest, CollectingWhileTheTableIsRebuilt)
{
    juce::ValueTree map ("samplemap");
    map.setProperty ("ID", "Stress", nullptr);
    map.setProperty ("SaveMode", 0, nullptr);

    for (int group = 1; group <= 4; ++group)
        for (int key = 36; key < 96; key += 12)
            map.appendChild (makeGroupSample ("g" + juce::String (group) + "k" + juce::String (key) + ".wav", group, key, key + 11), nullptr);

    getMap().loadFromTree (map);
    ASSERT_EQ (sampler->getNumSamplerSounds(), 20);
    ASSERT_EQ (sampler->getRRGroupAmount(), 4);

    sampler->setSortByRRGroup (true);
    auto* collector = sampler->getGroupedRoundRobinCollector();
    ASSERT_NE (collector, nullptr);

    std::atomic<bool> stop { false };
    std::atomic<int> notes { 0 };
    std::atomic<int> found { 0 };

    std::thread audio ([&]
    {
        SynthStack<ModulatorSynthSound*> stack;
        uint16_t id = 1;

        while (! stop.load())
        {
            KobuEvent e (KobuEvent::Type::NoteOn, 1, (uint8_t) (36 + id % 60), 100);
            e.setEventId (id);
            sampler->setCurrentRRGroup (1 + id % 4);
            ++id;

            stack.clear();
            collector->collectSounds (e, stack);

            found += stack.size();
            ++notes;
        }
    });

    const auto deadline = juce::Time::getMillisecondCounter() + 20000;

    for (int i = 0; i < 300 && juce::Time::getMillisecondCounter() < deadline; ++i)
    {
        collector->rebuildGroups();

        // Fewer groups leave sounds out of the table; the audio thread keeps reading.
        if (i % 25 == 0)
            sampler->setAttribute (ModulatorSampler::RRGroupAmount, (float) (i % 50 == 0 ? 2 : 4), dispatch::dontDispatch);
    }

    sampler->setAttribute (ModulatorSampler::RRGroupAmount, 4.0f, dispatch::dontDispatch);
    collector->rebuildGroups();

    // Let the audio thread run a few notes after the last rebuild.
    const int seen = notes.load();
    const auto waitUntil = juce::Time::getMillisecondCounter() + 20000;

    while (notes.load() < seen + 10 && juce::Time::getMillisecondCounter() < waitUntil)
        std::this_thread::yield();

    stop = true;
    audio.join();

    EXPECT_GE (notes.load(), seen + 10) << "the audio thread stopped collecting";
    EXPECT_GT (found.load(), 0);

    int total = 0;

    for (int group = 1; group <= 4; ++group)
        total += collector->getNumSoundsInGroup (group);

    EXPECT_EQ (total, 20);
}

} // namespace
} // namespace kobu::test
