// The built-in script DSP modules, driven directly through their module interface.

#include "scripting/dsp/modules/AdditiveSynthesiser.h"
#include "scripting/dsp/modules/Allpass.h"
#include "scripting/dsp/modules/Biquad.h"
#include "scripting/dsp/modules/Delay.h"
#include "scripting/dsp/modules/GlitchCreator.h"
#include "scripting/dsp/modules/MidSideEncoder.h"
#include "scripting/dsp/modules/NoiseGenerator.h"
#include "scripting/dsp/modules/PeakMeter.h"
#include "scripting/dsp/modules/SignalSmoother.h"
#include "scripting/dsp/modules/SineGenerator.h"
#include "scripting/dsp/modules/SmoothedGainer.h"
#include "scripting/dsp/modules/StereoWidener.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace kobu::test
{

using namespace ScriptingDsp;

namespace
{
    /** A block of channels for a module: owned samples and the pointer table. */
    struct Block
    {
        // The pointer table is filled after all channels have their final size, since resizing a
        // vector could move its samples. Returning a block by value is fine because a move keeps
        // the sample storage, but a copied block would still point at the samples of its source.
        Block (int numChannels, int numSamples, float value = 0.0f)
            : data ((size_t) numChannels, std::vector<float> ((size_t) numSamples, value))
        {
            for (auto& c : data)
                pointers.push_back (c.data());
        }

        void process (DspBaseObject& m)     { m.processBlock (pointers.data(), (int) data.size(), size()); }
        // Takes the length from the first channel, so a block needs at least one.
        int size() const                    { return (int) data[0].size(); }
        float& at (int c, int i)            { return data[(size_t) c][(size_t) i]; }

        std::vector<std::vector<float>> data;
        std::vector<float*> pointers;
    };

    /** A ramp 1, 2, 3 ... (times the factor) in every channel. */
    Block rampBlock (int numChannels, int numSamples, float factor = 1.0f)
    {
        Block b (numChannels, numSamples);

        // Channel c is also scaled by c + 1: with factor 1 the left channel holds 1, 2, 3 and the
        // right one 2, 4, 6. Tests rely on this to notice swapped or mixed channels.
        for (int c = 0; c < numChannels; ++c)
            for (int i = 0; i < numSamples; ++i)
                b.at (c, i) = (float) (i + 1) * factor * (float) (c + 1);

        return b;
    }

    // NaN and both infinities count as not finite, so one broken sample in any channel is enough
    // for false.
    bool allFinite (const Block& b)
    {
        for (const auto& c : b.data)
            for (auto v : c)
                if (! std::isfinite (v))
                    return false;

        return true;
    }
}

//==============================================================================
TEST (ScriptDspBiquad, StartsWithTheLowPassAt20kHzAndPassesAudioUntilAParameterIsSet)
{
    Biquad b;
    const auto& c = b.getCoefficients().coefficients;
    // JUCE stores three feed-forward values, then two feedback values, all divided by the leading
    // one. This set passes a constant signal at gain 1: the first three add up to 3.25298, and so
    // does 1 + 1.59130 + 0.66168.
    const float expected[] = { 0.81324392f, 1.62648785f, 0.81324392f, 1.59130049f, 0.66167521f };

    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR (c[i], expected[i], 1.0e-6f) << "coefficient " << i;

    // Preparing alone does not start the filtering: the output must equal the input exactly,
    // although the coefficients above are already set.
    b.prepareToPlay (44100.0, 64);
    auto block = rampBlock (2, 64);
    const auto input = block.data;
    block.process (b);
    EXPECT_EQ (block.data, input);

    // The first parameter set switches the filter on. The block still holds the unchanged input,
    // so the comparison below shows the effect of this second pass alone.
    b.setParameter (Biquad::Frequency, 100.0f);
    block.process (b);
    EXPECT_NE (block.data, input);
}

TEST (ScriptDspBiquad, ANewSampleRateKeepsTheCoefficientsUntilTheNextParameter)
{
    Biquad b;
    b.prepareToPlay (44100.0, 64);
    b.setParameter (Biquad::Frequency, 1000.0f);
    // The new rate is stored but the coefficients are not recalculated, so they still match a
    // 44100 Hz design.
    b.prepareToPlay (96000.0, 64);

    const auto old = juce::IIRCoefficients::makeLowPass (44100.0, 1000.0);

    for (int i = 0; i < 5; ++i)
        EXPECT_FLOAT_EQ (b.getCoefficients().coefficients[i], old.coefficients[i]) << "coefficient " << i;

    // Setting Q serves as the trigger for recalculating at 96000 Hz. The low pass itself ignores
    // the value, as the expected set is made with JUCE's default Q and not with 1.
    b.setParameter (Biquad::Q, 1.0f);
    const auto atNewRate = juce::IIRCoefficients::makeLowPass (96000.0, 1000.0);

    for (int i = 0; i < 5; ++i)
        EXPECT_FLOAT_EQ (b.getCoefficients().coefficients[i], atNewRate.coefficients[i]) << "coefficient " << i;
}

TEST (ScriptDspBiquad, ShelfAndPeakModesStayFiniteForGainsAtOrBelowZero)
{
    struct Case { int mode; float gain; };
    // JUCE's shelf and peak formulas take the square root of the gain factor, which is NaN for a
    // negative one, and the peak formula also divides by that root, which fails at zero. The
    // module has to limit the gain before it gets there.
    const Case cases[] = { { 2, 0.0f }, { 3, 0.0f }, { 4, 0.0f }, { 2, -1.0f }, { 3, -3.0f }, { 4, -0.5f } };

    for (const auto& c : cases)
    {
        Biquad b;
        b.prepareToPlay (44100.0, 256);
        b.setParameter (Biquad::Mode, (float) c.mode);
        b.setParameter (Biquad::Gain, c.gain);

        for (auto v : b.getCoefficients().coefficients)
            EXPECT_TRUE (std::isfinite (v)) << "mode " << c.mode << " gain " << c.gain;

        // Finite coefficients could still belong to an unstable filter, so 256 samples are run
        // through it as well. The small factor keeps the input at 0.512 or below.
        auto block = rampBlock (2, 256, 0.001f);
        block.process (b);
        EXPECT_TRUE (allFinite (block)) << "mode " << c.mode << " gain " << c.gain;
        // The limit applies to the calculation alone: reading the parameter gives back the value
        // that was set.
        EXPECT_EQ (b.getParameter (Biquad::Gain), c.gain);
    }
}

TEST (ScriptDspBiquad, AnUnknownModeKeepsTheCoefficientsAndParametersReadBack)
{
    Biquad b;
    b.prepareToPlay (44100.0, 64);
    b.setParameter (Biquad::Frequency, 2000.0f);
    // A copy, not a reference, as the later checks compare it with the module's current values.
    const auto before = b.getCoefficients();

    b.setParameter (Biquad::Mode, 7.0f);

    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (b.getCoefficients().coefficients[i], before.coefficients[i]);

    EXPECT_EQ (b.getParameter (Biquad::Frequency), 2000.0f);
    EXPECT_EQ (b.getParameter (Biquad::Mode), 7.0f);
    // An index that belongs to no parameter reads as -1.
    EXPECT_EQ (b.getParameter (9), -1.0f);

    // The mode is stored as a whole number, so 200.5 reads back as 200. It is still no known mode,
    // and the coefficients stay as they were.
    b.setParameter (Biquad::Mode, 200.5f);
    EXPECT_EQ (b.getParameter (Biquad::Mode), 200.0f);

    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (b.getCoefficients().coefficients[i], before.coefficients[i]);

    // Truncated toward zero: 1.9 is the high pass.
    b.setParameter (Biquad::Mode, 1.9f);
    EXPECT_EQ (b.getParameter (Biquad::Mode), 1.0f);
    // The 2000 Hz set at the start must have survived both unknown modes for this design to match.
    const auto highPass = juce::IIRCoefficients::makeHighPass (44100.0, 2000.0);

    for (int i = 0; i < 5; ++i)
        EXPECT_FLOAT_EQ (b.getCoefficients().coefficients[i], highPass.coefficients[i]) << "coefficient " << i;
}

//==============================================================================
TEST (ScriptDspAllpass, CoefficientZeroDelaysByOneSampleAndOtherChannelCountsStayUnchanged)
{
    Allpass a;
    a.prepareToPlay (44100.0, 8);

    auto mono = rampBlock (1, 8);
    mono.process (a);
    // With the coefficient at 0 each output is the previous input, and the first one comes from
    // the empty state, so the final 8 of the ramp stays inside the filter.
    EXPECT_EQ (mono.data[0], (std::vector<float> { 0, 1, 2, 3, 4, 5, 6, 7 }));

    // Three channels are not supported, and the block must come back untouched instead of being
    // filtered in part.
    auto three = rampBlock (3, 8);
    const auto input = three.data;
    three.process (a);
    EXPECT_EQ (three.data, input);
}

TEST (ScriptDspAllpass, CoefficientsAreLimitedTo0999AndNegativeOnesAreUsedAsGiven)
{
    struct Case { float parameter; float used; };
    // The upper limit of 0.999 keeps the coefficient below 1, where the feedback would stop
    // fading. A negative value such as -0.7 passes through as it is.
    const Case cases[] = { { 5.0f, 0.999f }, { 0.5f, 0.5f }, { -0.7f, -0.7f } };

    for (const auto& c : cases)
    {
        Allpass a;
        a.prepareToPlay (44100.0, 16);
        a.setParameter (Allpass::DelayLeft, c.parameter);

        auto block = rampBlock (1, 16);
        auto expected = block.data[0];
        // Starts at zero like the state of a fresh module; otherwise the two results would differ
        // from the first sample on.
        float state = 0.0f;
        // Runs the module's own channel routine on a copy with the coefficient expected after
        // limiting. Both sides then do the same arithmetic, so the samples can be compared
        // exactly.
        Allpass::processChannel (expected.data(), 16, state, c.used);

        block.process (a);
        EXPECT_EQ (block.data[0], expected) << "coefficient " << c.parameter;
        // Reads back the value as given, 5 and not 0.999.
        EXPECT_EQ (a.getParameter (Allpass::DelayLeft), c.parameter);
    }
}

//==============================================================================
TEST (ScriptDspMidSideEncoder, WidthOneKeepsTheSignalZeroMakesMidAndMonoStaysUnchanged)
{
    // Used without prepareToPlay and with its default width, which has to be 1 for the first half
    // of the test.
    MidSideEncoder m;

    auto stereo = rampBlock (2, 16);
    const auto input = stereo.data;
    stereo.process (m);

    for (int i = 0; i < 16; ++i)
    {
        EXPECT_FLOAT_EQ (stereo.at (0, i), input[0][(size_t) i]);
        EXPECT_FLOAT_EQ (stereo.at (1, i), input[1][(size_t) i]);
    }

    m.setParameter (MidSideEncoder::Width, 0.0f);
    // Puts the original samples back. The sizes are equal, so the channels keep their storage and
    // the pointer table stays valid.
    stereo.data = input;
    stereo.process (m);

    for (int i = 0; i < 16; ++i)
    {
        // For the first sample this is 0.5 * (1 + 2) = 1.5, a value neither input has, so a
        // channel that was merely copied would be noticed.
        const auto mid = 0.5f * (input[0][(size_t) i] + input[1][(size_t) i]);
        EXPECT_FLOAT_EQ (stereo.at (0, i), mid);
        EXPECT_FLOAT_EQ (stereo.at (1, i), mid);
    }

    auto mono = rampBlock (1, 16);
    const auto monoInput = mono.data;
    mono.process (m);
    EXPECT_EQ (mono.data, monoInput);
}

//==============================================================================
TEST (ScriptDspStereoWidener, AmountZeroAndWidthOneDelayBothChannelsByThreeSamples)
{
    StereoWidener w;
    w.prepareToPlay (44100.0, 32);
    // The pseudo stereo amount is left at its default, so what remains is the constant delay of
    // the filters.
    w.setParameter (StereoWidener::Width, 1.0f);
    EXPECT_EQ (w.getParameter (StereoWidener::Width), 1.0f);

    auto block = rampBlock (2, 32);
    const auto input = block.data;
    block.process (w);

    // Outputs 0 to 2 come from the empty delay and are zero; output 3 is input 0, which is 1 on
    // the left and 2 on the right.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 32; ++i)
            EXPECT_FLOAT_EQ (block.at (c, i), i < 3 ? 0.0f : input[(size_t) c][(size_t) i - 3]) << c << " " << i;
}

TEST (ScriptDspStereoWidener, AChannelWithANaNIsClearedBeforeFiltering)
{
    StereoWidener w;
    w.prepareToPlay (44100.0, 32);
    w.setParameter (StereoWidener::PseudoStereoAmount, 1.0f);

    auto block = rampBlock (2, 32);
    // One bad sample is enough: in a filter with feedback a NaN would come back in all later
    // output. The whole channel is therefore cleared before it reaches the filters.
    block.at (0, 7) = std::numeric_limits<float>::quiet_NaN();
    block.process (w);
    EXPECT_TRUE (allFinite (block));

    // The NaN left nothing in the filter states.
    Block silence (2, 32);
    // The second block has no NaN of its own, so one found here could only come from state kept
    // after the first block.
    silence.process (w);

    for (int i = 0; i < 32; ++i)
        EXPECT_TRUE (std::isfinite (silence.at (0, i)) && std::isfinite (silence.at (1, i)));
}

//==============================================================================
TEST (ScriptDspPeakMeter, FullScaleThenSilenceDecaysTo03PerReferenceBlock)
{
    PeakMeter p;
    p.prepareToPlay (44100.0, 512);

    Block loud (2, 512, 1.0f);
    // One lower sample does not change the right peak, as the other 511 are still at full scale.
    // That is why the right channel also decays to 0.3 below.
    loud.at (1, 0) = 0.5f;
    loud.process (p);
    EXPECT_FLOAT_EQ (p.getParameter (PeakMeter::PeakLevelLeft), 1.0f);
    EXPECT_FLOAT_EQ (p.getParameter (PeakMeter::RMSLevelLeft), 1.0f);

    Block silence (2, 512);
    silence.process (p);
    // One silent block of 512 samples at 44100 Hz takes the peak from 1 to 0.3 and the RMS level
    // from 1 to 0.5, so the two fall at different speeds.
    EXPECT_NEAR (p.getParameter (PeakMeter::PeakLevelLeft), 0.3f, 1.0e-5f);
    EXPECT_NEAR (p.getParameter (PeakMeter::RMSLevelLeft), 0.5f, 1.0e-5f);
    EXPECT_NEAR (p.getParameter (PeakMeter::PeakLevelRight), 0.3f, 1.0e-5f);
}

TEST (ScriptDspPeakMeter, MonoLeavesTheRightLevelsAndTheAudioAlone)
{
    PeakMeter p;
    p.prepareToPlay (48000.0, 256);

    // The negative signal must show as 0.8, since the peak is taken from the magnitude.
    Block mono (1, 256, -0.8f);
    mono.process (p);
    EXPECT_FLOAT_EQ (p.getParameter (PeakMeter::PeakLevelLeft), 0.8f);
    // A mono block has no right channel to measure, so the right levels stay at their starting
    // value of 0.
    EXPECT_EQ (p.getParameter (PeakMeter::PeakLevelRight), 0.0f);
    EXPECT_EQ (p.getParameter (PeakMeter::RMSLevelRight), 0.0f);
    EXPECT_EQ (mono.at (0, 10), -0.8f);
}

//==============================================================================
TEST (ScriptDspGlitchCreator, SwitchedOffItLeavesTheAudioUnchanged)
{
    GlitchCreator g;
    EXPECT_TRUE (g.isEnabled()) << "on when made";
    EXPECT_EQ (g.getParameter (GlitchCreator::EnableGlitches), -1.0f);

    // Has to come before the loop, because a new module is already switched on.
    g.setParameter (GlitchCreator::EnableGlitches, 0.0f);
    EXPECT_FALSE (g.isEnabled());

    for (int n = 0; n < 2000; ++n)
    {
        auto block = rampBlock (2, 16);
        const auto input = block.data;
        block.process (g);
        // Asserts instead of expecting, so the loop ends at the first damaged block and does not
        // report thousands.
        ASSERT_EQ (block.data, input) << "block " << n;
    }
}

TEST (ScriptDspGlitchCreator, WhenSwitchedOnItDamagesBlocksNowAndThen)
{
    GlitchCreator g;
    g.setParameter (GlitchCreator::EnableGlitches, 1.0f);
    EXPECT_TRUE (g.isEnabled());

    int damaged = 0;

    // At 3.2 % per channel, 2000 stereo blocks without any damage are practically impossible.
    for (int n = 0; n < 2000; ++n)
    {
        auto block = rampBlock (2, 16, 0.001f);
        const auto input = block.data;
        block.process (g);
        // Counts blocks, not channels: damage to one or both channels of a block adds 1. With
        // independent chances the probability of none in 4000 channels is 0.968^4000, about
        // e^-130.
        damaged += block.data != input ? 1 : 0;
    }

    EXPECT_GT (damaged, 0);
}

//==============================================================================
TEST (ScriptDspSineGenerator, Frequency441At44100RepeatsEvery100Samples)
{
    SineGenerator s;
    s.prepareToPlay (44100.0, 512);
    s.setParameter (SineGenerator::Frequency, 441.0f);

    Block block (1, 512);
    block.process (s);

    // One period is 44100 / 441 = 100 samples, so sample 25 is a quarter of the way through, where
    // the sine is 1.
    EXPECT_NEAR (block.at (0, 25), 1.0f, 1.0e-5f);

    // The bound keeps i + 100 inside the block, which leaves 412 pairs to compare.
    for (int i = 0; i + 100 < 512; ++i)
        EXPECT_NEAR (block.at (0, i), block.at (0, i + 100), 1.0e-4f) << i;

    s.setParameter (SineGenerator::Phase, 0.5f);
    // Writing this parameter is what restarts the wave, even with the value 0. The phase set
    // before it is in radians, so the next sample is sin(0.5).
    s.setParameter (SineGenerator::ResetPhase, 0.0f);
    Block restart (1, 4);
    restart.process (s);
    EXPECT_NEAR (restart.at (0, 0), std::sin (0.5f), 1.0e-6f);
}

TEST (ScriptDspSineGenerator, StereoAddsTheSineToTheLeftInputAndCopiesItToTheRight)
{
    SineGenerator s;
    s.prepareToPlay (44100.0, 64);

    // A second generator with the same defaults supplies the bare sine from a silent mono block.
    // It has its own phase, so running it does not move the one under test.
    SineGenerator reference;
    reference.prepareToPlay (44100.0, 64);
    Block sine (1, 64);
    sine.process (reference);

    auto block = rampBlock (2, 64, 0.01f);
    const auto input = block.data;
    block.process (s);

    // The right input (twice the left one here) is gone: both channels are left plus sine.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 64; ++i)
            EXPECT_FLOAT_EQ (block.at (c, i), input[0][(size_t) i] + sine.at (0, i)) << c << " " << i;
}

//==============================================================================
TEST (ScriptDspNoiseGenerator, MonoReplacesTheInputAndStereoAddsTheSameNoiseToBoth)
{
    NoiseGenerator n;
    n.prepareToPlay (44100.0, 256);

    // The input of 5 lies outside the noise range, so a sample that was added to instead of
    // replaced would fail the range check.
    Block mono (1, 256, 5.0f);
    mono.process (n);

    for (auto v : mono.data[0])
        EXPECT_TRUE (v >= -1.0f && v < 1.0f);

    auto stereo = rampBlock (2, 256);
    const auto input = stereo.data;
    stereo.process (n);
    bool changed = false;

    for (int i = 0; i < 256; ++i)
    {
        // Subtracting the input leaves the noise. The right ramp climbs to 512, where neighbouring
        // floats are roughly 0.00003 to 0.00006 apart, so the two differences can match only
        // within a tolerance.
        const auto left = stereo.at (0, i) - input[0][(size_t) i];
        const auto right = stereo.at (1, i) - input[1][(size_t) i];
        EXPECT_NEAR (left, right, 1.0e-4f) << i;
        changed = changed || left != 0.0f;
    }

    // Without this check a generator that adds nothing would pass, as both differences would be 0.
    EXPECT_TRUE (changed);
}

//==============================================================================
TEST (ScriptDspAdditiveSynthesiser, SilentWithoutTargetsAndApproachesTheFirstHarmonicsLevel)
{
    AdditiveSynthesiser a;
    a.prepareToPlay (44100.0, 1000);

    // The input is not zero, so silence at the output also shows that the synthesiser replaces the
    // channels and does not add to them.
    Block silence (2, 1000, 0.3f);
    silence.process (a);

    for (const auto& c : silence.data)
        for (auto v : c)
            ASSERT_EQ (v, 0.0f);

    a.setParameter (0, 1.0f);
    EXPECT_EQ (a.getParameter (0), 1.0f);
    // Index 6 is one past the six harmonics and reads as 0, unlike the biquad's -1 for an unknown
    // index.
    EXPECT_EQ (a.getParameter (6), 0.0f);

    // After 1000 samples the first harmonic's gain is 1 - 0.999^1000, about 63 %: the wave's
    // peaks over the next period reach it.
    Block first (2, 1000);
    first.process (a);
    Block next (2, 210);
    next.process (a);

    float peak = 0.0f;

    for (auto v : next.data[0])
        peak = std::max (peak, std::abs (v));

    // 1 - 0.999^1100 is about 0.667, the gain near the middle of the 210 samples. Over that
    // stretch it rises from about 0.632 to 0.702, which the tolerance of 0.05 covers wherever the
    // peak falls.
    EXPECT_NEAR (peak, 1.0f - std::pow (0.999f, 1100.0f), 0.05f);
    EXPECT_EQ (next.data[0], next.data[1]);
}

//==============================================================================
TEST (ScriptDspSmoothedGainer, FastModeRisesFromZeroAndSlowModeWithoutTimeAppliesTheGainAtOnce)
{
    SmoothedGainer g;
    g.prepareToPlay (44100.0, 64);

    Block ones (1, 64, 1.0f);
    ones.process (g);
    // The gain starts at 0 and moves towards 1, and its first step already applies to the first
    // sample, which is therefore 0.01 and not 0.
    EXPECT_NEAR (ones.at (0, 0), 0.0100f, 1.0e-5f);
    EXPECT_GT (ones.at (0, 63), ones.at (0, 0));

    g.setParameter (SmoothedGainer::FastMode, 0.0f);
    // Without a smoothing time the slow mode has nothing to ramp over, so the gain set next must
    // hold from the first sample, although the fast mode was still rising before.
    g.setParameter (SmoothedGainer::SmoothingTime, 0.0f);
    g.setParameter (SmoothedGainer::Gain, 0.25f);

    auto block = rampBlock (2, 64);
    const auto input = block.data;
    block.process (g);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 64; ++i)
            EXPECT_EQ (block.at (c, i), input[(size_t) c][(size_t) i] * 0.25f);

    // Four channels are more than the module handles, and it must leave them alone even with a
    // gain of 0.25 set.
    auto four = rampBlock (4, 8);
    const auto fourInput = four.data;
    four.process (g);
    EXPECT_EQ (four.data, fourInput);
}

TEST (ScriptDspSignalSmoother, TimeZeroKeepsTheAudioAndATimeSmoothsAStep)
{
    SignalSmoother s;
    s.prepareToPlay (44100.0, 64);

    auto block = rampBlock (2, 64);
    const auto input = block.data;
    // The smoothing time is 0 by default, so the samples must come through exactly.
    block.process (s);
    EXPECT_EQ (block.data, input);

    s.setParameter (0, 10.0f);
    // Written at index 0 and read at index 3: the module has one value and does not look at the
    // index.
    EXPECT_EQ (s.getParameter (3), 10.0f);

    Block step (1, 64, 1.0f);
    step.process (s);
    // The ramp before this ended at 64 and 128, yet smoothing has to begin near zero, so nothing
    // of that block may show in the first sample.
    EXPECT_GT (step.at (0, 0), 0.0f);
    EXPECT_LT (step.at (0, 0), 0.1f);
    EXPECT_GT (step.at (0, 63), step.at (0, 0));
}

//==============================================================================
TEST (ScriptDspDelay, TheDelayedSignalReplacesTheChannels)
{
    Delay d;
    d.prepareToPlay (44100.0, 256);
    d.setParameter (0, 10.0f);

    // The change crossfades over 1024 samples from the start.
    for (int n = 0; n < 8; ++n)
    {
        Block silence (2, 256);
        silence.process (d);
    }

    Block impulse (2, 256);
    impulse.at (0, 0) = 1.0f;
    // Another position and sign than on the left, so swapped channels would show: 5 + 10 puts it
    // at sample 15.
    impulse.at (1, 5) = -1.0f;
    impulse.process (d);

    for (int i = 0; i < 256; ++i)
    {
        // The check covers the whole block, so the undelayed impulse at sample 0 must be gone and
        // not just mixed with the delayed one.
        EXPECT_EQ (impulse.at (0, i), i == 10 ? 1.0f : 0.0f) << i;
        EXPECT_EQ (impulse.at (1, i), i == 15 ? -1.0f : 0.0f) << i;
    }
}

TEST (ScriptDspDelay, ParameterValuesBecomeDelaysFrom0To65535)
{
    struct Case { float value; int samples; };
    // Fractions are cut off and finite values limited to 0 to 65535, but infinity becomes 0 like
    // NaN and not the maximum. The value 3.0e9 does not fit an int, and such a conversion is
    // undefined in C++, so the limit must apply before it.
    const Case cases[] = { { 100000.0f, 65535 }, { 10.7f, 10 }, { -5.0f, 0 },
                           { std::numeric_limits<float>::quiet_NaN(), 0 },
                           { std::numeric_limits<float>::infinity(), 0 }, { 3.0e9f, 65535 } };

    for (const auto& c : cases)
        EXPECT_EQ (Delay::toDelaySamples (c.value), c.samples) << c.value;

    Delay d;
    d.setParameter (0, 100000.0f);
    // The parameter reads back as set; the limit of 65535 concerns the delay made from it.
    EXPECT_EQ (d.getParameter (0), 100000.0f);
}

//==============================================================================
TEST (ScriptDspConstants, ModulesWithoutConstantsAnswerEveryParameterIndexAsAnIntegerConstantAndNothingElse)
{
    // The additive synthesiser, the delay and the smoother publish no constants of their own:
    // asked for one, they give nothing by name, no float, text or buffer, and an integer only
    // for a parameter index (the index itself).
    struct Case
    {
        const char* name;
        std::unique_ptr<DspBaseObject> module;
    };

    Case cases[3];
    // The entries are filled one by one because a unique_ptr can be moved but not copied. For the
    // same reason the loop takes them by reference.
    cases[0] = { "additive_synth", std::make_unique<AdditiveSynthesiser>() };
    cases[1] = { "delay", std::make_unique<Delay>() };
    cases[2] = { "smoother", std::make_unique<SignalSmoother>() };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto& m = *c.module;
        const int numParameters = m.getNumParameters();

        EXPECT_EQ (m.getNumConstants(), 0);

        // Starts at 99 so that the 0 written by the call can be told from a length that was left
        // alone.
        size_t textLength = 99;
        EXPECT_EQ (m.getStringParameter (0, textLength), nullptr);
        EXPECT_EQ (textLength, 0u);

        // Here the opposite is expected: without a constant the name and its length must stay as
        // they were, so both start with values the call would not plausibly write.
        char name[DspBaseObject::maxNameBytes] = "untouched";
        int nameLength = -7;
        m.getIdForConstant (0, name, nameLength);
        EXPECT_STREQ (name, "untouched");
        EXPECT_EQ (nameLength, -7);

        float f = 0.0f;
        EXPECT_FALSE (m.getFloatConstant (0, f));

        char text[DspBaseObject::maxTextBytes] = {};
        size_t length = 0;
        EXPECT_FALSE (m.getTextConstant (0, text, length));

        float* data = nullptr;
        int size = 0;
        EXPECT_FALSE (m.getBufferConstant (0, data, size));

        // Covers both ends of the valid range and the first index beyond either end.
        for (const int index : { 0, numParameters - 1, numParameters, -1 })
        {
            // Differs from all indices tried, -1 included, so a failed call that still writes its
            // index would be caught below.
            int value = -100;
            const bool known = index >= 0 && index < numParameters;
            EXPECT_EQ (m.getIntConstant (index, value), known) << "index " << index;
            EXPECT_EQ (value, known ? index : -100) << "index " << index;
        }
    }

    // The additive synthesiser's six harmonics: 2 is a constant, 6 is not.
    AdditiveSynthesiser a;
    // Both calls share this variable, but the value is checked before the second one, which has to
    // fail.
    int value = 0;
    EXPECT_TRUE (a.getIntConstant (2, value));
    EXPECT_EQ (value, 2);
    EXPECT_FALSE (a.getIntConstant (6, value));
}

} // namespace kobu::test
