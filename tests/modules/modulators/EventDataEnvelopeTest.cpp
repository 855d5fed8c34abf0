#include "ModulatorTestHelpers.h"

#include "nodegraph/routing/GlobalRoutingManager.h"

namespace kobu::test
{

/** An event-data envelope in a constant-value generator's gain chain at 44.1 kHz, reading
    slot 2; the generator's voices carry the events that start them.
*/
class EventDataEnvelopeTest : public ModulatorUnitTest
{
protected:
    void SetUp() override
    {
        sampleRate = 44100.0;
        synth = makeDcSynth (4);
        envelope = new EventDataEnvelope (&mc, "Data", 4, Modulation::Gain);
        synth->getGainChain()->getHandler()->add (envelope, nullptr);
        envelope->prepareToPlay (44100.0, 512);
        set (*envelope, EventDataEnvelope::SlotIndex, 2.0f);
        manager = vantra::routing::GlobalRoutingManager::getOrCreate (mc);
    }

    /** Starts a voice of the generator with an event id, as a note-on does. */
    void start (int voiceIndex, uint16_t eventId)
    {
        auto e = note (60, 100, 1, eventId);
        synth->getVoiceAt (voiceIndex)->setCurrentEvent (e);
        envelope->startVoice (voiceIndex);
    }

    std::unique_ptr<TestDcSynth> synth;
    EventDataEnvelope* envelope = nullptr;
    vantra::routing::GlobalRoutingManager::Ptr manager;
};

TEST_F (EventDataEnvelopeTest, FollowsTheNotesDataAndItsDefault)
{
    set (*envelope, EventDataEnvelope::DefaultValue, 0.25f);
    manager->setEventData (11, 2, 3.0);

    start (0, 11);
    start (1, 12);
    EXPECT_FLOAT_EQ (steps (*envelope, 0, 1)[0], 3.0f);       // outside 0 ... 1, passed through
    EXPECT_FLOAT_EQ (steps (*envelope, 1, 1)[0], 0.25f);      // no data: the default

    // Data written while the note sounds moves the envelope at the next block.
    manager->setEventData (12, 2, 0.5);
    EXPECT_FLOAT_EQ (steps (*envelope, 1, 1)[0], 0.5f);

    // It never ends a voice.
    envelope->stopVoice (1);
    EXPECT_TRUE (envelope->isPlaying (1));
}

TEST_F (EventDataEnvelopeTest, SmoothingTimeGlidesToNewValues)
{
    struct Case { float smoothingMs; int glideSteps; };

    // 20 ms at 5512.5 Hz: 110 control samples. A negative time counts as 0 (it used to freeze
    // the value).
    const Case cases[] = { { 20.0f, 110 }, { 0.0f, 0 }, { -20.0f, 0 } };

    for (const auto& c : cases)
    {
        set (*envelope, EventDataEnvelope::SmoothingTime, c.smoothingMs);
        EXPECT_GE (envelope->getAttribute (EventDataEnvelope::SmoothingTime), 0.0f);

        manager->setEventData (21, 2, 0.0);
        start (2, 21);
        steps (*envelope, 2, 200);

        manager->setEventData (21, 2, 1.0);
        const auto v = steps (*envelope, 2, 200);

        EXPECT_EQ (stepReaching (v, 0.9999f, false) - 1, c.glideSteps) << c.smoothingMs;
        EXPECT_NEAR (v[199], 1.0f, 1.0e-4f) << c.smoothingMs;
    }
}

TEST_F (EventDataEnvelopeTest, MonophonicEnvelopeFollowsTheLastStartedVoice)
{
    set (*envelope, EnvelopeModulator::Monophonic, 1.0f);
    dispatchPendingMessages();

    manager->setEventData (31, 2, 0.7);
    manager->setEventData (32, 2, 0.2);

    start (0, 31);
    EXPECT_FLOAT_EQ (steps (*envelope, -1, 1)[0], 0.7f);

    start (1, 32);
    EXPECT_FLOAT_EQ (steps (*envelope, -1, 1)[0], 0.2f);
}

} // namespace kobu::test
