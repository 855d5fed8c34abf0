#include "modules/generators/wavetable/ResynthInfo.h"
#include "modules/generators/wavetable/WavetableResynthesisOptions.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <cmath>

namespace kobu::test
{

TEST (ResynthInfo, TheCorrelationPeaksAtThePeriod)
{
    std::vector<float> sine (4200);

    for (size_t i = 0; i < sine.size(); ++i)
        sine[i] = std::sin (juce::MathConstants<float>::twoPi * (float) i / 100.0f);

    const auto c = ResynthInfo::computeCorrelation (sine.data(), 90, 110, 4096);
    ASSERT_EQ (c.size(), (size_t) 21);
    EXPECT_EQ (std::max_element (c.begin(), c.end()) - c.begin(), 10);
    EXPECT_GT (c[10], 0.99);

    // Silence has no correlation, and the candidate search falls back to the expected period.
    std::vector<float> silence (4096);
    EXPECT_TRUE (ResynthInfo::computeCorrelation (silence.data(), 90, 110, 4096).empty());

    const auto candidates = ResynthInfo::findPeriodCandidates (silence.data(), 1024, 512, 220.5);
    ASSERT_EQ (candidates.size(), (size_t) 1);
    EXPECT_EQ (candidates[0].lag, 220.5);
    EXPECT_EQ (candidates[0].value, 1.0);
}

TEST (ResynthInfo, PeaksAreRefinedByAParabola)
{
    const auto peaks = ResynthInfo::findCorrelationPeaks ({ 0.0, 1.0, 3.0, 1.0, 0.0 }, 128);
    ASSERT_EQ (peaks.size(), (size_t) 1);
    EXPECT_DOUBLE_EQ (peaks[0].lag, 130.0);
    EXPECT_DOUBLE_EQ (peaks[0].value, 3.0);

    const auto skewed = ResynthInfo::findCorrelationPeaks ({ 0.0, 2.0, 3.0, 1.0, 0.0 }, 0);
    ASSERT_EQ (skewed.size(), (size_t) 1);
    EXPECT_LT (skewed[0].lag, 2.0);
}

TEST (ResynthInfo, OnePeriodPerFrameKeepsTheFrameLessItsMeanAndNyquist)
{
    constexpr int N = 1024;
    ResynthInfo info (1, N, 1, N);
    info.cyclesPerFrame = 1;

    juce::Random r (9);
    std::vector<float> x (N);

    for (auto& v : x)
        v = r.nextFloat() - 0.3f;

    auto& frame = info.getFrame();
    frame.clear();
    std::copy (x.begin(), x.end(), frame.getWritePointer (0));

    info.resynthesiseFrame (true, WavetableResynthesisOptions::Resample);
    const auto cycle = info.getCycle();

    // The expected result: x without its mean and without the bin at half the rate.
    double mean = 0.0, nyquist = 0.0;

    for (int i = 0; i < N; ++i)
    {
        mean += x[(size_t) i];
        nyquist += (i % 2 == 0 ? 1.0 : -1.0) * x[(size_t) i];
    }

    mean /= N;
    nyquist /= N;

    for (int i = 0; i < N; i += 37)
        EXPECT_NEAR (cycle.getSample (0, i), x[(size_t) i] - mean - (i % 2 == 0 ? 1.0 : -1.0) * nyquist, 1.0e-3) << i;
}

TEST (ResynthInfo, FourPeriodsOfASawtoothBecomeOneWithItsHarmonics)
{
    constexpr int N = 4096;
    ResynthInfo info (1, N, 1, N);
    info.cyclesPerFrame = 4;

    auto& frame = info.getFrame();
    frame.clear();

    for (int i = 0; i < N; ++i)
        frame.setSample (0, i, 2.0f * (float) (i % 1024) / 1024.0f - 1.0f);

    info.resynthesiseFrame (true, WavetableResynthesisOptions::ZeroPhase);
    const auto cycle = info.getCycle();

    // One period over the whole frame: the fundamental completes one cycle in N samples, and
    // with zero phases the result is symmetric about sample 0.
    juce::dsp::FFT fft (12);
    std::vector<float> spectrum (2 * N);
    std::copy (cycle.getReadPointer (0), cycle.getReadPointer (0) + N, spectrum.begin());
    fft.performFrequencyOnlyForwardTransform (spectrum.data());

    EXPECT_NEAR (spectrum[1] / spectrum[4], 4.0f, 0.2f);   // a sawtooth: harmonic h at 1 / h
    EXPECT_GT (spectrum[2], 1.0f);
    EXPECT_LT (spectrum[600], 1.0e-3f);

    for (int i = 1; i < N / 2; i += 101)
        EXPECT_NEAR (cycle.getSample (0, i), cycle.getSample (0, N - i), 1.0e-3f) << i;
}

TEST (ResynthInfo, LaterCyclesKeepTheFirstCyclesPhasesByThePhaseMode)
{
    // Five harmonics at 1 / h; the second frame comes 0.3 rad later at the fundamental (0.3 h
    // at harmonic h) and its second harmonic is moved by a further 0.5 rad.
    constexpr int N = 1024;
    const auto twoPi = juce::MathConstants<double>::twoPi;

    const auto sumOfHarmonics = [&] (int n, bool second)
    {
        double v = 0.0;

        for (int h = 1; h <= 5; ++h)
            v += std::cos (twoPi * h * n / N + 0.7 * h * h + (second ? 0.3 * h + (h == 2 ? 0.5 : 0.0) : 0.0)) / h;

        return (float) v;
    };

    const auto process = [&] (ResynthInfo& info, bool second, int mode)
    {
        auto& frame = info.getFrame();
        frame.clear();

        for (int n = 0; n < N; ++n)
            frame.setSample (0, n, sumOfHarmonics (n, second));

        info.resynthesiseFrame (! second, mode);
        info.alignToZeroCrossing (! second, mode);
        return info.getCycle();
    };

    struct Case { int mode; bool secondLikeFirst; };
    const Case cases[] = {
        // The first cycle's phases and its rotation for every later cycle.
        { WavetableResynthesisOptions::StaticPhase, true },
        // The frame's own phases less 0.3 h: only the fundamental keeps its phase.
        { WavetableResynthesisOptions::DynamicPhase, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.mode);
        ResynthInfo info (1, N, 2, N);
        info.cyclesPerFrame = 1;

        const auto first = process (info, false, c.mode);
        const auto second = process (info, true, c.mode);

        if (c.mode == WavetableResynthesisOptions::StaticPhase)
        {
            EXPECT_LE (first.getSample (0, 0), 0.0f) << "the cycle starts at a rising zero crossing";
            EXPECT_GT (first.getSample (0, 1), 0.0f);
        }

        for (int n = 0; n < N; n += 31)
        {
            if (c.secondLikeFirst)
            {
                EXPECT_NEAR (second.getSample (0, n), first.getSample (0, n), 1.0e-4f) << n;
            }
            else
            {
                double expected = 0.0;

                for (int h = 1; h <= 5; ++h)
                    expected += std::cos (twoPi * h * n / N + 0.7 * h * h + (h == 2 ? 0.5 : 0.0)) / h;

                EXPECT_NEAR (second.getSample (0, n), expected, 1.0e-3) << n;
            }
        }
    }
}

TEST (ResynthInfo, ZeroPhaseMakesASumOfCosinesOnEveryFrame)
{
    // Two periods of three harmonics at 1 / h with arbitrary phases: the cycle starts every
    // harmonic at its peak, so it is symmetric about sample 0 and starts at 1 + 1/2 + 1/3.
    constexpr int N = 512;
    const auto twoPi = juce::MathConstants<double>::twoPi;
    ResynthInfo info (1, 4 * N, 2, N);
    info.cyclesPerFrame = 2;

    for (const double offset : { 0.4, 2.1 })
    {
        SCOPED_TRACE (offset);
        auto& frame = info.getFrame();
        frame.clear();

        for (int n = 0; n < N; ++n)
        {
            double v = 0.0;

            for (int h = 1; h <= 3; ++h)
                v += std::cos (twoPi * 2 * h * n / N + offset * h * h) / h;

            frame.setSample (0, n, (float) v);
        }

        info.resynthesiseFrame (offset < 1.0, WavetableResynthesisOptions::ZeroPhase);
        info.alignToZeroCrossing (offset < 1.0, WavetableResynthesisOptions::ZeroPhase);
        const auto cycle = info.getCycle();

        EXPECT_NEAR (cycle.getSample (0, 0), 1.0 + 1.0 / 2.0 + 1.0 / 3.0, 1.0e-3);

        for (int n = 1; n < N / 2; n += 17)
            EXPECT_NEAR (cycle.getSample (0, n), cycle.getSample (0, N - n), 1.0e-4f) << n;
    }
}

} // namespace kobu::test
