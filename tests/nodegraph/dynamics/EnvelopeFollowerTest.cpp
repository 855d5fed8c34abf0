// The envelope follower node: how its envelope rises and falls, what it sends and writes into
// its display, the audio it replaces, and which voices its parameters, prepare and reset reach.

#include "nodegraph/dynamics/envelope_follower.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace vantra::dynamics_tests
{

using Follower = dynamics::envelope_follower<1>;
using PolyFollower = dynamics::envelope_follower<256>;

// The follower with one voice needs no voice handler. The specs carry only a pointer to it, so a
// handler passed here has to stay alive while the follower is used.
PrepareSpecs followerSpecs (double sampleRate, const brel::Types::PolyHandler* voiceIndex = nullptr)
{
    PrepareSpecs s;
    s.sampleRate = sampleRate;
    s.blockSize = 512;
    s.numChannels = 2;
    s.voiceIndex = voiceIndex;
    return s;
}

/** Runs one block of numChannels channels, each holding one value, and returns them. */
template <typename F>
std::vector<std::vector<float>> runBlock (F& follower, std::vector<float> values, int numSamples)
{
    std::vector<std::vector<float>> channels;
    std::vector<float*> pointers;

    for (auto v : values)
        channels.emplace_back ((size_t) numSamples, v);

    for (auto& c : channels)
        pointers.push_back (c.data());

    ProcessData d;
    d.channels = pointers.data();
    d.numChannels = (int) values.size();
    d.numSamples = numSamples;
    // The follower writes into these channels, so the caller gets the audio as it is after
    // processing and can compare it with the values it passed in.
    follower.process (d);
    return channels;
}

//==============================================================================
TEST (EnvelopeFollower, WithoutAttackTheEnvelopeTakesTheRisingLevelAtOnce)
{
    struct Case { const char* name; std::vector<float> frame; bool processSignal; float expected; };
    // The level is the larger magnitude of the frame's channels, so 0.2 and -0.7 give 0.7.
    const Case cases[] = {
        { "one channel", { 0.3f }, false, 0.3f },
        { "one negative channel", { -0.6f }, false, 0.6f },
        { "two channels, right louder", { 0.2f, -0.7f }, false, 0.7f },
        { "two channels, left louder", { 0.9f, 0.1f }, true, 0.9f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        Follower f;
        f.setAttack (0.0);
        f.setRelease (100.0);
        f.setProcessSignal (c.processSignal ? 1.0 : 0.0);
        f.prepare (followerSpecs (48000.0));
        f.reset();

        double value = 0.0;

        // The frame's size is part of its type, so one and two channels need separate branches.
        if (c.frame.size() == 1)
        {
            span<1> frame { c.frame[0] };
            f.processFrame (frame);
            EXPECT_EQ (frame[0], c.processSignal ? c.expected : c.frame[0]);
        }
        else
        {
            span<2> frame { c.frame[0], c.frame[1] };
            f.processFrame (frame);
            EXPECT_EQ (frame[0], c.processSignal ? c.expected : c.frame[0]);
            // With the signal replaced, both channels carry the same envelope: the right one goes
            // from 0.1 to 0.9.
            EXPECT_EQ (frame[1], c.processSignal ? c.expected : c.frame[1]);
        }

        ASSERT_TRUE (f.handleModulation (value));
        EXPECT_EQ ((float) value, c.expected);
        EXPECT_FALSE (f.handleModulation (value)) << "nothing processed since the last call";
    }
}

TEST (EnvelopeFollower, AfterSilenceItFallsToOnePercentInTheReleaseTime)
{
    struct Case { double sampleRate; double releaseMs; float level; };
    // 10 ms at 48 kHz are 480 samples, after which 0.8 must have fallen to 0.008.
    const Case cases[] = { { 48000.0, 10.0, 0.8f }, { 44100.0, 100.0, 1.0f }, { 96000.0, 250.0, 0.25f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.releaseMs << " ms at " << c.sampleRate);

        Follower f;
        f.setAttack (0.0);
        f.setRelease (c.releaseMs);
        f.prepare (followerSpecs (c.sampleRate));
        f.reset();

        runBlock (f, { c.level, -c.level }, 16);
        EXPECT_DOUBLE_EQ (f.getState (0).envelope, c.level);

        // Rounded and not truncated, because the product of doubles may come out just below the
        // whole number.
        const auto releaseSamples = (int) std::lround (c.sampleRate * c.releaseMs * 0.001);
        runBlock (f, { 0.0f, 0.0f }, releaseSamples);
        EXPECT_NEAR (f.getState (0).envelope, 0.01 * c.level, 1.0e-9);

        // Halfway it has fallen to 10 %: the fall is exponential, not linear.
        f.reset();
        runBlock (f, { c.level }, 16);
        // Half the time leaves the square root of the full fall: sqrt (0.01) = 0.1. A linear fall
        // would still be near 0.5 of the level.
        runBlock (f, { 0.0f }, releaseSamples / 2);
        EXPECT_NEAR (f.getState (0).envelope, 0.1 * c.level, 2.0e-3 * c.level);
    }
}

TEST (EnvelopeFollower, ABlockSendsItsLastValueAndTheDisplayCoversItsLength)
{
    kobu::SimpleRingBuffer::Ptr rb (new kobu::SimpleRingBuffer());
    Follower f;
    f.setExternalData (brel::ExternalData (rb.get()), 0);
    f.setAttack (0.0);
    f.setRelease (20.0);
    f.setProcessSignal (1.0);
    f.prepare (followerSpecs (48000.0));
    f.reset();
    rb->setActive (true);

    auto advanceOf = [&rb] (int before) { return (rb->getWriteIndex() - before + rb->getRingBufferSize()) % rb->getRingBufferSize(); };

    double value = 0.0;
    auto out = runBlock (f, { 0.5f, -0.25f }, 100);
    EXPECT_EQ (out[0], std::vector<float> (100, 0.5f)) << "the envelope replaces the audio";
    EXPECT_EQ (out[1], std::vector<float> (100, 0.5f));

    // Read after process on purpose: the follower writes its display in handleModulation, so the
    // index has to be taken just before that call.
    int before = rb->getWriteIndex();
    ASSERT_TRUE (f.handleModulation (value));
    EXPECT_EQ (value, 0.5);
    EXPECT_EQ (advanceOf (before), 100);

    // Nothing processed: no value, but the display still advances by the last length.
    before = rb->getWriteIndex();
    EXPECT_FALSE (f.handleModulation (value));
    EXPECT_EQ (advanceOf (before), 100);

    // Three channels: the audio passes, nothing is sent, the display covers the new length.
    auto three = runBlock (f, { 0.9f, -0.9f, 0.1f }, 37);
    EXPECT_EQ (three[0], std::vector<float> (37, 0.9f));
    EXPECT_EQ (three[1], std::vector<float> (37, -0.9f));
    before = rb->getWriteIndex();
    EXPECT_FALSE (f.handleModulation (value));
    EXPECT_EQ (advanceOf (before), 37);
    // The envelope still has the value of the block before, so the three channels neither raised
    // it nor let it fall.
    EXPECT_DOUBLE_EQ (f.getState (0).envelope, 0.5);

    // A frame stands for one sample.
    span<1> frame { 0.0f };
    f.processFrame (frame);
    before = rb->getWriteIndex();
    ASSERT_TRUE (f.handleModulation (value));
    // With a release of 20 ms, or 960 samples, one silent sample scales the envelope by
    // 0.01^(1/960), about 0.995, which takes 0.5 to roughly 0.498.
    EXPECT_LT (value, 0.5);
    EXPECT_EQ (advanceOf (before), 1);

    // Disconnects the follower before the ring buffer goes out of scope.
    f.setExternalData ({}, 0);
}

TEST (EnvelopeFollower, CoefficientsWaitForTheFirstPrepare)
{
    Follower f;
    f.setAttack (5.0);
    f.setRelease (30.0);
    // Without a sample rate no coefficient can be computed. -1 marks that state, as a computed
    // coefficient lies between 0 and 1.
    EXPECT_EQ (f.getState (0).attackCoefficient, -1.0);
    EXPECT_EQ (f.getState (0).releaseCoefficient, -1.0);

    f.prepare (followerSpecs (48000.0));
    // The times in samples are 5 ms * 48 = 240 and 30 ms * 48 = 1440. Multiplying by the
    // coefficient that many times leaves 1 %.
    EXPECT_DOUBLE_EQ (f.getState (0).attackCoefficient, std::exp (std::log (0.01) / 240.0));
    EXPECT_DOUBLE_EQ (f.getState (0).releaseCoefficient, std::exp (std::log (0.01) / 1440.0));

    // An attack of 0 follows at once; reset clears the envelope only.
    f.setAttack (0.0);
    // Zero is a case of its own, since the formula would divide by an attack of 0 samples. After
    // prepare a setter updates the coefficient at once.
    EXPECT_EQ (f.getState (0).attackCoefficient, 0.0);
    runBlock (f, { 0.4f }, 8);
    f.reset();
    EXPECT_EQ (f.getState (0).envelope, 0.0);
    EXPECT_DOUBLE_EQ (f.getState (0).releaseCoefficient, std::exp (std::log (0.01) / 1440.0));
}

TEST (EnvelopeFollower, SamplesThatAreNotFiniteDoNotStick)
{
    for (const float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
    {
        SCOPED_TRACE (bad);

        Follower f;
        // Without an attack a bad sample would become the envelope at once if it were let through,
        // and no release could bring a NaN or an infinity down again.
        f.setAttack (0.0);
        f.setRelease (1.0);
        f.prepare (followerSpecs (48000.0));
        f.reset();

        runBlock (f, { 0.5f }, 4);
        runBlock (f, { bad }, 4);
        runBlock (f, { bad, -bad }, 4);
        // Exactly 0.5, so bad samples hold the envelope and do not count as silence. With a
        // release of 48 samples, eight silent ones would have taken it to about 0.23.
        EXPECT_DOUBLE_EQ (f.getState (0).envelope, 0.5);

        // 4800 samples are 100 release times, so the envelope must have fallen to almost nothing
        // if it follows the input again.
        runBlock (f, { 0.0f }, 4800);
        EXPECT_TRUE (std::isfinite (f.getState (0).envelope));
        EXPECT_LT (f.getState (0).envelope, 1.0e-6);
    }
}

TEST (EnvelopeFollower, ManyVoicesChangeTheVoiceInScopeOrAll)
{
    brel::Types::PolyHandler voice { true };
    PolyFollower f;
    f.prepare (followerSpecs (48000.0, &voice));

    struct Case { int voice; double attack; std::vector<int> changed; std::vector<int> unchanged; };
    // The cases build on each other: the first sets all voices to 5 ms, the second moves only
    // voice 3 to 80 ms, and its neighbours must still differ from that.
    const Case cases[] = {
        { -1, 5.0, { 0, 3, 255 }, {} },
        { 3, 80.0, { 3 }, { 0, 2, 4, 255 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.voice);
        voice.setVoiceIndex (c.voice);
        f.setAttack (c.attack);

        for (int v : c.changed)
            EXPECT_EQ (f.getState (v).attack, (float) c.attack) << v;

        for (int v : c.unchanged)
            EXPECT_NE (f.getState (v).attack, (float) c.attack) << v;
    }

    // Each voice follows its own level; processing outside a voice uses voice 0.
    voice.setVoiceIndex (-1);
    f.setAttack (0.0);

    // Index -1 comes last, so the checks below also show that writing to voice 0 leaves voices 3
    // and 7 alone.
    for (const auto& [v, level] : { std::pair { 3, 0.3f }, std::pair { 7, 0.7f }, std::pair { -1, 0.1f } })
    {
        voice.setVoiceIndex (v);
        runBlock (f, { level }, 4);
    }

    // Compared as floats because the levels went in as floats, while the envelope is held as a
    // double.
    EXPECT_FLOAT_EQ ((float) f.getState (3).envelope, 0.3f);
    EXPECT_FLOAT_EQ ((float) f.getState (7).envelope, 0.7f);
    EXPECT_FLOAT_EQ ((float) f.getState (0).envelope, 0.1f);

    // With a voice in scope, reset clears that voice and no other. With -1 it clears them all.
    voice.setVoiceIndex (7);
    f.reset();
    EXPECT_EQ (f.getState (7).envelope, 0.0);
    EXPECT_NE (f.getState (3).envelope, 0.0);

    voice.setVoiceIndex (-1);
    f.reset();

    // Voice 7 was cleared before, so these are the two whose envelopes were still above 0.
    for (int v : { 0, 3 })
        EXPECT_EQ (f.getState (v).envelope, 0.0);
}

} // namespace vantra::dynamics_tests
