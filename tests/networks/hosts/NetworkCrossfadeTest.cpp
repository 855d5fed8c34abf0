// The fade from the network a host played to the one that replaced it: over 20 ms, in blocks
// of any size, from the outgoing network's output (or the unprocessed signal) to the incoming
// one's, and the blocks that end it at once.

#include "networks/hosts/NetworkCrossfade.h"
#include "nodegraph/core/OpaqueNodeCreation.h"

#include <gtest/gtest.h>

namespace kobu::test
{

namespace
{
    /** An outgoing network: doubles its two channels and counts its blocks. */
    struct Doubler
    {
        static constexpr int NumChannels = 2;

        void prepare (vantra::PrepareSpecs) {}
        void reset() noexcept {}

        template <typename PD>
        void process (PD& d) noexcept
        {
            ++numBlocks;

            for (int c = 0; c < d.numChannels; ++c)
                juce::FloatVectorOperations::multiply (d.channels[c], 2.0f, d.numSamples);
        }

        template <typename FD>
        void processFrame (FD&) noexcept {}

        int numBlocks = 0;
    };

    /** Renders the input in blocks through the fade, the incoming network halving it. */
    juce::AudioBuffer<float> render (NetworkCrossfade& fade, const juce::AudioBuffer<float>& input, int blockSize)
    {
        juce::AudioBuffer<float> output (input);

        for (int start = 0; start < output.getNumSamples(); start += blockSize)
        {
            float* channels[vantra::ProcessData::maxChannels] {};

            for (int c = 0; c < output.getNumChannels(); ++c)
                channels[c] = output.getWritePointer (c, start);

            vantra::ProcessData data;
            data.channels = channels;
            data.numChannels = output.getNumChannels();
            data.numSamples = juce::jmin (blockSize, output.getNumSamples() - start);

            fade.process (data, [] (vantra::ProcessData& d)
            {
                for (int c = 0; c < d.numChannels; ++c)
                    juce::FloatVectorOperations::multiply (d.channels[c], 0.5f, d.numSamples);
            });
        }

        return output;
    }

    juce::AudioBuffer<float> makeNoise (int numChannels, int numSamples)
    {
        juce::Random r (9);
        juce::AudioBuffer<float> b (numChannels, numSamples);

        for (int c = 0; c < numChannels; ++c)
            for (int i = 0; i < numSamples; ++i)
                b.setSample (c, i, r.nextFloat() * 2.0f - 1.0f);

        return b;
    }
} // namespace

TEST (NetworkCrossfade, FadesFromTheOutgoingOutputToTheIncomingOneInBlocksOfAnySize)
{
    for (bool fromUnprocessed : { false, true })
    {
        for (int blockSize : { 1, 7, 256, 960, 4096 })
        {
            SCOPED_TRACE ((fromUnprocessed ? "from the unprocessed signal, " : "from a network, ") + juce::String (blockSize) + " samples");

            NetworkCrossfade fade;
            fade.prepare (48000.0, 4096, 2);
            ASSERT_EQ (fade.getLength(), 960);
            EXPECT_TRUE (fade.hasFinished());

            vantra::OpaqueNode outgoing;
            outgoing.create<Doubler>();
            fade.start (fromUnprocessed ? nullptr : &outgoing);
            EXPECT_TRUE (fade.isActive());
            EXPECT_FALSE (fade.hasFinished());

            const auto input = makeNoise (2, 3000);
            const auto output = render (fade, input, blockSize);
            const float outgoingGain = fromUnprocessed ? 1.0f : 2.0f;

            for (int c = 0; c < 2; ++c)
            {
                for (int i = 0; i < input.getNumSamples(); ++i)
                {
                    const float x = input.getSample (c, i);
                    const float g = juce::jmin (1.0f, (float) (i + 1) / 960.0f);
                    ASSERT_NEAR (output.getSample (c, i), 0.5f * x * g + outgoingGain * x * (1.0f - g), 1.0e-6f) << "sample " << i;
                }
            }

            EXPECT_TRUE (fade.hasFinished());
            EXPECT_EQ (fade.getNumSamplesFaded(), 960);

            // The outgoing network no longer plays once the fade has run, nor after stop().
            const int blocksDuringTheFade = static_cast<Doubler*> (outgoing.getObjectPtr())->numBlocks;
            render (fade, input, blockSize);
            fade.stop();
            render (fade, input, blockSize);
            EXPECT_EQ (static_cast<Doubler*> (outgoing.getObjectPtr())->numBlocks, blocksDuringTheFade);
            EXPECT_FALSE (fade.isActive());
        }
    }
}

// A block of more samples or channels than prepare() made room for, or of another channel count
// than the outgoing network's, ends the fade at once: the incoming network takes over there.
// Before prepare() nothing fades.
TEST (NetworkCrossfade, ABlockTheCopyCannotHoldEndsTheFadeAtOnce)
{
    struct Case { const char* name; int numChannels, blockSize; bool prepared; };

    const Case cases[] = {
        { "a longer block", 2, 128, true },
        { "more channels", 3, 32, true },
        { "one channel, the outgoing network two", 1, 32, true },
        { "not prepared", 2, 32, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        NetworkCrossfade fade;

        if (c.prepared)
            fade.prepare (48000.0, 64, 2);

        vantra::OpaqueNode outgoing;
        outgoing.create<Doubler>();
        fade.start (&outgoing);

        const auto input = makeNoise (c.numChannels, c.blockSize);
        const auto output = render (fade, input, c.blockSize);

        for (int ch = 0; ch < c.numChannels; ++ch)
            for (int i = 0; i < c.blockSize; ++i)
                ASSERT_EQ (output.getSample (ch, i), 0.5f * input.getSample (ch, i)) << "sample " << i;

        EXPECT_TRUE (fade.hasFinished());
        EXPECT_EQ (static_cast<Doubler*> (outgoing.getObjectPtr())->numBlocks, 0);
    }
}

} // namespace kobu::test
