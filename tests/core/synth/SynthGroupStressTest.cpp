// An audio thread renders a synth group with unison and FM under the audio lock while another
// thread adds, removes and clears its children and changes its FM and unison settings: every
// change of the lists that the group voices walk must happen under the locks, and no voice may
// keep a child that is gone. Runs again under ThreadSanitizer.

#include "SynthTestHelpers.h"

#include "core/synth/ModulatorSynthGroup.h"
#include "modules/generators/SineSynth.h"
#include "support/MessageLoop.h"

#include <atomic>
#include <cmath>
#include <thread>

namespace kobu::test
{

// The test thread edits the group while a second thread renders it. The block counter paces the
// edits, so that rendering happens between one change and the next.
TEST (SynthGroupStress, ChildrenComeAndGoWhileTheGroupRenders)
{
    MainController mc;

    {
        // The inner scope destroys the group before the controller it refers to.
        ModulatorSynthGroup group (&mc, "Group", 32);
        group.addDefaultEnvelope();
        group.prepareToPlay (48000.0, 256);
        group.setAttribute (ModulatorSynthGroup::UnisonoVoiceAmount, 4.0f, dispatch::dontDispatch);
        group.setAttribute (ModulatorSynthGroup::UnisonoDetune, 0.3f, dispatch::dontDispatch);
        // The group has no parent chain here, so its attached state is set by hand and taken back
        // at the end.
        group.setAttachedToTree (true);

        std::atomic<bool> running { true };
        std::atomic<int> blocks { 0 };
        std::atomic<bool> finite { true };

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

                // Ends the note begun three blocks earlier, halfway through the block. With id 4
                // this is event 1, note 48 + 1 = 49. The first three note-offs refer to events
                // that were never started.
                KobuEvent off (KobuEvent::Type::NoteOff, 1, (uint8_t) (48 + (id - 3) % 24), 0);
                off.setEventId ((uint16_t) (id - 3));
                off.setTimestamp (128);
                events.addEvent (off);
                ++id;

                {
                    // The lock covers the clear and the render only. It is released before the
                    // output is checked, which gives the editing thread a chance to take it.
                    LockHelpers::ScopedLock audioLock (mc.getEngineLocks(), LockHelpers::Type::AudioLock);
                    out.clear();
                    group.renderWithModulators (out, events);
                }

                for (int c = 0; c < 2; ++c)
                    if (! std::isfinite (out.getMagnitude (c, 0, 256)))
                        finite.store (false);

                mc.advanceUptime (256.0 / 48000.0);
                blocks.fetch_add (1);
            }
        });

        auto waitForABlock = [&blocks]
        {
            // A block may already be under way when the counter is read, and it could have begun
            // before the latest change. Waiting for two more means that at least one block was
            // rendered wholly after it.
            const int target = blocks.load() + 2;
            return waitUntil ("the audio thread to render a block", [&blocks, target] { return blocks.load() >= target; });
        };

        auto* handler = group.getHandler();

        for (int round = 0; round < 30 && ! ::testing::Test::HasFailure(); ++round)
        {
            EXPECT_TRUE (waitForABlock());

            auto* carrier = new SineSynth (&mc, "Carrier", 32);
            handler->add (carrier, nullptr);

            auto* modulator = new SineSynth (&mc, "Modulator", 32);
            handler->add (modulator, nullptr);

            // FM is on in even rounds and off in odd ones. The audio thread may render between
            // these three calls, so it also meets settings that are only partly updated.
            group.setAttribute (ModulatorSynthGroup::EnableFM, round % 2 == 0 ? 1.0f : 0.0f, dispatch::dontDispatch);
            group.setAttribute (ModulatorSynthGroup::CarrierIndex, 1.0f, dispatch::dontDispatch);
            group.setAttribute (ModulatorSynthGroup::ModulatorIndex, 2.0f, dispatch::dontDispatch);

            EXPECT_TRUE (waitForABlock());

            // Cycles through 1 to 5 unison voices while notes are sounding.
            group.setAttribute (ModulatorSynthGroup::UnisonoVoiceAmount, (float) (1 + round % 5), dispatch::dontDispatch);
            group.setAttribute (ModulatorSynthGroup::ForceMono, round % 3 == 0 ? 1.0f : 0.0f, dispatch::dontDispatch);

            EXPECT_TRUE (waitForABlock());

            // Every third round takes the children out one at a time with rendering in between;
            // the other rounds drop both at once.
            if (round % 3 == 0)
            {
                // The modulator goes first: the group voices lose their FM partner mid-note.
                handler->remove (modulator, true);
                EXPECT_TRUE (waitForABlock());
                handler->remove (carrier, true);
            }
            else
            {
                handler->clear();
            }

            dispatchPendingMessages();
        }

        handler->clear();
        // The thread uses the group and the local atomics by reference, so it must be joined
        // before they go out of scope. Destroying a std::thread that is still joinable would also
        // terminate the program.
        running.store (false);
        audioThread.join();

        EXPECT_GT (blocks.load(), 0);
        EXPECT_TRUE (finite.load());
        EXPECT_EQ (group.getNumChildSynths(), 0);
        group.setAttachedToTree (false);
    }
}

} // namespace kobu::test
