// The audio path of a master effect slot: empty or holding any compiled network, once
// prepared, the whole-buffer render, blocks that start inside the buffer and attribute changes
// on the host's audio thread never touch the heap (the heap-call counter in the ordinary build, RealtimeSanitizer in its
// build); nor do the blocks that take the networks that loads hand over, fade to them and
// leave the old ones behind. An attribute that the audio thread sets while a network change
// holds the slot's network never waits for the change: it reads back at once and the network
// plays it from the block after the change.

#include "../../core/effects/EffectTestHelpers.h"

#include "update/RealtimeContext.h"
#include "networks/compiled/Factory.h"
#include "networks/hosts/HardcodedNetworkEffects.h"
#include "support/AllocationCounter.h"
#include "support/AudioThreadWhileHeld.h"
#include "support/HostAudioThread.h"
#include "support/RunningAudio.h"
#include "VoiceProbeNetwork.h"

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

namespace
{
    /** A slot whose network lock the test can hold, as a load or a swap holds it. */
    struct HeldSlot : public HardcodedMasterFX
    {
        using HardcodedMasterFX::HardcodedMasterFX;
        using HardcodedSwappableEffect::getNetworkLock;
    };
} // namespace

TEST_F (HardcodedMasterFXRealtime, AnAttributeSetOnTheAudioThreadDuringANetworkChangeNeverWaitsAndPlaysAfterIt)
{
    constexpr int offset = voiceprobe::Network<2, voiceprobe::Plain>::offsetParameter;

    auto* slot = owner->add (new HeldSlot (&mc, "Slot"));
    slot->setNetworkFactory (std::make_unique<voiceprobe::Factory>());
    owner->prepareToPlay (48000.0, 512);
    ASSERT_TRUE (slot->setEffect ("Stereo", false));

    float answered = 0.0f, played = 0.0f;
    juce::AudioBuffer<float> buffer (2, 512);
    fillBuffer (buffer, 0.25f);

    // The host's automation arrives on its audio thread, which then renders the next block.
    ASSERT_TRUE (runOnAudioThreadWhileHeld (mc, slot->getNetworkLock(),
                                            [&]
                                            {
                                                slot->setInternalAttribute (offset, 1.5f);
                                                answered = slot->getAttribute (offset);
                                            },
                                            [&]
                                            {
                                                slot->renderWholeBuffer (buffer);
                                                played = buffer.getSample (1, 511);
                                            }));

    EXPECT_FLOAT_EQ (answered, 1.5f) << "the value reads back at once";
    EXPECT_FLOAT_EQ (slot->getAttribute (offset), 1.5f);

    // The probe plays input * "Scale" + "Offset".
    EXPECT_FLOAT_EQ (played, 0.25f + 1.5f) << "the block after the change plays the value";
}

} // namespace kobu::test
