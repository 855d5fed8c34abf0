// The band limiter: its parameters, the high-pass cutoff curve of "HPFreq", the low-pass
// cutoff of "LPFreq", and what the two filters in series do to sines.

#include "networks/compiled/FilterNetwork.h"
#include "networks/compiled/StereoNetworkRig.h"

namespace project::network_tests::filter_network
{

namespace
{
    using Filter = Filter_impl::instance<1>;

    /** The RMS of a sine through the network, over its second half (after the filters settle),
        relative to the input's.
    */
    double gainOfSine (StereoNetworkRig& rig, double hz, double sampleRate)
    {
        // 0.2 seconds, which is 9600 samples at 48 kHz. Measuring from n / 2 skips the first 0.1
        // seconds, ten times the filters' smoothing time of 0.01, and still leaves three periods
        // of a 30 Hz sine.
        const int n = (int) (sampleRate * 0.2);
        auto s = makeSine (hz, sampleRate, n);
        // Has to be taken before the render, which overwrites s with the output. It covers the
        // same range as the later measurement, so the sine's amplitude cancels out of the ratio.
        const double before = s.rms (n / 2, n);
        rig.render (s);
        EXPECT_EQ (s.countNonFinite(), 0);
        return s.rms (n / 2, n) / before;
    }
} // namespace

TEST (FilterNetwork, ParametersFlagsAndSettings)
{
    StereoNetworkRig rig ("Filter");
    ASSERT_TRUE (rig.loaded);

    expectParameters (rig.node, {
        { "HPFreq", 0.0f,  1.0f,     0.688f,   1.0f,        0.0f },
        { "LPFreq", 20.0f, 20000.0f, 20000.0f, 0.22990456f, 0.0f },
    });

    EXPECT_EQ (rig.node.numChannels, 2);
    EXPECT_FALSE (rig.node.processesEvents);
    EXPECT_TRUE (rig.node.hasTail);
    EXPECT_TRUE (rig.node.hasPolyphonicVersion);

    auto& net = rig.getNetwork<Filter>();

    // Holds a reference, so the checks read the network's own filter and not a copy. The mode is 1
    // for the high-pass and 0 for the low-pass.
    struct FilterCase { const char* name; kobu::MultiChannelFilter<kobu::StateVariableFilterSubType>& filter; int mode; double frequency; };

    for (const auto& c : { FilterCase { "high-pass", net.getHighPass().getFilter (0), 1, 6315.355522857806 },
                           FilterCase { "low-pass", net.getLowPass().getFilter (0), 0, 20000.0 } })
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (c.filter.getType(), c.mode);
        EXPECT_EQ (c.filter.getTargetQ(), 1.0);
        // The target gain is a linear factor: 1 dB is 10^(1/20), about 1.122.
        EXPECT_NEAR (c.filter.getTargetGain(), std::pow (10.0, 1.0 / 20.0), 1.0e-12);
        EXPECT_EQ (c.filter.getSmoothingTime(), 0.01);
        EXPECT_NEAR (c.filter.getTargetFrequency(), c.frequency, 1.0e-6);
    }

    EXPECT_TRUE (net.getHighPass().isEnabled());
    EXPECT_TRUE (net.getLowPass().isEnabled());
}

TEST (FilterNetwork, CutoffsFollowTheirParameters)
{
    StereoNetworkRig rig ("Filter");
    ASSERT_TRUE (rig.loaded);
    auto& net = rig.getNetwork<Filter>();

    struct Case { double value; double hz; };

    // 20 + 19980 x^(1 / 0.323803); above 1 the top, and the fader law folds -x onto x.
    const Case highPass[] = { { 0.0, 20.0 }, { 0.25, 296.2199925741198 }, { 0.5, 2369.2286929183615 },
                              { 0.688, 6315.355522857806 }, { 0.75, 8237.6472377425 }, { 1.0, 20000.0 },
                              { 1.5, 20000.0 }, { -0.25, 296.2199925741198 } };

    for (const auto& c : highPass)
    {
        rig.set ("HPFreq", c.value);
        // This reads the target and not the smoothed frequency, so no audio has to be rendered
        // between setting the parameter and checking it.
        EXPECT_NEAR (net.getHighPass().getFilter (0).getTargetFrequency(), c.hz, 1.0e-6) << c.value;
    }

    // The value is the cutoff in Hz itself, limited to the parameter's range: 5 becomes 20 and
    // 30000 becomes 20000. With no curve to round, the comparison below can be exact.
    const Case lowPass[] = { { 1000.0, 1000.0 }, { 5.0, 20.0 }, { 30000.0, 20000.0 } };

    for (const auto& c : lowPass)
    {
        rig.set ("LPFreq", c.value);
        EXPECT_EQ (net.getLowPass().getFilter (0).getTargetFrequency(), c.hz) << c.value;
    }
}

TEST (FilterNetwork, PassesTheBandBetweenTheCutoffs)
{
    StereoNetworkRig rig ("Filter");
    rig.set ("HPFreq", 0.25);       // 296 Hz
    rig.set ("LPFreq", 2000.0);

    struct Case { double hz; double lowest, highest; };
    // One sine far below the high-pass cutoff, one between the two cutoffs and one far above the
    // low-pass cutoff. The middle bounds are loose because the filters need not be flat there.
    const Case cases[] = { { 30.0, 0.0, 0.05 }, { 900.0, 0.7, 1.3 }, { 12000.0, 0.0, 0.05 } };

    for (const auto& c : cases)
    {
        rig.prepare (48000.0, 512);
        const double g = gainOfSine (rig, c.hz, 48000.0);
        EXPECT_GE (g, c.lowest) << c.hz;
        EXPECT_LE (g, c.highest) << c.hz;
    }
}

TEST (FilterNetwork, CrossedCutoffsStillRunInSeries)
{
    StereoNetworkRig rig ("Filter");
    rig.set ("HPFreq", 0.75);       // 8238 Hz
    rig.set ("LPFreq", 500.0);

    // 200 Hz lies under the low-pass cutoff but is stopped by the high-pass; 15000 Hz is the
    // reverse, and 3000 Hz is in the stop band of both. Filters in parallel would let the outer
    // two through.
    for (const double hz : { 200.0, 3000.0, 15000.0 })
    {
        rig.prepare (48000.0, 512);
        EXPECT_LT (gainOfSine (rig, hz, 48000.0), 0.1) << hz;
    }
}

TEST (FilterNetwork, EventsLeaveTheSoundAlone)
{
    auto render = [] (bool withEvents)
    {
        StereoNetworkRig rig ("Filter");
        rig.prepare (44100.0, 256);
        kobu::KobuEvent events[2];

        // 7000 Hz is close to the default high-pass cutoff of about 6315 Hz, where a moved cutoff
        // would change the level.
        auto s = makeSine (7000.0, 44100.0, 2048);
        rig.render (s, 256, withEvents ? events : nullptr, withEvents ? 2 : 0);

        if (withEvents)
            rig.node.handleKobuEvent (events[0]);

        // A second sine without events follows on the same rig, so a change that an event left
        // behind in the network would show as well.
        auto t = makeSine (7000.0, 44100.0, 2048);
        rig.render (t);
        s.left.insert (s.left.end(), t.left.begin(), t.left.end());
        return s.left;
    };

    // Each call builds its own rig, so the two runs share no state and can be compared exactly.
    EXPECT_EQ (render (false), render (true));
}

} // namespace project::network_tests::filter_network
