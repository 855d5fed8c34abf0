// The wavelet pitch detector: pitches of sines at 44.1 kHz and other rates, silence and windows
// too short to measure, the power-of-two window, the channel mix of detectPitch(), and the
// tracking of a whole recording, also at sample rates its window cannot serve (0 and
// 3,000,000 Hz once divided by zero or stepped by zero samples and never ended).

#include "nodegraph/control/file_analysers/PitchDetector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace kobu
{

namespace
{
    std::vector<float> sine (double hz, double sampleRate, int numSamples, float gain = 0.5f)
    {
        std::vector<float> s ((size_t) numSamples);

        for (int i = 0; i < numSamples; ++i)
            s[(size_t) i] = gain * (float) std::sin (juce::MathConstants<double>::twoPi * hz * (double) i / sampleRate);

        return s;
    }
} // namespace

TEST (PitchDetector, FindsTheFundamentalOfASine)
{
    const auto s = sine (441.0, 44100.0, 4096);
    EXPECT_NEAR (PitchDetector::waveletPitch (s.data(), 0, 4096), 441.0, 0.5);

    // Another rate, corrected through detectPitch().
    juce::AudioBuffer<float> b (1, 4096);
    const auto s48 = sine (440.0, 48000.0, 4096);
    b.copyFrom (0, 0, s48.data(), 4096);
    EXPECT_NEAR (PitchDetector::detectPitch (b, 0, 4096, 48000.0), 440.0, 2.0);
}

TEST (PitchDetector, SilenceAndTooShortWindowsGiveNothing)
{
    const std::vector<float> silence (4096, 0.25f);
    EXPECT_EQ (PitchDetector::waveletPitch (silence.data(), 0, 4096), 0.0);

    const auto s = sine (441.0, 44100.0, 4096);

    for (const int count : { 0, 1, 2 })
        EXPECT_EQ (PitchDetector::waveletPitch (s.data(), 0, count), 0.0) << count;

    // One period of a slow wave: one minimum and one maximum, no distance.
    const auto slow = sine (20.0, 44100.0, 2048);
    EXPECT_EQ (PitchDetector::waveletPitch (slow.data(), 0, 2048), 0.0);
}

TEST (PitchDetector, AWindowThatIsNoPowerOfTwoUsesTheLargestOneBelow)
{
    // 3000 samples analyse 2048: what follows them does not count.
    auto s = sine (441.0, 44100.0, 3000);
    const double first = PitchDetector::waveletPitch (s.data(), 0, 3000);

    for (size_t i = 2048; i < s.size(); ++i)
        s[i] = (i % 7 == 0) ? 1.0f : -1.0f;

    EXPECT_EQ (PitchDetector::waveletPitch (s.data(), 0, 3000), first);
    EXPECT_EQ (PitchDetector::waveletPitch (s.data(), 0, 2048), first);
    EXPECT_NEAR (first, 441.0, 0.5);
}

TEST (PitchDetector, DetectPitchMixesTwoChannelsAndOtherwiseReadsTheFirst)
{
    const auto a = sine (441.0, 44100.0, 4096);
    const std::vector<float> quiet (4096, 0.0f);

    juce::AudioBuffer<float> three (3, 4096);
    three.clear();
    three.copyFrom (0, 0, a.data(), 4096);
    three.copyFrom (1, 0, sine (1000.0, 44100.0, 4096).data(), 4096);
    EXPECT_NEAR (PitchDetector::detectPitch (three, 0, 4096, 44100.0), 441.0, 0.5) << "channel 0 only";

    juce::AudioBuffer<float> stereo (2, 4096);
    stereo.copyFrom (0, 0, a.data(), 4096);
    stereo.copyFrom (1, 0, quiet.data(), 4096);
    EXPECT_NEAR (PitchDetector::detectPitch (stereo, 0, 4096, 44100.0), 441.0, 0.5) << "the mean of both";

    // A window reaching beyond the buffer reads only what the buffer has.
    EXPECT_NEAR (PitchDetector::detectPitch (stereo, 0, 100000, 44100.0), 441.0, 0.5);
    EXPECT_EQ (PitchDetector::detectPitch (stereo, 5000, 4096, 44100.0), 0.0);
}

TEST (PitchDetector, TrackingARecordingGivesTheMedianOfItsWindows)
{
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        SCOPED_TRACE (rate);
        const auto s = sine (220.0, rate, (int) rate);
        EXPECT_NEAR (PitchDetector::trackPitch (s.data(), (int) s.size(), rate), 220.0, 1.5);
    }

    // No longer than one window (4096 samples at 44.1 kHz): nothing.
    const auto shortOne = sine (441.0, 44100.0, 4096);
    EXPECT_EQ (PitchDetector::trackPitch (shortOne.data(), 4096, 44100.0), 0.0);

    const std::vector<float> silence (44100, 0.0f);
    EXPECT_EQ (PitchDetector::trackPitch (silence.data(), 44100, 44100.0), 0.0);
}

TEST (PitchDetector, TrackingAtRatesItsWindowCannotServeReturnsZero)
{
    const auto s = sine (441.0, 44100.0, 44100);

    // 0 divided by zero, 3 MHz (and anything above 2.205 MHz) gave a window divisor of 0, and
    // rates below about 16.7 Hz a hop of 0 that never ended while its list grew.
    for (const double rate : { 0.0, -44100.0, 3000000.0, 2205001.0, 16.0, 1.0, std::nan (""),
                               std::numeric_limits<double>::infinity() })
    {
        SCOPED_TRACE (rate);
        EXPECT_EQ (PitchDetector::trackPitch (s.data(), (int) s.size(), rate), 0.0);
    }

    // The ends of the range are served.
    EXPECT_GE (PitchDetector::trackPitch (s.data(), (int) s.size(), PitchDetector::maxTrackingSampleRate), 0.0);
    EXPECT_GE (PitchDetector::trackPitch (s.data(), (int) s.size(), 17.0), 0.0);

    EXPECT_EQ (PitchDetector::trackPitch (nullptr, 44100, 44100.0), 0.0);
    EXPECT_EQ (PitchDetector::trackPitch (s.data(), 0, 44100.0), 0.0);
}

} // namespace kobu
