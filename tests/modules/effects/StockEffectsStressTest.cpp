// The stock effects changed while an audio thread renders them: effects loaded into, cleared
// from and swapped between slots of the live tree, and impulses rebuilt under a convolution
// effect. The renders must stay finite and the changes must arrive whole.

#include "EffectModuleTestHelpers.h"

#include "complexdata/MultiChannelAudioBuffer.h"
#include "frontend/controller/MainController.h"
#include "modules/effects/ConvolutionEffect.h"
#include "modules/effects/SlotFX.h"
#include "support/MessageLoop.h"

#include <atomic>
#include <thread>

namespace kobu::test
{

class StockEffectsStress : public BuiltInEffectTest
{
protected:
    /** Renders the effects on a thread of its own, as the audio callback does: each block
        under the audio lock, skipped while another thread holds it.
    */
    class AudioThread
    {
    public:
        AudioThread (MainController& controller, std::vector<MasterEffectProcessor*> effectsToRender)
            : mc (controller), effects (std::move (effectsToRender)), thread ([this] { run(); })
        {
        }

        ~AudioThread()      { stop(); }

        void stop()
        {
            done = true;

            if (thread.joinable())
                thread.join();
        }

        std::atomic<int> numBlocks { 0 }, numNotFinite { 0 };

    private:
        void run()
        {
            auto b = makeSine (256, 0.5f, 220.0, 48000.0);

            while (! done.load())
            {
                {
                    const LockHelpers::ScopedTryLock audioLock (mc.getEngineLocks(), LockHelpers::Type::AudioLock);

                    if (audioLock.isLocked())
                    {
                        for (auto* fx : effects)
                        {
                            fx->renderNextBlock (b, 0, 256);
                            fx->renderWholeBuffer (b);
                        }

                        ++numBlocks;
                    }
                }

                // Counted rather than asserted: the thread must be joined before the test ends.
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < 256; ++i)
                        numNotFinite += std::isfinite (b.getSample (c, i)) ? 0 : 1;

                if (b.getMagnitude (0, 256) < 1.0e-3f || b.getMagnitude (0, 256) > 10.0f)
                    b = makeSine (256, 0.5f, 220.0, 48000.0);

                std::this_thread::yield();
            }
        }

        MainController& mc;
        std::vector<MasterEffectProcessor*> effects;
        std::atomic<bool> done { false };
        std::thread thread;
    };
};

TEST_F (StockEffectsStress, SlotsLoadClearAndSwapWhileAudioRuns)
{
    auto* first = owner->add (new SlotFX (&mc, "FX1"));
    auto* second = owner->add (new SlotFX (&mc, "FX2"));
    owner->prepareToPlay (48000.0, 256);
    owner->setAttachedToTree (true);
    ASSERT_TRUE (first->isAttachedToTree());

    const char* types[] = { "Delay", "Chorus", "SimpleGain", "Saturator", "ShapeFX", "SimpleReverb", "Analyser",
                            "Convolution", "Dynamics", "PhaseFX", "EmptyFX", "NoSuchEffect" };

    {
        AudioThread audio (mc, { first, second });

        for (int i = 0; i < 300; ++i)
        {
            first->setEffect (types[i % std::size (types)], false);
            second->setEffect (types[(i * 7 + 3) % std::size (types)], false);

            if (i % 5 == 0)
                first->swap (second);

            if (i % 11 == 0)
                second->clearEffect();

            // The replaced effects are deleted on the message thread.
            dispatchPendingMessages();
        }

        ASSERT_TRUE (waitUntil ("the audio thread to render", [&] { return audio.numBlocks.load() > 10; }));
        audio.stop();
        EXPECT_EQ (audio.numNotFinite.load(), 0);
    }

    for (auto* slot : { first, second })
    {
        ASSERT_NE (slot->getCurrentEffect(), nullptr);
        EXPECT_EQ (slot->getCurrentEffect()->getCachedParent(), slot);
        EXPECT_TRUE (slot->getCurrentEffect()->isAttachedToTree());
    }

    owner->setAttachedToTree (false);
}

TEST_F (StockEffectsStress, ImpulsesAreRebuiltWhileAudioRuns)
{
    auto* convolution = owner->add (new ConvolutionEffect (&mc, "Convolution"));
    convolution->setAttribute (ConvolutionEffect::UseBackgroundThread, 1.0f, dispatch::dontDispatch);
    owner->prepareToPlay (48000.0, 256);

    auto makeImpulseOfLength = [] (int length, float decay)
    {
        juce::AudioBuffer<float> b (2, length);
        juce::Random r (length);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < length; ++i)
                b.setSample (c, i, 0.3f * (2.0f * r.nextFloat() - 1.0f) * std::exp (-decay * (float) i / (float) length));

        return b;
    };

    int numRebuilds = 0;

    {
        AudioThread audio (mc, { convolution });

        for (int i = 0; i < 40; ++i)
        {
            auto* before = convolution->getConvolver (0);

            switch (i % 3)
            {
                // A new file, rebuilt where its event arrives (the message thread).
                case 0: convolution->getAudioFile (0)->setFromAudioBuffer (makeImpulseOfLength (2000 + 500 * i, 4.0f), 44100.0, {}); break;

                // Attributes that post a rebuild.
                case 1: convolution->setAttribute (ConvolutionEffect::HiCut, 2000.0f + 100.0f * (float) i, dispatch::dontDispatch); break;
                default: convolution->setAttribute (ConvolutionEffect::Damping, -1.0f * (float) i, dispatch::dontDispatch); break;
            }

            ASSERT_TRUE (runMessageLoopUntil ("the rebuild", [&] { return convolution->getConvolver (0) != before; }));
            ++numRebuilds;
        }

        ASSERT_TRUE (waitUntil ("the audio thread to render", [&] { return audio.numBlocks.load() > 10; }));
        audio.stop();
        EXPECT_EQ (audio.numNotFinite.load(), 0);
    }

    EXPECT_EQ (numRebuilds, 40);
    EXPECT_EQ (convolution->getAttribute (ConvolutionEffect::UseBackgroundThread), 1.0f);
}

} // namespace kobu::test
