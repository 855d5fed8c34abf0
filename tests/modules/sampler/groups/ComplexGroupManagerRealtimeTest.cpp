// The group manager's audio path: note-on collection over cached note lists, the layers' event
// handling, start records and gain modulation allocate nothing (and, in the sanitizer build,
// neither lock nor block), and neither does a layer value set there that its listeners hear.

#include "GroupManagerTestHelpers.h"
#include "../RealtimeRenderHelpers.h"

#include "update/RealtimeContext.h"
#include "support/AllocationCounter.h"
#include "support/MessageLoop.h"

#include <atomic>
#include <thread>

namespace kobu::test::groups
{
namespace
{

class ComplexGroupManagerRealtimeTest : public GroupManagerTest
{
};

TEST_F (ComplexGroupManagerRealtimeTest, CollectingSoundsTouchesNoHeap)
{
    add (makeLayer ("RR", "1,2,3,4"));
    add (makeLayer ("Keyswitch", "a,b", { { "LoKey", 24 }, { "ignorable", true } }));
    add (makeLayer ("XFade", "p,f", { { "fadeTime", 20.0 } }));
    add (makeLayer ("Custom", "x,y,z", { { "cached", true }, { "gainMod", true }, { "groupStart", true } }));
    add (makeLayer ("Choke", "a,b,c,d", { { "matrixString", "1122" } }));

    for (int rr = 1; rr <= 4; ++rr)
        for (int c = 1; c <= 3; ++c)
            for (int key = 36; key < 96; key += 6)
                synth->addSound (new TestGroupSound (key, key + 5, inLayer (0, rr) | inLayer (1, 255) | inLayer (2, 1 + rr % 2)
                                                                  | inLayer (3, c) | inLayer (4, rr)));

    manager->rebuildCachedGroups();
    manager->setLayerValue (3, 2, juce::dontSendNotification);

    struct Recorder : public ComplexGroupManager::VoiceStartCallback
    {
        void onGroupStart (uint8_t, uint8_t) override   { ++calls; }
        int calls = 0;
    } recorder;

    manager->setGroupStartCallback (3, &recorder);

    std::vector<float> gains ((size_t) blockSize / 8, 1.0f);
    SynthStack<ModulatorSynthSound*> stack;
    int heapCalls = 0;
    int collected = 0;

    for (int i = 0; i < 200; ++i)
    {
        auto on = noteOn (36 + i % 60, 0, (uint16_t) (i + 1), 1, 1 + i % 127);
        on.setTransposeAmount (i % 7 == 0 ? 90 : 0);    // some keys leave the MIDI range
        const KobuEvent cc (KobuEvent::Type::Controller, 1, 1, (uint8_t) (i % 128));

        ScopedAllocationCounter allocations;

        {
            ScopedRealtimeContext realtime;

            manager->handleEventForLayers (cc);
            manager->handleEventForLayers (on);
            stack.clear();
            manager->collectSounds (on, stack);

            for (auto* s : stack)
            {
                const auto data = manager->getVoiceStartData (on, s);
                juce::ignoreUnused (data);
                manager->applyGainModulation (on, i % 16, gains.data(), 0, (int) gains.size(),
                                              static_cast<SynthSoundWithBitmask*> (s)->getBitmask(), i % 3 == 0);
            }
        }

        heapCalls += allocations.getCount();
        collected += stack.size();
    }

    manager->setGroupStartCallback (3, nullptr);

    EXPECT_GT (collected, 0);
    EXPECT_GT (recorder.calls, 0);

    if (ScopedAllocationCounter::canCount())
    {
        EXPECT_EQ (heapCalls, 0);
    }
}

TEST_F (ComplexGroupManagerRealtimeTest, RenderingNotesThroughTheManagerTouchesNoHeap)
{
    add (makeLayer ("RR", "1,2"));
    add (makeLayer ("Choke", "a,b", { { "matrixString", "11" }, { "id", "hats" } }));

    for (int rr = 1; rr <= 2; ++rr)
        for (int g = 1; g <= 2; ++g)
            synth->addSound (new TestGroupSound (59 + g, 59 + g, inLayer (0, rr) | inLayer (1, g)));

    manager->rebuildCachedGroups();

    juce::AudioBuffer<float> out (2, blockSize);
    KobuEventBuffer events;
    int heapCalls = 0;

    for (int block = 0; block < 40; ++block)
    {
        events.clear();
        KobuEvent e (KobuEvent::Type::NoteOn, 1, (uint8_t) (60 + block % 2), 100);
        e.setEventId ((uint16_t) (block + 1));
        events.addEvent (e);

        heapCalls += renderCountingHeapCalls (*synth, out, events);
        mc.advanceUptime ((double) blockSize / sampleRate);
    }

    EXPECT_GT (synth->getNumActiveVoices(), 0);

    if (ScopedAllocationCounter::canCount())
    {
        EXPECT_EQ (heapCalls, 0);
    }
}

TEST_F (ComplexGroupManagerRealtimeTest, ALegatoTransitionBetweenUnscannedSoundsTouchesNoHeap)
{
    // Sustain samples of 60 to 62 ignore the layer (bits 0-1, ignore bit 2); the interval
    // from 60 sits on key 62. None of these sounds has sample data, so none was scanned for
    // zero crossings: the transition must treat them as sounds without any, not add them.
    constexpr std::uint64_t sustain = 1u << 2;

    for (int key = 60; key <= 62; ++key)
        synth->addSound (new TestGroupSound (key, key, sustain));

    synth->addSound (new TestGroupSound (62, 62, 1));
    manager->rebuildCachedGroups();
    add (makeLayer ("Legato", "", { { "ignorable", true } }));

    juce::AudioBuffer<float> out (2, blockSize);
    KobuEventBuffer events;
    int heapCalls = 0;
    int entriesAfterTransition = 0;

    const std::vector<std::vector<KobuEvent>> blocks = { { noteOn (60, 0, 1) }, { noteOn (62, 0, 2) },
                                                         { noteOff (62, 0, 2), noteOff (60, 8, 1) } };

    for (size_t b = 0; b < blocks.size(); ++b)
    {
        events.clear();

        for (const auto& e : blocks[b])
            events.addEvent (e);

        heapCalls += renderCountingHeapCalls (*synth, out, events);

        if (b == 1)
            entriesAfterTransition = manager->getNumGroupStartEntries();

        mc.advanceUptime ((double) blockSize / sampleRate);
    }

    EXPECT_EQ (entriesAfterTransition, 2) << "the interval's and the sustain sample's start values";

    if (ScopedAllocationCounter::canCount())
    {
        EXPECT_EQ (heapCalls, 0);
    }
}

// A layer value that the audio thread sets reaches the layer's listeners: at once on that
// thread when it asks for it, else later on the message thread. Neither posts a message or
// locks there (in the sanitizer build either would stop the test with its stack), and neither
// touches the heap.
TEST_F (ComplexGroupManagerRealtimeTest, ALayerValueSetOnTheAudioThreadReachesItsListeners)
{
    add (makeLayer ("RR", "1,2,3,4"));
    manager->rebuildCachedGroups();

    struct ValueListener
    {
        std::atomic<int> value { -1 };
        std::atomic<juce::Thread::ThreadID> thread { nullptr };
        JUCE_DECLARE_WEAK_REFERENCEABLE (ValueListener)
    };

    const auto messageThread = juce::Thread::getCurrentThreadId();

    const struct { const char* name; juce::NotificationType notification; bool onTheMessageThread; } cases[] = {
        { "synchronous", juce::sendNotificationSync, false },
        { "asynchronous", juce::sendNotificationAsync, true },
    };

    uint8_t nextValue = 1;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        ValueListener listener;
        auto& broadcaster = manager->getLayer (0)->valueBroadcaster;

        broadcaster.addListener (listener, [] (ValueListener& l, uint8_t v)
        {
            l.thread = juce::Thread::getCurrentThreadId();
            l.value = v;
        }, false);

        const auto value = nextValue++;
        int heapCalls = -1;

        std::thread audio ([&]
        {
            ScopedAllocationCounter allocations;

            {
                ScopedRealtimeContext realtime;
                manager->setLayerValue (0, value, c.notification);
            }

            heapCalls = allocations.getCount();
        });

        audio.join();

        if (! c.onTheMessageThread)
        {
            EXPECT_EQ (listener.value.load(), (int) value) << "delivered at once";
        }

        EXPECT_TRUE (runMessageLoopUntil ("the layer value", [&] { return listener.value.load() == (int) value; }));
        EXPECT_EQ (listener.thread.load() == messageThread, c.onTheMessageThread);
        EXPECT_EQ (manager->getLayer (0)->getCurrentValue(), value);

        if (ScopedAllocationCounter::canCount())
        {
            EXPECT_EQ (heapCalls, 0);
        }

        broadcaster.removeListener (listener);
    }
}

} // namespace
} // namespace kobu::test::groups
