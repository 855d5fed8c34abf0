// The tools' resampler (apps/common): converted piece by piece, as the codec tool reads a file
// of any length, it gives the same samples as the whole-buffer conversion of the network tool,
// whatever the size of the pieces asked for; past the end it gives silence, equal rates pass the
// input on unchanged, and a failing source ends the conversion with its message.

#include "InputResampler.h"

#include <gtest/gtest.h>

#include <cstring>

namespace kobu::tool::test
{

namespace
{
    juce::AudioBuffer<float> makeNoise (int numChannels, int numSamples)
    {
        juce::AudioBuffer<float> noise (numChannels, numSamples);
        juce::Random random (3);

        for (int c = 0; c < numChannels; ++c)
            for (int i = 0; i < numSamples; ++i)
                noise.setSample (c, i, random.nextFloat() - 0.5f);

        return noise;
    }

    InputResampler::Source sourceOf (const juce::AudioBuffer<float>& input, int& position)
    {
        return [&input, &position] (juce::AudioBuffer<float>& buffer, int n)
        {
            for (int c = 0; c < input.getNumChannels(); ++c)
                buffer.copyFrom (c, 0, input, c, position, n);

            position += n;
            return juce::Result::ok();
        };
    }
} // namespace

TEST (InputResampler, PiecesGiveTheSamplesOfTheWholeConversion)
{
    const struct { int numChannels; double from, to; } cases[] = { { 2, 22050.0, 48000.0 }, { 1, 192000.0, 44100.0 }, { 2, 48000.0, 48000.0 } };

    for (const auto& c : cases)
    {
        const auto input = makeNoise (c.numChannels, 30000);
        juce::AudioBuffer<float> whole;
        ASSERT_TRUE (InputResampler::resample (input, c.from, c.to, 1 << 20, whole).wasOk());
        const auto length = InputResampler::getResampledLength (30000, c.from, c.to);
        ASSERT_EQ (whole.getNumSamples(), (int) length);

        // Equal rates: the input itself, which the pieces must then give too.
        for (int ch = 0; ch < c.numChannels && c.from == c.to; ++ch)
        {
            EXPECT_EQ (std::memcmp (whole.getReadPointer (ch), input.getReadPointer (ch), 30000 * sizeof (float)), 0);
        }

        for (const int piece : { 1, 1000, 8192, 30001 })
        {
            SCOPED_TRACE (juce::String (c.from) + " Hz to " + juce::String (c.to) + " Hz in pieces of " + juce::String (piece));
            int position = 0;
            InputResampler resampler (c.numChannels, c.from, c.to, 30000, sourceOf (input, position));
            ASSERT_TRUE (resampler.getStatus().wasOk());
            EXPECT_EQ (resampler.getOutputLength(), length);

            juce::AudioBuffer<float> buffer (c.numChannels, piece);
            int numDiffering = 0;

            // A piece more than the output holds: its samples beyond the end are silence.
            for (juce::int64 p = 0; p < length + piece; p += piece)
            {
                buffer.applyGain (0.0f);
                buffer.setSample (0, piece - 1, 7.0f);
                ASSERT_TRUE (resampler.read (buffer, piece).wasOk());

                for (int ch = 0; ch < c.numChannels; ++ch)
                    for (int i = 0; i < piece; ++i)
                        numDiffering += buffer.getSample (ch, i) != (p + i < length ? whole.getSample (ch, (int) (p + i)) : 0.0f) ? 1 : 0;
            }

            EXPECT_EQ (numDiffering, 0);
            EXPECT_EQ (position, 30000) << "the whole input was read, once";
        }
    }
}

TEST (InputResampler, RefusesRatesAndPassesOnTheSourcesError)
{
    EXPECT_EQ (InputResampler::checkRates (100.0, 48000.0).getErrorMessage(),
               "can't resample the input from 100 Hz to 48000 Hz (at most 256 times up or down)");
    EXPECT_TRUE (InputResampler::checkRates (0.0, 48000.0).failed());
    EXPECT_TRUE (InputResampler::checkRates (22050.0, 96000.0).wasOk());

    for (const double to : { 48000.0, 22050.0 })
    {
        InputResampler resampler (1, 22050.0, to, 20000, [] (juce::AudioBuffer<float>&, int) { return juce::Result::fail ("the file ends early"); });
        juce::AudioBuffer<float> buffer (1, 100);
        EXPECT_EQ (resampler.read (buffer, 100).getErrorMessage(), "the file ends early");
        EXPECT_EQ (resampler.read (buffer, 100).getErrorMessage(), "the file ends early") << "and stays failed";
    }
}

} // namespace kobu::tool::test
