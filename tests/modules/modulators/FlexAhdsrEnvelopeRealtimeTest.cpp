// The flexible AHDSR envelope takes up attribute values set between blocks, by a control thread
// or on the audio thread itself (a script's note callback sets them there), at the voice's next
// block: neither the setter on the audio thread nor that block allocates or (in the sanitizer
// build) locks or waits, and the block plays the new value.

#include "ModulatorTestHelpers.h"

#include "../sampler/RealtimeRenderHelpers.h"
#include "support/AllocationCounter.h"

#include <thread>

namespace kobu::test
{

class FlexAhdsrEnvelopeRealtimeTest : public ModulatorUnitTest
{
};

TEST_F (FlexAhdsrEnvelopeRealtimeTest, ValuesSetOnAnotherThreadArriveAtTheNextBlockWithoutHeap)
{
    auto synth = makeDcSynth (4);
    auto* envelope = new FlexAhdsrEnvelope (&mc, "Flex", 4, Modulation::Gain);
    synth->getGainChain()->getHandler()->add (envelope, nullptr);
    synth->prepareToPlay (48000.0, 256);

    // Note mode, straight into the sustain.
    for (const auto& [index, value] : { std::pair { FlexAhdsrEnvelope::Attack, 0.0f }, { FlexAhdsrEnvelope::Hold, 0.0f },
                                        { FlexAhdsrEnvelope::Decay, 0.0f }, { FlexAhdsrEnvelope::Sustain, 0.5f },
                                        { FlexAhdsrEnvelope::PlaybackMode, 1.0f } })
        set (*envelope, index, value);

    juce::AudioBuffer<float> out (2, 256);
    KobuEventBuffer events;
    events.addEvent (note (60, 100, 1, 1));
    renderCountingHeapCalls (*synth, out, events);
    events.clear();

    struct Case
    {
        const char* what;
        bool onAudioThread;     // else set by a control thread
        std::vector<std::pair<int, float>> attributes;
        float expected;         // after 40 ms, well past the 20 ms glide
    };

    const Case cases[] = {
        { "a lower sustain", false, { { FlexAhdsrEnvelope::Sustain, 0.2f } }, 0.2f },
        { "a higher sustain", false, { { FlexAhdsrEnvelope::Sustain, 0.9f } }, 0.9f },
        { "a sustain set on the audio thread", true, { { FlexAhdsrEnvelope::Sustain, 0.4f } }, 0.4f },
        { "a sustain of 0 with the attack level", false, { { FlexAhdsrEnvelope::AttackLevel, 0.3f }, { FlexAhdsrEnvelope::Sustain, 0.0f } }, 0.0f },
        { "back up on the audio thread", true, { { FlexAhdsrEnvelope::AttackCurve, 0.7f }, { FlexAhdsrEnvelope::Sustain, 0.6f } }, 0.6f },
        { "Trigger mode without a release ends the note", false, { { FlexAhdsrEnvelope::Release, 0.0f }, { FlexAhdsrEnvelope::PlaybackMode, 0.0f } }, 0.0f },
    };

    for (const auto& c : cases)
    {
        const auto setAll = [&]
        {
            for (const auto& [index, value] : c.attributes)
                set (*envelope, index, value);
        };

        int heapCalls = 0;

        if (c.onAudioThread)
        {
            ScopedAllocationCounter allocations;

            {
                ScopedRealtimeContext realtime;
                setAll();
            }

            heapCalls += allocations.getCount();
        }
        else
        {
            std::thread control (setAll);
            control.join();
        }

        for (int block = 0; block < 8; ++block)
        {
            heapCalls += renderCountingHeapCalls (*synth, out, events);
            mc.advanceUptime (256.0 / 48000.0);
        }

        EXPECT_NEAR (out.getSample (0, 255), c.expected, 1.0e-4f) << c.what;

        if (ScopedAllocationCounter::canCount())
        {
            EXPECT_EQ (heapCalls, 0) << c.what;
        }
    }

    EXPECT_EQ (synth->getNumActiveVoices(), 0);
    dispatchPendingMessages();
}

} // namespace kobu::test
