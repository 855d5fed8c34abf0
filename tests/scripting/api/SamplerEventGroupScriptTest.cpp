// Group choices that a script makes for one note in its onNoteOn: they play at that note-on
// (the sampler's own round robin off). A sampler of three ramp sounds in groups 1, 2 and 3,
// scaled 1, 2 and 3, tells by its level which groups a note played.

#include "../processors/ScriptProcessorTestHelpers.h"
#include "../../modules/sampler/SamplerVoiceTestHelpers.h"

#include "modules/sampler/ModulatorSampler.h"
#include "support/TemporaryFolder.h"

#include <thread>

namespace kobu::test
{

// The level is a group reading because the three sounds start together and differ only by scale:
// groups 2 and 3 together give 2 + 3 = 5 times the group 1 ramp. A test first calls useNoteOnCode,
// then playNote.
class SamplerEventGroupScript : public ScriptProcessorTest
{
protected:
    void SetUp() override
    {
        ScriptProcessorTest::SetUp();
        // The sine has to go, since its output would add to the level that playNote measures.
        root->getHandler()->remove (sine, true);
        sine = nullptr;

        // The id "Sampler" has to match the one that useNoteOnCode passes to Synth.getSampler.
        samplerModule = new ModulatorSampler (&mc, "Sampler", 8);
        root->getHandler()->add (samplerModule, nullptr);
        sampler::setUpPlainSampler (*samplerModule);

        juce::ValueTree map ("samplemap");
        map.setProperty ("ID", "Groups", nullptr);
        map.setProperty ("SaveMode", 0, nullptr);
        map.setProperty ("RRGroupAmount", 3, nullptr);

        // The three samples cover the same keys and velocities, so note 60 at velocity 100 fits
        // them all and only RRGroup separates them. The group number doubles as the file's scale.
        for (int group = 1; group <= 3; ++group)
        {
            const auto file = sampler::writeRampFile (folder.getChildFile ("g" + juce::String (group) + ".wav"), 44100, (float) group);
            juce::ValueTree s ("sample");
            s.setProperty ("FileName", file.getFullPathName(), nullptr);
            s.setProperty ("LoKey", 0, nullptr);
            s.setProperty ("HiKey", 127, nullptr);
            s.setProperty ("Root", 60, nullptr);
            s.setProperty ("LoVel", 0, nullptr);
            s.setProperty ("HiVel", 127, nullptr);
            s.setProperty ("RRGroup", group, nullptr);
            map.appendChild (s, nullptr);
        }

        samplerModule->getSampleMap()->loadFromTree (map);
        // A missing sound ends SetUp here, and GoogleTest then skips the test body.
        ASSERT_EQ (samplerModule->getNumSamplerSounds(), 3);
        mc.prepareToPlay (sampler::voiceTestRate, sampler::voiceTestBlockSize);
    }

    /** Compiles a script whose onNoteOn runs the code (with the note's id as `id`). */
    ::testing::AssertionResult useNoteOnCode (const juce::String& code)
    {
        // The list is indexed by group number: slot 2 holds 1 and the others -1, so passing it is
        // expected to select group 2 alone.
        setCallback (Callback::onInit, "const var s = Synth.getSampler(\"Sampler\");\n"
                                       "s.enableRoundRobin(false);\n"
                                       "const var list = Engine.createMidiList();\n"
                                       "list.fill(-1);\n"
                                       "list.setValue(2, 1);\n");
        setCallback (Callback::onNoteOn, "function onNoteOn()\n{\n\tlocal id = Message.getEventId();\n\t" + code + "\n}\n");

        const auto r = compile().r;
        return r.wasOk() ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << r.getErrorMessage() << takeConsole();
    }

    /** Plays one note on a thread that the engine counts as its audio thread and returns the
        sum of the magnitudes of its first block, in units of the group 1 ramp's.
    */
    double playNote()
    {
        double sum = 0.0;

        // Only this thread writes sum until join returns, so the captured reference needs no lock.
        std::thread audio ([this, &sum]
        {
            const auto id = juce::Thread::getCurrentThreadId();
            mc.getEngineLocks().addAudioThread (id);

            juce::AudioBuffer<float> buffer (2, sampler::voiceTestBlockSize);
            juce::MidiBuffer midi;

            // Three blocks run: the note-on, the note-off, and one without events, as the default
            // message is neither. Only the first is measured; the others let the note end before
            // the next case.
            for (const auto& m : { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), juce::MidiMessage::noteOff (1, 60), juce::MidiMessage() })
            {
                buffer.clear();
                midi.clear();

                // Position 0 starts the note with the block, so the block lines up with the ramp
                // summed below from index 0.
                if (m.isNoteOnOrOff())
                    midi.addEvent (m, 0);

                mc.getBlockRasterAdapter().processHostBlock (buffer, midi);

                if (m.isNoteOn())
                    for (int i = 0; i < buffer.getNumSamples(); ++i)
                        sum += std::abs (buffer.getSample (0, i));
            }

            mc.getEngineLocks().removeAudioThread (id);
        });

        audio.join();

        double ramp = 0.0;

        for (int i = 0; i < sampler::voiceTestBlockSize; ++i)
            ramp += sampler::rampValue (i);

        return sum / ramp;
    }

    ModulatorSampler* samplerModule = nullptr;
    TemporaryFolder folder;
};

TEST_F (SamplerEventGroupScript, TheGroupsChosenForANoteInItsCallbackPlayAtItsNoteOn)
{
    struct Case { const char* code; double groupsPlayed; };

    // Expected values tell adding from replacing. Group 3 then group 1 gives 4, where replacing
    // would give 1; in the last case setActiveGroupForEventId drops group 2, giving 3 and not 5.
    const Case cases[] = {
        { "s.setActiveGroupForEventId(id, 3);", 3.0 },
        { "s.setMultiGroupIndexForEventId(id, [2, 3], true);", 2.0 + 3.0 },
        { "s.setMultiGroupIndexForEventId(id, 3, true); s.setMultiGroupIndexForEventId(id, 1, true);", 3.0 + 1.0 },
        { "s.setMultiGroupIndexForEventId(id, [1, 2, 3], true); s.setMultiGroupIndexForEventId(id, 2, false);", 1.0 + 3.0 },
        { "s.setMultiGroupIndexForEventId(id, list, true);", 2.0 },
        { "s.setMultiGroupIndexForEventId(id, 2, true); s.setActiveGroupForEventId(id, 3);", 3.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.code);
        // A failed compile ends the test, while a wrong level lets the remaining cases run.
        ASSERT_TRUE (useNoteOnCode (c.code));
        EXPECT_NEAR (playNote(), c.groupsPlayed, 0.01);
    }
}

} // namespace kobu::test
