/*
 * Checks the gate, compressor and limiter of the dynamics kit frame by frame and in blocks:
 * settled gain, attack and release times, the limiter's delay, keyed processing, and behaviour on
 * bad samples and bad settings. Most table-driven tests go through one wrapper, which configures
 * the three processors alike and passes audio to the one selected by kind; the other tests build a
 * processor directly when they need a special call order. Samples are processed in place, so a
 * test writes a frame, processes it and reads the result from the same variables. The detectors
 * and the delay line keep state between calls, so setup ends with a reset before audio is fed.
 */
#include <gtest/gtest.h>

#include "nodegraph/dsp/SimpleDynamics.h"
#include "support/AllocationCounter.h"

#include <juce_core/juce_core.h>

#include <cmath>
#include <limits>
#include <vector>

namespace simple_dynamics_test
{

using chunkware_simple::SimpleComp;
using chunkware_simple::SimpleGate;
using chunkware_simple::SimpleLimit;

// Tags a table row or a wrapper with the processor it is about. The switches over it have no
// default case, so a compiler that warns about unhandled enumerators points at each place a new
// kind must be added.
enum class Kind
{
    Gate,
    Compressor,
    Limiter
};

// Gives the text for failure traces. The empty string after the switch is reached just for a value
// outside the enumerators.
const char* nameOf (Kind kind)
{
    switch (kind)
    {
        case Kind::Gate:        return "gate";
        case Kind::Compressor:  return "compressor";
        case Kind::Limiter:     return "limiter";
    }

    return "";
}

// Converts an amplitude ratio, hence the factor 20: 0.1 gives -20 dB. A gain of 0 gives minus
// infinity and a negative one NaN, so callers take the magnitude of a sample first.
double toDecibels (double gain)
{
    return 20.0 * std::log10 (gain);
}

// Inverse of toDecibels for finite levels: -20 dB gives 0.1, -6 dB about 0.501.
double fromDecibels (double dB)
{
    return std::pow (10.0, dB / 20.0);
}

const double sampleRates[] = { 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 };

/** One processor of the kit, chosen by kind, prepared the way its owners prepare it: sample rate
    first, then the times (so that the limiter's look-ahead follows the rate), then a reset.
*/
class Processor
{
public:
    // Sets up the three processors whatever the kind, so a test may reach into the matching member
    // directly. The ratio is given the usual way, 4 for 4:1, and the times are in milliseconds.
    Processor (Kind k, double sampleRate, double thresholdDb, double ratio = 1.0,
               double attackMs = 10.0, double releaseMs = 50.0)
        : kind (k)
    {
        gate.setSampleRate (sampleRate);
        comp.setSampleRate (sampleRate);
        limiter.setSampleRate (sampleRate);

        gate.setThreshold (thresholdDb);
        comp.setThreshold (thresholdDb);
        limiter.setThreshold (thresholdDb);
        // The compressor takes its ratio as output change over input change, so 4:1 goes in as
        // 0.25.
        comp.setRatio (1.0 / ratio);

        gate.setAttack (attackMs);
        comp.setAttack (attackMs);
        limiter.setAttack (attackMs);
        gate.setRelease (releaseMs);
        comp.setRelease (releaseMs);
        limiter.setRelease (releaseMs);

        gate.resetState();
        comp.resetState();
        limiter.resetState();
    }

    // Replaces the frame in place with the output of the selected processor; the other two do not
    // advance.
    void process (double& left, double& right)
    {
        switch (kind)
        {
            case Kind::Gate:        gate.process (left, right); break;
            case Kind::Compressor:  comp.process (left, right); break;
            case Kind::Limiter:     limiter.process (left, right); break;
        }
    }

    double getLastGain() const
    {
        switch (kind)
        {
            case Kind::Gate:        return gate.getLastGain();
            case Kind::Compressor:  return comp.getLastGain();
            case Kind::Limiter:     return limiter.getLastGain();
        }

        return 0.0;
    }

    // The limiter is the one kind here that delays its signal, by its look-ahead in samples.
    int getLatency() const      { return kind == Kind::Limiter ? limiter.getLookAhead() : 0; }

    Kind kind;
    SimpleGate gate;
    SimpleComp comp;
    SimpleLimit limiter;
};

/** A steady test signal: constant magnitude, alternating sign. */
double steadySample (double level, int index)
{
    // With a constant magnitude, a detector that works on absolute values sees a flat level
    // without ripple, so the gain can settle at one exact figure.
    return (index % 2 == 0) ? level : -level;
}

//==============================================================================
struct SteadyStateCase
{
    const char* description;
    Kind kind;
    double thresholdDb, ratio, levelDb;
    double expectedGainDb;   // -inf for a closed gate
};

// For the compressor, the expected gain is the overshoot times (1/ratio - 1): 20 dB over at 4:1
// gives 20 * (0.25 - 1) = -15 dB, and -4 dB against a -10 dB threshold at 2:1 gives 6 * (0.5 - 1)
// = -3 dB. For the limiter it is threshold minus level, so -12 - (-3) = -9 dB. Below the threshold
// both leave the gain at 0 dB.
const SteadyStateCase steadyStateCases[] = {
    { "compressor, 20 dB over, 4:1",         Kind::Compressor, -20.0,  4.0,   0.0, -15.0 },
    { "compressor, 6 dB over, 2:1",          Kind::Compressor, -10.0,  2.0,  -4.0,  -3.0 },
    { "compressor, 30 dB over, 10:1",        Kind::Compressor, -40.0, 10.0, -10.0, -27.0 },
    { "compressor, ratio 1",                 Kind::Compressor, -30.0,  1.0,   0.0,   0.0 },
    { "compressor, below the threshold",     Kind::Compressor, -10.0,  8.0, -20.0,   0.0 },
    { "gate, open above the threshold",      Kind::Gate,       -40.0,  1.0, -20.0,   0.0 },
    { "gate, closed below the threshold",    Kind::Gate,       -20.0,  1.0, -30.0, -std::numeric_limits<double>::infinity() },
    { "gate, threshold -100 opens for all",  Kind::Gate,      -100.0,  1.0, -90.0,   0.0 },
    { "limiter, 6 dB over",                  Kind::Limiter,     -6.0,  1.0,   0.0,  -6.0 },
    { "limiter, 9 dB over",                  Kind::Limiter,    -12.0,  1.0,  -3.0,  -9.0 },
    { "limiter, below the threshold",        Kind::Limiter,     -6.0,  1.0, -10.0,   0.0 },
};

TEST (SimpleDynamics, SteadySignalsSettleAtTheComputedGain)
{
    for (const auto& c : steadyStateCases)
    {
        for (auto rate : sampleRates)
        {
            SCOPED_TRACE (std::string (c.description) + " at " + std::to_string ((int) rate) + " Hz");

            Processor p (c.kind, rate, c.thresholdDb, c.ratio, 5.0, 20.0);
            const auto level = fromDecibels (c.levelDb);
            const auto numSamples = (int) rate;   // one second, many time constants
            double left = 0.0, right = 0.0;

            for (int i = 0; i < numSamples; ++i)
            {
                left = steadySample (level, i);
                // Opposite signs on the two sides show that the detection goes by magnitude: a
                // plain sum of the channels would cancel to zero.
                right = -left;
                p.process (left, right);
            }

            // A closed gate must reach exactly zero. A tolerance in decibels cannot test that,
            // because minus infinity minus itself is NaN and EXPECT_NEAR would fail.
            if (std::isinf (c.expectedGainDb))
            {
                EXPECT_EQ (p.getLastGain(), 0.0);
                EXPECT_EQ (left, 0.0);
                EXPECT_EQ (right, 0.0);
                continue;
            }

            EXPECT_NEAR (toDecibels (p.getLastGain()), c.expectedGainDb, 0.1);
            // The output level is the input level plus the gain, for example -4 - 3 = -7 dB. The
            // limiter's delay does not matter here, since the delayed sample has the same
            // magnitude.
            EXPECT_NEAR (toDecibels (std::abs (left)), c.levelDb + c.expectedGainDb, 0.1);
            EXPECT_NEAR (toDecibels (std::abs (right)), c.levelDb + c.expectedGainDb, 0.1);
        }
    }
}

//==============================================================================
/** One time to measure: the attack or the release of one processor, with the other time set too. */
struct TimingCase
{
    Kind kind;
    bool attack;
    double timeMs;
    // For the limiter this also sets the look-ahead while the release is measured, because the
    // look-ahead follows from the attack.
    double otherTimeMs = 1.0;   // the release while the attack is measured, and the other way round
};

/** Feeds a level that makes the processor move and returns how many samples it took to cover
    the share of the change that its time promises: 1 - 1/e for the gate and the compressor
    (a time constant), 99 % for the limiter.
*/
int measureTime (Kind kind, bool attack, double timeMs, double otherTimeMs, double rate)
{
    const auto attackMs = attack ? timeMs : otherTimeMs;
    const auto releaseMs = attack ? otherTimeMs : timeMs;
    // With a threshold of -20 dB and 4:1, the loud level of 0 dB settles the compressor at -15 dB,
    // while the quiet level of -40 dB lies below the threshold and settles at 0 dB. The scaling of
    // the progress below depends on these numbers.
    Processor p (kind, rate, -20.0, 4.0, attackMs, releaseMs);

    const auto loud = fromDecibels (0.0), quiet = fromDecibels (-40.0);

    // The position of the processor between its two resting states, 0 to 1.
    auto progress = [&p]() -> double
    {
        switch (p.kind)
        {
            case Kind::Gate:        return p.gate.getLastGain();                      // 0 closed, 1 open
            case Kind::Compressor:  return toDecibels (p.getLastGain()) / -15.0;       // 0 dB .. -15 dB
            case Kind::Limiter:
            {
                // The limiter is judged by its envelope, not its gain. With the threshold at 0.1
                // and the peak at 1.0, an envelope of 0.55 is half way.
                const auto threshold = p.limiter.getLinearThreshold();
                return (p.limiter.getEnvelope() - threshold) / (1.0 - threshold);      // threshold .. peak
            }
        }

        return 0.0;
    };

    auto feed = [&p] (double level, int index)
    {
        double l = steadySample (level, index), r = l;
        p.process (l, r);
    };

    // The index runs on from the settling phase into the measurement, so the sign keeps
    // alternating without a break.
    int index = 0;

    if (! attack)
    {
        // Settle in the loud state first.
        for (int i = 0; i < (int) rate; ++i)
            feed (loud, index++);
    }

    // 1 - 1/e is about 0.632, the share that an exponential covers in one time constant.
    const auto target = kind == Kind::Limiter ? 0.99 : 1.0 - std::exp (-1.0);
    const auto level = attack ? loud : quiet;
    // Two seconds of samples bound the search, so a processor that does not move ends the loop
    // instead of hanging the test.
    const auto limit = (int) rate * 2;
    int started = -1;

    for (int n = 0; n < limit; ++n)
    {
        feed (level, index++);
        const auto covered = attack ? progress() : 1.0 - progress();

        // The limiter holds its peak for the look-ahead before it releases: count from the
        // first sample that moves.
        if (started < 0 && covered > 1.0e-9)
            started = n;

        // Counts both end samples: a move that starts at n = 0 and reaches the target at n = 881
        // took 882 samples, which is 20 ms at 44100 Hz.
        if (covered >= target)
            return n - started + 1;
    }

    // The target was not reached within the limit; the caller's check for a positive count turns
    // this into a failure.
    return -1;
}

TEST (SimpleDynamics, AttackAndReleaseTakeTheirSetTimes)
{
    // Rows without a fourth value use the default of 1 ms for the other time. The two last rows
    // differ in the attack alone, so they show that the limiter's measured release does not depend
    // on how long the peak is held.
    const TimingCase cases[] = {
        { Kind::Gate,       true,  20.0 }, { Kind::Gate,       false, 80.0 },
        { Kind::Compressor, true,  20.0 }, { Kind::Compressor, false, 80.0 },
        { Kind::Limiter,    true,  20.0 }, { Kind::Limiter,    false, 80.0 },
        { Kind::Gate,       true,   3.0 }, { Kind::Compressor, false,  5.0 },
        { Kind::Limiter,    false, 40.0, 0.0 },   // no look-ahead: the peak is not held at all
        { Kind::Limiter,    false, 40.0, 15.0 },
    };

    for (const auto& c : cases)
    {
        for (auto rate : sampleRates)
        {
            SCOPED_TRACE (std::string (nameOf (c.kind)) + (c.attack ? " attack " : " release ")
                          + std::to_string (c.timeMs) + " ms (other time " + std::to_string (c.otherTimeMs)
                          + " ms) at " + std::to_string ((int) rate) + " Hz");

            const auto expected = c.timeMs * 0.001 * rate;
            const auto measured = measureTime (c.kind, c.attack, c.timeMs, c.otherTimeMs, rate);

            ASSERT_GT (measured, 0);
            // The tolerance is 3 % but at least one sample, as the count is a whole number. For 20
            // ms at 44100 Hz that is 882 samples, give or take about 26.
            EXPECT_NEAR (measured, expected, std::max (0.03 * expected, 1.0));
        }
    }
}

//==============================================================================
TEST (SimpleDynamics, LimiterDelaysByItsLookAheadAndSetsItFromTheAttack)
{
    struct Case
    {
        double rate, attackMs;
        int lookAhead;
    };

    // The look-ahead is the attack in samples with the fraction dropped: 1 ms at 44100 Hz is 44.1
    // and gives 44, 0.1 ms at 22050 Hz is 2.205 and gives 2.
    const Case cases[] = {
        {  44100.0,   1.0,   44 },
        {  44100.0,   0.0,    0 },   // the attack is floored at 0.02 ms: 0.882 samples
        {  48000.0, 250.0, 4095 },   // 12000 samples asked for, capped
        { 192000.0,  10.0, 1920 },
        {  22050.0,   0.1,    2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.attackMs) + " ms at " + std::to_string ((int) c.rate) + " Hz");

        SimpleLimit limiter;
        limiter.setSampleRate (c.rate);
        limiter.setAttack (c.attackMs);
        limiter.resetState();
        ASSERT_EQ (limiter.getLookAhead(), c.lookAhead);

        // Below the threshold the gain is 1: the output is the input, delayed.
        const int numSamples = c.lookAhead + 200;
        int mismatches = 0;

        for (int i = 0; i < numSamples; ++i)
        {
            // A ramp gives each sample its own value, so a delay that is wrong by one sample shows
            // as an error of 1e-5, far above the tolerance of 1e-15.
            double left = 1.0e-5 * (i + 1), right = -1.0e-5 * (i + 1);
            limiter.process (left, right);

            const auto source = i - c.lookAhead;
            // Until the look-ahead has passed, the output comes from the delay line as the reset
            // left it, which must be silence.
            const auto expected = source >= 0 ? 1.0e-5 * (source + 1) : 0.0;

            if (std::abs (left - expected) > 1.0e-15 || std::abs (right + expected) > 1.0e-15)
                ++mismatches;
        }

        EXPECT_EQ (mismatches, 0);
    }
}

TEST (SimpleDynamics, LimiterLookAheadStaysWhenOnlyTheSampleRateChanges)
{
    SimpleLimit limiter;
    limiter.setAttack (2.0);
    // 2 ms at the initial 44100 Hz is 88.2 samples, cut to 88.
    ASSERT_EQ (limiter.getLookAhead(), 88);

    limiter.setSampleRate (96000.0);
    EXPECT_EQ (limiter.getLookAhead(), 88);

    // Setting the same attack again is what recomputes the look-ahead at the new rate: 2 ms at
    // 96000 Hz is 192 samples. This is why owners set the sample rate before the times.
    limiter.setAttack (2.0);
    EXPECT_EQ (limiter.getLookAhead(), 192);
}

TEST (SimpleDynamics, LimiterCatchesSuddenPeaksAtTheThreshold)
{
    for (auto rate : sampleRates)
    {
        SCOPED_TRACE (std::to_string ((int) rate) + " Hz");

        SimpleLimit limiter;
        limiter.setSampleRate (rate);
        limiter.setThreshold (-6.0);
        limiter.setAttack (1.0);
        limiter.setRelease (30.0);
        limiter.resetState();

        const auto threshold = fromDecibels (-6.0);
        // Read after the attack has been set, since that call determines it.
        const auto lookAhead = limiter.getLookAhead();
        const int period = 8000;
        double loudest = 0.0;

        // A quiet signal broken by full-scale bursts that start without warning. The peaks of
        // a burst's first half must come out at the threshold: the look-ahead lets the envelope
        // rise before they arrive. (The peak is held for the look-ahead only from its last
        // rise, so the end of a burst may pass slightly louder while the envelope releases.)
        for (int i = 0; i < (int) rate + lookAhead; ++i)
        {
            const auto burst = (i % period) >= period / 2;
            double left = (burst ? 1.0 : 0.1) * std::sin (0.05 * i), right = left;
            limiter.process (left, right);

            // Maps the output back to the input sample it came from. With a period of 8000 the
            // burst fills positions 4000 to 7999, and those from 4000 to 5999 are judged.
            const auto source = i - lookAhead;

            if (source >= 0 && (source % period) >= period / 2 && (source % period) < 3 * period / 4)
                loudest = std::max (loudest, std::abs (left));
        }

        EXPECT_LT (loudest, threshold * 1.02);
        // The lower bound keeps a limiter that simply turns everything far down from passing:
        // peaks must lie between about 0.476 and 0.511 for a threshold of 0.501.
        EXPECT_GT (loudest, threshold * 0.95);
    }
}

TEST (SimpleDynamics, RaisingTheLimiterThresholdNeverAmplifies)
{
    // Limited hard by a low threshold, then the threshold goes up: the envelope still lies far
    // below the new threshold, but the signal must not come out louder than it went in.
    SimpleLimit limiter;
    // 0.01 is -40 dB, so this threshold puts the signal 20 dB over and the envelope settles near
    // 0.01.
    limiter.setThreshold (-60.0);
    limiter.setAttack (5.0);
    limiter.resetState();

    for (int i = 0; i < 44100; ++i)
    {
        double left = steadySample (0.01, i), right = left;
        limiter.process (left, right);
    }

    // The linear threshold is now 1. Threshold divided by envelope would be about 1 / 0.01 = 100,
    // so the gain must be held at 1 or below.
    limiter.setThreshold (0.0);
    double loudest = 0.0;

    for (int i = 0; i < 4410; ++i)
    {
        double left = steadySample (0.01, i), right = left;
        limiter.process (left, right);
        loudest = std::max (loudest, std::abs (left));
    }

    // Compared without tolerance, because the input magnitude is exactly 0.01 and even a slight
    // boost would count.
    EXPECT_LE (loudest, 0.01);
    EXPECT_NEAR (std::abs (limiter.getLastGain()), 1.0, 1.0e-9);
}

//==============================================================================
TEST (SimpleDynamics, GateOpensOnlyForAKeyAboveTheThreshold)
{
    SimpleGate gate;
    gate.setSampleRate (48000.0);
    gate.setThreshold (-100.0);
    gate.setAttack (0.0);
    gate.resetState();
    // The lowest setting maps to a linear threshold of exactly 0, not to the 0.00001 that -100 dB
    // would give. The two loops below depend on that.
    ASSERT_EQ (gate.getLinearThreshold(), 0.0);

    // A key of exactly 0 keeps it closed, even at the lowest threshold.
    for (int i = 0; i < 1000; ++i)
    {
        double left = 0.5, right = 0.5;
        // The key decides whether the gate opens, while the gain goes to left and right. A key of
        // 0 is not above a threshold of 0, so the comparison has to be strict.
        gate.processWithKey (left, right, 0.0);
        ASSERT_EQ (left, 0.0);
    }

    // The tiniest key opens it.
    for (int i = 0; i < 1000; ++i)
    {
        double left = 0.5, right = 0.5;
        // 1e-12 is -240 dB, far under the nominal -100 dB, so it opens the gate just because the
        // linear threshold is 0.
        gate.processWithKey (left, right, 1.0e-12);
    }

    EXPECT_NEAR (gate.getLastGain(), 1.0, 1.0e-9);
}

TEST (SimpleDynamics, SidechainKeysUseTheirMagnitude)
{
    // A negative key sample acts like a positive one; the signal channels share one gain.
    SimpleLimit positive, negative;

    for (auto* l : { &positive, &negative })
    {
        // About 0.251 linear. The key peaks at 0.8 and exceeds it, while the signal at 0.1 does
        // not, so any gain reduction comes from the key.
        l->setThreshold (-12.0);
        l->setAttack (0.0);
        l->resetState();
    }

    for (int i = 0; i < 5000; ++i)
    {
        const auto key = 0.8 * std::sin (0.01 * i);
        double l1 = 0.1, r1 = 0.05, l2 = 0.1, r2 = 0.05;
        positive.processWithKey (l1, r1, std::abs (key));
        negative.processWithKey (l2, r2, -std::abs (key));

        ASSERT_EQ (l1, l2);
        ASSERT_EQ (r1, r2);
        // The inputs are 0.1 and 0.05; the output keeps that 2 to 1 relation if both channels get
        // the same gain.
        ASSERT_NEAR (l1, 2.0 * r1, 1.0e-15);
    }

    EXPECT_LT (positive.getLastGain(), 1.0);
}

TEST (SimpleDynamics, MonoAndStereoProcessingAgree)
{
    // A mono frame behaves as a stereo frame with the same sample on both sides.
    SimpleComp mono, stereo;

    for (auto* c : { &mono, &stereo })
    {
        c->setThreshold (-24.0);
        c->setRatio (0.25);
        c->resetState();
    }

    for (int i = 0; i < 4000; ++i)
    {
        // The first part peaks at 0.05, about -26 dB and under the -24 dB threshold; after sample
        // 2000 it peaks at 0.9, well over it. The comparison thus covers both the idle and the
        // compressing state.
        const auto x = std::sin (0.003 * i) * (i > 2000 ? 0.9 : 0.05);
        double m = x, l = x, r = x;
        mono.process (m);
        stereo.process (l, r);
        ASSERT_EQ (m, l);
    }
}

//==============================================================================
TEST (SimpleDynamics, BadSamplesDoNotStickInTheDetectors)
{
    // A detector feeds its last value back into the next one, so a single NaN that got in would
    // stay there for good.
    const double badSamples[] = { std::numeric_limits<double>::quiet_NaN(),
                                  std::numeric_limits<double>::infinity(),
                                  -std::numeric_limits<double>::infinity() };

    for (auto kind : { Kind::Gate, Kind::Compressor, Kind::Limiter })
    {
        SCOPED_TRACE (nameOf (kind));

        Processor p (kind, 48000.0, -20.0, 4.0, 5.0, 20.0);
        double left = 0.0, right = 0.0;
        int index = 0;

        for (int i = 0; i < 4800; ++i, ++index)
        {
            left = right = steadySample (1.0, index);
            p.process (left, right);
        }

        for (auto bad : badSamples)
        {
            left = right = bad;
            p.process (left, right);
        }

        // Once the look-ahead has passed, the output is clean again and settles as before.
        for (int i = 0; i < 48000; ++i, ++index)
        {
            left = right = steadySample (1.0, index);
            p.process (left, right);

            // Bad samples still sit in the limiter's delay line after the input has recovered.
            // With 5 ms at 48000 Hz, 240 samples, the last of them comes out at i = 239 and the
            // check begins at 242.
            if (i > p.getLatency() + 1)
            {
                ASSERT_TRUE (std::isfinite (left)) << i;
            }
        }

        // The input is at 0 dB and the threshold at -20 dB: the gate is open, the compressor gives
        // 20 * (0.25 - 1) = -15 dB and the limiter pulls down the full 20 dB.
        const auto expectedDb = kind == Kind::Gate ? 0.0 : kind == Kind::Compressor ? -15.0 : -20.0;
        EXPECT_NEAR (toDecibels (p.getLastGain()), expectedDb, 0.1);
    }
}

TEST (SimpleDynamics, LimiterWithTheLowestThresholdOutputsSilenceNotNaN)
{
    SimpleLimit limiter;
    limiter.setThreshold (-100.0);
    limiter.resetState();

    for (int i = 0; i < 2000; ++i)
    {
        // The silent first half is the critical one: with the threshold and the envelope both at
        // zero, their quotient would be NaN. The 0.5 that follows must still be turned down to
        // exactly zero.
        double left = (i < 1000) ? 0.0 : 0.5, right = left;
        limiter.process (left, right);
        ASSERT_EQ (left, 0.0) << i;
        ASSERT_EQ (right, 0.0) << i;
        ASSERT_FALSE (std::isnan (limiter.getLastGain())) << i;
    }
}

TEST (SimpleDynamics, ClosedGateOutputsNoDenormals)
{
    SimpleGate gate;
    gate.setSampleRate (48000.0);
    gate.setThreshold (-20.0);
    gate.setRelease (1.0);
    gate.resetState();

    std::vector<float> left (512), right (512);
    int denormals = 0;

    for (int block = 0; block < 100; ++block)
    {
        for (size_t i = 0; i < left.size(); ++i)
        {
            // Open for a moment, then a quiet signal below the threshold for a long time.
            const auto level = block == 0 ? 0.5f : 1.0e-3f;
            // 0.5 lies above the threshold of 0.1 and opens the gate; 0.001 lies below and lets it
            // close. A plain exponential release of 1 ms, 48 samples, would bring the float output
            // into the subnormal range after roughly 3900 samples, well inside the run.
            left[i] = right[i] = (i % 2 == 0) ? level : -level;
        }

        chunkware_simple::processStereoBlock (gate, left.data(), right.data(), (int) left.size());

        for (size_t i = 0; i < left.size(); ++i)
            if (std::fpclassify (left[i]) == FP_SUBNORMAL || std::fpclassify (right[i]) == FP_SUBNORMAL)
                ++denormals;
    }

    EXPECT_EQ (denormals, 0);
    // The gain must reach true zero, not just become small.
    EXPECT_EQ (left.back(), 0.0f);
}

TEST (SimpleDynamics, OutOfRangeSettingsKeepTheCoefficientsSane)
{
    SimpleComp comp;
    // None of these three rates can be used in a time calculation, and the rate has to read 44100
    // after them.
    comp.setSampleRate (0.0);
    comp.setSampleRate (-48000.0);
    comp.setSampleRate (std::numeric_limits<double>::quiet_NaN());
    comp.setAttack (0.0);
    comp.setRelease (std::numeric_limits<double>::quiet_NaN());
    comp.setRatio (std::numeric_limits<double>::infinity());
    comp.setThreshold (std::numeric_limits<double>::quiet_NaN());

    EXPECT_EQ (comp.getSampleRate(), 44100.0);
    EXPECT_EQ (comp.getAttack(), 0.01);
    EXPECT_EQ (comp.getRelease(), 100.0);
    EXPECT_EQ (comp.getRatio(), 1.0);
    EXPECT_EQ (comp.getThreshold(), 0.0);

    for (const auto* d : { &comp.getAttackDetector(), &comp.getReleaseDetector() })
    {
        // The range is half open. A detector coefficient of exactly 1 would leave no share for new
        // input, and one above 1 would make it diverge.
        EXPECT_GE (d->getCoefficient(), 0.0);
        EXPECT_LT (d->getCoefficient(), 1.0);
    }
}

//==============================================================================
TEST (SimpleDynamics, BlocksOfAnySizeGiveTheSameOutputWithoutAllocating)
{
    // Covers single frames, an odd size whose last block is short (24576 samples leave 6 after
    // blocks of 7), and large blocks.
    const int blockSizes[] = { 1, 2, 7, 64, 512, 4096, 8192 };
    const int numSamples = 3 * 8192;

    std::vector<float> input (numSamples);

    for (int i = 0; i < numSamples; ++i)
        input[(size_t) i] = (float) (std::sin (0.01 * i) * (0.05 + 0.9 * ((i / 3000) % 2)));

    for (auto kind : { Kind::Gate, Kind::Compressor, Kind::Limiter })
    {
        SCOPED_TRACE (nameOf (kind));

        std::vector<float> reference;

        for (auto blockSize : blockSizes)
        {
            SCOPED_TRACE (blockSize);

            // A new processor for each block size, so that no state is carried over and the
            // outputs can be compared exactly.
            Processor p (kind, 96000.0, -20.0, 4.0, 3.0, 30.0);
            auto left = input, right = input;

            // Created after the buffers have been copied, so their allocations are not counted.
            kobu::test::ScopedAllocationCounter allocations;

            for (int start = 0; start < numSamples; start += blockSize)
            {
                const auto n = std::min (blockSize, numSamples - start);

                switch (kind)
                {
                    case Kind::Gate:        chunkware_simple::processStereoBlock (p.gate, left.data() + start, right.data() + start, n); break;
                    case Kind::Compressor:  chunkware_simple::processStereoBlock (p.comp, left.data() + start, right.data() + start, n); break;
                    case Kind::Limiter:     chunkware_simple::processStereoBlock (p.limiter, left.data() + start, right.data() + start, n); break;
                }
            }

            EXPECT_EQ (allocations.getCount(), 0);

            if (reference.empty())
            {
                // The first size, one frame at a time, supplies the reference for the others.
                reference = left;
            }
            else
            {
                EXPECT_EQ (left, reference);
            }

            // Both channels got the same input and share one gain, so they must match bit for bit.
            EXPECT_EQ (right, left);
        }
    }
}

} // namespace simple_dynamics_test
