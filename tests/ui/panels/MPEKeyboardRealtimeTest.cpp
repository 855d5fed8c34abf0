// The MPE keyboard on the audio thread: the keyboard state reports host notes there, and the
// keyboard queues them for the message thread. The first report from a thread that never
// reported before, and every later one, touches no heap (and, in the RealtimeSanitizer build,
// neither locks nor waits); the notes then show on the message thread.

#include "frontend/controller/MainController.h"
#include "update/RealtimeContext.h"
#include "update/threading/ScopedBlockingByDesign.h"
#include "ui/panels/MPEKeyboard.h"

#include "support/AllocationCounter.h"
#include "support/HostAudioThread.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

namespace kobu::test
{

class MPEKeyboardQueueRealtime : public ::testing::Test
{
protected:
    void TearDown() override
    {
        mc.getKeyboardState().allNotesOff (0);
        dispatchPendingMessages();
    }

    MainController mc;
    MPEKeyboard keyboard { &mc };
};

TEST_F (MPEKeyboardQueueRealtime, ReportsFromANewAudioThreadTouchNoHeap)
{
    keyboard.setSize (480, 100);
    int heapCalls = -1;

    // Longer than a short message keeps in place: copying it into the queue would allocate.
    const juce::uint8 sysexData[] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16 };
    const auto sysex = juce::MidiMessage::createSysExMessage (sysexData, (int) sizeof (sysexData));

    // A thread of its own: no per-thread record can have been made for it before.
    HostAudioThread audioThread;

    ASSERT_TRUE (audioThread.call ([&]
    {
        ScopedAllocationCounter counter;

        {
            ScopedRealtimeContext realtime;
            keyboard.handleNoteOn (&mc.getKeyboardState(), 3, 40, 0.5f);
            keyboard.handleMessage (juce::MidiMessage::pitchWheel (3, 12288));
            keyboard.handleMessage (sysex);

            for (int i = 0; i < 100; ++i)
            {
                keyboard.handleNoteOn (&mc.getKeyboardState(), 4, 41, 1.0f);
                keyboard.handleNoteOff (&mc.getKeyboardState(), 4, 41, 0.0f);
            }
        }

        heapCalls = counter.getCount();
    }));

    if (ScopedAllocationCounter::canCount())
    {
        EXPECT_EQ (heapCalls, 0);
    }

    ASSERT_TRUE (runMessageLoopUntil ("the queued notes to be drained", [&] { return keyboard.getNumNotes() == 1; }));
    EXPECT_EQ (keyboard.getNote (0).noteNumber, 40);
    EXPECT_EQ (keyboard.getNote (0).glideValue, 12288);
}

TEST_F (MPEKeyboardQueueRealtime, HostNotesThroughTheKeyboardStateTouchNoHeap)
{
    juce::MidiBuffer midi;
    midi.ensureSize (1024);
    midi.addEvent (juce::MidiMessage::noteOn (2, 50, (juce::uint8) 100), 0);
    midi.addEvent (juce::MidiMessage::noteOn (5, 52, (juce::uint8) 90), 10);
    midi.addEvent (juce::MidiMessage::noteOff (2, 50), 20);

    int heapCalls = -1;
    HostAudioThread audioThread;

    ASSERT_TRUE (audioThread.call ([&]
    {
        ScopedAllocationCounter counter;

        {
            // As the audio callback does: the state's own lock is the one wait by design.
            const ScopedBlockingByDesign blocking ("on-screen keyboard");
            mc.getKeyboardState().processNextMidiBuffer (midi, 0, 64, false);
        }

        heapCalls = counter.getCount();
    }));

    if (ScopedAllocationCounter::canCount())
    {
        EXPECT_EQ (heapCalls, 0);
    }

    ASSERT_TRUE (runMessageLoopUntil ("the host's note to show", [&] { return keyboard.getNumNotes() == 1; }));
    EXPECT_EQ (keyboard.getNote (0).channel, 5);
    EXPECT_EQ (keyboard.getNote (0).strokeValue, 90);
}

} // namespace kobu::test
