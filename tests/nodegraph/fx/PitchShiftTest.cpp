// The pitch shift node: the resampling that feeds the time stretcher (read positions, the one
// sample it runs late, the phase carried between blocks), the transposition heard at the
// output, the level it keeps, the ratio's guards, and the channel counts that pass unchanged.

#include "frontend/controller/NodePropertyRegistry.h"
#include "nodegraph/fx/pitch_shift.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace vantra::pitch_shift_tests
{

using Shift = fx::pitch_shift<1>;

TEST (PitchShiftResampling, ReadPositionsAndThePhaseCarried)
{
    std::vector<float> ramp (512);

    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = (float) i;

    std::vector<float> out (4 * 512);

    // Ratio 2 from phase 0: 256 samples read at 0, 2, ..., 510, each the sample before it.
    ASSERT_EQ (Shift::resample (ramp.data(), 512, -1.0f, 0.0, 2.0, out.data()), 256);
    EXPECT_EQ (out[0], -1.0f);

    for (int k = 1; k < 256; ++k)
        ASSERT_EQ (out[(size_t) k], (float) (2 * k - 1)) << k;

    // Ratio 1: the input delayed by one sample, the first value the previous block's last.
    ASSERT_EQ (Shift::resample (ramp.data(), 512, 7.0f, 0.0, 1.0, out.data()), 512);
    EXPECT_EQ (out[0], 7.0f);
    EXPECT_EQ (out[511], 510.0f);

    // Ratio 0.5 from phase 0.7: ceil (1022.6) positions, the last at 511.7, the next phase 0.2.
    EXPECT_EQ (Shift::getNumResampled (0.7, 0.5, 512), 1023);
    const auto next = 0.7 + 1023 * 0.5;
    EXPECT_NEAR (next - std::floor (next), 0.2, 1.0e-9);

    // Rounding never lets a position reach the end of the block.
    for (const double ratio : { 0.25, 0.3, 1.1, 1.7, 3.3, 4.0 })
        for (const double phase : { 0.0, 0.1, 0.999999 })
        {
            const auto m = Shift::getNumResampled (phase, ratio, 441);
            EXPECT_LT (phase + (m - 1) * ratio, 441.0);
            EXPECT_GE (phase + m * ratio, 441.0);
        }
}

TEST (PitchShiftNode, ASineAtRatioTwoComesOutAnOctaveUp)
{
    NodePropertyRegistry::ScopedReference registry;
    constexpr double rate = 44100.0;
    constexpr int blockSize = 512;
    constexpr int fftOrder = 14;
    constexpr int fftSize = 1 << fftOrder;

    Shift node;
    node.prepare ({ rate, blockSize, 2, nullptr });
    node.reset();
    node.setFreqRatio (2.0);

    const int total = 6 * fftSize;
    std::vector<float> out;
    std::vector<float> l (blockSize), r (blockSize);
    float* channels[] = { l.data(), r.data() };
    int pos = 0;

    while (pos < total)
    {
        for (int i = 0; i < blockSize; ++i)
            l[(size_t) i] = r[(size_t) i] = 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * (pos + i) / rate);

        ProcessData d;
        d.channels = channels;
        d.numChannels = 2;
        d.numSamples = blockSize;
        node.process (d);
        out.insert (out.end(), l.begin(), l.end());
        pos += blockSize;
    }

    // The last fftSize samples lie well after the stretcher's latency.
    std::vector<float> spectrum (2 * fftSize, 0.0f);
    juce::dsp::WindowingFunction<float> window ((size_t) fftSize, juce::dsp::WindowingFunction<float>::hann);
    std::copy (out.end() - fftSize, out.end(), spectrum.begin());
    window.multiplyWithWindowingTable (spectrum.data(), (size_t) fftSize);
    juce::dsp::FFT (fftOrder).performFrequencyOnlyForwardTransform (spectrum.data());

    const auto peak = std::max_element (spectrum.begin() + 1, spectrum.begin() + fftSize / 2) - spectrum.begin();
    const auto frequency = (double) peak * rate / fftSize;
    EXPECT_NEAR (frequency, 880.0, 8.8);
}

TEST (PitchShiftNode, ASineKeepsItsLevelAtEveryRatio)
{
    NodePropertyRegistry::ScopedReference registry;
    constexpr double rate = 44100.0;
    constexpr int blockSize = 512;
    constexpr float amplitude = 0.5f;
    constexpr int numBlocks = 64;

    for (const double ratio : { 1.0, 0.5, 2.0 })
    {
        SCOPED_TRACE (testing::Message() << "ratio " << ratio);
        Shift node;
        node.prepare ({ rate, blockSize, 2, nullptr });
        node.reset();
        node.setFreqRatio (ratio);

        std::vector<float> l (blockSize), r (blockSize);
        float* channels[] = { l.data(), r.data() };
        double sum[2] = {};
        int measured = 0;

        for (int block = 0; block < numBlocks; ++block)
        {
            for (int i = 0; i < blockSize; ++i)
                l[(size_t) i] = r[(size_t) i] = amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * (block * blockSize + i) / rate);

            ProcessData d;
            d.channels = channels;
            d.numChannels = 2;
            d.numSamples = blockSize;
            node.process (d);

            // The second half lies well after the stretcher's latency.
            if (block >= numBlocks / 2)
            {
                for (int i = 0; i < blockSize; ++i)
                {
                    sum[0] += (double) l[(size_t) i] * l[(size_t) i];
                    sum[1] += (double) r[(size_t) i] * r[(size_t) i];
                }

                measured += blockSize;
            }
        }

        const auto inputRms = amplitude / std::sqrt (2.0);

        for (int ch = 0; ch < 2; ++ch)
            EXPECT_NEAR (std::sqrt (sum[ch] / measured), inputRms, inputRms * 0.05) << "channel " << ch;
    }
}

TEST (PitchShiftNode, RatioGuardsAndChannelsItDoesNotShift)
{
    NodePropertyRegistry::ScopedReference registry;
    Shift node;

    // Before prepare a ratio has no effect (the network applies it again after prepare).
    node.setFreqRatio (2.0);
    EXPECT_EQ (node.getVoice().ratio, 1.0);

    node.prepare ({ 48000.0, 64, 1, nullptr });
    node.setFreqRatio (10.0);
    EXPECT_EQ (node.getVoice().ratio, 4.0);
    node.setFreqRatio (0.0);
    EXPECT_EQ (node.getVoice().ratio, 4.0);
    node.setFreqRatio (std::nan (""));
    EXPECT_EQ (node.getVoice().ratio, 4.0);
    node.setFreqRatio (0.1);
    EXPECT_EQ (node.getVoice().ratio, 0.25);

    // A mono block, and frames, pass unchanged; at the lowest ratio nothing overflows.
    std::vector<float> mono (64, 0.5f);
    float* monoChannels[] = { mono.data() };
    ProcessData d;
    d.channels = monoChannels;
    d.numChannels = 1;
    d.numSamples = 64;
    node.process (d);
    EXPECT_EQ (mono, std::vector<float> (64, 0.5f));

    std::array<float, 2> frame { 0.5f, 0.25f };
    node.processFrame (frame);
    EXPECT_EQ (frame[1], 0.25f);

    // A stereo block longer than prepared is shifted in pieces, within the memory.
    std::vector<float> l (200, 0.5f), r (200, 0.5f);
    float* channels[] = { l.data(), r.data() };
    d.channels = channels;
    d.numChannels = 2;
    d.numSamples = 200;
    node.process (d);

    for (auto x : l)
        ASSERT_TRUE (std::isfinite (x));
}

TEST (PitchShiftNode, ARatioInAVoiceChangesThatVoiceOnly)
{
    NodePropertyRegistry::ScopedReference registry;
    fx::pitch_shift<256> node;
    brel::Types::PolyHandler voice { true };
    node.prepare ({ 44100.0, 64, 2, &voice });

    voice.setVoiceIndex (3);
    node.setFreqRatio (2.0);
    voice.setVoiceIndex (-1);

    EXPECT_EQ (node.getVoice (3).ratio, 2.0);
    EXPECT_EQ (node.getVoice (4).ratio, 1.0);
}

} // namespace vantra::pitch_shift_tests
