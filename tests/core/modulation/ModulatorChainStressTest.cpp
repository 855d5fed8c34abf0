// A render thread computes a chain's blocks under the audio lock while the editing thread adds,
// removes, bypasses, switches envelopes to monophonic and clears: every change of the lists the
// audio thread walks must happen under that lock. Runs again under ThreadSanitizer.

#include "ModulationTestHelpers.h"

#include <atomic>
#include <thread>

namespace kobu::test
{

TEST (ModulatorChainStress, EditingWhileRendering)
{
    MainController mc;

    {
        TestChainOwner owner (&mc, "Synth", 16);
        owner.createChains ({ { "Gain", ModulatorChainList::Kind::Normal, Modulation::Gain } });
        owner.prepareToPlay (48000.0, 256);
        owner.setAttachedToTree (true);

        auto& chain = owner.chain (0);
        auto& handler = chain.getModulatorChainHandler();
        auto& record = owner.record (0);

        std::atomic<bool> running { true };
        std::atomic<int> blocks { 0 };

        std::thread renderer ([&]
        {
            while (running.load())
            {
                LockHelpers::ScopedLock audioLock (mc.getEngineLocks(), LockHelpers::Type::AudioLock);

                chain.handleKobuEvent (KobuEvent (KobuEvent::Type::NoteOn, 1, 60, 100));
                record.startVoice (blocks.load() % 16);
                record.calculateMonophonicBlock (0, 256);

                for (int v = 0; v < 16; ++v)
                    record.calculateVoiceBlock (v, 0, 256);

                blocks.fetch_add (1);
            }
        });

        // A whole block that begins after the call.
        auto waitForABlock = [&blocks]
        {
            const int target = blocks.load() + 2;
            return waitUntil ("the render thread to render a block", [&blocks, target] { return blocks.load() >= target; });
        };

        for (int round = 0; round < 40 && ! HasFailure(); ++round)
        {
            EXPECT_TRUE (waitForABlock());

            auto* v = owner.add (0, new TestVoiceStart (&mc, "V"));
            auto* t = owner.add (0, new TestTimeVariant (&mc, "T"));
            auto* e = owner.add (0, new TestEnvelope (&mc, "E", 16));

            handler.handleBypassChange (t, true);
            EXPECT_TRUE (waitForABlock());
            e->setAttribute (EnvelopeModulator::Monophonic, 1.0f, dispatch::dontDispatch);
            handler.handleBypassChange (t, false);
            handler.handleBypassChange (v, true);
            e->setAttribute (EnvelopeModulator::Monophonic, 0.0f, dispatch::dontDispatch);

            if (round % 2 == 0)
                handler.remove (v);
            else
                handler.clear();

            dispatchPendingMessages();
        }

        handler.clear();
        running.store (false);
        renderer.join();

        EXPECT_GT (blocks.load(), 0);
        EXPECT_EQ (handler.getNumProcessors(), 0);
        owner.setAttachedToTree (false);
    }

    mc.setMainSynthChain (nullptr);
}

} // namespace kobu::test
