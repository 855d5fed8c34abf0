// The message thread rebuilds the group manager's lookup and re-creates its layers in a loop
// while an audio thread collects sounds, passes events and applies layer gains: the audio
// thread must never read a lookup or a layer that is being replaced (ThreadSanitizer and
// AddressSanitizer find any such read). A third thread brings the sample map's news, as the
// message thread does while a map installs its layers on the loading thread: the two must
// never rebuild at once.

#include "GroupManagerTestHelpers.h"

#include <atomic>
#include <thread>

namespace kobu::test::groups
{
namespace
{

class ComplexGroupManagerStressTest : public GroupManagerTest
{
};

TEST_F (ComplexGroupManagerStressTest, CollectingWhileTheLookupAndTheLayersAreRebuilt)
{
    add (makeLayer ("RR", "1,2,3"));
    add (makeLayer ("Custom", "a,b", { { "cached", true }, { "gainMod", true } }));
    add (makeLayer ("Keyswitch", "k,l", { { "LoKey", 20 } }));

    for (int rr = 1; rr <= 3; ++rr)
        for (int c = 1; c <= 2; ++c)
            for (int key = 30; key < 90; key += 10)
                synth->addSound (new TestGroupSound (key, key + 9, inLayer (0, rr) | inLayer (1, c) | inLayer (2, 1)));

    manager->rebuildCachedGroups();

    std::atomic<bool> stop { false };
    std::atomic<int> notes { 0 };
    std::atomic<int> found { 0 };

    std::thread audio ([&]
    {
        SynthStack<ModulatorSynthSound*> stack;
        std::vector<float> gains (64, 1.0f);
        uint16_t id = 1;

        while (! stop.load())
        {
            auto e = noteOn (30 + (id % 60), 0, id, 1, 100);
            ++id;

            manager->handleEventForLayers (e);
            manager->setLayerValue (1, (uint8_t) (1 + id % 2), juce::dontSendNotification);
            stack.clear();
            manager->collectSounds (e, stack);

            for (auto* s : stack)
            {
                const auto mask = static_cast<SynthSoundWithBitmask*> (s)->getBitmask();
                manager->getVoiceStartData (e, s);
                manager->applyGainModulation (e, id % 16, gains.data(), 0, 64, mask, false);
            }

            found += stack.size();
            ++notes;
        }
    });

    std::atomic<int> news { 0 };

    std::thread notifier ([&]
    {
        while (! stop.load())
        {
            manager->sampleAmountChanged();
            ++news;
            std::this_thread::yield();
        }
    });

    const auto deadline = juce::Time::getMillisecondCounter() + 20000;

    for (int i = 0; i < 150; ++i)
    {
        manager->rebuildCachedGroups();

        // Re-creating every layer replaces the objects the audio thread walks.
        if (i % 10 == 0)
            manager->getLayersTree().getChild (0).setProperty ("tokens", i % 20 == 0 ? "1,2,3" : "1,2,3,", nullptr);

        if (i % 15 == 0)
            manager->getLayersTree().getChild (1).setProperty ("gainMod", i % 30 == 0, nullptr);

        if (juce::Time::getMillisecondCounter() > deadline)
            break;
    }

    // Let the audio thread run a few notes after the last rebuild.
    const int seen = notes.load();
    const auto waitUntil = juce::Time::getMillisecondCounter() + 20000;

    while ((notes.load() < seen + 10 || news.load() == 0) && juce::Time::getMillisecondCounter() < waitUntil)
        std::this_thread::yield();

    stop = true;
    audio.join();
    notifier.join();

    EXPECT_GE (notes.load(), seen + 10) << "the audio thread stopped collecting";
    EXPECT_GT (found.load(), 0);
    EXPECT_GT (news.load(), 0);
    EXPECT_EQ (manager->getNumLayers(), 3);
}

} // namespace
} // namespace kobu::test::groups
