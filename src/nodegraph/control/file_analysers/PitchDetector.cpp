/*
 * Estimates pitch from the distance between a signal's peaks, measured again each time the signal
 * is halved in length; a distance that halves along with it is taken as the period. detectPitch
 * and trackPitch both rely on waveletPitch, which counts in samples at 44100 Hz, and scale its
 * result to the real rate. trackPitch carries the last pitch and a confidence from window to
 * window, so its windows must be visited in order. A result of 0 means no pitch; inside the
 * tracking loop -1 stands for that.
 */
#include "nodegraph/control/file_analysers/PitchDetector.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace kobu
{

namespace
{
    /** The largest power of two that is not above n (0 for 0). */
    int largestPowerOfTwoUpTo (int n) noexcept
    {
        if (n <= 0)
            return 0;

        int p = 1;

        // Comparing with n / 2 keeps p from overflowing. For n = 1000 p stops at 512, as 512 is
        // above 500.
        while (p <= n / 2)
            p *= 2;

        return p;
    }

    /** Records the positions where the signal turns at a peak of the armed kind after a zero
        crossing: a minimum or a maximum whose distance from the offset reaches the threshold
        and which lies more than delta samples after the previous one.
    */
    struct PeakScan
    {
        PeakScan (int* minimaToUse, int* maximaToUse) : minima (minimaToUse), maxima (maximaToUse) {}

        void run (const float* x, int n, double dc, double threshold, int delta) noexcept
        {
            numMinima = numMaxima = 0;
            // Far enough below zero that the first peak passes the distance test.
            int lastMin = -1000000, lastMax = -1000000;
            bool findMin = false, findMax = false;
            // Marks that no slope is known yet, so the first step only records one.
            double prevD = -1000.0;

            for (int i = 2; i < n; ++i)
            {
                const double s = (double) x[i] - dc;
                const double p = (double) x[i - 1] - dc;

                // A crossing arms the search and a recorded peak disarms it, so ripples on one
                // half-wave count once. A turn below the threshold leaves it armed.
                if (p <= 0.0 && s > 0.0)
                    findMax = true;

                if (p >= 0.0 && s < 0.0)
                    findMin = true;

                const double d = s - p;

                if (prevD > -1000.0)
                {
                    // The slope changes sign at i - 1, but i is recorded. Every position is late
                    // by the same one sample, so the distances stay right.
                    if (findMin && prevD < 0.0 && d >= 0.0 && std::abs (s) >= threshold && i > lastMin + delta)
                    {
                        minima[numMinima++] = i;
                        lastMin = i;
                        findMin = false;
                    }

                    if (findMax && prevD > 0.0 && d <= 0.0 && std::abs (s) >= threshold && i > lastMax + delta)
                    {
                        maxima[numMaxima++] = i;
                        lastMax = i;
                        findMax = false;
                    }
                }

                prevD = d;
            }
        }

        int* minima;
        int* maxima;
        int numMinima = 0;
        int numMaxima = 0;
    };

    /** Counts the distances from every recorded position to the next two. */
    void countDistances (const int* positions, int numPositions, int* histogram) noexcept
    {
        // Positions 10, 110 and 210 count distance 100 twice and 200 once. Distances stay below
        // the scanned length, so they fit the histogram.
        for (int k = 0; k < numPositions; ++k)
            for (int j = 1; j <= 2 && k + j < numPositions; ++j)
                ++histogram[std::abs (positions[k] - positions[k + j])];
    }
} // namespace

//==============================================================================
double PitchDetector::waveletPitch (const float* samples, int start, int count)
{
    const int N = largestPowerOfTwoUpTo (count);

    if (N < 3 || samples == nullptr)
        return 0.0;

    std::vector<float> x (samples + start, samples + start + N);
    std::vector<int> histogram ((size_t) N), minima ((size_t) N), maxima ((size_t) N);

    double minimum = 0.0, maximum = 0.0, sum = 0.0;

    for (const float s : x)
    {
        minimum = std::min (minimum, (double) s);
        maximum = std::max (maximum, (double) s);
        sum += (double) s;
    }

    // Averaging pairs keeps the mean, so this offset stays valid on every level; the threshold is
    // also taken once, from the full signal.
    const double dc = sum / (double) N;
    const double amplitude = std::max (maximum - dc, -(minimum - dc));
    const double threshold = 0.75 * amplitude;

    PeakScan scan (minima.data(), maxima.data());
    double previousMode = -1.0;
    int n = N;

    for (int level = 0; level < 6; ++level)
    {
        // Shrinks with the signal: 14, 7, 3, 1, 0, 0 samples for the six levels. It is both the
        // least peak spacing and the tolerance for grouping distances.
        const int delta = (int) (44100.0 / (std::pow (2.0, (double) level) * 3000.0));

        if (n < 3)
            return 0.0;

        scan.run (x.data(), n, dc, threshold, delta);

        if (scan.numMinima == 0 && scan.numMaxima == 0)
            return 0.0;

        std::fill (histogram.begin(), histogram.end(), 0);
        countDistances (minima.data(), scan.numMinima, histogram.data());
        countDistances (maxima.data(), scan.numMaxima, histogram.data());

        // The distance with the most counts within +- delta; on a tie the octave below wins.
        int best = -1, bestCount = -1;

        for (int i = 0; i < n; ++i)
        {
            int c = 0;

            for (int j = std::max (0, i - delta); j <= std::min (n - 1, i + delta); ++j)
                c += histogram[(size_t) j];

            // Other ties keep the shorter distance. Because bestCount starts at -1, distance 0 is
            // taken first and best is a valid index even when nothing was counted.
            if (c == bestCount && i == 2 * best)
                best = i;
            else if (c > bestCount)
            {
                best = i;
                bestCount = c;
            }
        }

        // Its weighted mean over the neighbourhood; no distance counted: not a number, which no
        // later comparison matches.
        double weighted = 0.0, weights = 0.0;

        // best is often the lower edge of a cluster, and the mean moves it back. With delta 14 and
        // distances 100 (twice) and 103 (once), best is 89 and the mean 303 / 3 = 101.
        for (int j = std::max (0, best - delta); j <= std::min (N - 1, best + delta); ++j)
        {
            if (histogram[(size_t) j] > 0)
            {
                weighted += (double) j * (double) histogram[(size_t) j];
                weights += (double) histogram[(size_t) j];
            }
        }

        const double mode = weights > 0.0 ? weighted / weights : std::numeric_limits<double>::quiet_NaN();

        // Distances of 100 on level 0 and 50 on level 1 agree, giving 44100 / (1 x 100) = 441 Hz.
        // The longer, finer distance of the previous level is used.
        if (previousMode > -1.0 && std::abs (2.0 * mode - previousMode) <= 2.0 * delta)
            return 44100.0 / (std::pow (2.0, (double) (level - 1)) * previousMode);

        previousMode = mode;

        // Works in place because the read positions never fall behind the written one.
        for (int i = 0; i < n / 2; ++i)
            x[(size_t) i] = (x[(size_t) (2 * i)] + x[(size_t) (2 * i + 1)]) * 0.5f;

        n /= 2;
    }

    return 0.0;
}

double PitchDetector::detectPitch (const juce::AudioBuffer<float>& buffer, int startSample, int numSamples, double sampleRate)
{
    // Only the part of the window that lies inside the buffer is read.
    const int start = juce::jlimit (0, buffer.getNumSamples(), startSample);
    // Limited by what is left after start: 512 samples from 900 in a buffer of 1000 become 100. A
    // negative start moves to 0 without shortening the count.
    const int count = juce::jlimit (0, buffer.getNumSamples() - start, numSamples);

    if (count == 0 || buffer.getNumChannels() == 0)
        return 0.0;

    std::vector<float> mono ((size_t) count);
    const float* left = buffer.getReadPointer (0, start);

    if (buffer.getNumChannels() == 2)
    {
        const float* right = buffer.getReadPointer (1, start);

        for (int k = 0; k < count; ++k)
            mono[(size_t) k] = (left[k] + right[k]) * 0.5f;
    }
    else
    {
        std::copy (left, left + count, mono.begin());
    }

    const double p = waveletPitch (mono.data(), 0, count);
    // A 480 Hz tone at 48000 Hz has a period of 100 samples, which reads as 441; 441 x 48000 /
    // 44100 is 480 again.
    return p * sampleRate / 44100.0;
}

double PitchDetector::trackPitch (const float* samples, int numSamples, double sampleRate)
{
    // The window needs 44100 / rate x 50 within 1 ... 132300: a rate outside that range (0,
    // negative and NaN included) would divide by zero or step by zero samples.
    const double windowDivisor = 44100.0 / sampleRate * 50.0;

    if (samples == nullptr || numSamples <= 0 || ! (windowDivisor >= 1.0 && windowDivisor <= 132300.0))
        return 0.0;

    const int x = (int) windowDivisor;
    // At 44100 Hz x is 50, so W is 2646, rounded up to 4096. A power of two lets waveletPitch use
    // the whole window, and the minimum of 2 keeps hop above zero.
    int W = 132300 / x;
    W = W <= 1 ? 2 : juce::nextPowerOfTwo (W);

    if (W >= numSamples)
        return 0.0;

    const int hop = W / 2;
    double last = -1.0;
    int confidence = -1;

    constexpr double tolerance = 0.2;
    constexpr int maxConfidence = 5;

    std::vector<double> estimates;
    estimates.reserve ((size_t) (numSamples / hop + 1));

    // A window without pitch (or one that breaks a run) lowers the confidence; the last pitch
    // stands in while some confidence is left.
    auto fallBack = [&]() -> double
    {
        // Lowered before the test, so confidence 3 bridges two windows and 1 bridges none. last
        // survives, for the next window to replace or clear.
        --confidence;
        return confidence > 0 ? last : -1.0;
    };

    for (int position = 0; position + W < numSamples; position += hop)
    {
        double v = waveletPitch (samples, position, W);

        if (v == 0.0)
            v = -1.0;

        double estimate;

        if (v == -1.0)
        {
            if (last == -1.0)
                estimate = -1.0;
            else if (confidence > 0)
                estimate = fallBack();
            else
            {
                last = -1.0;
                confidence = 0;
                estimate = -1.0;
            }
        }
        else if (last == -1.0)
        {
            last = v;
            confidence = 1;
            estimate = v;
        }
        else if (std::abs (last - v) / v < tolerance)
        {
            last = v;
            // The cap limits a bridge to four windows, however long the run was.
            confidence = std::min (confidence + 1, maxConfidence);
            estimate = v;
        }
        else if (confidence >= 3 && std::abs (last - 2.0 * v) / (2.0 * v) < tolerance)
        {
            // With last at 200, a reading of 98 is taken for the octave below and becomes 196.
            // This needs confidence 3, which a new run reaches at its third agreeing window, and
            // leaves it unchanged.
            last = 2.0 * v;
            estimate = last;
        }
        else if (confidence >= 3 && std::abs (last - 0.5 * v) / (0.5 * v) < tolerance)
        {
            last = 0.5 * v;
            estimate = last;
        }
        else if (confidence > 0)
        {
            estimate = fallBack();
        }
        else
        {
            // The confidence is used up, so the deviating pitch starts a new run.
            last = v;
            confidence = 1;
            estimate = v;
        }

        estimates.push_back ((estimate == -1.0 ? 0.0 : estimate) * sampleRate / 44100.0);
    }

    if (estimates.empty())
        return 0.0;

    std::sort (estimates.begin(), estimates.end());
    // Windows without pitch take part as 0, so they win when they are the majority. For an even
    // count the upper middle is taken: 0, 0, 220, 220 gives 220.
    return estimates[estimates.size() / 2];
}

} // namespace kobu
