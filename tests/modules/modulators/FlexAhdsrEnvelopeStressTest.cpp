// The flexible AHDSR envelope's attributes set from a control thread while the audio thread
// renders notes through it and the graph reads its display buffer: under ThreadSanitizer no
// voice state is touched by two threads, and the last values written are the ones the next
// note plays and the graph shows.

#include "ModulatorTestHelpers.h"

#include "complexdata/SimpleRingBuffer.h"

#include <atomic>
#include <cmath>
#include <thread>

namespace kobu::test
{

class FlexAhdsrEnvelopeStressTest : public ModulatorUnitTest
{
protected:
    void SetUp() override
    {
        synth = makeDcSynth (8);
        envelope = new FlexAhdsrEnvelope (&mc, "Flex", 8, Modulation::Gain);
        synth->getGainChain()->getHandler()->add (envelope, nullptr);
        synth->prepareToPlay (48000.0, 256);
    }

    void render (KobuEventBuffer& events)
    {
        out.clear();
        synth->renderWithModulators (out, events);
        mc.advanceUptime (256.0 / 48000.0);
        events.clear();
    }

    std::unique_ptr<TestDcSynth> synth;
    FlexAhdsrEnvelope* envelope = nullptr;
    juce::AudioBuffer<float> out { 2, 256 };
};

TEST_F (FlexAhdsrEnvelopeStressTest, AttributesWrittenWhileNotesRenderArriveWhole)
{
    std::atomic<bool> done { false };
    std::atomic<int> numBlocks { 0 };

    // The graph reads the display buffer on its own thread, as it repaints, all along.
    SimpleRingBuffer::Ptr ring (envelope->getDisplayBuffer (0));
    ASSERT_NE (ring, nullptr);
    std::atomic<int> numDisplayReads { 0 };
    std::atomic<bool> displayNotFinite { false };

    std::thread display ([&]
    {
        juce::AudioSampleBuffer shown (ring->getInternalBuffer().getNumChannels(), ring->getInternalBuffer().getNumSamples());

        while (! done.load() || numDisplayReads.load() == 0)
        {
            ring->read (shown);

            for (int i = 0; i < shown.getNumSamples(); ++i)
                if (! std::isfinite (shown.getSample (0, i)))
                    displayNotFinite = true;

            ++numDisplayReads;
            std::this_thread::yield();
        }
    });

    std::thread control ([&]
    {
        juce::Random r (37);

        // Writes from the first block on until at least 200 blocks were rendered meanwhile.
        while (numBlocks.load() == 0)
            std::this_thread::yield();

        for (int round = 0; round < 400 || numBlocks.load() < 200; ++round)
        {
            set (*envelope, FlexAhdsrEnvelope::Attack, r.nextFloat() * 20.0f);
            set (*envelope, FlexAhdsrEnvelope::Hold, r.nextFloat() * 10.0f);
            set (*envelope, FlexAhdsrEnvelope::Decay, r.nextFloat() * 30.0f);
            set (*envelope, FlexAhdsrEnvelope::Sustain, r.nextFloat());
            set (*envelope, FlexAhdsrEnvelope::Release, r.nextFloat() * 40.0f);
            set (*envelope, FlexAhdsrEnvelope::PlaybackMode, (float) r.nextInt (3));
            set (*envelope, FlexAhdsrEnvelope::AttackLevel, r.nextFloat());
            set (*envelope, FlexAhdsrEnvelope::AttackCurve, r.nextFloat());
            set (*envelope, FlexAhdsrEnvelope::DecayCurve, r.nextFloat());
            set (*envelope, FlexAhdsrEnvelope::ReleaseCurve, r.nextFloat());
        }

        // The values the next note must play: straight into a sustain of 0.25, which it
        // keeps until its note-off, and no release.
        set (*envelope, FlexAhdsrEnvelope::Attack, 0.0f);
        set (*envelope, FlexAhdsrEnvelope::Hold, 0.0f);
        set (*envelope, FlexAhdsrEnvelope::Decay, 0.0f);
        set (*envelope, FlexAhdsrEnvelope::Release, 0.0f);
        set (*envelope, FlexAhdsrEnvelope::PlaybackMode, 1.0f);
        set (*envelope, FlexAhdsrEnvelope::Sustain, 0.25f);
        set (*envelope, FlexAhdsrEnvelope::AttackLevel, 0.25f);

        done = true;
    });

    KobuEventBuffer events;
    int numNotFinite = 0;

    while (! done.load())
    {
        // Notes start and end on four keys, so that voices start, stop and render while the
        // values change.
        const int block = numBlocks.load();
        const int key = 60 + block % 4;
        const auto id = (uint16_t) (1 + block % 4);

        if ((block / 4) % 2 == 0)
            events.addEvent (note (key, 100, 1, id));
        else
            events.addEvent (release (key, 1, id));

        render (events);

        // Counted rather than asserted here: the control thread must be joined before the
        // test ends.
        numNotFinite += countNotFinite (out);

        ++numBlocks;
    }

    control.join();
    display.join();
    EXPECT_EQ (numNotFinite, 0);
    EXPECT_FALSE (displayNotFinite.load());

    // Every key released (with no release time the voices end at once), then one new note,
    // held for 100 ms: it sustains at the last value written.
    for (int k = 0; k < 4; ++k)
        events.addEvent (release (60 + k, 1, (uint16_t) (1 + k)));

    render (events);
    render (events);
    EXPECT_EQ (synth->getNumActiveVoices(), 0);

    events.addEvent (note (72, 100, 1, 100));

    for (int block = 0; block < 19; ++block)
        render (events);

    EXPECT_NEAR (out.getSample (0, 255), 0.25f, 1.0e-4f);

    // The graph shows the last values: no attack, hold, decay or release, a sustain of 0.25.
    juce::AudioSampleBuffer shown (ring->getInternalBuffer().getNumChannels(), ring->getInternalBuffer().getNumSamples());
    ring->read (shown);
    ASSERT_GE (shown.getNumSamples(), 5);

    for (const auto& [index, value] : { std::pair { 0, 0.0f }, { 1, 0.0f }, { 2, 0.0f }, { 3, 0.25f }, { 4, 0.0f } })
        EXPECT_NEAR (shown.getSample (0, index), value, 1.0e-6f) << index;

    dispatchPendingMessages();
}

} // namespace kobu::test
