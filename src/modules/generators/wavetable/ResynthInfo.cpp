/*
 * Rebuilds one waveform period from a frame of several periods by moving its harmonic bins
 * together, and estimates period lengths by autocorrelation. The frame buffer is both input and
 * output: resynthesiseFrame() overwrites it, alignToZeroCrossing() rotates it and getCycle()
 * copies it out, so they run in that order. The first frame leaves its phases and rotation offsets
 * behind for later frames and must therefore be processed first. The period search is static and
 * touches none of this state: it correlates, picks peaks, refines them and ranks them.
 */
#include "modules/generators/wavetable/ResynthInfo.h"

#include "modules/generators/wavetable/WavetableResynthesisOptions.h"

#include <algorithm>
#include <cmath>

namespace kobu
{

namespace resynthHelpers
{
    constexpr float pi = 3.1415927f;

    // The result lies in -pi ... pi, with the upper end excluded. For x = 4 the remainder of 7.14
    // is 0.86, which gives -2.28, that is 4 - 2 pi.
    inline float wrapPhase (float x) noexcept
    {
        float r = std::fmod (x + pi, 2.0f * pi);

        // std::fmod keeps the sign of its first argument, so a phase below -pi leaves a negative
        // remainder.
        if (r < 0.0f)
            r += 2.0f * pi;

        return r - pi;
    }

    inline int getOrder (int size) noexcept
    {
        return juce::jmax (1, juce::roundToInt (std::log2 ((double) juce::jmax (2, size))));
    }
} // namespace resynthHelpers

// Members are initialised in their order of declaration: numChannels and fftSize must stay
// declared before the buffers and the transform that use them. A size of 1000 is rounded up to
// 1024. Each frame channel has twice that length because JUCE's real-only transform works in place
// on 2N floats.
ResynthInfo::ResynthInfo (int channels, int, int cycles, int size)
    : numCycles (cycles),
      numChannels (juce::jlimit (1, 2, channels)),
      fftSize (juce::nextPowerOfTwo (juce::jmax (2, size))),
      frame (numChannels, 2 * fftSize),
      magnitudes (numChannels, fftSize),
      phases (numChannels, fftSize),
      storedPhases (numChannels, fftSize),
      fft (resynthHelpers::getOrder (fftSize))
{
    // A new AudioBuffer holds undefined samples until it is cleared.
    frame.clear();
    magnitudes.clear();
    phases.clear();
    storedPhases.clear();
}

void ResynthInfo::resynthesiseFrame (bool isFirstFrame, int phaseMode)
{
    using Mode = WavetableResynthesisOptions;
    const int N = fftSize;
    const int m = juce::jmax (1, cyclesPerFrame);
    // A frame of m periods has harmonic h in bin h * m, and H is the number of harmonics below
    // half the sample rate. With N = 2048 and m = 4, H is 256 and harmonic 3 moves from bin 12 to
    // bin 3.
    const int H = N / (2 * m);

    silent = false;

    for (int c = 0; c < numChannels; ++c)
    {
        float* data = frame.getWritePointer (c);
        float* mag = magnitudes.getWritePointer (c);
        float* ph = phases.getWritePointer (c);
        float* stored = storedPhases.getWritePointer (c);

        fft.performRealOnlyForwardTransform (data, false);

        for (int k = 0; k < N; ++k)
        {
            const float re = data[2 * k], im = data[2 * k + 1];
            mag[k] = std::sqrt (re * re + im * im);
            ph[k] = std::atan2 (im, re);
        }

        // Removes the constant offset, so the period is centred on zero.
        mag[0] = 0.0f;

        // The difference between the first frame's fundamental phase and this one's. Adding h
        // times this shift to harmonic h moves the whole waveform in time without changing its
        // shape: a shift of 0.3 turns the third harmonic by 0.9.
        const float shift = (phaseMode == Mode::DynamicPhase && ! isFirstFrame) ? stored[1] - ph[juce::jmin (m, N - 1)] : 0.0f;

        if (phaseMode == Mode::DynamicPhase)
        {
            // The move can be done in place and upwards, since the source bin h * m is never below
            // h and so has not been overwritten yet.
            for (int h = 1; h < H; ++h)
            {
                mag[h] = mag[h * m];
                ph[h] = resynthHelpers::wrapPhase ((float) h * shift + ph[h * m]);
            }
        }
        else
        {
            for (int h = 0; h < H; ++h)
            {
                mag[h] = mag[h * m];

                if (phaseMode == Mode::ZeroPhase)
                    ph[h] = 0.0f;
                else if (phaseMode == Mode::StaticPhase)
                    ph[h] = isFirstFrame ? ph[h * m] : stored[h];
            }
        }

        // Copied after the move, so the stored phases are indexed by harmonic and not by the
        // frame's original bins.
        if (isFirstFrame)
            juce::FloatVectorOperations::copy (stored, ph, N);

        // Clears the old bins above the moved harmonics, which would otherwise sound as extra
        // partials. The mirrored upper half may go too, as JUCE's real-only inverse needs just the
        // non-negative frequencies.
        for (int k = juce::jmax (0, H); k < N; ++k)
            mag[k] = ph[k] = 0.0f;

        for (int k = 0; k < N; ++k)
        {
            data[2 * k] = mag[k] * std::cos (ph[k]);
            data[2 * k + 1] = mag[k] * std::sin (ph[k]);
        }

        fft.performRealOnlyInverseTransform (data);
    }
}

void ResynthInfo::alignToZeroCrossing (bool isFirstFrame, int phaseMode)
{
    if (phaseMode != WavetableResynthesisOptions::StaticPhase)
        return;

    const int N = fftSize;

    for (int c = 0; c < numChannels; ++c)
    {
        float* x = frame.getWritePointer (c);
        int offset = 0;

        for (int j = 0; j <= N; ++j)
        {
            // The offset is the last sample at or below zero before the rise; without a rise it
            // stays 0 and nothing is rotated.
            if (x[j % (2 * N)] <= 0.0f && x[(j + 1) % (2 * N)] > 0.0f)
            {
                offset = j;
                break;
            }
        }

        if (isFirstFrame)
            zeroCrossingOffsets[c] = offset;
        else
            offset = zeroCrossingOffsets[c];

        // With an offset of 5, sample 5 becomes the first and samples 0 to 4 move to the end. A
        // rotation by N would change nothing.
        if (offset != 0 && offset != N)
            std::rotate (x, x + offset, x + N);
    }
}

juce::AudioBuffer<float> ResynthInfo::getCycle() const
{
    juce::AudioBuffer<float> cycle (numChannels, fftSize);

    if (silent)
        cycle.clear();
    else
        for (int c = 0; c < numChannels; ++c)
            cycle.copyFrom (c, 0, frame, c, 0, fftSize);

    return cycle;
}

//==============================================================================
std::vector<double> ResynthInfo::computeCorrelation (const float* x, int lowestLag, int highestLag, int n)
{
    std::vector<double> result;

    if (x == nullptr || n <= 0 || highestLag < lowestLag)
        return result;

    // The mean is taken out first, since a constant offset would make every lag look well
    // correlated.
    double mean = 0.0;

    for (int i = 0; i < n; ++i)
        mean += x[i];

    mean /= (double) n;

    double total = 0.0;

    for (int i = 0; i < n; ++i)
        total += (x[i] - mean) * (x[i] - mean);

    if (total < 1.0e-10)
        return result;

    result.reserve ((size_t) (highestLag - lowestLag + 1));

    for (int lag = lowestLag; lag <= highestLag; ++lag)
    {
        if (lag < 0 || lag >= n)
        {
            // A lag without overlap still gets a value, so element i keeps standing for lag
            // lowestLag + i.
            result.push_back (0.0);
            continue;
        }

        double ab = 0.0, aa = 0.0, bb = 0.0;

        for (int i = 0; i < n - lag; ++i)
        {
            const double a = x[i] - mean, b = x[i + lag] - mean;
            ab += a * b;
            aa += a * a;
            bb += b * b;
        }

        // Both energies cover only the overlapping part, so long lags are not marked down for
        // having fewer products. The small term keeps the division defined when the overlap is
        // flat.
        result.push_back (ab / (std::sqrt (aa * bb) + 1.0e-10));
    }

    return result;
}

std::vector<ResynthInfo::Peak> ResynthInfo::findCorrelationPeaks (const std::vector<double>& v, int firstLag)
{
    std::vector<Peak> peaks;
    const int n = (int) v.size();

    for (int i = 0; i < n; ++i)
    {
        const double p = v[(size_t) ((i - 1 + n) % n)];
        const double q = v[(size_t) ((i + 1) % n)];

        if (p < v[(size_t) i] && v[(size_t) i] > q)
        {
            // A parabola through the three values gives the peak between the lags. For 0.6, 0.9
            // and 0.8, d is -0.4, delta 0.25 and the refined value 0.9125.
            const double d = p - 2.0 * v[(size_t) i] + q;
            const double delta = d != 0.0 ? 0.5 * (p - q) / d : 0.0;
            const double value = (i == 1 || i == n - 1) ? v[(size_t) i] : v[(size_t) i] - 0.25 * (p - q) * delta;
            peaks.push_back ({ (double) (i + firstLag) + delta, value });
        }
    }

    return peaks;
}

void ResynthInfo::sortByValue (std::vector<Peak>& peaks)
{
    // Stable, so among equal values from findCorrelationPeaks() the shorter lag stays in front.
    std::stable_sort (peaks.begin(), peaks.end(), [] (const Peak& a, const Peak& b) { return a.value > b.value; });
}

std::vector<ResynthInfo::Peak> ResynthInfo::findPeriodCandidates (const float* x, int frameLength, int limit, double expected)
{
    const int n = juce::jmin (frameLength, limit);

    if (n <= 2)
        return {};

    // Searches 20 percent to either side: an expected period of 100 samples tries lags 80 to 120,
    // capped by the limit.
    const int lowest = juce::roundToInt (0.8 * expected);
    const int highest = juce::jmin (juce::roundToInt (1.2 * expected), limit);
    const auto c = computeCorrelation (x, lowest, highest, n);

    // A flat frame or an empty lag range gives no correlation, and the expected period then stands
    // as the only candidate.
    if (c.empty())
        return { { expected, 1.0 } };

    auto peaks = findCorrelationPeaks (c, lowest);
    sortByValue (peaks);

    if (peaks.size() > 5)
        peaks.resize (5);

    return peaks;
}

} // namespace kobu
