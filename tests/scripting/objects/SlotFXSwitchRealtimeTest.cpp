// Nine compiled-network slots whose networks a script switches while an audio thread renders
// them: at every block size and rate the audio stays finite, and the audio thread, which skips
// a slot while its network is exchanged, never touches the heap (the heap-call counter in the
// ordinary build, RealtimeSanitizer in its build).

#include "../processors/ScriptProcessorTestHelpers.h"

#include "core/effects/EffectProcessorChain.h"
#include "update/RealtimeContext.h"
#include "networks/compiled/Factory.h"
#include "networks/hosts/HardcodedNetworkEffects.h"
#include "support/AllocationCounter.h"

#include <atomic>
#include <cmath>
#include <thread>

namespace kobu::test
{

class SlotFXSwitchRealtime : public ScriptProcessorTest
{
protected:
    void SetUp() override
    {
        ScriptProcessorTest::SetUp();

        for (int i = 1; i <= 9; ++i)
        {
            auto* slot = new HardcodedMasterFX (&mc, "Slot " + juce::String (i));
            root->getEffectChain()->getHandler()->add (slot, nullptr);
            slots.push_back (slot);
        }

        setCallback (Callback::onInit, "const var slots = [];\n"
                                       "for (i = 1; i <= 9; i++) slots.push(Synth.getSlotFX('Slot ' + i));\n"
                                       "const var names = slots[0].getModuleList();\n");
        ASSERT_TRUE (compile().r.wasOk());
    }

    /** Runs script code as the script thread would, under the ScriptLock. */
    void run (const juce::String& code)
    {
        const LockHelpers::ScopedLock sl (mc.getEngineLocks(), LockHelpers::Type::ScriptLock);
        const ScriptEngineGuard::ScopedScriptRun running (script->getEngineGuard());
        const auto r = script->getScriptEngine()->execute (code);
        EXPECT_TRUE (r.wasOk()) << r.getErrorMessage();
    }

    std::vector<HardcodedMasterFX*> slots;
};

TEST_F (SlotFXSwitchRealtime, SwitchingAllNineNetworksWhileTheyRenderStaysFiniteAndOffTheHeap)
{
    ASSERT_EQ (project::Factory::getNetworkIds().size(), 9);

    for (auto rate : { 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        for (int blockSize : { 1, 7, 64, 441, 512, 4096, 8192 })
        {
            SCOPED_TRACE (juce::String (rate) + " Hz, " + juce::String (blockSize) + " samples");

            run ("for (i = 0; i < 9; i++) slots[i].setEffect(names[i]);");
            mc.prepareToPlay (rate, blockSize);

            std::atomic<bool> stop { false };
            std::atomic<int> blocks { 0 }, nonFinite { 0 }, heapCalls { 0 };

            std::thread audio ([&]
            {
                juce::AudioBuffer<float> buffer (2, blockSize);
                juce::Random random (blockSize);
                ScopedAllocationCounter allocations;

                {
                    ScopedRealtimeContext realtime;

                    while (! stop.load())
                    {
                        for (int c = 0; c < 2; ++c)
                            for (int i = 0; i < blockSize; ++i)
                                buffer.setSample (c, i, random.nextFloat() * 0.5f - 0.25f);

                        for (auto* slot : slots)
                            slot->renderWholeBuffer (buffer);

                        for (int c = 0; c < 2; ++c)
                            for (int i = 0; i < blockSize; ++i)
                                if (! std::isfinite (buffer.getSample (c, i)))
                                    nonFinite.fetch_add (1);

                        blocks.fetch_add (1);
                    }
                }

                heapCalls.store (allocations.getCount());
            });

            ASSERT_TRUE (waitUntil ("the first block", [&] { return blocks.load() > 0; }));

            // Every slot takes each network in turn: a rotation per round.
            run ("for (r = 1; r < 10; r++) for (i = 0; i < 9; i++) slots[i].setEffect(names[(i + r) % 9]);");

            const auto target = blocks.load() + 2;
            EXPECT_TRUE (waitUntil ("two blocks after the switches", [&] { return blocks.load() >= target; }));
            stop.store (true);
            audio.join();

            EXPECT_EQ (nonFinite.load(), 0);
            EXPECT_EQ (heapCalls.load(), 0);

            for (int i = 0; i < 9; ++i)
                EXPECT_EQ (slots[(size_t) i]->getCurrentEffectId(), project::Factory::getNetworkIds()[i]);
        }
    }
}

} // namespace kobu::test
