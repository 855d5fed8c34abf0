// The chain handler under threads: the main thread edits an attached chain while another
// thread renders it inside the audio lock. Runs again under ThreadSanitizer.

#include "ModuleTestHelpers.h"

#include "support/MessageLoop.h"

#include <atomic>
#include <thread>
#include <vector>

namespace kobu::test
{

/** The main thread edits an attached chain in every way while another thread renders it
    as the audio callback does, inside the audio lock. No edit may change the chain while a
    block runs: the audio thread looks at the list of children before and after each block.
*/
TEST (ChainHandlerStress, EditsOfAnAttachedChainNeverOverlapABlock)
{
    MainController mc;

    {
        TestSoundGenerator gen (&mc, "Synth");
        auto& chain = gen.getMidiChain();
        gen.prepareToPlay (44100.0, 64);
        gen.setAttachedToTree (true);

        std::atomic<bool> running { true };
        std::atomic<int> blocks { 0 }, blocksWithAChange { 0 };

        auto children = [&chain]
        {
            std::vector<Processor*> list;

            for (int i = 0; i < chain.getNumChildProcessors(); ++i)
                list.push_back (chain.getChildProcessor (i));

            return list;
        };

        std::thread audio ([&]
        {
            KobuEventBuffer events;

            while (running.load())
            {
                const juce::GenericScopedTryLock<RecursivePriorityMutex> sl (mc.getAudioLock());

                if (! sl.isLocked())
                    continue;

                const auto before = children();

                events.clear();
                events.addEvent (makeEvent (KobuEvent::Type::NoteOn, 1, 60, 0, 1));
                events.addEvent (makeEvent (KobuEvent::Type::TimerEvent, 0, 0, 8));
                gen.renderBlock (events, 64);

                if (children() != before)
                    ++blocksWithAChange;

                ++blocks;
            }
        });

        const auto state = [&]
        {
            TestSoundGenerator model (&mc, "Synth");
            model.addMidiProcessor ("TestA", "A");
            model.addMidiProcessor ("TestWhole", "W");
            model.addMidiProcessor ("TestB", "B");
            return model.getMidiChain().storeAsValueTree();
        }();

        for (int i = 0; i < 200; ++i)
        {
            // Every round meets blocks, however the threads are scheduled.
            const auto target = blocks.load() + 1;
            EXPECT_TRUE (waitUntil ("the audio thread to render a block", [&] { return blocks.load() >= target; }));

            if (::testing::Test::HasFailure())
                break;

            gen.addMidiProcessor ("TestA", "A");
            gen.addMidiProcessor ("TestWhole", "W");
            chain.getHandler()->remove (chain.getChildProcessor (0));
            chain.getHandler()->clear();
            gen.addMidiProcessor ("TestB", "B");
            chain.restoreFromValueTree (state);
            chain.getHandler()->clearAsync (nullptr);
            chain.setFixNoteOnAfterNoteOff (i % 2 == 0);
        }

        running.store (false);
        audio.join();

        EXPECT_GE (blocks.load(), 200);
        EXPECT_EQ (blocksWithAChange.load(), 0) << "the chain changed while a block ran";
        EXPECT_EQ (chain.getNumChildProcessors(), 0);

        gen.setAttachedToTree (false);
    }
}

} // namespace kobu::test
