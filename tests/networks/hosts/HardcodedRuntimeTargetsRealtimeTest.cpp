// The audio path of networks that follow runtime sources: a slot whose global cable node plays
// the cable's values, with the values sent on the audio thread itself (a cable node of another
// network sends so), and a slot whose pitch pickup reads its generator's pitch chain, render
// through the host callback without touching the heap (the heap-call counter in the ordinary
// build, RealtimeSanitizer in its build).

#include "RuntimeTargetTree.h"

#include "update/RealtimeContext.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

namespace kobu::test
{

TEST (HardcodedRuntimeTargetsRealtime, NetworksThatFollowCablesAndThePitchChainRenderWithoutTheHeap)
{
    MainController mc;
    RuntimeTargetTree tree (mc, 256);
    tree.addPitchWheel();
    mc.prepareToPlay (48000.0, 256);

    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);

    for (const char* id : { "Cable", "Pitch" })
    {
        SCOPED_TRACE (id);
        ASSERT_TRUE (tree.slot->setEffect (id, false));

        // The first blocks may size what the pickups read.
        for (int i = 0; i < 4; ++i)
            mc.processAudioBlock (buffer, midi);

        ScopedAllocationCounter allocations;

        {
            ScopedRealtimeContext realtime;

            for (int i = 0; i < 8; ++i)
            {
                tree.cable->sendValue (nullptr, 0.125 * i);
                midi.clear();
                midi.addEvent (juce::MidiMessage::pitchWheel (1, 1024 * i), 0);
                buffer.clear();
                mc.processAudioBlock (buffer, midi);
            }
        }

        EXPECT_EQ (allocations.getCount(), 0);
        EXPECT_NE (buffer.getSample (0, 255), 0.0f);
    }
}

TEST (HardcodedRuntimeTargetsRealtime, BlocksBetweenConnectionChangesRenderWithoutTheHeap)
{
    MainController mc;
    RuntimeTargetTree tree (mc, 256);
    mc.prepareToPlay (48000.0, 256);
    ASSERT_TRUE (tree.slot->setEffect ("Pitch", false));

    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);
    mc.processAudioBlock (buffer, midi);

    for (int round = 0; round < 6; ++round)
    {
        // The connections change between two blocks, as they do while audio runs.
        if (round % 2 == 0)
            tree.slot->disconnectRuntimeTargets (*tree.slot);
        else
            tree.slot->connectRuntimeTargets (*tree.slot);

        ScopedAllocationCounter allocations;

        {
            ScopedRealtimeContext realtime;

            for (int i = 0; i < 4; ++i)
            {
                tree.cable->sendValue (nullptr, 0.1 * round);
                buffer.clear();
                mc.processAudioBlock (buffer, midi);
            }
        }

        EXPECT_EQ (allocations.getCount(), 0) << round;
    }
}

} // namespace kobu::test
