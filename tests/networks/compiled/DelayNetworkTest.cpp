// The tempo-synced echo: its parameters, the dry/wet balance of "Amount", the echo times of
// the note values, the 32-sample feedback loop, reset and frame processing.

#include "networks/compiled/DelayNetwork.h"
#include "networks/compiled/StereoNetworkRig.h"

namespace project::network_tests::delay_network
{

namespace
{
    using Delay = Delay_impl::instance<1>;

    constexpr double rate = 44100.0;
    constexpr int eighth = 11025;              // "1/8" at 120 bpm and 44.1 kHz
    constexpr float makeUp = 1.1614486f;       // +1.3 dB on the wet path
    constexpr float minus12dB = 0.25118858f;   // a fader weight of 0.5

    /** The gains ramp in single precision without being snapped to their targets: after the
        20 ms ramp of a reset they are that close.
    */
    constexpr double rampError = 1.0e-4;

    /** After the 20 ms gain ramps that every reset starts. */
    constexpr int impulseAt = 1000;

    StereoSignal impulse (int numSamples)
    {
        StereoSignal s (std::max (numSamples, impulseAt + 1));
        s.left.at ((size_t) impulseAt) = 1.0f;
        s.right.at ((size_t) impulseAt) = 1.0f;
        return s;
    }

    /** The samples (after the impulse) that are not silent. */
    std::vector<std::pair<int, float>> nonSilent (const StereoSignal& s)
    {
        std::vector<std::pair<int, float>> found;

        for (int i = impulseAt; i < s.size(); ++i)
            if (std::abs (s.left[(size_t) i]) > 1.0e-7f)
                found.emplace_back (i - impulseAt, s.left[(size_t) i]);

        return found;
    }
} // namespace

TEST (DelayNetwork, ParametersFlagsAndSettings)
{
    StereoNetworkRig rig ("Delay");
    ASSERT_TRUE (rig.loaded);

    expectParameters (rig.node, {
        { "Tempo",  0.0f, 18.0f, 8.0f,  1.0f, 1.0f },
        { "Amount", 0.0f, 1.0f,  0.0f,  1.0f, 0.0f },
        { "FB",     0.0f, 1.0f,  0.52f, 1.0f, 0.01f },
    });

    EXPECT_EQ (rig.node.numChannels, 2);
    EXPECT_TRUE (rig.node.processesEvents);
    EXPECT_TRUE (rig.node.hasTail);
    EXPECT_TRUE (rig.node.hasPolyphonicVersion);

    auto& net = rig.getNetwork<Delay>();
    const auto& clock = net.getTempoClock().getObject().getState (0);
    EXPECT_TRUE (clock.enabled);
    EXPECT_EQ (clock.unsyncedMs, 200.0);
    EXPECT_EQ (clock.tempoIndex, 8);
    EXPECT_EQ (clock.durationMs, 250.0);
    EXPECT_FLOAT_EQ (net.getFeedbackReturn().getFeedback(), 0.52f);
    EXPECT_TRUE (net.getFeedbackReturn().isConnected());
    EXPECT_EQ (net.getDryGain().getGainFactor(), 1.0);
    EXPECT_EQ (net.getWetGain().getGainFactor(), 0.0);
}

TEST (DelayNetwork, AmountBalancesTheDryAndTheEcho)
{
    struct Case { double amount; float dry, wet; };

    const Case cases[] =
    {
        { 0.0,  1.0f,       0.0f },
        { 0.25, 1.0f,       minus12dB },
        { 0.5,  1.0f,       1.0f },
        { 0.75, minus12dB,  1.0f },
        { 1.0,  0.0f,       1.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.amount);
        StereoNetworkRig rig ("Delay");
        rig.set ("Amount", c.amount);
        rig.set ("FB", 0.0);
        rig.prepare (rate, 512);

        auto s = impulse (14000);
        rig.render (s);

        EXPECT_NEAR (s.left[impulseAt], c.dry, rampError);
        EXPECT_NEAR (s.left[impulseAt + eighth], makeUp * c.wet, rampError);
        EXPECT_EQ (s.left, s.right);

        // A single echo: nothing else sounds.
        for (const auto& [offset, value] : nonSilent (s))
            EXPECT_TRUE (offset == 0 || offset == eighth) << offset << ": " << value;
    }
}

TEST (DelayNetwork, FeedbackEchoesAreTheDelayPlus32SamplesApartAtAnyBlockSize)
{
    // Blocks of one sample too: the loop keeps its 32-sample cable.
    for (const int blockSize : { 1, 10, 100, 512, 4096 })
    {
        SCOPED_TRACE (blockSize);
        StereoNetworkRig rig ("Delay");
        rig.set ("Amount", 0.5);
        rig.set ("FB", 0.5);
        rig.prepare (rate, blockSize);

        auto s = impulse (36000);
        rig.render (s);

        const std::vector<std::pair<int, float>> expected =
        {
            { 0, 1.0f },
            { eighth, makeUp },
            { 2 * eighth + 32, 0.5f * makeUp },
            { 3 * eighth + 64, 0.25f * makeUp },
        };

        const auto found = nonSilent (s);
        ASSERT_EQ (found.size(), expected.size());

        for (size_t i = 0; i < expected.size(); ++i)
        {
            EXPECT_EQ (found[i].first, expected[i].first);
            EXPECT_NEAR (found[i].second, expected[i].second, rampError);
        }
    }
}

TEST (DelayNetwork, NoteValuesSetTheEchoTime)
{
    struct Case { double tempo; double bpm; int samples; };

    const Case cases[] =
    {
        { 8.0,  120.0, eighth },
        { 5.0,  120.0, 22050 },     // "1/4"
        { 18.0, 120.0, 918 },       // "1/64T", truncated
        { 18.0, 60.0,  1837 },
        { 0.0,  120.0, 65535 },     // "1/1" is longer than the line
        { 8.9,  120.0, eighth },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.tempo);
        StereoNetworkRig rig ("Delay");
        rig.tempo.tempoChanged (c.bpm);
        rig.set ("Tempo", c.tempo);
        rig.set ("Amount", 0.5);
        rig.set ("FB", 0.0);
        rig.prepare (rate, 512);

        auto s = impulse (c.samples + impulseAt + 100);
        rig.render (s);

        const auto found = nonSilent (s);
        ASSERT_EQ (found.size(), 2u);
        EXPECT_EQ (found[1].first, c.samples);
    }
}

TEST (DelayNetwork, AHostTempoChangeMovesTheEcho)
{
    StereoNetworkRig rig ("Delay");
    rig.set ("Tempo", 18.0);
    rig.set ("Amount", 0.5);
    rig.set ("FB", 0.0);
    rig.prepare (rate, 64);

    StereoSignal before (640);
    rig.render (before);
    rig.tempo.tempoChanged (60.0);

    // The new time takes over through a 1024-sample crossfade; the impulse comes after it.
    auto s = impulse (impulseAt + 4000);
    StereoSignal fade (1100);
    rig.render (fade);
    rig.render (s);

    const auto found = nonSilent (s);
    ASSERT_EQ (found.size(), 2u);
    EXPECT_EQ (found[1].first, 1837);
}

TEST (DelayNetwork, ResetSilencesTheTail)
{
    StereoNetworkRig rig ("Delay");
    rig.set ("Amount", 0.5);
    rig.set ("FB", 1.0);
    rig.prepare (rate, 512);

    auto s = impulse (13000);
    rig.render (s);
    ASSERT_GT (s.rms (impulseAt + eighth, 13000), 0.0);

    rig.node.reset();
    StereoSignal after (30000);
    rig.render (after);
    EXPECT_EQ (after.rms (0, after.size()), 0.0);
}

TEST (DelayNetwork, AResetStartsBothLevelsAtUnity)
{
    // A constant 0.5: the delay lines start empty, so for the first 250 ms only the dry path
    // is heard. Its level starts at unity after every reset and glides over 20 ms (882
    // samples) to where "Amount" puts it: it stays at unity for "Amount" 0, it falls to
    // silence for "Amount" 1.
    const struct { double amount; float at0, at441, at882; } cases[] = {
        { 0.0, 0.5f, 0.5f, 0.5f },
        { 1.0, 0.5f, 0.25f, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.amount);
        StereoNetworkRig rig ("Delay");
        rig.set ("Amount", c.amount);
        rig.prepare (rate, 512);

        StereoSignal s (2048);
        std::fill (s.left.begin(), s.left.end(), 0.5f);
        std::fill (s.right.begin(), s.right.end(), 0.5f);
        rig.render (s);

        EXPECT_EQ (s.left[0], c.at0);
        EXPECT_NEAR (s.left[441], c.at441, rampError);
        EXPECT_NEAR (s.left[882], c.at882, rampError);
        EXPECT_NEAR (s.left[2000], c.at882, rampError);
        EXPECT_EQ (s.left, s.right);
    }
}

TEST (DelayNetwork, FramesAreDelayedWithoutFeedback)
{
    StereoNetworkRig rig ("Delay");
    rig.set ("Tempo", 18.0);
    rig.set ("Amount", 0.5);
    rig.set ("FB", 1.0);
    rig.prepare (rate, 512);

    auto frames = impulse (4000);
    rig.renderFrames (frames);

    const auto found = nonSilent (frames);
    ASSERT_EQ (found.size(), 2u);
    EXPECT_NEAR (found[0].second, 1.0f, 1.0e-6);
    EXPECT_EQ (found[1].first, 918);
    EXPECT_NEAR (found[1].second, makeUp, rampError);
    EXPECT_EQ (frames.left, frames.right);
}

} // namespace project::network_tests::delay_network
