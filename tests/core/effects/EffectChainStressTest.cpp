// The effect chain under threads: its lists change under the audio lock while an audio thread
// renders whenever it gets that lock. Runs again under ThreadSanitizer.

#include "EffectTestHelpers.h"

#include "support/MessageLoop.h"

#include <atomic>
#include <thread>

namespace kobu::test
{

/** The chain's lists change under the audio lock while an audio thread renders whenever it
    gets that lock, as the audio callback does.
*/
TEST (EffectChainStress, EditsWhileTheAudioThreadRenders)
{
    MainController mc;
    {
        TestEffectOwner owner (&mc, "Owner");
        owner.setAttachedToTree (true);
        owner.prepareToPlay (44100.0, 256);
        auto& chain = owner.fx();

        std::atomic<bool> stop { false };
        std::atomic<int> numBlocks { 0 };

        std::thread audio ([&]
        {
            juce::AudioBuffer<float> b (2, 256);
            const auto noteOn = makeEvent (KobuEvent::Type::NoteOn, 1, 60, 0);

            while (! stop.load())
            {
                auto& audioLock = mc.getEngineLocks().getAudioLock();

                if (audioLock.tryEnter())
                {
                    fillBuffer (b, 0.25f);
                    chain.renderVoiceEffectModulation (0, 256);
                    chain.startVoice (0, noteOn);
                    chain.handleKobuEvent (noteOn);
                    chain.renderVoice (0, b, 0, 256);
                    chain.renderNextBlock (b, 0, 256);
                    chain.renderMasterEffects (b);
                    audioLock.exit();
                    ++numBlocks;
                }

                std::this_thread::yield();
            }
        });

        for (int i = 0; i < 300; ++i)
        {
            auto* fx = owner.add (new TestMasterEffect (&mc, "W" + juce::String (i)));
            auto* poly = owner.add (new TestVoiceEffect (&mc, "P" + juce::String (i), 8));
            fx->setSoftBypass (i % 2 == 0, true);
            chain.getHandler()->moveProcessor (fx, -1);
            chain.setCustomMasterOrder ({ 0 });

            if (i % 3 == 0)
            {
                chain.getHandler()->remove (fx);
                chain.getHandler()->remove (poly);
            }
        }

        EXPECT_TRUE (waitUntil ("the audio thread to render", [&] { return numBlocks.load() >= 50; }));

        stop = true;
        audio.join();

        EXPECT_EQ (chain.getMasterEffects().size(), 200);
        owner.setAttachedToTree (false);
    }
}

} // namespace kobu::test
