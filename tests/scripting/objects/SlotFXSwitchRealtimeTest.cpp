// Nine compiled-network slots whose networks a script switches while an audio thread renders
// them: at every block size and rate the audio stays finite, and the audio thread, which skips
// a slot while its network is exchanged, or (while the engine's audio runs) takes the new
// network itself and fades from the old one beside it, never touches the heap (the heap-call
// counter in the ordinary build, RealtimeSanitizer in its build).

#include "../processors/ScriptProcessorTestHelpers.h"

#include "core/effects/EffectProcessorChain.h"
#include "update/RealtimeContext.h"
#include "networks/compiled/Factory.h"
#include "networks/hosts/HardcodedNetworkEffects.h"
#include "support/AllocationCounter.h"
#include "support/RunningAudio.h"

#include <atomic>
#include <optional>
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

    /** The host's audio thread: blocks of noise through the nine slots until stopped, as fast
        as they come, counting the blocks, the samples that are not finite, the blocks in which
        a slot fades from one network to the next and the heap calls.
    */
    class Host
    {
    public:
        Host (std::vector<HardcodedMasterFX*>& s, int size) : slots (s), blockSize (size)
        {
            thread = std::thread ([this] { run(); });
        }

        ~Host()
        {
            stop();
        }

        void stop()
        {
            finish.store (true);

            if (thread.joinable())
                thread.join();
        }

        std::atomic<int> blocks { 0 }, nonFinite { 0 }, fadingBlocks { 0 }, heapCalls { 0 };

    private:
        void run()
        {
            juce::AudioBuffer<float> buffer (2, blockSize);
            juce::Random random (blockSize);
            ScopedAllocationCounter allocations;

            {
                ScopedRealtimeContext realtime;

                while (! finish.load())
                {
                    for (int c = 0; c < 2; ++c)
                        for (int i = 0; i < blockSize; ++i)
                            buffer.setSample (c, i, random.nextFloat() * 0.5f - 0.25f);

                    bool fading = false;

                    for (auto* slot : slots)
                    {
                        slot->renderWholeBuffer (buffer);
                        fading = fading || slot->isCrossfading();
                    }

                    for (int c = 0; c < 2; ++c)
                        for (int i = 0; i < blockSize; ++i)
                            if (! std::isfinite (buffer.getSample (c, i)))
                                nonFinite.fetch_add (1);

                    if (fading)
                        fadingBlocks.fetch_add (1);

                    blocks.fetch_add (1);
                }
            }

            heapCalls.store (allocations.getCount());
        }

        std::vector<HardcodedMasterFX*>& slots;
        const int blockSize;
        std::atomic<bool> finish { false };
        std::thread thread;
    };

    /** Loads each slot's first network, prepares, and has every slot take each network in
        turn (a rotation per round) while the host renders, with the engine's audio running
        (as in a host's callback) or not.
    */
    void switchWhileRendering (double rate, int blockSize, int numRounds, bool engineRuns, int& fadingBlocks)
    {
        const juce::String loadFirstNetworks ("for (i = 0; i < 9; i++) slots[i].setEffect(names[i]);");

        // With the engine's audio running the first networks are loaded while the host renders
        // too: the slots' blocks run then.
        if (! engineRuns)
            run (loadFirstNetworks);

        mc.prepareToPlay (rate, blockSize);

        std::optional<RunningAudio> audio;

        if (engineRuns)
            audio.emplace (mc);

        Host host (slots, blockSize);
        ASSERT_TRUE (waitUntil ("the first block", [&] { return host.blocks.load() > 0; }));

        if (engineRuns)
            run (loadFirstNetworks);

        run ("for (r = 1; r <= " + juce::String (numRounds) + "; r++) for (i = 0; i < 9; i++) slots[i].setEffect(names[(i + r) % 9]);");

        const auto target = host.blocks.load() + 2;
        EXPECT_TRUE (waitUntil ("two blocks after the switches", [&] { return host.blocks.load() >= target; }));
        host.stop();

        EXPECT_EQ (host.nonFinite.load(), 0);
        EXPECT_EQ (host.heapCalls.load(), 0);
        fadingBlocks = host.fadingBlocks.load();

        for (int i = 0; i < 9; ++i)
            EXPECT_EQ (slots[(size_t) i]->getCurrentEffectId(), project::Factory::getNetworkIds()[(i + numRounds) % 9]);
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
            int fadingBlocks = 0;
            switchWhileRendering (rate, blockSize, 9, false, fadingBlocks);
            EXPECT_EQ (fadingBlocks, 0) << "no audio runs for the engine: the script's thread exchanges";
        }
    }
}

// While the engine's audio runs, each slot's audio thread takes the new network at the start
// of a block and fades from the old one over 20 ms, beside it: with the heap untouched.
TEST_F (SlotFXSwitchRealtime, SwitchingWhileTheHostPlaysFadesOnTheAudioThreadOffTheHeap)
{
    for (auto rate : { 22050.0, 48000.0, 192000.0 })
    {
        for (int blockSize : { 1, 441, 8192 })
        {
            SCOPED_TRACE (juce::String (rate) + " Hz, " + juce::String (blockSize) + " samples");
            int fadingBlocks = 0;
            switchWhileRendering (rate, blockSize, 1, true, fadingBlocks);

            // A fade shorter than a block ends in the block that starts it.
            if (blockSize < NetworkCrossfade::getFadeLength (rate))
            {
                EXPECT_GT (fadingBlocks, 0);
            }
        }
    }
}

} // namespace kobu::test
