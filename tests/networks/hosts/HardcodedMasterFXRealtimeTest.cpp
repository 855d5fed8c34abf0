// The audio path of a master effect slot: empty or holding any compiled network, once
// prepared, the whole-buffer render, blocks that start inside the buffer and attribute changes
// on the host's audio thread never touch the heap (the heap-call counter in the ordinary build, RealtimeSanitizer in its
// build); nor do the blocks that take the networks that loads hand over, fade to them and
// leave the old ones behind.

#include "../../core/effects/EffectTestHelpers.h"

#include "update/RealtimeContext.h"
#include "networks/compiled/Factory.h"
#include "networks/hosts/HardcodedNetworkEffects.h"
#include "support/AllocationCounter.h"
#include "support/HostAudioThread.h"
#include "support/RunningAudio.h"

#include <gtest/gtest.h>

namespace kobu::test
{

class HardcodedMasterFXRealtime : public EffectTest {};

TEST_F (HardcodedMasterFXRealtime, SlotsRenderWithoutTheHeap)
{
    auto* slot = owner->add (new HardcodedMasterFX (&mc, "Slot"));
    owner->prepareToPlay (48000.0, 512);

    juce::AudioBuffer<float> buffer (2, 512);

    juce::StringArray ids (project::Factory::getNetworkIds());
    ids.add ({});

    // The host's audio thread renders and sets the attributes (as a host's automation does).
    HostAudioThread audioThread;
    ASSERT_TRUE (audioThread.call ([&] { mc.getEngineLocks().addAudioThread (juce::Thread::getCurrentThreadId()); }));

    for (const auto& id : ids)
    {
        SCOPED_TRACE (id.isEmpty() ? std::string ("empty slot") : id.toStdString());

        slot->setEffect (id, false);
        ASSERT_EQ (slot->hasLoadedNetwork(), id.isNotEmpty());

        fillBuffer (buffer, 0.25f);
        int numHeapCalls = -1;

        ASSERT_TRUE (audioThread.call ([&]
        {
            ScopedAllocationCounter allocations;

            {
                ScopedRealtimeContext realtime;

                for (int p = 0; p < slot->getNumNetworkParameters(); ++p)
                    slot->setInternalAttribute (p, slot->getAttribute (p));

                slot->renderWholeBuffer (buffer);
                slot->applyEffect (buffer, 100, 37);
                slot->resetTail();
            }

            numHeapCalls = allocations.getCount();
        }));

        EXPECT_EQ (numHeapCalls, 0);
    }

    ASSERT_TRUE (audioThread.call ([&] { mc.getEngineLocks().removeAudioThread (juce::Thread::getCurrentThreadId()); }));
}

TEST_F (HardcodedMasterFXRealtime, BlocksThatExchangeTheNetworksAndFadeTouchNoHeap)
{
    auto* slot = owner->add (new HardcodedMasterFX (&mc, "Slot"));
    owner->prepareToPlay (48000.0, 512);
    ASSERT_TRUE (slot->setEffect ("Reverb", false));

    RunningAudio audio (mc);
    ASSERT_TRUE (slot->handsExchangesToAudioThread());

    juce::AudioBuffer<float> buffer (2, 512);

    // Each load outside the audio path; each run of blocks takes its network, fades to it,
    // and leaves the old one behind (a load during the fade waits for its end).
    for (const char* id : { "Delay", "Chorus", "Filter" })
    {
        SCOPED_TRACE (id);
        ASSERT_TRUE (slot->setEffect (id, false));

        fillBuffer (buffer, 0.25f);
        ScopedAllocationCounter allocations;

        {
            ScopedRealtimeContext realtime;

            for (int b = 0; b < 3; ++b)
                slot->renderWholeBuffer (buffer);
        }

        EXPECT_EQ (allocations.getCount(), 0);
    }
}

} // namespace kobu::test
