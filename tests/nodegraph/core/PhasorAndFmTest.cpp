// The phasors (ramp values, ratio limits, gate, note-ons, the FM input), the FM oscillator
// (frequency, depth, gate, voices, settings made before prepare) and the mono-to-stereo node.

#include "update/events/KobuEvent.h"
#include "frontend/controller/NodePropertyRegistry.h"
#include "nodegraph/core/fm.h"
#include "nodegraph/core/mono2stereo.h"
#include "nodegraph/core/phasor.h"
#include "nodegraph/NodeBase.h"
#include "nodegraph/network/DspNetwork.h"
#include "NodeTestBuffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <type_traits>
#include <vector>

namespace vantra::node_tests
{

// Brings a generator into its starting state: prepare hands over the rate and the optional voice
// handler, then reset puts the phase at its start. Settings made before this call are still in
// force after it, which several tests rely on.
template <typename T>
void prepareGenerator (T& node, double rate = 44100.0, brel::Types::PolyHandler* voice = nullptr)
{
    node.prepare ({ rate, 512, 2, voice });
    node.reset();
}

// No frequency is set, so the node runs at its default of 220 Hz. The ramp replaces the 0.75 of
// the first channel instead of being added to it.
TEST (Phasor, RampsFromZeroAtItsFrequencyOverTheFirstChannel)
{
    NodePropertyRegistry::ScopedReference registry;
    core::phasor<1> p;
    prepareGenerator (p);

    NodeTestBuffer b (2, 400, 0.75f);
    b.processWith (p);

    EXPECT_EQ (b[0][0], 0.0f);
    EXPECT_EQ (b[0][1], (float) (220.0 / 44100.0));
    // A step is 220 / 44100, about 0.004989. Sample 200 stands near 0.9977, and sample 201 would
    // be 1.0027, which wraps to 0.0027.
    EXPECT_LT (b[0][201], b[0][200]) << "one cycle lasts about 200.45 samples";
    EXPECT_EQ (b[1], std::vector<float> (400, 0.75f)) << "the second channel passes";

    // The start phase is followed by a reset, so the next block begins at 0.5 no matter where the
    // previous one ended.
    p.setPhase (0.5);
    p.reset();
    b.processWith (p);
    EXPECT_EQ (b[0][0], 0.5f);
}

TEST (Phasor, RatioIsHeldWithinItsLimits)
{
    NodePropertyRegistry::ScopedReference registry;
    core::phasor<1> p;
    prepareGenerator (p);

    // One value inside the limits that passes as it is, one below them that is raised to 0.001 and
    // one above them that is lowered to 100.
    const struct { double sent, used; } cases[] = { { 2.0, 2.0 }, { 0.0, 0.001 }, { 1000.0, 100.0 } };

    for (const auto& c : cases)
    {
        p.setFreqRatio (c.sent);
        EXPECT_DOUBLE_EQ (p.getState (0).ratio, c.used) << c.sent;
    }
}

TEST (Phasor, ANetworksPhasorTakesAnyFrequencyAndAliases)
{
    // As a network file builds it, with a range wider than the node's own: the frequency is
    // used as it is, also at or above half the rate and below 0.
    NodePropertyRegistry::ScopedReference registry;

    // The ramps are worked out for a rate of 8000 Hz. 5000 Hz steps by 0.625, so the third sample
    // is 1.25, which wraps to 0.25; 12000 Hz steps by 1.5, which shows as 0.5. Downwards the ramp
    // leaves 0 for negative values and is not lifted into 0 to 1.
    const struct { double hz; std::vector<float> ramp; } cases[] = {
        { 5000.0,  { 0.0f, 0.625f, 0.25f, 0.875f } },
        { 12000.0, { 0.0f, 0.5f, 0.0f, 0.5f } },
        { -2000.0, { 0.0f, -0.25f, -0.5f, -0.75f } },
        { 1000.0,  { 0.0f, 0.125f, 0.25f, 0.375f } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.hz);
        // The frequency is spliced into the text between two raw strings, so it reaches the node
        // as a stored parameter value and not through a setter call.
        DspNetwork network (juce::ValueTree::fromXml (R"(
<Network ID="n">
  <Node ID="n" FactoryPath="container.chain">
    <Nodes>
      <Node ID="p" FactoryPath="core.phasor">
        <Parameters>
          <Parameter ID="Frequency" MinValue="-20000.0" MaxValue="20000.0" Value=")" + juce::String (c.hz) + R"("/>
        </Parameters>
      </Node>
    </Nodes>
  </Node>
</Network>)"), nullptr);

        // The channel count is given before prepareToPlay, so the network is prepared with the one
        // channel that the buffer below has.
        network.setNumChannels (1);
        network.prepareToPlay (8000.0, 4);

        NodeTestBuffer b (1, 4, 0.0f);
        auto d = b.data();
        network.getRootNode()->process (d);

        for (size_t i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ (b[0][i], c.ramp[i]) << i;
    }
}

TEST (Phasor, ThePhaseIsAddedAsItIsAndNonFiniteValuesAreIgnored)
{
    NodePropertyRegistry::ScopedReference registry;

    // A phase below 0 takes the ramp below 0, as far as the phase reaches there; above 1 the
    // part after the point is what shows.
    const struct { double phase, hz; float first, second; } cases[] = {
        { 0.5, 1000.0, 0.5f, 0.625f },
        { 1.5, 1000.0, 0.5f, 0.625f },
        { -0.25, 1000.0, -0.25f, -0.125f },
        { -0.0625, 1000.0, -0.0625f, 0.0625f },     // the ramp crosses 0 within the first step
        { -1.25, 4000.0, -0.25f, -0.75f },          // still below 0 half a cycle on
    };

    // At 8000 Hz a frequency of 1000 Hz steps by 0.125. A phase of 1.5 starts at 0.5, and -1.25
    // starts at -0.25; with 4000 Hz the sum half a cycle on is -0.75, still below 0.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.phase);
        core::phasor<1> p;
        // Frequency and phase are set before prepare, so the first sample also shows that both
        // settings last through prepare and reset.
        p.setFrequency (c.hz);
        p.setPhase (c.phase);
        prepareGenerator (p, 8000.0);

        NodeTestBuffer b (1, 2, 0.0f);
        b.processWith (p);
        EXPECT_FLOAT_EQ (b[0][0], c.first);
        EXPECT_FLOAT_EQ (b[0][1], c.second);
    }

    // What no range stores does not reach the ramp: the last finite value stays.
    for (const auto bad : { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() })
    {
        core::phasor_fm<1> p;
        p.setFrequency (1000.0);
        p.setPhase (0.25);
        // The finite values went in first. If these calls got through, the ramp could not start at
        // 0.25 and go on to 0.375, which is one step of 1000 / 8000 further.
        p.setFrequency (bad);
        p.setPhase (-bad);
        prepareGenerator (p, 8000.0);

        // This node reads its input as modulation, so the buffer holds 0 to leave the slope as it
        // is.
        NodeTestBuffer b (1, 2, 0.0f);
        b.processWith (p);
        EXPECT_FLOAT_EQ (b[0][0], 0.25f);
        EXPECT_FLOAT_EQ (b[0][1], 0.375f);
    }
}

// Blocks and frames treat the gate differently: a closed gate lets a block pass unchanged, while a
// frame still gets the ramp on its first channel.
TEST (Phasor, GateStopsBlocksButNotFrames)
{
    NodePropertyRegistry::ScopedReference registry;
    core::phasor<1> p;
    prepareGenerator (p);

    NodeTestBuffer b (1, 32, 0.3f);
    // Moves the phase away from 0, by 32 steps of 220 / 44100 or about 0.16. Without that, the
    // restart at the end could not be told from a phase that never moved.
    b.processWith (p);
    p.setGate (0.0);

    NodeTestBuffer passed (1, 32, 0.3f);
    passed.processWith (p);
    EXPECT_EQ (passed[0], std::vector<float> (32, 0.3f));

    span<2> frame { 0.3f, 0.3f };
    p.processFrame (frame);
    EXPECT_NE (frame[0], 0.3f) << "frames go on with the gate off";
    EXPECT_EQ (frame[1], 0.3f);

    p.setGate (1.0);
    b.processWith (p);
    EXPECT_EQ (b[0][0], 0.0f) << "On again restarts at 0";
}

TEST (Phasor, NoteOnsSetTheFrequencyWithoutResettingThePhase)
{
    NodePropertyRegistry::ScopedReference registry;

    // Note 69 is 440 Hz and twelve semitones double it. The octave comes once from the note number
    // and once from the coarse detune, and both must give 880 Hz.
    const struct { uint8_t note; int coarse; double frequency; } cases[] = { { 69, 0, 440.0 }, { 81, 0, 880.0 }, { 69, 12, 880.0 } };

    for (const auto& c : cases)
    {
        core::phasor<1> p;
        prepareGenerator (p);
        NodeTestBuffer b (1, 16);
        b.processWith (p);
        // Taken after 16 samples, when the phase is about 0.08. At 0 a reset by the note-on would
        // go unseen.
        const auto phase = p.getState (0).phase;

        kobu::KobuEvent on (kobu::KobuEvent::Type::NoteOn, 1, c.note, 100);
        on.setCoarseDetune (c.coarse);
        p.handleKobuEvent (on);

        EXPECT_NEAR (p.getFrequency(), c.frequency, 1.0e-9);
        EXPECT_NEAR (p.getState (0).increment, c.frequency / 44100.0, 1.0e-12);
        EXPECT_EQ (p.getState (0).phase, phase);
    }
}

TEST (Phasor, FmInputScalesTheSlope)
{
    NodePropertyRegistry::ScopedReference registry;

    // The slope is multiplied by 1 plus the input, so an input of 1 doubles it and -1 stops the
    // ramp.
    const struct { float input; double slopeFactor; } cases[] = { { 0.0f, 1.0 }, { 1.0f, 2.0 }, { -1.0f, 0.0 } };

    for (const auto& c : cases)
    {
        core::phasor<1> plain;
        core::phasor_fm<1> modulated;
        prepareGenerator (plain);
        prepareGenerator (modulated);

        // 100 samples at 220 Hz bring the plain phase to about 0.499. Doubled, it is about 0.998
        // and still below 1, so no wrap disturbs the comparison of the two phases.
        NodeTestBuffer a (1, 100), b (1, 100, c.input);
        a.processWith (plain);
        b.processWith (modulated);

        EXPECT_NEAR (modulated.getState (0).phase, plain.getState (0).phase * c.slopeFactor, 1.0e-9) << c.input;

        if (c.input == 0.0f)
        {
            EXPECT_EQ (a[0], b[0]) << "an input of 0 is the plain phasor";
        }
    }
}

// A NaN, an infinity or a push beyond the double range among the input samples does not
// modulate: the output is that of a 0 in its place, never NaN from there on.
template <typename Node>
void expectBadInputSamplesActAsZero (const char* name, double modulator, std::vector<float> bad)
{
    // The three non-finite values are tried for each node type, after those the caller adds for
    // its own case.
    bad.insert (bad.end(), { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity() });

    for (const auto sample : bad)
    {
        // Two nodes with the same settings, whose inputs will differ in a single sample. Both are
        // new for each bad value, so one failure cannot carry over to the next.
        Node withBad, withZero;

        for (auto* n : { &withBad, &withZero })
        {
            prepareGenerator (*n);

            // The depth setter is called for the FM oscillator alone; for other node types this
            // branch is discarded at compile time and the modulator argument has no effect.
            if constexpr (std::is_same_v<Node, core::fm>)
                n->setModulator (modulator);
        }

        // The other samples are 0.5 and not 0, so the modulation is at work before and after the
        // bad sample.
        NodeTestBuffer b (1, 64, 0.5f), z (1, 64, 0.5f);
        b[0][10] = sample;
        z[0][10] = 0.0f;

        b.processWith (withBad);
        z.processWith (withZero);

        // Exact equality is asked for up to the end of the block. A bad value that got into the
        // phase would show in the samples after index 10, not just in that one.
        for (size_t i = 0; i < 64; ++i)
        {
            ASSERT_TRUE (std::isfinite (b[0][i])) << name << ": sample " << i << " after " << sample;
            ASSERT_EQ (b[0][i], z[0][i]) << name << ": sample " << i << " after " << sample;
        }
    }
}

TEST (Phasor, BadInputSamplesDoNotModulate)
{
    NodePropertyRegistry::ScopedReference registry;
    // The empty list leaves just the three non-finite values that the helper adds itself.
    expectBadInputSamplesActAsZero<core::phasor_fm<1>> ("phasor_fm", 0.0, {});
}

TEST (Fm, BadInputSamplesDoNotModulate)
{
    // 3.0e38 is a finite float, but multiplied by a depth of the order of 1.0e300 it exceeds the
    // largest double, about 1.8e308. The overflow thus arises inside the node from a valid sample.
    expectBadInputSamplesActAsZero<core::fm> ("fm", 1.0e300, { 3.0e38f });   // with this depth, beyond the double range
}

//==============================================================================
TEST (Fm, IsASineOnTheFirstChannelWhoseInputRaisesTheFrequency)
{
    core::fm f;
    f.setFrequency (20.0);
    prepareGenerator (f);
    f.setFrequency (20.0);

    // The increment is counted in samples of a 2048-entry table, not in cycles: 20 Hz at 44.1 kHz
    // moves by about 0.929 entries per sample.
    EXPECT_NEAR (f.getState (0).increment, 20.0 / 44100.0 * 2048.0, 1.0e-12);

    // 2205 samples are one whole cycle of 20 Hz at 44.1 kHz. A quarter of it is 551.25 samples, so
    // the sine is at its top around index 551.
    NodeTestBuffer b (2, 2205, 0.0f);
    b[1].assign (2205, 0.4f);
    b.processWith (f);
    EXPECT_NEAR (b[0][551], 1.0f, 1.0e-3f) << "a quarter of a 20 Hz cycle";
    EXPECT_EQ (b[1], std::vector<float> (2205, 0.4f));

    // "Modulator" 1 with an input of 1: 0.05 × the rate more.
    core::fm g;
    prepareGenerator (g);
    g.setFrequency (20.0);
    g.setModulator (1.0);
    NodeTestBuffer ones (1, 44100, 1.0f);
    ones.processWith (g);

    // The phase goes on counting over cycles and is not folded back to one table length, so
    // dividing it by 2048 gives all the cycles since the reset.
    const auto cycles = g.getState (0).phase / 2048.0;
    // The modulation adds 0.05 × 44100 = 2205 Hz to the 20 Hz, and 44100 samples are one second,
    // so 2225 cycles have gone by.
    EXPECT_NEAR (cycles, 20.0 + 2205.0, 1.0e-6) << "Hz over one second";
}

TEST (Fm, ValuesFarBeyondTheRangeKeepTheSineWithinItsLevel)
{
    // Whatever a network stores, a phase that a huge frequency, multiplier or depth drives far
    // still reads the sine table (a negative phase reads a step beyond an entry, a little past
    // 1).
    const double values[] = { 1.0e300, -1.0e300, 1.0e30, -1.0e30, 1.0e9, -1.0e9, -1.0,
                              std::numeric_limits<double>::quiet_NaN() };

    // One parameter at a time gets the extreme value while the other two keep their defaults, so a
    // failure names its cause.
    for (const int parameter : { 0, 1, 2 })         // "Frequency", "Modulator", "FreqMultiplier"
    {
        for (const auto v : values)
        {
            for (const auto rate : { 22050.0, 192000.0 })
            {
                SCOPED_TRACE (testing::Message() << "parameter " << parameter << " at " << v << ", " << rate << " Hz");

                core::fm f;
                prepareGenerator (f, rate);

                if (parameter == 0)      f.setFrequency (v);
                else if (parameter == 1) f.setModulator (v);
                else                     f.setFreqMultiplier (v);

                // An input of 1 applies the full depth in the first block. The buffer is processed
                // in place, so each later block is modulated by the sine that the block before has
                // written.
                NodeTestBuffer b (1, 2048, 1.0f);

                // Several blocks in a row let the phase build up, since an increment that is
                // harmless at first may carry it very far after thousands of samples.
                for (int block = 0; block < 4; ++block)
                {
                    b.processWith (f);

                    for (auto x : b[0])
                        ASSERT_TRUE (std::abs (x) <= 1.01f) << x;
                }

                EXPECT_TRUE (std::isfinite (f.getState (0).phase));
            }
        }
    }
}

TEST (Fm, AFrequencyAboveHalfTheRatePlaysTheSineItFoldsBackTo)
{
    // The step is the frequency over the rate, with no limit: 18 kHz at 32 kHz steps 1152
    // table samples, the sine of 14 kHz; 5 kHz at 8 kHz the one of 3 kHz.
    const struct { double rate, frequency, heard; } cases[] = {
        { 32000.0, 18000.0, 14000.0 },
        { 8000.0, 5000.0, 3000.0 },
        { 44100.0, 30000.0, 14100.0 },
    };

    // In each row the heard frequency is the rate minus the one that is set, such as 32000 - 18000
    // = 14000. Two nodes play the two frequencies and are compared sample by sample.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.frequency << " Hz at " << c.rate << " Hz");

        core::fm f, folded;
        prepareGenerator (f, c.rate);
        prepareGenerator (folded, c.rate);
        f.setFrequency (c.frequency);
        folded.setFrequency (c.heard);

        EXPECT_DOUBLE_EQ (f.getState (0).increment, c.frequency / c.rate * 2048.0);

        NodeTestBuffer b (1, 4096), expected (1, 4096);
        b.processWith (f);
        expected.processWith (folded);

        // Two silent outputs would also match each other, so the largest level is collected to
        // prove that a full sine was played.
        float peak = 0.0f;

        for (size_t i = 0; i < 4096; ++i)
        {
            peak = std::max (peak, std::abs (b[0][i]));
            // A step of 1152 entries in a table of 2048 lands where a step of -896 would. That is
            // the 14 kHz sine running backwards, hence the minus sign.
            ASSERT_NEAR (b[0][i], -expected[0][i], 1.0e-3f) << i;     // folded back: the sine of -heard
        }

        EXPECT_GT (peak, 0.99f);
    }
}

TEST (Fm, MultiplierGateAndNotes)
{
    core::fm f;
    prepareGenerator (f);
    f.setFrequency (100.0);
    f.setFreqMultiplier (3.0);

    NodeTestBuffer b (1, 441);
    b.processWith (f);
    EXPECT_NEAR (f.getState (0).phase / 2048.0, 3.0, 1.0e-9) << "300 Hz over 441 samples: 3 cycles";

    f.setGate (0.0);
    // Closing the gate sets the phase to 0 at once, without waiting for the next block or for the
    // gate to open again.
    EXPECT_EQ (f.getState (0).phase, 0.0);
    NodeTestBuffer passed (1, 16, 0.25f);
    passed.processWith (f);
    EXPECT_EQ (passed[0], std::vector<float> (16, 0.25f));

    f.setGate (1.0);
    f.setFreqMultiplier (2.0);
    kobu::KobuEvent on (kobu::KobuEvent::Type::NoteOn, 1, 69, 100);
    f.handleKobuEvent (on);
    // The increment holds the note's frequency without the multiplier, which is stored apart as
    // the ratio. Their product gives the pitch that is heard: 440 × 2 = 880 Hz.
    EXPECT_NEAR (f.getState (0).increment * f.getState (0).ratio / 2048.0 * 44100.0, 880.0, 1.0e-9);

    // The multiplier is taken as it is: a small one slows the sine, a negative one reverses it.
    for (const auto r : { 0.0005, -2.0 })
    {
        // Both values lie outside the 0.001 to 100 that the phasor keeps its ratio in; this node
        // stores them exactly as sent.
        f.setFreqMultiplier (r);
        EXPECT_EQ (f.getState (0).ratio, r);
    }
}

TEST (Fm, VoicesTakeTheirOwnNotesAndSharedDepths)
{
    core::fm f;
    brel::Types::PolyHandler voice { true };
    prepareGenerator (f, 44100.0, &voice);

    // With a voice selected the note-on reaches the state of that voice alone, which is why voice
    // 4 is compared with it below.
    voice.setVoiceIndex (5);
    kobu::KobuEvent on (kobu::KobuEvent::Type::NoteOn, 1, 69, 100);
    f.handleKobuEvent (on);
    EXPECT_NEAR (f.getState (5).increment, 440.0 / 44100.0 * 2048.0, 1.0e-9);
    EXPECT_NE (f.getState (4).increment, f.getState (5).increment);

    // With index -1 no single voice is selected, and the setting goes to the voices as a whole. A
    // first, a middle and the last voice are looked at.
    voice.setVoiceIndex (-1);
    f.setModulator (0.5);

    // The depth is in table entries per sample: 0.5 × 0.05 × 2048 = 51.2.
    for (const int v : { 0, 100, 255 })
        EXPECT_DOUBLE_EQ (f.getDepthOf (v), 51.2);
}

TEST (Fm, SettingsMadeBeforePrepareWaitForTheRate)
{
    // Before prepare the rate is 0: the frequency waits instead of turning into an infinite
    // increment.
    core::fm f;
    // A set frequency and then a note-on, both while the rate is unknown. The later one has to win
    // once the rate arrives, so 880 Hz from note 81 is expected and not 440.
    f.setFrequency (440.0);
    kobu::KobuEvent on (kobu::KobuEvent::Type::NoteOn, 1, 81, 100);
    f.handleKobuEvent (on);

    EXPECT_EQ (f.getState (0).increment, 0.0);

    NodeTestBuffer early (1, 64, 0.5f);
    // Processing before prepare must give finite samples as well, since a division by the rate of
    // 0 would fill the buffer with infinities or NaN.
    early.processWith (f);

    for (auto s : early[0])
        ASSERT_TRUE (std::isfinite (s));

    prepareGenerator (f, 48000.0);
    EXPECT_NEAR (f.getState (0).increment, 880.0 / 48000.0 * 2048.0, 1.0e-9) << "the last frequency, at the new rate";

    NodeTestBuffer b (1, 4096);
    b.processWith (f);

    for (auto s : b[0])
        ASSERT_TRUE (std::isfinite (s));
}

//==============================================================================
TEST (MonoToStereo, CopiesTheFirstChannelOntoTheSecondOnly)
{
    core::mono2stereo m;

    NodeTestBuffer four (4, 8);

    // Each channel is filled with its own number, 1 to 4, so a copy to the wrong place would be
    // seen and its origin known.
    for (int c = 0; c < 4; ++c)
        four[c].assign (8, (float) (c + 1));

    four.processWith (m);
    EXPECT_EQ (four[0], std::vector<float> (8, 1.0f));
    EXPECT_EQ (four[1], std::vector<float> (8, 1.0f));
    EXPECT_EQ (four[2], std::vector<float> (8, 3.0f));
    EXPECT_EQ (four[3], std::vector<float> (8, 4.0f));

    // With a single channel there is nowhere to copy to, and the block has to stay as it was.
    NodeTestBuffer one (1, 8, 0.5f);
    one.processWith (m);
    EXPECT_EQ (one[0], std::vector<float> (8, 0.5f));

    span<2> frame { 0.2f, 0.9f };
    m.processFrame (frame);
    EXPECT_EQ (frame[1], 0.2f);

    // The frame form needs the same care: a span of one has no second element to write.
    span<1> mono { 0.2f };
    m.processFrame (mono);
    EXPECT_EQ (mono[0], 0.2f);
}

} // namespace vantra::node_tests
