/*
 * Tests macro slots: how a slot's value of 0 to 127 reaches module attributes, how slots are
 * stored and restored, and how targets are found and removed. The fixture gives slot 0 one target,
 * the sine's balance, so tests on that slot start with one entry and not with an empty list.
 * Values go in through setValue and are read back from the sine itself, which shows what really
 * arrived. Most targets are added without notification; the listener test is the one that lets
 * notifications through. Modes set on the main controller are switched off again by the test that
 * set them.
 */
#include "PresetTestHelpers.h"

namespace kobu::test
{

/** Macro 1 drives the sine's balance (-100 ... 100) in the part -50 ... 50. */
class MacroControlTest : public PresetTest
{
protected:
    void SetUp() override
    {
        PresetTest::SetUp();

        auto* slot = macro (0);
        // The range given here is the full range of the attribute. The next step narrows the part
        // of it that the macro sweeps.
        slot->addParameter (sine, ModulatorSynth::Balance, "Balance", {}, { -100.0, 100.0 }, false, false,
                            juce::dontSendNotification);
        slot->withParameter (0, [] (MacroControlBroadcaster::MacroControlledParameterData& d)
        {
            d.setMacroRange ({ -50.0, 50.0 });
        });
    }

    MacroControlBroadcaster::MacroControlData* macro (int index) { return root->getMacroControlData (index); }
    float balance() const                                         { return sine->getAttribute (ModulatorSynth::Balance); }
};

TEST_F (MacroControlTest, MacroValueSweepsTheTargetsPartOfItsRange)
{
    // With the part -50 ... 50 the target gets -50 + 100 * value / 127, so 63.5 gives 0. Inverting
    // swaps the ends: 127 gives -50.
    struct Case { float macroValue; bool inverted; float expected; };

    const Case cases[] =
    {
        { 127.0f, false, 50.0f },
        { 0.0f, false, -50.0f },
        { 63.5f, false, 0.0f },
        { 127.0f, true, -50.0f },
        { 0.0f, true, 50.0f },
        { 500.0f, false, 50.0f },    // beyond 127: the nearer end
        { -20.0f, false, -50.0f },
    };

    for (const auto& c : cases)
    {
        // Set before the value, so that the drive in the next line already uses it.
        macro (0)->withParameter (0, [&] (auto& d) { d.setInverted (c.inverted); });
        macro (0)->setValue (c.macroValue);
        EXPECT_NEAR (balance(), c.expected, 1.0e-4f) << c.macroValue << " inverted " << c.inverted;
        // The slot keeps the value as it was given, even 500 or -20; only the target is held to
        // its range.
        EXPECT_FLOAT_EQ (macro (0)->getCurrentValue(), c.macroValue);
    }
}

TEST_F (MacroControlTest, TreeRoundTripRestoresNamesValuesAndTargets)
{
    macro (0)->setMacroName ("Brightness");
    macro (0)->setMidiController (74);
    macro (0)->setValue (127.0f);

    juce::ValueTree parent ("Parent");
    root->exportMacroControlsAsValueTree (parent);

    const auto tree = parent.getChildWithName ("macro_controls");
    // Every slot is written, also those without targets, so a slot's place in the tree is its
    // index.
    ASSERT_EQ (tree.getNumChildren(), 8);
    const auto first = tree.getChild (0);
    EXPECT_EQ (first.getProperty ("name").toString(), "Brightness");
    EXPECT_EQ ((int) first.getProperty ("midi_cc"), 74);
    ASSERT_EQ (first.getNumChildren(), 1);

    const auto target = first.getChild (0);
    const char* expectedOrder[] = { "id", "parameter", "parameter_name", "min", "max", "low", "high",
                                    "skew", "step", "inverted", "readonly", "converter" };

    // Checked first and fatally, so the loop below compares the complete list.
    ASSERT_EQ (target.getNumProperties(), 12);

    for (int i = 0; i < 12; ++i)
        EXPECT_EQ (target.getPropertyName (i).toString(), expectedOrder[i]);

    EXPECT_EQ (target.getProperty ("id").toString(), "Sine");
    // This is the lower end of the swept part set in SetUp, not the -100 at which the full range
    // starts.
    EXPECT_DOUBLE_EQ ((double) target.getProperty ("low"), -50.0);

    // A fresh chain state: every slot back to its default, then the tree again.
    root->resetMacros();
    // Default names count from 1, slots from 0.
    EXPECT_EQ (macro (0)->getMacroName(), "Macro 1");
    EXPECT_EQ (macro (0)->getNumParameters(), 0);

    // Moves the balance off 50, so that the 50 expected below must come from the loaded macro: 127
    // drives the target to the top of its part.
    sine->setAttribute (ModulatorSynth::Balance, 0.0f, dispatch::dontDispatch);
    // With true, the slots are looked up in the "macro_controls" child of the given tree. The test
    // below passes that tree itself, with false.
    root->loadMacrosFromValueTree (parent, true);

    EXPECT_EQ (macro (0)->getMacroName(), "Brightness");
    EXPECT_EQ (macro (0)->getMidiController(), 74);
    EXPECT_EQ (macro (0)->getNumParameters(), 1);
    EXPECT_NEAR (balance(), 50.0f, 1.0e-4f);
    EXPECT_EQ (root->findMacroIndexForParameter (sine, ModulatorSynth::Balance), 0);
    // The gain was never added to a slot, and -1 says so.
    EXPECT_EQ (root->findMacroIndexForParameter (sine, ModulatorSynth::Gain), -1);
}

TEST_F (MacroControlTest, RestoreReadsAtMostEightSlotsAndLeavesTheOthers)
{
    // This name is overwritten by the first load, which has an entry for slot 7; the name that
    // must survive the second load is then "M7".
    macro (7)->setMacroName ("Kept");

    juce::ValueTree tree ("macro_controls");

    // Two entries more than there are slots. "M8" and "M9" have nowhere to go and are passed over.
    for (int i = 0; i < 10; ++i)
    {
        juce::ValueTree m ("macro");
        m.setProperty ("name", "M" + juce::String (i), nullptr);
        tree.addChild (m, -1, nullptr);
    }

    root->loadMacrosFromValueTree (tree, false);

    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (macro (i)->getMacroName(), "M" + juce::String (i));

    tree.removeAllChildren (nullptr);
    juce::ValueTree m ("macro");
    m.setProperty ("name", "Only", nullptr);
    tree.addChild (m, -1, nullptr);

    // One entry changes slot 0 only. Slots without an entry keep what they had and are not reset.
    root->loadMacrosFromValueTree (tree, false);
    EXPECT_EQ (macro (0)->getMacroName(), "Only");
    EXPECT_EQ (macro (7)->getMacroName(), "M7");
}

TEST_F (MacroControlTest, InterfaceNamedMacrosKeepTheirNames)
{
    macro (0)->setMacroName ("Front");
    // While this is on, restoring a slot does not take the stored name over the present one.
    mc.setFrontendMacrosEnabled (true);

    juce::ValueTree m ("macro");
    m.setProperty ("name", "Stored", nullptr);
    macro (0)->restoreFromValueTree (m);

    EXPECT_EQ (macro (0)->getMacroName(), "Front");
    mc.setFrontendMacrosEnabled (false);
}

TEST_F (MacroControlTest, TargetOfADeletedModuleIsNeitherDrivenNorStored)
{
    auto* other = new SineSynth (&mc, "Other", 8);
    root->getHandler()->add (other, nullptr);
    macro (1)->addParameter (other, ModulatorSynth::Gain, "Gain", {}, { 0.0, 1.0 }, false, false, juce::dontSendNotification);

    // The module may be gone after this call, so the pointer is not used again.
    root->getHandler()->remove (other, true);

    // No pending messages have been dispatched since the removal. Both the drive and the export
    // must therefore pass over the target by themselves, without relying on the slot having been
    // tidied.
    macro (1)->setValue (127.0f);
    EXPECT_EQ (macro (1)->exportAsValueTree().getNumChildren(), 0);
}

TEST_F (MacroControlTest, ADestroyedModulesTargetsLeaveTheSlot)
{
    auto* other = new SineSynth (&mc, "Other", 8);
    root->getHandler()->add (other, nullptr);
    macro (1)->addParameter (other, ModulatorSynth::Gain, "Gain", {}, { 0.0, 1.0 }, false, false, juce::dontSendNotification);
    // A second target on a living module, to show that only the deleted module's entry goes.
    macro (1)->addParameter (sine, ModulatorSynth::Gain, "Gain", {}, { 0.0, 1.0 }, false, false, juce::dontSendNotification);

    root->getHandler()->remove (other, true);
    // Pending messages run before the slot is counted; the test above covers the time before that.
    dispatchPendingMessages();

    // The module is gone: its target no longer counts in the slot; the others stay.
    ASSERT_EQ (macro (1)->getNumParameters(), 1);
    auto* left = macro (1)->findParameter (sine, ModulatorSynth::Gain);
    ASSERT_NE (left, nullptr);
    EXPECT_EQ (left->getProcessor(), sine);
    // The fixture's balance target in slot 0 is untouched by the change in slot 1.
    EXPECT_EQ (macro (0)->getNumParameters(), 1);
}

TEST_F (MacroControlTest, FindParameterAnswersWithTheFirstTargetOfTheAttribute)
{
    // Slot 2: the sine's gain twice, and a custom automation target whose slot number is the
    // gain's attribute index.
    auto* slot = macro (2);
    slot->addParameter (sine, ModulatorSynth::Gain, "First", {}, { 0.0, 1.0 }, false, false, juce::dontSendNotification);
    slot->addParameter (sine, ModulatorSynth::Gain, "Second", {}, { 0.0, 1.0 }, false, false, juce::dontSendNotification);
    // The true marks a custom automation target, whose number is no attribute index. It equals the
    // index of the balance here, so a search by number alone would wrongly answer the second case
    // with it.
    slot->addParameter (sine, ModulatorSynth::Balance, "Custom", {}, { 0.0, 1.0 }, false, true, juce::dontSendNotification);

    // A null expected name means that nothing may be found. The module must match too: the root
    // with the gain's index finds nothing, and neither does a null module.
    struct Case { const Processor* module; int attribute; const char* expectedName; };

    const Case cases[] =
    {
        { sine, ModulatorSynth::Gain, "First" },
        { sine, ModulatorSynth::Balance, nullptr },     // only the custom automation target
        { sine, ModulatorSynth::VoiceLimit, nullptr },
        { root.get(), ModulatorSynth::Gain, nullptr },
        { nullptr, ModulatorSynth::Gain, nullptr },
    };

    for (const auto& c : cases)
    {
        auto* found = slot->findParameter (c.module, c.attribute);

        EXPECT_EQ (found != nullptr, c.expectedName != nullptr) << "attribute " << c.attribute;

        // EXPECT_EQ does not stop the test, so a wrong answer above must not lead to a null
        // pointer being read here.
        if (found != nullptr && c.expectedName != nullptr)
        {
            EXPECT_EQ (found->getParameterName(), c.expectedName);
        }
    }

    EXPECT_EQ (macro (0)->findParameter (sine, ModulatorSynth::Gain), nullptr) << "another slot's targets";
    EXPECT_NE (macro (0)->findParameter (sine, ModulatorSynth::Balance), nullptr);
}

TEST_F (MacroControlTest, TargetIsFoundAgainByItsAttributeName)
{
    auto tree = macro (0)->exportAsValueTree();
    auto target = tree.getChild (0);

    // Stored when "Balance" had another index.
    target.setProperty ("parameter", 3, nullptr);
    macro (0)->restoreFromValueTree (tree);

    // Starts at -1, which is not the balance's index, so a lambda that never runs fails the check.
    int restoredIndex = -1;
    macro (0)->withParameter (0, [&] (auto& d) { restoredIndex = d.getParameter(); });
    EXPECT_EQ (restoredIndex, (int) ModulatorSynth::Balance);
}

TEST_F (MacroControlTest, DamagedTargetRangesStayUsable)
{
    auto tree = macro (0)->exportAsValueTree();
    auto target = tree.getChild (0);
    target.setProperty ("low", "nonsense", nullptr);
    // A valid double, but far beyond what a float can hold (about 3.4e38).
    target.setProperty ("high", -1.0e300, nullptr);
    target.setProperty ("skew", 0, nullptr);
    target.setProperty ("step", -4, nullptr);

    macro (0)->restoreFromValueTree (tree);

    // Tries both ends and a point between. Only a finite result is asked for, not a certain value.
    for (float v : { 0.0f, 64.0f, 127.0f })
    {
        macro (0)->setValue (v);
        EXPECT_TRUE (std::isfinite (balance())) << v;
    }
}

TEST_F (MacroControlTest, RemovingEveryTargetOfAModuleLeavesTheOthers)
{
    macro (0)->addParameter (sine, ModulatorSynth::Gain, "Gain", {}, { 0.0, 1.0 }, false, false, juce::dontSendNotification);

    auto* other = new SineSynth (&mc, "Other", 8);
    root->getHandler()->add (other, nullptr);
    macro (0)->addParameter (other, ModulatorSynth::Gain, "Gain", {}, { 0.0, 1.0 }, false, false, juce::dontSendNotification);

    // Takes out both the balance and the gain of the sine. The other synth's target has the same
    // name "Gain" but stays, since the module decides.
    macro (0)->removeAllParametersWithProcessor (sine);

    ASSERT_EQ (macro (0)->getNumParameters(), 1);
    macro (0)->withParameter (0, [&] (auto& d) { EXPECT_EQ (d.getProcessor(), other); });

    macro (0)->removeParameter ("Gain", other, juce::dontSendNotification);
    EXPECT_EQ (macro (0)->getNumParameters(), 0);
}

TEST_F (MacroControlTest, ExclusiveModeKeepsOnlyTheFirstTargetBeforeAdding)
{
    macro (0)->addParameter (sine, ModulatorSynth::Gain, "Gain", {}, { 0.0, 1.0 }, false, false, juce::dontSendNotification);
    // The slot holds Balance and Gain at this point. The next add leaves only the first of them
    // and appends its own, which gives Balance, VoiceLimit.
    mc.setExclusiveMacroMode (true);
    macro (0)->addParameter (sine, ModulatorSynth::VoiceLimit, "VoiceLimit", {}, { 1.0, 256.0 }, false, false, juce::dontSendNotification);
    mc.setExclusiveMacroMode (false);

    std::vector<std::string> names;
    macro (0)->forEachParameter ([&] (const auto& d) { names.push_back (d.getParameterName().toStdString()); });
    EXPECT_EQ (names, (std::vector<std::string> { "Balance", "VoiceLimit" }));
}

TEST_F (MacroControlTest, ConnectionListenersLearnAdditionsOnTheMessageThread)
{
    struct Recorder : public MacroControlBroadcaster::MacroConnectionListener
    {
        void macroConnectionChanged (int index, Processor* p, int parameter, bool added) override
        {
            records.push_back ({ index, p, parameter, added });
        }

        // The callback above may use this type before its declaration, because member function
        // bodies are compiled as if they stood after the class.
        struct Record { int index; Processor* p; int parameter; bool added; };
        std::vector<Record> records;
    };

    Recorder recorder;
    root->addMacroConnectionListener (&recorder);
    // Registering the same listener twice must not double its calls: one record is expected below.
    root->addMacroConnectionListener (&recorder);

    // Without a notification argument the listener is told later, so nothing is recorded until the
    // messages are dispatched.
    macro (2)->addParameter (sine, ModulatorSynth::Gain, "Gain", {}, { 0.0, 1.0 });
    EXPECT_TRUE (recorder.records.empty());

    dispatchPendingMessages();
    ASSERT_EQ (recorder.records.size(), 1u);
    EXPECT_EQ (recorder.records[0].index, 2);
    EXPECT_EQ (recorder.records[0].p, sine);
    EXPECT_TRUE (recorder.records[0].added);

    root->removeMacroConnectionListener (&recorder);
    // Even a synchronous notification does not reach a listener that was taken off, so the count
    // stays 1.
    macro (2)->addParameter (sine, ModulatorSynth::Balance, "Balance", {}, { -1.0, 1.0 }, false, false, juce::sendNotificationSync);
    EXPECT_EQ (recorder.records.size(), 1u);
}

TEST_F (MacroControlTest, CustomAutomationTargetsBeyondTheSlotListAreSkipped)
{
    macro (3)->addParameter (sine, 5, "Missing", {}, { 0.0, 1.0 }, false, true, juce::dontSendNotification);
    macro (3)->setValue (127.0f);

    // The target stays in the slot although nothing answers to number 5, and the macro still takes
    // its value.
    EXPECT_EQ (macro (3)->getNumParameters(), 1);
    EXPECT_FLOAT_EQ (macro (3)->getCurrentValue(), 127.0f);
}

} // namespace kobu::test
