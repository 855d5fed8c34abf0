// The convolution effect's blocks while other threads read its convolvers (a host or the
// interface asking whether the effect convolves on its background thread): readers share the
// convolver lock, so no block passes unprocessed beside them; and a host that switches offline
// rendering on and off from its own thread beside them. Run under ThreadSanitizer in the stress
// leg.

#include "ConvolutionInModuleTree.h"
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

    ReadersBeside readers ([convolution] { juce::ignoreUnused (convolution->isLeftConvolverOnBackgroundThread()); });

    const auto losses = readers.countLosses ([&] (int)
    {
        render();
        return block.getSample (1, blockSize - 1) == 0.5f;
    }, 100000, 200000);

    ASSERT_TRUE (losses.readersRan) << "the readers did not run";
    EXPECT_EQ (losses.numLost, 0) << "blocks left unprocessed: " << losses;
}

TEST_F (ConvolutionEffectStress, AHostSwitchingOfflineRenderingFromItsThreadMovesTheConvolversOnTheMessageThread)
{
    // The effect in the product's module tree, with its tails on the background thread. A host
    // thread switches offline rendering on and off while the audio thread renders and readers
    // ask where the convolvers compute; the convolvers change only under the write side of
    // their lock, on the message thread, and end where the last switch puts them.
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 64;

    ConvolutionInModuleTree tree (mc, sampleRate, blockSize);
    auto* reverb = tree.reverb;

    auto* before = reverb->getConvolver (0);
    reverb->getAudioFile (0)->setFromAudioBuffer (makeImpulse (2, 5000, 3), sampleRate, {});
    ASSERT_TRUE (runMessageLoopUntil ("the impulse to be built", [&] { return reverb->getConvolver (0) != before; }));

    const auto onWorker = [reverb] (bool expected)
    {
        return (reverb->getConvolver (0)->getBackgroundThread() != nullptr) == expected
            && (reverb->getConvolver (1)->getBackgroundThread() != nullptr) == expected;
    };

    ASSERT_TRUE (onWorker (true));

    std::atomic<bool> stopAudio { false };
    std::atomic<int> numBlocks { 0 };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> block (2, blockSize);

        while (! stopAudio.load())
        {
            for (int c = 0; c < 2; ++c)
                juce::FloatVectorOperations::fill (block.getWritePointer (c), 0.25f, blockSize);

            reverb->renderWholeBuffer (block);
            numBlocks.fetch_add (1);
        }
    });

    constexpr int numSwitches = 400;
    std::atomic<int> switchesMade { 0 }, switchesApplied { 0 };

    {
        ReadersBeside readers ([reverb] { juce::ignoreUnused (reverb->isLeftConvolverOnBackgroundThread()); });

        std::thread host ([&]
        {
            for (int i = 0; i < numSwitches; ++i)
            {
                const bool offline = i % 2 == 0;
                mc.setNonRealtime (offline);
                switchesApplied.fetch_add (mc.isNonRealtime() == offline ? 1 : 0);
                switchesMade.fetch_add (1);
            }
        });

        const auto switched = runMessageLoopUntil ("the host thread's switches", [&] { return switchesMade.load() == numSwitches; });
        host.join();
        ASSERT_TRUE (switched);
        EXPECT_EQ (switchesApplied.load(), numSwitches) << "the host thread's switches reached the module tree";

        // The last switch turned offline rendering off: the tails go back to the thread.
        EXPECT_TRUE (runMessageLoopUntil ("the convolvers to return to the background thread", [&] { return onWorker (true); }));
    }

    EXPECT_TRUE (runMessageLoopUntil ("blocks to be rendered", [&] { return numBlocks.load() > 0; }));
    stopAudio = true;
    audio.join();

}

} // namespace kobu::test
