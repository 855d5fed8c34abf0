// The curve equaliser's bands change on the message thread while the audio thread renders: the
// ramps that a setter moves and the state that a new type clears are what the render works with.

#include "EffectModuleTestHelpers.h"

#include "modules/effects/CurveEq.h"

#include <atomic>
#include <cmath>
#include <thread>

namespace kobu::test
{

class CurveEqStress : public BuiltInEffectTest
{
};

TEST_F (CurveEqStress, BandAttributesChangeWhileTheBandsRender)
{
    constexpr int blockSize = 256;
    constexpr int numBands = 3;

    auto eq = create<CurveEq> ("CurveEq");
    eq->prepareToPlay (48000.0, blockSize);

    for (int i = 0; i < numBands; ++i)
        eq->getFilterStatistics()->addFilterBand (-1, 500.0 * (i + 1), juce::Decibels::decibelsToGain (6.0));

    std::atomic<bool> done { false };

    std::thread writer ([&]
    {
        for (int i = 0; i < 3000; ++i)
            for (int band = 0; band < numBands; ++band)
            {
                const int first = band * 5;
                eq->setAttribute (first + ProcessorFilterStatistics::TypeParameter,
                                  (float) ((i + band) % CurveEq::numFilterTypes), dispatch::dontDispatch);
                eq->setAttribute (first + ProcessorFilterStatistics::FrequencyParameter, (float) (200 + (i % 50) * 100), dispatch::dontDispatch);
                eq->setAttribute (first + ProcessorFilterStatistics::GainParameter, (float) (i % 24 - 12), dispatch::dontDispatch);
                eq->setAttribute (first + ProcessorFilterStatistics::QParameter, 0.5f + (float) (i % 8), dispatch::dontDispatch);
            }

        done = true;
    });

    int numBlocks = 0, numNotFinite = 0;

    while (! done.load() || numBlocks < 16)
    {
        auto b = makeSine (blockSize, 0.5f, 220.0, 48000.0);
        eq->renderNextBlock (b, 0, blockSize);
        eq->renderWholeBuffer (b);

        // Counted rather than asserted here: the writer must be joined before the test ends.
        for (int c = 0; c < b.getNumChannels(); ++c)
            for (int i = 0; i < blockSize; ++i)
                numNotFinite += std::isfinite (b.getSample (c, i)) ? 0 : 1;

        ++numBlocks;
    }

    writer.join();

    // A value left waiting by the writer's last calls arrives with the next block.
    auto last = makeSine (blockSize, 0.5f, 220.0, 48000.0);
    eq->renderNextBlock (last, 0, blockSize);
    eq->renderWholeBuffer (last);

    EXPECT_EQ (numNotFinite, 0);
    EXPECT_FLOAT_EQ (eq->getAttribute (ProcessorFilterStatistics::FrequencyParameter), 5100.0f);
    EXPECT_FLOAT_EQ (eq->getAttribute (ProcessorFilterStatistics::QParameter), 7.5f);

    for (int band = 0; band < numBands; ++band)
        EXPECT_EQ (eq->getAttribute (band * 5 + ProcessorFilterStatistics::TypeParameter),
                   (float) ((2999 + band) % CurveEq::numFilterTypes)) << band;
}

} // namespace kobu::test
