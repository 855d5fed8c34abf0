// The flexible AHDSR envelope takes up attribute values that a control thread set between
// blocks on the audio thread, at the voice's next block: that block neither allocates nor (in
// the sanitizer build) locks or waits, and it plays the new value.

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
        std::vector<std::pair<int, float>> attributes;
        float expected;     // after 40 ms, well past the 20 ms glide
    };

    const Case cases[] = {
        { "a lower sustain", { { FlexAhdsrEnvelope::Sustain, 0.2f } }, 0.2f },
        { "a higher sustain", { { FlexAhdsrEnvelope::Sustain, 0.9f } }, 0.9f },
        { "a sustain of 0 with the attack level", { { FlexAhdsrEnvelope::AttackLevel, 0.3f }, { FlexAhdsrEnvelope::Sustain, 0.0f } }, 0.0f },
        { "back up", { { FlexAhdsrEnvelope::Sustain, 0.6f } }, 0.6f },
        { "Trigger mode without a release ends the note", { { FlexAhdsrEnvelope::Release, 0.0f }, { FlexAhdsrEnvelope::PlaybackMode, 0.0f } }, 0.0f },
    };

    for (const auto& c : cases)
    {
        std::thread control ([&]
        {
            for (const auto& [index, value] : c.attributes)
                set (*envelope, index, value);
        });

        control.join();

        int heapCalls = 0;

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
