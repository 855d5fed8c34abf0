// An audio thread renders the root synth chain block by block under the audio lock while
// another thread adds, changes and removes its child generators: every change of what the
// audio thread walks must happen under the locks. Runs again under ThreadSanitizer.

#include "SynthTestHelpers.h"

#include "modules/generators/NoiseSynth.h"
#include "modules/generators/SineSynth.h"

#include <atomic>
#include <thread>

namespace kobu::test
{

// No sound is compared here: the test passes when every wait sees the audio thread move on through
// 30 rounds of edits and no child is left at the end.
TEST (SynthChainStress, ChildrenChangeWhileTheChainRenders)
{
    MainController mc;

    {
        ModulatorSynthChain root (&mc, "Root", 16);
        root.prepareToPlay (48000.0, 256);
        root.setAttachedToTree (true);

        std::atomic<bool> running { true };
        std::atomic<int> blocks { 0 };

        std::thread audioThread ([&]
        {
            juce::AudioBuffer<float> out (2, 256);
            uint16_t id = 1;

            while (running.load())
            {
                KobuEventBuffer events;
                KobuEvent on (KobuEvent::Type::NoteOn, 1, (uint8_t) (48 + id % 24), 100);
                on.setEventId (id);
                events.addEvent (on);

                // The note-off ends the note started three blocks earlier, so several notes
                // overlap: for id 4 it names note 49 and event id 1, which the block with id 1
                // started. It falls on sample 128, halfway through the block.
                KobuEvent off (KobuEvent::Type::NoteOff, 1, (uint8_t) (48 + (id - 3) % 24), 0);
                off.setEventId ((uint16_t) (id - 3));
                off.setTimestamp (128);
                events.addEvent (off);
                ++id;

                {
                    LockHelpers::ScopedLock audioLock (mc.getEngineLocks(), LockHelpers::Type::AudioLock);
                    out.clear();
                    root.renderWithModulators (out, events);
                }

                mc.advanceUptime (256.0 / 48000.0);
                blocks.fetch_add (1);
            }
        });

        // A whole block that begins after the call.
        auto waitForABlock = [&blocks]
        {
            // Two, not one: with 5 blocks counted and a sixth under way, count 6 may belong to a
            // block that began before the call, while block 7 must have begun after it.
            const int target = blocks.load() + 2;
            return waitUntil ("the audio thread to render a block", [&blocks, target] { return blocks.load() >= target; });
        };

        auto* handler = root.getHandler();

        // A failure ends the loop instead of returning as ASSERT_ would: a return from here would
        // destroy a thread that is still joinable, which terminates the process.
        for (int round = 0; round < 30 && ! HasFailure(); ++round)
        {
            EXPECT_TRUE (waitForABlock());

            auto* sine = new SineSynth (&mc, "Sine", 16);
            handler->add (sine, nullptr);

            auto* noise = new NoiseSynth (&mc, "Noise", 8);
            handler->add (noise, sine);

            EXPECT_TRUE (waitForABlock());

            sine->setAttribute (ModulatorSynth::Gain, 0.5f, dispatch::dontDispatch);
            sine->setAttribute (ModulatorSynth::Balance, -0.5f, dispatch::dontDispatch);
            sine->setAttribute (ModulatorSynth::VoiceLimit, 4.0f, dispatch::dontDispatch);
            sine->setAttribute (ModulatorSynth::KillFadeTime, 5.0f, dispatch::dontDispatch);
            sine->setAttribute (SineSynth::OctaveTranspose, (float) (round % 3), dispatch::dontDispatch);
            noise->setSoftBypass (round % 2 == 0);

            EXPECT_TRUE (waitForABlock());

            // The third case, remainder 2, leaves both children in place, so the next round starts
            // with them and the chain holds up to four.
            if (round % 3 == 0)
            {
                handler->remove (noise, true);
                handler->remove (sine, true);
            }
            else if (round % 3 == 1)
            {
                handler->clear();
            }

            dispatchPendingMessages();
        }

        // Round 29 leaves its children, so this clear also runs while the audio thread renders.
        // The join must come before root goes out of scope, because the thread uses it by
        // reference.
        handler->clear();
        running.store (false);
        audioThread.join();

        EXPECT_GT (blocks.load(), 0);
        EXPECT_EQ (root.getNumChildSynths(), 0);
        root.setAttachedToTree (false);
    }

    mc.setMainSynthChain (nullptr);
}

} // namespace kobu::test
