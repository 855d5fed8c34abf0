// The release trigger: every key release plays the remembered note-on again, at the
// release's time, its velocity optionally scaled by the held time.

#include "HardcodedProcessorTestHelpers.h"

#include "scripting/components/ScriptTable.h"
#include "scripting/hardcoded/ReleaseTriggerScriptProcessor.h"

namespace kobu::test
{

TEST (ReleaseTrigger, AReleasePlaysTheNoteOnAgainAtItsTimeAndDropsBothOriginals)
{
    HardcodedInstance instance ("ReleaseTrigger");
    ASSERT_NE (instance.processor, nullptr);
    instance.mc.prepareToPlay (44100.0, 64);

    // The release at 152 falls in the third block of 64 (128 to 191), 24 samples into it. The
    // replayed note must therefore carry the offset within its block, not the block's start.
    instance.render (44100.0, 64, { { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90), 8 },
                                    { juce::MidiMessage::noteOff (1, 60), 152 } }, 256);

    const auto ons = instance.passedOfType (KobuEvent::Type::NoteOn);
    ASSERT_EQ (ons.size(), 1u);
    EXPECT_EQ (ons[0].event.getNoteNumber(), 60);
    EXPECT_EQ (ons[0].event.getVelocity(), 90);
    EXPECT_EQ (ons[0].sample, 152);
    // The original note-on at 8 is dropped, so the one that arrives is a new event made by the
    // processor and marked artificial.
    EXPECT_TRUE (ons[0].event.isArtificial());
    EXPECT_TRUE (instance.passedOfType (KobuEvent::Type::NoteOff).empty());
}

TEST (ReleaseTrigger, AKeyHeldWhileTheStateIsRestoredStillPlaysItsRelease)
{
    HardcodedInstance instance ("ReleaseTrigger");
    auto* p = instance.as<ReleaseTriggerScriptProcessor>();
    ASSERT_NE (p, nullptr);
    instance.mc.prepareToPlay (44100.0, 64);

    // This call ends with the key still down, and nothing has passed yet. The remembered note-on
    // now exists just inside the processor, which is what the restore must not lose.
    instance.render (44100.0, 64, { { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90), 8 } }, 64);
    EXPECT_TRUE (instance.passedOfType (KobuEvent::Type::NoteOn).empty());

    // A restore builds the interface again; the note-ons it remembered stay.
    p->restoreFromValueTree (p->exportAsValueTree());

    // Sample 20 is not a multiple of 8, the raster of the host's events, so the checks below look
    // at the note and its velocity but not at its sample.
    instance.render (44100.0, 64, { { juce::MidiMessage::noteOff (1, 60), 20 } }, 64);

    const auto ons = instance.passedOfType (KobuEvent::Type::NoteOn);
    ASSERT_EQ (ons.size(), 1u);
    EXPECT_EQ (ons[0].event.getNoteNumber(), 60);
    EXPECT_EQ (ons[0].event.getVelocity(), 90);
}

TEST (ReleaseTrigger, InMpeModeTheReleaseVelocityPlays)
{
    // Without MPE the note-on's velocity comes again; with it the note-off's release velocity,
    // and a release velocity of 0 makes no note.
    struct Case { bool mpe; int releaseVelocity; int expected; };   // expected 0: no note
    // The note-on has velocity 90 in all three cases, so a result of 90 or 40 tells which of the
    // two velocities was played.
    const Case cases[] = { { false, 40, 90 }, { true, 40, 40 }, { true, 0, 0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.mpe ? "MPE " : "") + juce::String (c.releaseVelocity));
        HardcodedInstance instance ("ReleaseTrigger");
        ASSERT_NE (instance.processor, nullptr);
        // The processor exists before the mode is set, so it has to take up a mode chosen after it
        // was made.
        instance.mc.getMidiControllerAutomationHandler().getMPEData().enableMpe (c.mpe);
        instance.mc.prepareToPlay (44100.0, 64);

        instance.render (44100.0, 64, { { juce::MidiMessage::noteOn (2, 60, (juce::uint8) 90), 8 },
                                        { juce::MidiMessage::noteOff (2, 60, (juce::uint8) c.releaseVelocity), 200 } }, 512);

        const auto ons = instance.passedOfType (KobuEvent::Type::NoteOn);

        if (c.expected == 0)
        {
            EXPECT_TRUE (ons.empty());
            continue;
        }

        ASSERT_EQ (ons.size(), 1u);
        EXPECT_EQ (ons[0].event.getVelocity(), c.expected);
        EXPECT_EQ (ons[0].event.getChannel(), 2);
        EXPECT_EQ (ons[0].sample, 200);
    }
}

TEST (ReleaseTrigger, TheHeldTimeScalesTheVelocityAlongTheTable)
{
    // With Time at 2 seconds, a key held for 1 second reads the table at 1 / 2 = 0.5, where it is
    // about 0.5: 100 becomes 50. Held for 3 seconds, 1.5 is limited to 1, the table gives 0 there
    // and no note is made.
    struct Case { double heldSeconds; int expectedVelocity; };   // 0 for no note
    const Case cases[] = { { 1.0, 50 }, { 3.0, 0 } };

    for (const auto& c : cases)
    {
        HardcodedInstance instance ("ReleaseTrigger");
        auto* p = instance.as<ReleaseTriggerScriptProcessor>();
        ASSERT_NE (p, nullptr);
        instance.mc.prepareToPlay (44100.0, 441);

        auto* contentPtr = p->getScriptingContent();
        ASSERT_NE (contentPtr, nullptr);
        auto& content = *contentPtr;
        p->setAttribute (content.getComponentIndex ("TimeAttenuate"), 1.0f, dispatch::dontDispatch);
        p->setAttribute (content.getComponentIndex ("Time"), 2.0f, dispatch::dontDispatch);

        // A table falling from 1 to 0.
        auto* table = dynamic_cast<ScriptingApi::Content::ScriptTable*> (content.getComponent ("TimeTable"));
        ASSERT_NE (table, nullptr);
        juce::Array<Table::GraphPoint> falling;
        falling.add ({ 0.0f, 1.0f, 0.5f });
        falling.add ({ 1.0f, 0.0f, 0.5f });
        // The points are set without a notification, and the lookup table is then filled from them
        // before any audio is rendered.
        table->getTable()->setGraphPoints (falling, juce::dontSendNotification);
        table->getTable()->fillLookupTable();

        // The release is on the first sample of a block (44,100 is 100 blocks of 441, 132,300 is
        // 300), so one block more is rendered to reach it.
        const auto off = (juce::int64) (c.heldSeconds * 44100.0);
        instance.render (44100.0, 441, { { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0 },
                                         { juce::MidiMessage::noteOff (1, 60), off } }, off + 441);

        const auto ons = instance.passedOfType (KobuEvent::Type::NoteOn);

        if (c.expectedVelocity == 0)
        {
            EXPECT_TRUE (ons.empty()) << c.heldSeconds;
        }
        else
        {
            ASSERT_EQ (ons.size(), 1u) << c.heldSeconds;
            // The tolerance of 1 leaves room for the table's resolution, the rounding of the
            // velocity and the raster that may shift the release by a few samples.
            EXPECT_NEAR (ons[0].event.getVelocity(), c.expectedVelocity, 1) << c.heldSeconds;
        }
    }
}

TEST (ReleaseTrigger, ATimeOfZeroGivesAPositionInsideTheTable)
{
    struct Case { double held, time, expected; };
    // A time of 0 can't be divided by: the position is then 1 for a held time of 0 or more and 0
    // for a negative one. Otherwise it is held / time kept within 0 to 1, so 5 / 2 gives 1 and -1
    // / 2 gives 0.
    const Case cases[] = { { 0.0, 0.0, 1.0 }, { 0.5, 0.0, 1.0 }, { -0.5, 0.0, 0.0 }, { 1.0, 2.0, 0.5 }, { 5.0, 2.0, 1.0 }, { -1.0, 2.0, 0.0 } };

    // An exact comparison also catches a division of 0 by 0, since NaN equals nothing, itself
    // included.
    for (const auto& c : cases)
        EXPECT_EQ (ReleaseTriggerScriptProcessor::getTimeIndexFor (c.held, c.time), c.expected) << c.held << " / " << c.time;
}

TEST (ReleaseTrigger, SwitchingTheAttenuationShowsAndHidesItsControls)
{
    HardcodedInstance instance ("ReleaseTrigger");
    auto* p = instance.as<ReleaseTriggerScriptProcessor>();
    ASSERT_NE (p, nullptr);
    auto* contentPtr = p->getScriptingContent();
    ASSERT_NE (contentPtr, nullptr);
    auto& content = *contentPtr;

    // On comes first and off second on the same instance, so the controls have to be hidden again
    // after they were shown.
    for (const bool on : { true, false })
    {
        p->setAttribute (content.getComponentIndex ("TimeAttenuate"), on ? 1.0f : 0.0f, dispatch::dontDispatch);
        EXPECT_EQ ((bool) content.getComponent ("Time")->getPropertyValue ("visible"), on);
        EXPECT_EQ ((bool) content.getComponent ("TimeTable")->getPropertyValue ("visible"), on);
    }
}

} // namespace kobu::test
