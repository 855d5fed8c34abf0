/*
 * Tests the table that ties MIDI controllers to module attributes or macros. A mapping is made in
 * two steps, first the target and then the controller that completes it, and from then on
 * handleControllerMessage scales each value into the mapping's range. The tests reach the table by
 * learning, by restoring a tree and by rendering audio blocks, and read the effect from the sine
 * or a macro. Mappings on any channel have channel -1 and are numbered controller by controller,
 * not in the order they were learned. TearDown empties the table before the modules go.
 */
#include "PresetTestHelpers.h"

namespace kobu::test
{

using ControllerPosition = MidiControllerAutomationHandler::ControllerPosition;

class MidiAutomationTest : public PresetTest
{
protected:
    void TearDown() override
    {
        midiAutomation().clear();
        // An empty set offers every controller, so tests that leave it alone can learn any number.
        midiAutomation().popupControllers = {};
        midiAutomation().oneMappingPerController = false;
        PresetTest::TearDown();
    }

    /** Learns the controller for the sine's balance (-100 ... 100). */
    void learnBalance (int controller)
    {
        midiAutomation().setPendingLearnTarget (sine, ModulatorSynth::Balance, { -100.0, 100.0 });
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_TRUE (midiAutomation().completeMidiLearn ({ -1, (int16_t) controller }));
    }

    /** Applies a controller value as the audio callback does (holding the audio lock). */
    bool send (int controller, int value)
    {
        // The lock is held for this one message only. Code that calls the handler directly has to
        // take it too.
        const juce::GenericScopedLock<RecursivePriorityMutex> sl (mc.getAudioLock());
        return midiAutomation().handleControllerMessage (controllerEvent (controller, value));
    }

    float balance() const { return sine->getAttribute (ModulatorSynth::Balance); }
};

TEST_F (MidiAutomationTest, LearnAcceptsOnlyTheOfferedControllers)
{
    midiAutomation().popupControllers.setBit (1);
    midiAutomation().popupControllers.setBit (7);

    midiAutomation().setPendingLearnTarget (sine, ModulatorSynth::Balance, { -100.0, 100.0 });

    // Controller 11 is not among the offered ones. The attempt is refused but the target stays
    // pending, so controller 7 can still complete it below.
    EXPECT_FALSE (midiAutomation().completeMidiLearn ({ -1, 11 }));
    EXPECT_TRUE (midiAutomation().isLearningActive());
    EXPECT_FALSE (midiAutomation().hasActiveMappings());

    EXPECT_TRUE (midiAutomation().completeMidiLearn ({ -1, 7 }));
    EXPECT_FALSE (midiAutomation().isLearningActive());
    EXPECT_TRUE (midiAutomation().hasActiveMappings());

    const auto position = midiAutomation().findControllerForParameter (sine, ModulatorSynth::Balance);
    // The position was learned with channel -1, so the mapping is not tied to one channel.
    EXPECT_EQ (position.channel, -1);
    EXPECT_EQ (position.controller, 7);
}

TEST_F (MidiAutomationTest, SameValueTwiceIsAppliedOnceButConsumedBothTimes)
{
    learnBalance (7);

    struct Recorder : public Processor::AttributeListener
    {
        using Processor::AttributeListener::AttributeListener;
        int count = 0;
    };

    Recorder recorder (mc.getRootDispatcher());
    // Dispatched synchronously, so the count is already up to date when send returns.
    recorder.setCallback (*sine, { (uint16_t) ModulatorSynth::Balance }, dispatch::dispatchSync, [&recorder] (int) { ++recorder.count; });

    EXPECT_TRUE (send (7, 127));
    // The unchanged value is not applied again, so the recorder stays at 1, but the message still
    // counts as used and true is returned.
    EXPECT_TRUE (send (7, 127));
    EXPECT_FLOAT_EQ (balance(), 100.0f);
    EXPECT_EQ (recorder.count, 1);

    EXPECT_TRUE (send (7, 0));
    EXPECT_FLOAT_EQ (balance(), -100.0f);
    EXPECT_EQ (recorder.count, 2);

    // The return value tells whether the message was used up. With this off, it is false even for
    // a mapped controller.
    midiAutomation().consumeMappedControllers = false;
    EXPECT_FALSE (send (7, 64));
    midiAutomation().consumeMappedControllers = true;

    // Other controllers, pitch bend and aftertouch find no mapping.
    EXPECT_FALSE (send (8, 64));
    // send() builds only controller events, so these two go to the handler directly, under a lock
    // held until the test ends.
    const juce::GenericScopedLock<RecursivePriorityMutex> sl (mc.getAudioLock());
    EXPECT_FALSE (midiAutomation().handleControllerMessage (KobuEvent (KobuEvent::Type::PitchBend, 1, 0, 64)));
    EXPECT_FALSE (midiAutomation().handleControllerMessage (KobuEvent (KobuEvent::Type::Aftertouch, 1, 7, 64)));
}

TEST_F (MidiAutomationTest, InvertedMappingTurnsTheControllerUpsideDown)
{
    learnBalance (1);
    // Index 0 is the first mapping of the table, here the only one.
    ASSERT_TRUE (midiAutomation().setParameterInverted (0, true));

    send (1, 0);
    EXPECT_FLOAT_EQ (balance(), 100.0f);
    send (1, 127);
    EXPECT_FLOAT_EQ (balance(), -100.0f);

    // The new range has steps of 5, and the inversion set above stays in force.
    ASSERT_TRUE (midiAutomation().setNewRangeForParameter (0, { 0.0, 10.0, 5.0 }));
    send (1, 0);
    EXPECT_FLOAT_EQ (balance(), 10.0f);
    // Inverted, 80 becomes 1 - 80 / 127 = 0.37, which is 3.7 in the range 0 ... 10. The nearest
    // step is 5.
    send (1, 80);
    EXPECT_FLOAT_EQ (balance(), 5.0f);

    // There is no mapping with index 1, so the call is refused and returns false.
    EXPECT_FALSE (midiAutomation().setParameterInverted (1, true));
}

TEST_F (MidiAutomationTest, ExclusiveModeKeepsOnlyTheNewMappingOfAController)
{
    learnBalance (1);
    midiAutomation().setPendingLearnTarget (sine, ModulatorSynth::Gain, { 0.0, 1.0 });
    midiAutomation().completeMidiLearn ({ -1, 1 });

    // Without the exclusive mode one controller may hold several mappings, and a single message
    // drives them all, as the two values below show.
    EXPECT_EQ (midiAutomation().getMappingsAt ({ -1, 1 }).size(), 2u);

    send (1, 127);
    EXPECT_FLOAT_EQ (balance(), 100.0f);
    EXPECT_FLOAT_EQ (sine->getAttribute (ModulatorSynth::Gain), 1.0f);

    midiAutomation().oneMappingPerController = true;
    midiAutomation().setPendingLearnTarget (sine, ModulatorSynth::KillFadeTime, { 0.0, 100.0 });
    // Completing this learn takes out both earlier mappings of controller 1, not just the last
    // one.
    midiAutomation().completeMidiLearn ({ -1, 1 });

    const auto mappings = midiAutomation().getMappingsAt ({ -1, 1 });
    ASSERT_EQ (mappings.size(), 1u);
    EXPECT_EQ (mappings[0].attribute, (int) ModulatorSynth::KillFadeTime);

    const auto entries = midiAutomation().getPopupEntries (sine, ModulatorSynth::KillFadeTime);
    // One entry for each controller number, so the index is the controller.
    ASSERT_EQ (entries.size(), 128);
    // Controller 1 is taken and so cannot be chosen in this mode. It is ticked as well, because
    // the mapping it holds is that of the attribute asked about.
    EXPECT_FALSE (entries[1].enabled);
    EXPECT_TRUE (entries[1].ticked);
    EXPECT_TRUE (entries[2].enabled);
    EXPECT_EQ (entries[2].text, "CC#2");
}

TEST_F (MidiAutomationTest, TreeRoundTripKeepsMappingsAndTheirOrder)
{
    learnBalance (7);
    midiAutomation().setPendingLearnTarget (sine, ModulatorSynth::Gain, { 0.0, 1.0, 0.1 }, ValueToTextConverter::createForMode ("Decibel"));
    midiAutomation().completeMidiLearn ({ -1, 2 });
    // Index 1 is the balance on controller 7, although it was learned first: the gain on
    // controller 2 comes before it in the table.
    midiAutomation().setParameterInverted (1, true);

    const auto tree = midiAutomation().exportAsValueTree();
    ASSERT_EQ (tree.getNumChildren(), 2);

    const char* expectedOrder[] = { "Controller", "Channel", "Processor", "MacroIndex", "Start", "End", "FullStart",
                                    "FullEnd", "Skew", "Interval", "Converter", "Attribute", "Inverted" };
    const auto first = tree.getChild (0);
    // The fatal check on the count comes first, so the loop compares the complete list.
    ASSERT_EQ (first.getNumProperties(), 13);

    for (int i = 0; i < 13; ++i)
        EXPECT_EQ (first.getPropertyName (i).toString(), expectedOrder[i]);

    // Row by row, controller by controller: controller 2 comes first.
    EXPECT_EQ ((int) first.getProperty ("Controller"), 2);
    // The attribute is stored by name and the converter by its mode, not as numbers.
    EXPECT_EQ (first.getProperty ("Attribute").toString(), "Gain");
    EXPECT_EQ (first.getProperty ("Converter").toString(), "Decibel");
    EXPECT_EQ ((int) first.getProperty ("Channel"), -1);

    midiAutomation().clear();
    EXPECT_FALSE (midiAutomation().hasActiveMappings());

    midiAutomation().restoreFromValueTree (tree);
    EXPECT_TRUE (midiAutomation().hasActiveMappings());
    // Comparing the whole text covers every property and the order of the children at once.
    EXPECT_EQ (toXml (midiAutomation().exportAsValueTree()), toXml (tree));

    const auto gain = midiAutomation().getMappingAtIndex (0);
    EXPECT_EQ (gain.processor.get(), sine);
    EXPECT_EQ (gain.macroIndex, -1);
    EXPECT_FALSE (gain.inverted);
    EXPECT_DOUBLE_EQ (gain.range.interval, 0.1);
    EXPECT_TRUE (midiAutomation().getMappingAtIndex (1).inverted);
}

TEST_F (MidiAutomationTest, ControllerWithoutMacroIndexDrivesNoMacro)
{
    // Gives macro 0 a target of its own. If the missing index were read as 0, the gain would move
    // and show it.
    root->getMacroControlData (0)->addParameter (sine, ModulatorSynth::Gain, "Gain", {}, { 0.0, 1.0 }, false, false,
                                                 juce::dontSendNotification);
    sine->setAttribute (ModulatorSynth::Gain, 0.5f, dispatch::dontDispatch);

    // Written without "MacroIndex": the mapping drives its own attribute, not macro 0.
    juce::ValueTree tree ("MidiAutomation");
    juce::ValueTree c ("Controller");
    c.setProperty ("Controller", 3, nullptr);
    c.setProperty ("Processor", "Sine", nullptr);
    c.setProperty ("Start", -100.0, nullptr);
    c.setProperty ("End", 100.0, nullptr);
    c.setProperty ("Attribute", "Balance", nullptr);
    tree.addChild (c, -1, nullptr);

    midiAutomation().restoreFromValueTree (tree);
    EXPECT_EQ (midiAutomation().getMappingAtIndex (0).macroIndex, -1);

    send (3, 127);
    EXPECT_FLOAT_EQ (balance(), 100.0f);
    // The macro was not touched, and the gain it drives keeps the 0.5 set above.
    EXPECT_FLOAT_EQ (root->getMacroControlData (0)->getCurrentValue(), 0.0f);
    EXPECT_FLOAT_EQ (sine->getAttribute (ModulatorSynth::Gain), 0.5f);

    // With a macro index, the macro gets the raw controller value.
    c.setProperty ("MacroIndex", 0, nullptr);
    midiAutomation().restoreFromValueTree (tree);
    send (3, 127);
    // The macro gets 127 itself. Scaled by the stored Start and End it would have been 100.
    EXPECT_FLOAT_EQ (root->getMacroControlData (0)->getCurrentValue(), 127.0f);
    EXPECT_FLOAT_EQ (sine->getAttribute (ModulatorSynth::Gain), 1.0f);
}

TEST_F (MidiAutomationTest, RestoreSkipsPositionsOutsideTheTableAndOtherTrees)
{
    juce::ValueTree tree ("MidiAutomation");

    // Three of the four lie outside the table: controller 200, channel 40 and controller -3. Only
    // controller 4 on channel 2 can be restored.
    for (const auto& [controller, channel] : std::vector<std::pair<int, int>> { { 200, -1 }, { 5, 40 }, { -3, 2 }, { 4, 2 } })
    {
        juce::ValueTree c ("Controller");
        c.setProperty ("Controller", controller, nullptr);
        c.setProperty ("Channel", channel, nullptr);
        c.setProperty ("Processor", "Sine", nullptr);
        c.setProperty ("Attribute", "1", nullptr);
        tree.addChild (c, -1, nullptr);
    }

    midiAutomation().restoreFromValueTree (tree);

    // Only the channel-2 mapping of controller 4 has a list; channel rows are not exported.
    EXPECT_EQ (midiAutomation().getMappingsAt ({ 1, 4 }).size(), 1u);
    // A mapping on a single channel does not count as active here; only those on any channel do.
    EXPECT_FALSE (midiAutomation().hasActiveMappings());
    EXPECT_EQ (midiAutomation().exportAsValueTree().getNumChildren(), 0);

    learnBalance (9);
    // A tree of another type is ignored as a whole. It does not even clear the table, so the
    // mapping just learned remains.
    midiAutomation().restoreFromValueTree (juce::ValueTree ("Other"));
    EXPECT_TRUE (midiAutomation().hasActiveMappings());
}

TEST_F (MidiAutomationTest, DamagedPositionsAreNotRestoredAndAreReported)
{
    // Held as var, so that a case can carry text or infinity as well as a number. In each case one
    // of the two properties is damaged and the other is valid.
    struct Case { juce::var controller, channel; };

    // Each damaged entry once fell back to a default: controller 1, or every channel.
    const std::vector<Case> cases { { 20000, -1 }, { -3, -1 }, { 5, 1000 }, { 5, -5000 }, { 5, 17 }, { 5, 0 },
                                    { "many", -1 }, { 5, "all" }, { std::numeric_limits<double>::infinity(), -1 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.controller.toString() + " on channel " + c.channel.toString());

        juce::ValueTree tree ("MidiAutomation");
        juce::ValueTree entry ("Controller");
        entry.setProperty ("Controller", c.controller, nullptr);
        entry.setProperty ("Channel", c.channel, nullptr);
        entry.setProperty ("Processor", "Sine", nullptr);
        entry.setProperty ("Attribute", "Balance", nullptr);
        entry.setProperty ("Start", -100.0, nullptr);
        entry.setProperty ("End", 100.0, nullptr);
        tree.addChild (entry, -1, nullptr);

        // Takes out older console messages, so that exactly one is left to expect from this
        // restore.
        takeConsoleMessages (mc);
        midiAutomation().restoreFromValueTree (tree);

        EXPECT_FALSE (midiAutomation().hasActiveMappings());
        EXPECT_EQ (midiAutomation().exportAsValueTree().getNumChildren(), 0);

        // Looks on each single channel too, since the checks above cover only mappings for any
        // channel. Controller 1 is the default a damaged number might fall back to, and 5 the
        // number given when the channel is damaged.
        for (int channel = 0; channel < 16; ++channel)
            for (int controller : { 1, 5 })
                EXPECT_TRUE (midiAutomation().getMappingsAt ({ (int8_t) channel, (int16_t) controller }).empty());

        const auto messages = takeConsoleMessages (mc);
        ASSERT_EQ (messages.size(), 1u);
        EXPECT_NE (messages[0].second.find ("not restored"), std::string::npos) << messages[0].second;
    }

    // Missing values still take their defaults: controller 1 on any channel.
    juce::ValueTree tree ("MidiAutomation");
    juce::ValueTree entry ("Controller");
    entry.setProperty ("Processor", "Sine", nullptr);
    entry.setProperty ("Attribute", "Balance", nullptr);
    tree.addChild (entry, -1, nullptr);

    midiAutomation().restoreFromValueTree (tree);
    EXPECT_TRUE (midiAutomation().hasActiveMappings());
    // Missing is not the same as damaged: an absent controller is read as 1 and an absent channel
    // as any.
    EXPECT_EQ (midiAutomation().getMappingAtIndex (0).position.controller, 1);
}

TEST_F (MidiAutomationTest, RemovingAParametersMappingsKeepsTheOthers)
{
    learnBalance (1);
    learnBalance (2);
    midiAutomation().setPendingLearnTarget (sine, ModulatorSynth::Gain, { 0.0, 1.0 });
    midiAutomation().completeMidiLearn ({ -1, 3 });

    // Takes out both mappings of the balance, on controllers 1 and 2, in a single call.
    midiAutomation().removeMappingsForParameter (sine, ModulatorSynth::Balance, juce::sendNotificationAsync);

    EXPECT_TRUE (midiAutomation().findControllerForParameter (sine, ModulatorSynth::Balance).isEmpty());
    EXPECT_EQ (midiAutomation().findControllerForParameter (sine, ModulatorSynth::Gain).controller, 3);
    // The numbering closes up: the gain was third and is now first.
    EXPECT_EQ (midiAutomation().getMappingAtIndex (0).attribute, (int) ModulatorSynth::Gain);
    // An index past the end gives an entry with attribute -1 and is no error.
    EXPECT_EQ (midiAutomation().getMappingAtIndex (1).attribute, -1);
}

TEST_F (MidiAutomationTest, AudioCallbackCompletesLearnAndAppliesControllers)
{
    mc.prepareToPlay (48000.0, 512);
    midiAutomation().setPendingLearnTarget (sine, ModulatorSynth::Balance, { -100.0, 100.0 });

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;

    for (int i = 0; i < 2; ++i)
        mc.processAudioBlock (buffer, midi);

    // Added after two blocks without events, so this is the first controller the waiting target
    // can meet.
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 21, 127), 16);

    // The same event completes the learn and is then applied: 127 already sets the balance to 100
    // in this block.
    mc.processAudioBlock (buffer, midi);

    EXPECT_FALSE (midiAutomation().isLearningActive());
    EXPECT_EQ (midiAutomation().findControllerForParameter (sine, ModulatorSynth::Balance).controller, 21);
    EXPECT_FLOAT_EQ (balance(), 100.0f);
}

TEST_F (MidiAutomationTest, ParkedTreeIsExportedUnchangedUntilItIsRestored)
{
    juce::ValueTree parked ("MidiAutomation");
    // A property that the table itself does not write, so finding it in the export shows that the
    // parked tree was handed out as it is.
    parked.setProperty ("Marker", 1, nullptr);

    midiAutomation().setParkedTree (parked);
    EXPECT_EQ (midiAutomation().exportAsValueTree().getProperty ("Marker").toString(), "1");

    // Restoring uses up the parked tree. From here on the export is built from the table, and the
    // marker is gone.
    midiAutomation().restoreFromParkedTree();
    EXPECT_FALSE (midiAutomation().getParkedTree().isValid());
    EXPECT_FALSE (midiAutomation().exportAsValueTree().hasProperty ("Marker"));
}

TEST (MPEDisplayName, TakesOutMPEAndSeparatesWords)
{
    // "MPE" is taken out first, then a space goes between a small letter and a capital:
    // "slideMPEAmount" becomes "slideAmount" and then "slide Amount". "LFOSpeed" has no such place
    // and stays whole, and "MPE" alone leaves an empty name.
    const std::pair<const char*, const char*> cases[] =
    {
        { "MPEGlide", "Glide" },
        { "PitchBendMPE", "Pitch Bend" },
        { "LFOSpeed", "LFOSpeed" },
        { "MPE", "" },
        { "slideMPEAmount", "slide Amount" },
    };

    for (const auto& [id, expected] : cases)
        EXPECT_EQ (getMPEDisplayName (id), juce::String (expected)) << id;
}

} // namespace kobu::test
