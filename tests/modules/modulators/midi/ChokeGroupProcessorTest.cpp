// The choke group processor: its key range, its attributes and state, and two processors of
// one group in two sine generators silencing each other.

#include "core/modules/ModuleTestHelpers.h"
#include "core/synth/ModulatorSynthChain.h"
#include "core/synth/ModulatorSynthVoice.h"
#include "modules/generators/SineSynth.h"
#include "modules/modulators/midi/ChokeGroupProcessor.h"

#include "support/MessageLoop.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <thread>

namespace kobu::test
{

using ChokeGroupTest = ModuleTreeTest;

// The rows pin both ends of the range: with 36 and 48, key 47 plays while 48 and 35 are ignored.
// The transpose amount is added before the comparison, so note 40 with +10 counts as 50 and falls
// outside a limit of 50. Key 127 needs a limit of 128.
TEST_F (ChokeGroupTest, TheKeyLimitIsExclusiveAndCountsTheTransposeAmount)
{
    ChokeGroupProcessor p (&mc, "C");

    struct Case { int lo, limit, note, transpose; bool ignored; };
    const Case cases[] = { { 36, 48, 48, 0, true }, { 36, 48, 47, 0, false }, { 36, 48, 35, 0, true },
                           { 0, 127, 127, 0, true }, { 0, 127, 126, 0, false }, { 0, 50, 40, 10, true },
                           { 0, 128, 127, 0, false } };

    for (const auto& c : cases)
    {
        // The processor is reused for all rows, so both ends are written each time; the event is
        // new, because an ignored flag from an earlier row would spoil the result.
        p.setAttribute (ChokeGroupProcessor::HiKey, (float) c.limit, dispatch::dontDispatch);
        p.setAttribute (ChokeGroupProcessor::LoKey, (float) c.lo, dispatch::dontDispatch);

        KobuEvent on (KobuEvent::Type::NoteOn, 1, (uint8_t) c.note, 100);
        on.setTransposeAmount (c.transpose);
        p.processKobuEvent (on);
        EXPECT_EQ (on.isIgnored(), c.ignored) << c.lo << ".." << c.limit << " note " << c.note << "+" << c.transpose;
    }
}

TEST_F (ChokeGroupTest, ANewProcessorAndARestoreWithoutAKeyLimitPlayEveryKey)
{
    ChokeGroupProcessor fresh (&mc, "C");
    // The value a new processor starts with and the one it reports as its default differ. As the
    // limit is exclusive, 128 is what lets key 127 play, while 127 would shut it out.
    EXPECT_EQ (fresh.getAttribute (ChokeGroupProcessor::HiKey), 128.0f);
    EXPECT_EQ (fresh.getDefaultValue (ChokeGroupProcessor::HiKey), 127.0f);

    KobuEvent on (KobuEvent::Type::NoteOn, 1, 60, 100);
    fresh.processKobuEvent (on);
    EXPECT_FALSE (on.isIgnored());

    fresh.setAttribute (ChokeGroupProcessor::ChokeGroup, 30.0f, dispatch::dontDispatch);
    EXPECT_EQ (fresh.getAttribute (ChokeGroupProcessor::ChokeGroup), 16.0f) << "clamped";

    // A stored tree without "HiKey" and "KillVoice".
    auto tree = fresh.storeAsValueTree();
    // The group stays in the tree. Its 16 arriving in the restored processor shows that the tree
    // was really read, while the two removed properties fall back to 128 and 0.
    tree.removeProperty ("HiKey", nullptr);
    tree.removeProperty ("KillVoice", nullptr);

    ChokeGroupProcessor restored (&mc, "R");
    restored.restoreFromValueTree (tree);
    EXPECT_EQ (restored.getAttribute (ChokeGroupProcessor::HiKey), 128.0f);
    EXPECT_EQ (restored.getAttribute (ChokeGroupProcessor::KillVoice), 0.0f);
    EXPECT_EQ (restored.getAttribute (ChokeGroupProcessor::ChokeGroup), 16.0f);
}

TEST_F (ChokeGroupTest, JoinsAndLeavesTheChokeRegistry)
{
    // Counts are compared with this starting value, so the test does not depend on what else is
    // registered with the controller.
    const auto before = mc.getEventIdHandler().getNumChokeListeners();

    {
        // The constructors add the two listeners and the destructors at the end of this scope
        // remove them, with no explicit call.
        ChokeGroupProcessor a (&mc, "A"), b (&mc, "B");
        EXPECT_EQ (mc.getEventIdHandler().getNumChokeListeners(), before + 2);
    }

    EXPECT_EQ (mc.getEventIdHandler().getNumChokeListeners(), before);
}

TEST_F (ChokeGroupTest, AHostThreadThatHoldsTheMessageManagerLockDeletesIt)
{
    // Some plug-in wrappers delete an instance on a thread of their own that holds the message
    // manager's lock: the lock order refuses that thread the AudioLock, which the destructor
    // wants. The processor still leaves the registry, and nothing throws out of it.
    const auto before = mc.getEventIdHandler().getNumChokeListeners();
    auto processor = std::make_unique<ChokeGroupProcessor> (&mc, "Choke");
    ASSERT_EQ (mc.getEventIdHandler().getNumChokeListeners(), before + 1);

    std::atomic<bool> done { false };

    std::thread host ([&]
    {
        {
            const juce::MessageManagerLock lock;
            processor.reset();
        }

        // Set only after the inner scope has closed, so a true flag means that the destructor has
        // returned and the message manager lock is free again.
        done = true;
    });

    // The host thread's message manager lock needs the message thread to answer it.
    const bool finished = runMessageLoopUntil ("the host thread to delete the processor", [&] { return done.load(); });
    // Joining before the message loop has run would deadlock: the host thread waits for this
    // thread to grant the lock. The join also has to come before the ASSERT below, which returns
    // from the test on failure, because destroying a std::thread that is still joinable ends the
    // program.
    host.join();

    ASSERT_TRUE (finished);
    EXPECT_EQ (mc.getEventIdHandler().getNumChokeListeners(), before);
}

TEST_F (ChokeGroupTest, GroupZeroRemembersNothingAndTheSustainPedalAndAllNotesOffEmptyTheLists)
{
    ChokeGroupProcessor p (&mc, "C");
    KobuEvent on (KobuEvent::Type::NoteOn, 1, 60, 100);
    // No group has been set yet, so the note passes through without being remembered.
    p.processKobuEvent (on);
    EXPECT_EQ (p.getNumActiveNoteOns(), 0);

    p.setAttribute (ChokeGroupProcessor::ChokeGroup, 3.0f, dispatch::dontDispatch);
    // The same event is sent again, now in group 3, and is remembered this time. The matching
    // note-off then appears in the list of released notes.
    p.processKobuEvent (on);
    KobuEvent off (KobuEvent::Type::NoteOff, 1, 60, 0);
    p.processKobuEvent (off);
    EXPECT_EQ (p.getNumReleasedNoteOffs(), 1);

    // Controller 64 is the sustain pedal, and MIDI reads values from 64 up as down. The value 64
    // therefore keeps the released note, and 63, the highest value that means up, clears it.
    KobuEvent pedal (KobuEvent::Type::Controller, 1, 64, 64);
    p.processKobuEvent (pedal);
    EXPECT_EQ (p.getNumReleasedNoteOffs(), 1) << "64 is still down";
    // For a controller event the velocity field holds the controller value, so this turns the same
    // event into a pedal release.
    pedal.setVelocity (63);
    p.processKobuEvent (pedal);
    EXPECT_EQ (p.getNumReleasedNoteOffs(), 0);

    // Puts a note back into the active list, so that the all-notes-off event has something to
    // clear.
    p.processKobuEvent (on);
    KobuEvent allOff (KobuEvent::Type::AllNotesOff, 1, 0, 0);
    p.processKobuEvent (allOff);
    EXPECT_EQ (p.getNumActiveNoteOns(), 0);
}

namespace
{
    /** Two sine generators in the root chain, each with a choke group processor in group 3:
        A plays the keys below 60, B the keys from 60 on.
    */
    struct TwoChokedGenerators
    {
        TwoChokedGenerators()
        {
            root = std::make_unique<ModulatorSynthChain> (&mc, "Root", 8);
            mc.setMainSynthChain (root.get());

            for (int i = 0; i < 2; ++i)
            {
                sines[i] = new SineSynth (&mc, i == 0 ? "A" : "B", 8);
                root->getHandler()->add (sines[i], nullptr);

                auto* chain = sines[i]->getMidiProcessorChain();
                auto* factory = chain->getFactoryType();
                // The processor is made through the chain's own factory from its type name, so
                // this setup also depends on the type being registered there under that name.
                chokes[i] = dynamic_cast<ChokeGroupProcessor*> (factory->createProcessor (factory->getProcessorTypeIndex ("ChokeGroupProcessor"), "Choke"));
                chain->getHandler()->add (chokes[i], nullptr);
                chokes[i]->setAttribute (ChokeGroupProcessor::ChokeGroup, 3.0f, dispatch::dontDispatch);
            }

            // The limit is exclusive and the low key is not, so the two ranges meet without
            // overlapping: key 59 belongs to A and key 60 to B.
            chokes[0]->setAttribute (ChokeGroupProcessor::HiKey, 60.0f, dispatch::dontDispatch);
            chokes[1]->setAttribute (ChokeGroupProcessor::LoKey, 60.0f, dispatch::dontDispatch);
            mc.prepareToPlay (44100.0, 256);
        }

        ~TwoChokedGenerators()
        {
            // The controller was given a plain pointer to the root chain, so it has to let go of
            // it before the chain is destroyed.
            mc.setMainSynthChain (nullptr);
            root.reset();
        }

        void play (const juce::MidiMessage& m)
        {
            // One call renders one block, with the message at sample 10. The audio is thrown away;
            // the tests look at voices and note lists instead.
            juce::AudioBuffer<float> buffer (2, 256);
            juce::MidiBuffer midi;
            midi.addEvent (m, 10);
            mc.getBlockRasterAdapter().processHostBlock (buffer, midi);
        }

        // Declared first and so destroyed last: the modules are built with its address, and the
        // choke processors leave its registry in their destructors.
        MainController mc;
        std::unique_ptr<ModulatorSynthChain> root;
        SineSynth* sines[2] {};
        ChokeGroupProcessor* chokes[2] {};
    };

    // Counts the active voices whose killed flag equals `killed`. A voice that has already
    // finished counts in neither case.
    int countVoices (SineSynth& s, bool killed)
    {
        int n = 0;

        for (int i = 0; i < s.getNumVoices(); ++i)
            if (auto* v = s.getVoiceAt (i); v != nullptr && v->isActive() && v->isKilled() == killed)
                ++n;

        return n;
    }
}

TEST (ChokeGroup, ANoteOnThroughOneProcessorReleasesOrKillsTheOtherOnesNotes)
{
    for (const bool kill : { false, true })
    {
        SCOPED_TRACE (kill ? "kill voice on" : "kill voice off");
        TwoChokedGenerators t;
        // Only B gets the setting, although A plays the choking note: the processor whose notes
        // are choked decides whether they are killed or released.
        t.chokes[1]->setAttribute (ChokeGroupProcessor::KillVoice, kill ? 1.0f : 0.0f, dispatch::dontDispatch);

        t.play (juce::MidiMessage::noteOn (1, 70, (juce::uint8) 100));
        ASSERT_EQ (t.sines[1]->getNumActiveVoices(), 1);
        ASSERT_EQ (t.sines[0]->getNumActiveVoices(), 0) << "out of A's range";
        EXPECT_EQ (t.chokes[1]->getNumActiveNoteOns(), 1);

        t.play (juce::MidiMessage::noteOn (1, 40, (juce::uint8) 100));
        // Key 40 lies outside B's range, so B can only have learned of this note through the
        // shared group.
        EXPECT_EQ (t.chokes[1]->getNumActiveNoteOns(), 0) << "B forgot its note";
        EXPECT_EQ (countVoices (*t.sines[0], false), 1) << "A's own note is untouched";

        if (kill)
        {
            // This holds both for a voice that is still active with its killed flag set and for
            // one that has already stopped.
            EXPECT_EQ (countVoices (*t.sines[1], false), 0) << "B's voice is killed";
        }
        else
        {
            auto* v = t.sines[1]->getVoiceAt (0);
            bool released = false;

            for (int i = 0; i < t.sines[1]->getNumVoices(); ++i)
                if (auto* voice = t.sines[1]->getVoiceAt (i); voice != nullptr && (voice->isReleased() || ! voice->isActive()))
                    released = true;

            juce::ignoreUnused (v);
            EXPECT_TRUE (released) << "B's voice is released";
            EXPECT_EQ (countVoices (*t.sines[1], true), 0) << "and not killed";
        }
    }
}

} // namespace kobu::test
