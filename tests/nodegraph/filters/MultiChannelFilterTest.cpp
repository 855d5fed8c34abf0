// The filter engine: parameter limits and ramps, the update points of block and frame
// processing, the channel count, the responses of the subtypes measured from rendered sines,
// finite output at every rate, block size and cutoff, and the display curves.

#include "nodegraph/filters/FilterSubTypes.h"

#include "FilterTestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace kobu::filter_tests
{

using SvfFilter = MultiChannelFilter<StateVariableFilterSubType>;

/** Runs one block of silence through the filter, so that later changes ramp. */
template <class F>
void processSilence (F& f, int numChannels = 2, int numSamples = 64)
{
    // The default of 64 samples spans one update point, so each call moves a running ramp by
    // exactly one step. The channel count has to match the one the filter was prepared with, or
    // the call also triggers the handling of a new channel count.
    juce::AudioBuffer<float> b (numChannels, numSamples);
    b.clear();
    FilterRenderData r (b, 0, numSamples);
    f.process (r);
}

//==============================================================================
TEST (MultiChannelFilter, SettersClampTheirValues)
{
    // The setter and the getter are pointers to member functions, so one row can pair any setter
    // with the target value it has to change.
    struct Case { const char* name; void (SvfFilter::*set) (double); double value; double (SvfFilter::*get)() const; double expected; };

    // The gain is set in dB but read as a factor. -100 dB already counts as silence and gives
    // exactly 0, not 0.00001; +30 dB would be a factor of 31.6 and stops at 18. The NaN rows
    // expect 1000 Hz and a Q of 1.0 from a filter on which nothing else was set.
    const Case cases[] = {
        { "frequency below 20 Hz", &SvfFilter::setFrequency, 10.0, &SvfFilter::getTargetFrequency, 20.0 },
        { "frequency above 20 kHz", &SvfFilter::setFrequency, 30000.0, &SvfFilter::getTargetFrequency, 20000.0 },
        { "Q below 0.3", &SvfFilter::setQ, 0.1, &SvfFilter::getTargetQ, 0.3 },
        { "Q above 9.999", &SvfFilter::setQ, 12.0, &SvfFilter::getTargetQ, 9.999 },
        { "-120 dB", &SvfFilter::setGain, -120.0, &SvfFilter::getTargetGain, 0.0 },
        { "-100 dB", &SvfFilter::setGain, -100.0, &SvfFilter::getTargetGain, 0.0 },
        { "0 dB", &SvfFilter::setGain, 0.0, &SvfFilter::getTargetGain, 1.0 },
        { "+30 dB stops at the factor 18", &SvfFilter::setGain, 30.0, &SvfFilter::getTargetGain, 18.0 },
        { "a frequency that is not a number", &SvfFilter::setFrequency, std::nan (""), &SvfFilter::getTargetFrequency, 1000.0 },
        { "a Q that is not a number", &SvfFilter::setQ, std::nan (""), &SvfFilter::getTargetQ, 1.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A new filter for each row keeps one setting from reaching the next. It is not prepared,
        // so the limits have to work before the sample rate is known.
        SvfFilter f;
        (f.*c.set) (c.value);
        EXPECT_DOUBLE_EQ ((f.*c.get)(), c.expected);
    }
}

TEST (MultiChannelFilter, ChangesJumpUntilTheFirstBlockAndRampAfterIt)
{
    SvfFilter f;
    f.setType (0);
    f.prepare (44100.0, 512, 2);
    EXPECT_EQ (f.getRampLength(), 20);     // floor (44100 / 64 * 0.03)

    f.setFrequency (500.0);
    processSilence (f);
    EXPECT_DOUBLE_EQ (f.getCurrentFrequency(), 500.0) << "a change before the first block takes effect in it";

    f.setFrequency (2500.0);
    processSilence (f);
    EXPECT_DOUBLE_EQ (f.getCurrentFrequency(), 600.0) << "one of 20 steps from 500 to 2500";

    // A restarted ramp would divide the remaining 1900 Hz into 20 steps of 95 and reach 695 Hz.
    // Only the old step of 100 gives the 700 Hz expected below.
    f.setFrequency (2500.0);   // the same target again does not restart the ramp
    processSilence (f);
    EXPECT_DOUBLE_EQ (f.getCurrentFrequency(), 700.0);

    // Two of the 20 steps are done, so 18 more blocks land on the target exactly.
    for (int i = 0; i < 18; ++i)
        processSilence (f);

    EXPECT_DOUBLE_EQ (f.getCurrentFrequency(), 2500.0);

    // The ramp has ended here, and a block runs before the next frequency is set. The jump to 8000
    // Hz therefore comes from the zero time and not from a first block.
    f.setSmoothing (0.0);
    processSilence (f);
    f.setFrequency (8000.0);
    processSilence (f);
    EXPECT_DOUBLE_EQ (f.getCurrentFrequency(), 8000.0) << "no smoothing time: changes jump";

    // After a reset the filter counts as not having processed, so the next changes jump again. The
    // damping test below depends on that.
    f.reset();
    EXPECT_FALSE (f.hasProcessed());
}

TEST (MultiChannelFilter, FrameProcessingUpdatesEvery64Frames)
{
    SvfFilter f;
    f.setType (0);
    f.prepare (44100.0, 512, 1);
    f.setFrequency (1000.0);

    float frame[1] = { 0.0f };
    // This first frame is an update point: it takes over 1000 Hz at once and starts the count of
    // 64. The change to 3000 Hz after it therefore has to ramp.
    f.processFrame (frame, 1);
    f.setFrequency (3000.0);

    // Frames 2 to 64 lie between two update points, so the new target must not show yet.
    for (int i = 1; i < 64; ++i)
    {
        f.processFrame (frame, 1);
        ASSERT_DOUBLE_EQ (f.getCurrentFrequency(), 1000.0) << "frame " << i;
    }

    // One of 20 steps from 1000 to 3000 Hz, which is 100 Hz.
    f.processFrame (frame, 1);
    EXPECT_DOUBLE_EQ (f.getCurrentFrequency(), 1100.0) << "the 65th frame is the next update point";
}

// The frequency is modulated on its position between 20 Hz and 20 kHz; gain and Q are
// multiplied, Q clamped afterwards, the modulated gain factor not (only the gain that is set is
// limited to 18).
TEST (MultiChannelFilter, BlockModulationWorksOnTheNormalisedFrequencyAndMultipliesGainAndQ)
{
    // Static because the default member initialiser in the local struct uses it, and a local
    // struct cannot use an automatic variable of the function. The factor is about 7.94.
    static const double gain18 = std::pow (10.0, 18.0 / 20.0);
    struct Case { double factor, offset, expected; double gainFactor = 1.0, qFactor = 1.0, expectedGain = gain18, expectedQ = 5.0; };
    // 1000 Hz sits at position 980 / 19980, about 0.049. Half of that is 0.0245 and gives 510 Hz,
    // not 500. Offsets of 1 and -2 push the position past an end, where it is held at 20000 or 20
    // Hz, and a NaN factor leaves 1000 Hz. Four times the gain gives 31.8, beyond 18; a Q of 5
    // times 4 stops at 9.999, and times 0.01 at 0.3.
    const Case cases[] = { { 0.0, 0.0, 20.0 }, { 1.0, 1.0, 20000.0 }, { 0.5, 0.0, 20.0 + (1000.0 - 20.0) * 0.5 },
                           { 1.0, 0.0, 1000.0 }, { 4.0, 1.0, 20000.0 }, { 1.0, -2.0, 20.0 }, { std::nan (""), 0.0, 1000.0 },
                           { 1.0, 0.0, 1000.0, 0.5, 0.5, gain18 * 0.5, 2.5 },
                           { 1.0, 0.0, 1000.0, 4.0, 4.0, gain18 * 4.0, 9.999 },
                           { 1.0, 0.0, 1000.0, 0.0, 0.01, 0.0, 0.3 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.factor) + " x, offset " + juce::String (c.offset) + ", "
                      + juce::String (c.gainFactor) + " x gain, " + juce::String (c.qFactor) + " x Q");
        // Only a filter that has not processed yet takes its values over at once. With one filter
        // for all rows, the later ones would read a value somewhere on a ramp.
        SvfFilter f;
        f.setType (0);
        f.prepare (44100.0, 64, 1);
        f.setFrequency (1000.0);
        f.setGain (18.0);
        f.setQ (5.0);

        juce::AudioBuffer<float> b (1, 64);
        b.clear();
        FilterRenderData r (b, 0, 64);
        r.frequencyFactor = c.factor;
        r.frequencyOffset = c.offset;
        r.gainFactor = c.gainFactor;
        r.qFactor = c.qFactor;
        f.process (r);
        EXPECT_NEAR (f.getCurrentFrequency(), c.expected, 1e-9);
        EXPECT_NEAR (f.getCurrentGain(), c.expectedGain, 1e-9);
        EXPECT_NEAR (f.getCurrentQ(), c.expectedQ, 1e-9);
    }
}

TEST (MultiChannelFilter, ChannelCountChangeClearsStateAndRecomputes)
{
    SvfFilter f;
    f.setType (0);
    f.prepare (44100.0, 64, 1);
    processSilence (f, 1);

    // The ramp step is (4000 - 1000) / 20 = 150 Hz, which leads to the 1150 Hz below.
    f.setFrequency (4000.0);   // ramps from here on
    processSilence (f, 3);
    EXPECT_EQ (f.getNumChannels(), 3);
    EXPECT_TRUE (f.isDirty()) << "the next block recomputes from the targets";
    EXPECT_NEAR (f.getCurrentFrequency(), 1150.0, 1e-9) << "this block still used the ramp step";

    // The channel change ends the ramp: the frequency goes straight from 1150 to 4000 Hz instead
    // of on to 1300.
    processSilence (f, 3);
    EXPECT_FALSE (f.isDirty());
    EXPECT_DOUBLE_EQ (f.getCurrentFrequency(), 4000.0);

    // More than 16 channels: only the first 16 are filtered.
    juce::AudioBuffer<float> wide (20, 32);
    wide.clear();
    // One impulse lies beyond the 16 filtered channels and one inside them. Channel 17 must keep
    // the 1 followed by 0, while in channel 3 the low pass changes the very first sample.
    wide.setSample (17, 0, 1.0f);
    wide.setSample (3, 0, 1.0f);
    FilterRenderData r (wide, 0, 32);
    f.process (r);
    EXPECT_EQ (f.getNumChannels(), 16);
    EXPECT_EQ (wide.getSample (17, 0), 1.0f);
    EXPECT_EQ (wide.getSample (17, 1), 0.0f);
    EXPECT_NE (wide.getSample (3, 0), 1.0f);
}

// A buffer of more than 16 channels is filtered in its first 16, block after block, as a
// buffer of 16 is: its channel count is not taken for a new one at every block (which would
// clear the state and restart the coefficients each time).
TEST (MultiChannelFilter, MoreThan16ChannelsAreFilteredAsTheFirst16)
{
    SvfFilter wide, sixteen;

    // Both filters are prepared for 16 channels, so only the 18 channels of the wide buffer could
    // make the two runs differ.
    for (auto* f : { &wide, &sixteen })
    {
        f->setType (0);
        f->setFrequency (400.0);
        f->prepare (44100.0, 64, 16);
    }

    juce::AudioBuffer<float> a (18, 64), b (16, 64);

    for (int block = 0; block < 6; ++block)
    {
        for (int i = 0; i < 64; ++i)
        {
            // The index counts on across blocks, so the sine has no jump at a block edge that
            // could hide a cleared state.
            const auto x = (float) std::sin ((block * 64 + i) * 0.05);

            for (int c = 0; c < 18; ++c)
                a.setSample (c, i, x);

            for (int c = 0; c < 16; ++c)
                b.setSample (c, i, x);
        }

        // By now both filters have processed, so the change ramps in steps of 80 Hz. A filter that
        // restarted its coefficients at every block would soon jump to 2000 Hz and leave the other
        // one behind.
        if (block == 3)
            for (auto* f : { &wide, &sixteen })
                f->setFrequency (2000.0);   // ramps from here on

        FilterRenderData ra (a, 0, 64), rb (b, 0, 64);
        wide.process (ra);
        sixteen.process (rb);

        for (int i = 0; i < 64; ++i)
        {
            // Exact equality is meant: the same input, coefficients and state have to give the
            // same bits.
            ASSERT_EQ (a.getSample (0, i), b.getSample (0, i)) << "block " << block << ", sample " << i;
            ASSERT_EQ (a.getSample (15, i), b.getSample (15, i)) << "block " << block << ", sample " << i;
            ASSERT_EQ (a.getSample (17, i), (float) std::sin ((block * 64 + i) * 0.05)) << "channel 17 passes";
        }
    }

    EXPECT_EQ (wide.getNumChannels(), 16);
    // Blocks 3, 4 and 5 each made one step, so both are expected at 640 Hz and still ramping.
    EXPECT_DOUBLE_EQ (wide.getCurrentFrequency(), sixteen.getCurrentFrequency());
}

TEST (MultiChannelFilter, BlockBoundsOutsideTheBufferAreLimited)
{
    SvfFilter f;
    f.setType (0);
    f.prepare (44100.0, 64, 1);

    juce::AudioBuffer<float> b (1, 32);
    b.clear();

    // In a buffer of 32 samples these are a length far too long, a range that runs over the end, a
    // start beyond the end, a start before the beginning and a negative length. Used as given,
    // they would read or write outside the buffer.
    const std::pair<int, int> ranges[] = { { 0, 1000 }, { 30, 10 }, { 40, 8 }, { -5, 10 }, { 0, -3 } };

    for (auto [start, length] : ranges)
    {
        FilterRenderData r (b, start, length);
        f.process (r);
    }

    for (int i = 0; i < b.getNumSamples(); ++i)
        EXPECT_TRUE (std::isfinite (b.getSample (0, i)));
}

//==============================================================================
TEST (MultiChannelFilter, ResponsesAtTheCutoff)
{
    constexpr double sampleRate = 44100.0, cutoff = 1000.0;

    // With farBelow the second sine is at 1000 / 2.83, about 353 Hz; without it, at 2830 Hz. The
    // factor 2.83 is 2 to the power of 1.5.
    struct Case { const char* name; FilterCreator create; int mode; double gainDb; double expectedDb; double farDb; bool farBelow; };

    // farDb: the level an octave and a half away (below for a low pass, above for a high pass),
    // as a bound that shows the filter's side.
    const Case cases[] = {
        { "biquad low pass", creatorOf<StaticBiquadSubType>(), 0, 0.0, -3.01, -15.0, false },
        { "Linkwitz-Riley low pass", creatorOf<LinkwitzRiley>(), 0, 0.0, -6.02, -30.0, false },
        { "Linkwitz-Riley high pass", creatorOf<LinkwitzRiley>(), 1, 0.0, -6.02, -30.0, true },
        { "one-pole low pass", creatorOf<SimpleOnePoleSubType>(), 0, 0.0, -3.00, -8.0, false },
        { "svf_eq peak", creatorOf<StateVariableEqSubType>(), 4, 12.0, 12.00, 3.0, false },
        { "biquad peak", creatorOf<StaticBiquadSubType>(), 4, 12.0, 12.00, 3.0, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        auto f = c.create();
        f->setType (c.mode);
        f->prepare (sampleRate, 512, 1);
        // No block has run yet, so these settings take effect at once and the sine is filtered
        // with them from its first sample.
        f->setFrequency (cutoff);
        f->setQ (1.0);
        f->setGain (c.gainDb);

        EXPECT_NEAR (measureGainAt (*f, sampleRate, cutoff), c.expectedDb, 0.01);

        // Clears the tail of the first sine. Mode, frequency, Q and gain are not set again for the
        // second measurement.
        f->reset();
        const double far = c.farBelow ? cutoff / 2.83 : cutoff * 2.83;
        EXPECT_LT (measureGainAt (*f, sampleRate, far), c.farDb) << "an octave and a half away";
    }
}

TEST (MultiChannelFilter, LinkwitzRileySumIsFlatAndUnknownModeSilent)
{
    // The adapter is used instead of the bare engine because measureGainAt takes an AnyFilter.
    FilterOf<LinkwitzRiley> wrapped;
    // Mode 2 adds the low and the high pass. In a Linkwitz-Riley pair their sum is an all-pass, so
    // the level stays at 0 dB at every frequency while the phase turns.
    wrapped.setType (2);
    wrapped.prepare (44100.0, 512, 1);

    for (const double hz : { 100.0, 1000.0, 5000.0 })
        EXPECT_NEAR (measureGainAt (wrapped, 44100.0, hz), 0.0, 0.01) << hz << " Hz";

    // One past the last mode. The output must be exactly 0, although the impulse goes in and the
    // filter has just been running on a 5 kHz sine.
    wrapped.setType (3);
    juce::AudioBuffer<float> b (1, 16);
    b.clear();
    b.setSample (0, 0, 1.0f);
    FilterRenderData r (b, 0, 16);
    wrapped.process (r);
    EXPECT_EQ (b.getMagnitude (0, 16), 0.0f);
}

TEST (MultiChannelFilter, ModesOutsideTheListPassKeepOrSilence)
{
    // One pole and state variable pass the signal through.
    for (const auto& kind : { allFilterKinds()[0], allFilterKinds()[1] })
    {
        SCOPED_TRACE (kind.id);
        auto f = kind.create();
        // Set before anything is processed, so there is no earlier mode whose response could still
        // be in use.
        f->setType (9);
        f->prepare (44100.0, 64, 1);
        // The cutoff is left at 1000 Hz, so a low pass that was still active would clearly lower a
        // 5 kHz sine.
        EXPECT_NEAR (measureGainAt (*f, 44100.0, 5000.0), 0.0, 1e-6);
    }

    // The biquad keeps the low pass it had.
    FilterOf<StaticBiquadSubType> biquad;
    biquad.setType (0);
    biquad.prepare (44100.0, 512, 1);
    // The result is not needed. The run makes the filter compute its low-pass coefficients, which
    // the unknown mode then has to keep.
    measureGainAt (biquad, 44100.0, 1000.0);
    biquad.setType (9);
    EXPECT_NEAR (measureGainAt (biquad, 44100.0, 1000.0), -3.01, 0.01);

    // The state-variable EQ keeps its peak mix (over a resonance recomputed with k = 1 / Q):
    // still a boost at the centre and flat far from it.
    FilterOf<StateVariableEqSubType> eq;
    eq.setType (4);
    eq.setGain (12.0);
    eq.prepare (44100.0, 512, 1);
    // As with the biquad, the peak has to be computed once before the mode changes, or there would
    // be no mix to keep.
    measureGainAt (eq, 44100.0, 1000.0);
    eq.setType (9);
    // A loose bound, since with the recomputed resonance the boost need not be the 12 dB that was
    // set.
    EXPECT_GT (measureGainAt (eq, 44100.0, 1000.0), 6.0);
    EXPECT_NEAR (measureGainAt (eq, 44100.0, 12000.0), 0.0, 0.5);
}

TEST (MultiChannelFilter, RingModulatorMixFollowsQ)
{
    // The mix is 0 at the lowest Q and full from 9.9 on, so the Q limit of 9.999 must not push it
    // beyond 1.
    struct Case { double q; double expectedMix; };

    for (const auto c : { Case { 0.3, 0.0 }, Case { 9.9, 1.0 }, Case { 9.999, 1.0 } })
    {
        SCOPED_TRACE (c.q);
        MultiChannelFilter<RingmodFilterSubType> f;
        f.prepare (44100.0, 64, 1);
        // 441 Hz at 44100 Hz makes one turn of the carrier last 100 samples.
        f.setFrequency (441.0);
        f.setQ (c.q);

        juce::AudioBuffer<float> b (1, 64);

        // With a constant input the output shows the mix directly. At full mix sample 0 is 0 and
        // sample 25, a quarter turn on, is 0.5; at mix 0 each sample stays 0.5.
        for (int i = 0; i < 64; ++i)
            b.setSample (0, i, 0.5f);

        FilterRenderData r (b, 0, 64);
        f.process (r);

        for (int i = 0; i < 64; ++i)
        {
            const double s = std::sin (juce::MathConstants<double>::twoPi * 441.0 / 44100.0 * i);
            ASSERT_NEAR (b.getSample (0, i), 0.5 * (1.0 - c.expectedMix) + 0.5 * c.expectedMix * s, 1e-5) << i;
        }
    }

    // No channels: the phase moves on all the same (wrapped to one turn).
    MultiChannelFilter<RingmodFilterSubType> f;
    // The frequency is not set and counts as 1000 Hz in the expected value. 100 samples are then
    // 2.268 turns, and the wrapped phase is 0.268 of a turn, about 1.68.
    f.prepare (44100.0, 64, 0);
    juce::AudioBuffer<float> none (0, 100);
    FilterRenderData r (none, 0, 100);
    f.process (r);
    const double expected = 100.0 * juce::MathConstants<double>::twoPi * 1000.0 / 44100.0;
    EXPECT_NEAR (f.getPhase(), std::fmod (expected, juce::MathConstants<double>::twoPi), 1e-9);
}

TEST (MultiChannelFilter, StateVariableDampingSpansTheQRange)
{
    MultiChannelFilter<StateVariableFilterSubType> f;
    f.setType (0);
    f.prepare (44100.0, 64, 1);

    // More Q means less damping. Even at the highest Q the damping stays above 0, which a state
    // variable filter needs for its ringing to die away.
    for (auto [q, k] : { std::pair { 0.3, 0.9703 }, std::pair { 9.999, 0.0101 } })
    {
        // Without the reset the second Q would ramp, and after one block it would be 0.3 + 9.699 /
        // 20, about 0.785, far from the expected damping.
        f.reset();   // so that the new Q jumps
        f.setQ (q);
        processSilence (f, 1);
        EXPECT_NEAR (f.getDamping(), k, 1e-4) << "Q " << q;
    }
}

TEST (MultiChannelFilter, SilenceStaysSilentInEveryMode)
{
    for (const auto& kind : allFilterKinds())
    {
        auto f = kind.create();

        // One filter goes through all its modes, so each new mode starts on an engine that has
        // already run in the previous one.
        for (int mode = 0; mode < f->getModeNames().size(); ++mode)
        {
            SCOPED_TRACE (juce::String (kind.id) + " mode " + juce::String (mode));
            f->setType (mode);
            f->prepare (48000.0, 256, 2);
            f->setQ (9.999);

            juce::AudioBuffer<float> b (2, 256);
            b.clear();
            FilterRenderData r (b, 0, 256);
            f->process (r);
            // Exactly 0, not just quiet: no mode may add an offset, noise or, in the ring
            // modulator, its carrier.
            EXPECT_EQ (b.getMagnitude (0, 256), 0.0f);
        }
    }
}

/** A reset, a new prepare and a change of the channel count forget what the filter heard
    before, in every type: a new voice or a restarted network must not begin with the tail of
    the old signal (a phaser that kept its stages would play the previous note's echo into the
    silence after it).
*/
TEST (MultiChannelFilter, EveryTypeForgetsItsSignalOnResetPrepareAndANewChannelCount)
{
    // Three separate ways to clear, each tested alone, so that one that works cannot cover for
    // another.
    enum Clear { byReset, byPrepare, byChannelCount };

    for (const auto& kind : allFilterKinds())
    {
        for (const auto clear : { byReset, byPrepare, byChannelCount })
        {
            SCOPED_TRACE (juce::String (kind.id) + (clear == byReset ? ", reset" : clear == byPrepare ? ", prepare" : ", one channel"));

            auto f = kind.create();
            f->setType (0);
            f->prepare (44100.0, 256, 2);
            f->setFrequency (800.0);
            // A high Q lets the types with a resonance ring for long, so a state that was not
            // cleared would be heard in the next block.
            f->setQ (9.0);

            // A fixed seed gives each type and each way of clearing the same noise, and the same
            // result in every run.
            std::mt19937 random (3);
            std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
            juce::AudioBuffer<float> loud (2, 256);

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 256; ++i)
                    loud.setSample (c, i, noise (random));

            FilterRenderData heard (loud, 0, 256);
            f->process (heard);

            if (clear == byReset)
                f->reset();
            else if (clear == byPrepare)
                f->prepare (44100.0, 256, 2);

            // For byChannelCount nothing was called after the loud block. The filter has to notice
            // the new count from this one-channel buffer and clear itself inside process.
            juce::AudioBuffer<float> after (clear == byChannelCount ? 1 : 2, 256);
            after.clear();
            FilterRenderData silence (after, 0, 256);
            f->process (silence);

            for (int c = 0; c < after.getNumChannels(); ++c)
                EXPECT_EQ (after.getMagnitude (c, 0, 256), 0.0f) << "channel " << c;

            if (clear == byReset)
            {
                // Frames after a reset start from the cleared state as well.
                f->process (heard);
                // The loud buffer was filtered in place and then filtered again just now, so the
                // state is filled anew before this reset.
                f->reset();
                float frame[2] = { 0.0f, 0.0f };
                // A single frame is enough: a stage that still held a value would show it in the
                // first output.
                f->processFrame (frame, 2);
                EXPECT_EQ (frame[0], 0.0f);
                EXPECT_EQ (frame[1], 0.0f);
            }
        }
    }
}

//==============================================================================
/** Every type, mode and cutoff at every rate and block size: noise in, finite and bounded
    output, also while the cutoff jumps across the range between blocks. (The bound leaves room
    for the resonance of the phaser's 0.99 feedback; a filter that runs away passes it within
    a few hundred samples.)
*/
TEST (MultiChannelFilter, OutputStaysFiniteAtEveryRateBlockSizeAndCutoff)
{
    // Sizes below, at and above the 64 samples between update points, with 7 and 441 not fitting
    // that grid.
    const int blockSizes[] = { 1, 7, 64, 441, 512, 4096, 8192 };
    const double sampleRates[] = { 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 };
    // At 22050 Hz the four highest but 9000 Hz lie above half the rate, so the coefficients have
    // to be limited before they are computed.
    const double cutoffs[] = { 20.0, 1000.0, 9000.0, 15000.0, 17000.0, 20000.0 };

    std::mt19937 random (7);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);

    for (const auto& kind : allFilterKinds())
    {
        // A throwaway filter is made just to ask for the number of modes.
        const int numModes = kind.create()->getModeNames().size();

        for (const double sampleRate : sampleRates)
        {
            for (const int blockSize : blockSizes)
            {
                for (int mode = 0; mode < numModes; ++mode)
                {
                    SCOPED_TRACE (juce::String (kind.id) + " mode " + juce::String (mode) + " at "
                                  + juce::String (sampleRate) + " Hz, blocks of " + juce::String (blockSize));

                    auto f = kind.create();
                    f->setType (mode);
                    f->prepare (sampleRate, blockSize, 2);
                    f->setQ (9.999);
                    f->setGain (18.0);
                    // Without smoothing each cutoff takes effect at once, the hardest change for
                    // the state a filter carries over.
                    f->setSmoothing (0.0);

                    juce::AudioBuffer<float> b (2, blockSize);
                    // About 6000 samples for each cutoff: 6000 blocks of 1 or 13 of 441. For 4096
                    // and 8192 the division gives 1 and 0, so the minimum of two blocks applies
                    // and the state is carried over at least once.
                    const int blocksPerCutoff = juce::jmax (2, 6000 / blockSize);
                    float peak = 0.0f;
                    bool finite = true;

                    for (const double cutoff : cutoffs)
                    {
                        f->setFrequency (cutoff);

                        // Rendering stops after the first bad block, so the message below names
                        // the cutoff at which it happened.
                        for (int block = 0; block < blocksPerCutoff && finite; ++block)
                        {
                            for (int c = 0; c < 2; ++c)
                                for (int i = 0; i < blockSize; ++i)
                                    b.setSample (c, i, noise (random));

                            FilterRenderData r (b, 0, blockSize);
                            f->process (r);

                            for (int c = 0; c < 2; ++c)
                                for (int i = 0; i < blockSize; ++i)
                                {
                                    const auto y = b.getSample (c, i);
                                    // Kept apart from the peak because jmax compares with "less
                                    // than", which is false for NaN: the peak would stay as it was
                                    // and hide the bad sample.
                                    finite = finite && std::isfinite (y);
                                    peak = juce::jmax (peak, std::abs (y));
                                }
                        }

                        ASSERT_TRUE (finite) << "at " << cutoff << " Hz";
                        ASSERT_LT (peak, 1.0e5f) << "at " << cutoff << " Hz";
                    }
                }
            }
        }
    }
}

/** The phaser at its highest Q over half a minute of noise: its feedback must stay below 1,
    or the six stages, which pass every frequency at full level, make the loop grow until it
    runs out of range (at a feedback of 1.0002 that takes about 20 s, longer than the test
    above renders).
*/
TEST (MultiChannelFilter, ThePhaserStaysBoundedAtItsHighestQOverHalfAMinute)
{
    using Phaser = MultiChannelFilter<PhaseAllpassSubType>;
    constexpr int blockSize = 512;

    std::mt19937 random (11);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    // 65536 samples are exactly 128 blocks of 512. The noise is made once, so all rates and
    // cutoffs hear the same signal.
    juce::AudioBuffer<float> input (2, 1 << 16);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < input.getNumSamples(); ++i)
            input.setSample (c, i, noise (random));

    for (const double sampleRate : { 22050.0, 44100.0 })
    {
        for (const double cutoff : { 20.0, 1000.0, 9000.0 })
        {
            SCOPED_TRACE (juce::String (cutoff) + " Hz at " + juce::String (sampleRate) + " Hz");

            Phaser f;
            f.setType (0);
            f.prepare (sampleRate, blockSize, 2);
            f.setQ (9.999);
            f.setFrequency (cutoff);

            juce::AudioBuffer<float> b (2, blockSize);
            // Half a minute is 2583 blocks at 44100 Hz and 1291 at 22050 Hz; the remainder is
            // dropped.
            const auto numBlocks = (int) (30.0 * sampleRate) / blockSize;
            float peak = 0.0f;

            for (int block = 0; block < numBlocks; ++block)
            {
                // Block 128 starts at 0 again. Because the length is a multiple of the block size,
                // a copy never runs past the end of the input.
                const auto start = (block * blockSize) % input.getNumSamples();

                for (int c = 0; c < 2; ++c)
                    b.copyFrom (c, 0, input, c, start, blockSize);

                FilterRenderData r (b, 0, blockSize);
                f.process (r);
                peak = juce::jmax (peak, b.getMagnitude (0, blockSize));
            }

            EXPECT_TRUE (std::isfinite (peak));
            // A loop that passes every frequency at full level with a feedback of 0.99 raises a
            // steady tone by at most 1 / (1 - 0.99) = 100, while a growing loop would go past any
            // bound in time.
            EXPECT_LT (peak, 100.0f);
        }
    }
}

TEST (MultiChannelFilter, FrameOutputStaysFiniteAtLowRates)
{
    for (const auto& kind : allFilterKinds())
    {
        const int numModes = kind.create()->getModeNames().size();

        for (const double sampleRate : { 22050.0, 32000.0 })
        {
            for (int mode = 0; mode < numModes; ++mode)
            {
                SCOPED_TRACE (juce::String (kind.id) + " mode " + juce::String (mode) + " at " + juce::String (sampleRate));

                auto f = kind.create();
                f->setType (mode);
                f->prepare (sampleRate, 1, 2);
                f->setQ (9.999);
                // Above half of both rates, which are 11025 and 16000 Hz.
                f->setFrequency (17000.0);

                float peak = 0.0f;

                // 20000 frames contain more than 300 update points, so the coefficients are
                // refreshed many times while the state keeps running.
                for (int i = 0; i < 20000; ++i)
                {
                    // Pulse patterns of 7 and 5 frames, different in each channel. Their hard
                    // edges and uneven halves feed the filter high frequencies and a constant part
                    // together, without random numbers.
                    float frame[2] = { (i % 7) < 3 ? 1.0f : -1.0f, (i % 5) < 2 ? 0.5f : -0.5f };
                    f->processFrame (frame, 2);
                    // Stops at the first bad frame, before its value goes into the peak, where a
                    // NaN could be lost.
                    ASSERT_TRUE (std::isfinite (frame[0]) && std::isfinite (frame[1])) << "frame " << i;
                    peak = juce::jmax (peak, std::abs (frame[0]), std::abs (frame[1]));
                }

                EXPECT_LT (peak, 1.0e5f);
            }
        }
    }
}

//==============================================================================
TEST (MultiChannelFilter, DisplayCurvesFollowTheModeMaps)
{
    using T = BiquadCoefficients::DisplayType;

    // The position in types is the mode number. Lists longer than the subtype's mode names also
    // cover a mode outside the list.
    struct Case { const char* id; FilterCreator create; std::vector<T> types; };

    // ring_mod, allpass and ladder have one mode each, so their second entry is the fallback, the
    // Butterworth low pass. one_pole is missing because its curve is a function and not a set of
    // coefficients; the next test covers it.
    const Case cases[] = {
        { "moog", creatorOf<MoogFilterSubType>(), { T::lowPassButterworth, T::lowPass, T::lowPassTwoStages } },
        { "biquad", creatorOf<StaticBiquadSubType>(), { T::lowPassButterworth, T::highPass, T::lowShelf, T::highShelf, T::peak, T::lowPass } },
        { "svf", creatorOf<StateVariableFilterSubType>(), { T::lowPass, T::highPass, T::bandPassButterworth, T::bandPassButterworth, T::allPass } },
        { "svf_eq", creatorOf<StateVariableEqSubType>(), { T::lowPass, T::highPass, T::lowShelf, T::highShelf, T::peak } },
        { "linkwitzriley", creatorOf<LinkwitzRiley>(), { T::lowPassButterworth, T::highPass, T::allPass } },
        { "ring_mod", creatorOf<RingmodFilterSubType>(), { T::allPass, T::lowPassButterworth } },
        { "allpass", creatorOf<PhaseAllpassSubType>(), { T::allPass, T::lowPassButterworth } },
        { "ladder", creatorOf<LadderSubType>(), { T::lowPassTwoStages, T::lowPassButterworth } },
    };

    for (const auto& c : cases)
    {
        auto f = c.create();
        // No block is processed in this test, so the curve has to follow the values that were set
        // and not wait for a ramp.
        f->prepare (48000.0, 64, 2);
        f->setFrequency (2000.0);
        f->setQ (2.0);
        f->setGain (6.0);

        for (int mode = 0; mode < (int) c.types.size(); ++mode)
        {
            SCOPED_TRACE (juce::String (c.id) + " mode " + juce::String (mode));
            f->setType (mode);

            // The gain goes in as a factor: 6 dB is about 1.995.
            const auto expected = BiquadCoefficients::makeDisplay (c.types[(size_t) mode], 48000.0, 2000.0, 2.0,
                                                                   MultiChannelFilter<LadderSubType>::decibelsToGainFactor (6.0));
            const auto actual = f->getDisplayCoefficients();
            EXPECT_EQ (actual.numStages, expected.numStages);

            // JUCE stores a second-order section as five numbers, already divided by the sixth.
            for (int i = 0; i < 5; ++i)
                EXPECT_FLOAT_EQ (actual.coefficients.coefficients[i], expected.coefficients.coefficients[i]);
        }
    }

    // A new filter's mode (-1) shows the Butterworth low pass.
    MultiChannelFilter<StateVariableEqSubType> fresh;
    EXPECT_EQ (fresh.getDisplayCoefficients().numStages, 1);
}

TEST (MultiChannelFilter, OnePoleDisplayIsAMagnitudeFunction)
{
    for (const int mode : { 0, 1 })
    {
        MultiChannelFilter<SimpleOnePoleSubType> f;
        f.setType (mode);
        f.prepare (40000.0, 64, 1);
        f.setFrequency (1000.0);

        // With no stages there are no biquad coefficients to draw from, and getMagnitude has to
        // use the function.
        const auto d = f.getDisplayCoefficients();
        EXPECT_EQ (d.numStages, 0);
        ASSERT_NE (d.customFunction, nullptr);

        const double r = 1.0 / std::sqrt (2.0);   // at the cutoff, 0.025 of the rate
        // The argument is the frequency divided by the sample rate: 1000 / 40000 = 0.025. The
        // high-pass curve is drawn as 1 minus the low pass, so at the cutoff it shows 0.293 and
        // not 0.707.
        EXPECT_NEAR (d.getMagnitude (0.025), mode == 0 ? r : 1.0 - r, 1e-6);
    }
}

TEST (MultiChannelFilter, DisplayStaysFiniteAboveHalfTheRate)
{
    for (const auto& kind : allFilterKinds())
    {
        auto f = kind.create();
        f->prepare (22050.0, 64, 2);
        // Half the rate is 11025 Hz, so the frequency that was set cannot be used for the
        // coefficients as it is.
        f->setFrequency (15000.0);

        for (int mode = 0; mode < f->getModeNames().size(); ++mode)
        {
            f->setType (mode);
            const auto d = f->getDisplayCoefficients();

            for (auto c : d.coefficients.coefficients)
                EXPECT_TRUE (std::isfinite (c)) << kind.id << " mode " << mode;

            // The coefficients alone would not cover the one-pole type, whose curve comes from its
            // function. 0.1 of the rate is 2205 Hz.
            EXPECT_TRUE (std::isfinite (d.getMagnitude (0.1))) << kind.id << " mode " << mode;
        }
    }
}

TEST (MultiChannelFilter, PeakAtSilenceGainStaysFinite)
{
    // A peak at the factor 0 would divide by zero: it becomes a notch.
    FilterOf<StaticBiquadSubType> wrapped;
    wrapped.setType (4);
    wrapped.prepare (44100.0, 512, 1);
    // -120 dB becomes a factor of exactly 0. The cutoff stays at 1000 Hz, where the notch must be
    // deep, while 8000 Hz has to pass almost unchanged.
    wrapped.setGain (-120.0);
    EXPECT_LT (measureGainAt (wrapped, 44100.0, 1000.0), -40.0);
    EXPECT_NEAR (measureGainAt (wrapped, 44100.0, 8000.0), 0.0, 1.0);
}

//==============================================================================
/** The coefficients the biquad computes for its mode from the values it last used. */
juce::IIRCoefficients referenceBiquadCoefficients (int mode, const MultiChannelFilter<StaticBiquadSubType>& f)
{
    constexpr double butterworthQ = 0.70710678118654752440;
    const double sr = f.getSampleRate();
    // The current frequency can be higher than the coefficients allow, such as 12000 Hz at a rate
    // of 22050, so the reference has to apply the same limit as the filter.
    const double hz = juce::jmin (f.getCurrentFrequency(), MultiChannelFilter<StaticBiquadSubType>::getHighestFrequency (sr));
    const double q = f.getCurrentQ(), g = f.getCurrentGain();

    switch (mode)
    {
        // The plain low and high pass ignore the Q that was set and use the Butterworth value,
        // while mode 5 is the low pass that follows it.
        case 0:  return BiquadCoefficients::lowPass (sr, hz, butterworthQ);
        case 1:  return BiquadCoefficients::highPass (sr, hz, butterworthQ);
        case 2:  return BiquadCoefficients::lowShelf (sr, hz, q, g);
        case 3:  return BiquadCoefficients::highShelf (sr, hz, q, g);
        case 4:  return BiquadCoefficients::peak (sr, hz, q, g);
        default: return BiquadCoefficients::lowPass (sr, hz, q);
    }
}

TEST (MultiChannelFilter, BiquadMatchesOneReferenceFilterPerChannel)
{
    // The biquad runs its channels in pairs through one loop; juce::IIRFilter, one per channel
    // with the same coefficients, is the reference. Odd channel counts leave a single channel
    // after the pairs; a frequency change halfway makes the coefficients ramp.
    struct Case { double sampleRate; int blockSize; int numChannels; double frequency; double nextFrequency; };

    // 1, 3 and 5 channels leave a single one after the pairs, and 16 is the most the filter
    // handles. The frequencies go up as well as down, and some are close to or above half the
    // rate.
    const Case cases[] = {
        { 22050.0, 1, 1, 1000.0, 9000.0 },
        { 44100.0, 7, 2, 200.0, 3000.0 },
        { 48000.0, 64, 3, 1000.0, 20000.0 },
        { 96000.0, 441, 5, 15000.0, 60.0 },
        { 192000.0, 512, 16, 20.0, 5000.0 },
        { 22050.0, 4096, 4, 12000.0, 2000.0 },
    };

    for (int mode = 0; mode < 6; ++mode)
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE ("mode " + juce::String (mode) + ", " + juce::String (c.sampleRate) + " Hz, blocks of "
                          + juce::String (c.blockSize) + ", " + juce::String (c.numChannels) + " channels");

            MultiChannelFilter<StaticBiquadSubType> f;
            f.setType (mode);
            f.setFrequency (c.frequency);
            f.setQ (2.5);
            f.setGain (6.0);
            f.prepare (c.sampleRate, c.blockSize, c.numChannels);

            // An IIRFilter remembers its past samples, so each channel needs its own.
            std::vector<juce::IIRFilter> reference ((size_t) c.numChannels);
            juce::AudioBuffer<float> ours (c.numChannels, c.blockSize), theirs (c.numChannels, c.blockSize);
            std::mt19937 random (7u + (unsigned) mode);
            std::uniform_real_distribution<float> noise (-1.0f, 1.0f);

            // At least 8 blocks, so that several run before and after the change even at 4096
            // samples; with blocks of 1 it is 8192.
            const int numBlocks = juce::jmax (8, 8192 / c.blockSize);
            float largestError = 0.0f;

            for (int block = 0; block < numBlocks; ++block)
            {
                if (block == numBlocks / 2)
                    f.setFrequency (c.nextFrequency);

                for (int ch = 0; ch < c.numChannels; ++ch)
                    for (int i = 0; i < c.blockSize; ++i)
                        ours.setSample (ch, i, noise (random));

                // Has to come before process, which overwrites its input.
                theirs.makeCopyOf (ours, true);

                FilterRenderData r (ours, 0, c.blockSize);
                f.process (r);

                // Read after process, when the current values are those this block used. One set
                // serves the whole block, so the comparison holds only if the filter updates its
                // coefficients once per process call, however long the block is.
                const auto coefficients = referenceBiquadCoefficients (mode, f);

                for (int ch = 0; ch < c.numChannels; ++ch)
                {
                    // Setting coefficients leaves the filter's memory alone, so the reference
                    // carries its state through the ramp as the engine does.
                    reference[(size_t) ch].setCoefficients (coefficients);
                    reference[(size_t) ch].processSamples (theirs.getWritePointer (ch), c.blockSize);

                    for (int i = 0; i < c.blockSize; ++i)
                        largestError = juce::jmax (largestError, std::abs (ours.getSample (ch, i) - theirs.getSample (ch, i)));
                }
            }

            EXPECT_LE (largestError, 1.0e-5f);
        }
    }
}

TEST (MultiChannelFilter, BiquadFramesMatchOneReferenceFilterPerChannel)
{
    for (int mode = 0; mode < 6; ++mode)
    {
        SCOPED_TRACE ("mode " + juce::String (mode));

        // Three channels make one pair and a single one, so both paths of the channel loop run in
        // each frame.
        constexpr int numChannels = 3;
        MultiChannelFilter<StaticBiquadSubType> f;
        f.setType (mode);
        f.setFrequency (2500.0);
        f.setQ (0.8);
        f.setGain (-9.0);
        f.prepare (44100.0, 64, numChannels);

        juce::IIRFilter reference[numChannels];
        std::mt19937 random (11u);
        std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
        float largestError = 0.0f;

        for (int i = 0; i < 2000; ++i)
        {
            float frame[numChannels];

            for (auto& x : frame)
                x = noise (random);

            float expected[numChannels];
            // The frame is filtered in place, so the reference needs its own copy of the input
            // first.
            std::copy (frame, frame + numChannels, expected);

            f.processFrame (frame, numChannels);

            for (int ch = 0; ch < numChannels; ++ch)
            {
                // Taken after the frame was processed: before the first one, the current values
                // need not be those that were set.
                reference[ch].setCoefficients (referenceBiquadCoefficients (mode, f));
                expected[ch] = reference[ch].processSingleSampleRaw (expected[ch]);
                largestError = juce::jmax (largestError, std::abs (frame[ch] - expected[ch]));
            }
        }

        EXPECT_LE (largestError, 1.0e-5f);
    }
}

} // namespace kobu::filter_tests
