#include "EffectModuleTestHelpers.h"

#include "modules/effects/DynamicsEffect.h"
#include "modules/effects/GainEffect.h"

#include <atomic>
#include <thread>

namespace kobu::test
{

/** Attributes are set from the message or script thread while the audio thread renders: the
    renders must stay finite and the settings must arrive whole.
*/
class EffectAttributeStress : public BuiltInEffectTest
{
};

TEST_F (EffectAttributeStress, GainAndDynamicsChangeWhileRendering)
{
    auto gain = create<GainEffect> ("SimpleGain");
    auto dynamics = create<DynamicsEffect> ("Dynamics");

    gain->prepareToPlay (48000.0, 256);
    dynamics->prepareToPlay (48000.0, 256);

    std::atomic<bool> done { false };

    std::thread writer ([&]
    {
        juce::Random r (7);

        for (int i = 0; i < 4000; ++i)
        {
            gain->setAttribute (GainEffect::Gain, r.nextFloat() * -40.0f, dispatch::dontDispatch);
            gain->setAttribute (GainEffect::Delay, r.nextFloat() * 50.0f, dispatch::dontDispatch);
            gain->setAttribute (GainEffect::Width, r.nextFloat() * 200.0f, dispatch::dontDispatch);
            gain->setAttribute (GainEffect::Balance, r.nextFloat() * 200.0f - 100.0f, dispatch::dontDispatch);
            gain->setAttribute (GainEffect::InvertPolarity, (float) (i % 2), dispatch::dontDispatch);

            // Every setting but the ratio takes any value from -10 to 10. A ratio below 1 expands
            // above the threshold, and since each rendered block is fed back in as the next one's
            // input, a ratio left there while this thread is descheduled grows the signal past the
            // float range: a fault of the loop, not of the effect. Ratios stay in 1..9.
            for (int p = 0; p < DynamicsEffect::numParameters; ++p)
                if (p != DynamicsEffect::CompressorRatio)
                    dynamics->setAttribute (p, r.nextFloat() * 20.0f - 10.0f, dispatch::dontDispatch);

            dynamics->setAttribute (DynamicsEffect::GateEnabled, 1.0f, dispatch::dontDispatch);
            dynamics->setAttribute (DynamicsEffect::CompressorEnabled, 1.0f, dispatch::dontDispatch);
            dynamics->setAttribute (DynamicsEffect::LimiterEnabled, (float) (i % 3 != 0), dispatch::dontDispatch);
            dynamics->setAttribute (DynamicsEffect::CompressorRatio, 1.0f + r.nextFloat() * 8.0f, dispatch::dontDispatch);
        }

        done = true;
    });

    auto b = makeSine (256, 0.9f, 220.0, 48000.0);
    int numBlocks = 0, numNotFinite = 0;

    while (! done.load() || numBlocks < 16)
    {
        gain->renderNextBlock (b, 0, 256);
        gain->renderWholeBuffer (b);
        dynamics->renderNextBlock (b, 0, 256);
        dynamics->renderWholeBuffer (b);

        // Counted rather than asserted here: the writer must be joined before the test ends.
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 256; ++i)
                numNotFinite += std::isfinite (b.getSample (c, i)) ? 0 : 1;

        (void) dynamics->getAttribute (DynamicsEffect::LimiterReduction);
        ++numBlocks;

        // The loop starts again from the sine when the fed-back block has died away, or when it
        // has grown: each block may raise the level by the settings of that moment (a makeup of
        // up to +10 dB, a width of 200%, a balance at one side), and a writer descheduled while
        // such settings stand lets the loop multiply it past the float range, a fault of the
        // loop and not of the effects. Every block's input is thus at most 8 (+18 dB).
        if (const auto magnitude = b.getMagnitude (0, 256); magnitude < 1.0e-3f || magnitude > 8.0f)
            b = makeSine (256, 0.9f, 220.0, 48000.0);
    }

    writer.join();

    EXPECT_EQ (numNotFinite, 0);
    EXPECT_GT (numBlocks, 0);
    EXPECT_GE (dynamics->getLimiterLookAhead(), 0);
}

} // namespace kobu::test
