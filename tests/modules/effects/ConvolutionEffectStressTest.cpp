// The convolution effect's blocks while other threads read its convolvers (a host or the
// interface asking whether the effect convolves on its background thread): readers share the
// convolver lock, so no block passes unprocessed beside them. Run under ThreadSanitizer in the
// stress leg.

#include "EffectModuleTestHelpers.h"

#include "complexdata/MultiChannelAudioBuffer.h"
#include "modules/effects/ConvolutionEffect.h"
#include "support/MessageLoop.h"
#include "support/ReadersBeside.h"

namespace kobu::test
{

class ConvolutionEffectStress : public BuiltInEffectTest {};

TEST_F (ConvolutionEffectStress, NoBlockPassesUnprocessedBesideReadersOfTheConvolvers)
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 64;

    auto* convolution = owner->add (new ConvolutionEffect (&mc, "Convolution"));
    owner->prepareToPlay (sampleRate, blockSize);

    auto* file = convolution->getAudioFile (0);
    ASSERT_NE (file, nullptr);
    auto* before = convolution->getConvolver (0);
    file->setFromAudioBuffer (makeImpulse (2, 500, 3), sampleRate, {});
    ASSERT_TRUE (runMessageLoopUntil ("the impulse to be built", [&] { return convolution->getConvolver (0) != before; }));

    // Without input processing a block comes out as the input times the dry factor.
    convolution->setAttribute (ConvolutionEffect::DryGain, -6.0f, dispatch::dontDispatch);
    convolution->setAttribute (ConvolutionEffect::ProcessInput, 0.0f, dispatch::dontDispatch);

    juce::AudioBuffer<float> block (2, blockSize);

    auto render = [&]
    {
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (block.getWritePointer (c), 0.5f, blockSize);

        owner->fx().renderNextBlock (block, 0, blockSize);
        owner->fx().renderMasterEffects (block);
    };

    // Past the fade and the dry gain's smoothing.
    for (int i = 0; i < (int) sampleRate / blockSize; ++i)
        render();

    ReadersBeside readers ([convolution] { juce::ignoreUnused (convolution->getAttribute (ConvolutionEffect::UseBackgroundThread)); });

    const auto losses = readers.countLosses ([&] (int)
    {
        render();
        return block.getSample (1, blockSize - 1) == 0.5f;
    }, 100000, 200000);

    ASSERT_TRUE (losses.readersRan) << "the readers did not run";
    EXPECT_EQ (losses.numLost, 0) << "blocks left unprocessed: " << losses;
}

} // namespace kobu::test
