/*
 * Tests how a widget stays tied to one attribute of a module: undoable writes, refreshes through
 * the dispatch system, macro connections with their number tag, learn mode and the automation
 * menu. The fixture binds a pan slider to the sine's balance, and connections are made on the
 * macros themselves so that the widget has to pick them up. The menu is tested as data:
 * createAutomationMenu builds it and handleAutomationMenuResult takes the id of the chosen item,
 * so no popup has to open. The last test covers the press-and-hold timer, which needs no module.
 */
#include "WidgetTestHelpers.h"

#include "scripting/laf/ui/ScriptedLookAndFeelLaf.h"
#include "support/ComponentImage.h"
#include "ui/widgets/KoSlider.h"

namespace kobu::test
{

/** A pan slider bound to the sine's balance. */
class MacroControlledObjectTest : public WidgetTest
{
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        slider = std::make_unique<KoSlider> ("Balance");
        // Chosen before the binding, so the range of -100 to 100 is in place when setup shows the
        // attribute's value.
        slider->setMode (KoSlider::Pan);
        slider->setup (sine, ModulatorSynth::Balance, "Balance");
    }

    void TearDown() override
    {
        // Released before the base class takes down what it set up, as the slider is bound to the
        // sine.
        slider = nullptr;
        WidgetTest::TearDown();
    }

    float balance() const { return sine->getAttribute (ModulatorSynth::Balance); }

    std::unique_ptr<KoSlider> slider;
};

TEST_F (MacroControlledObjectTest, EveryWriteIsOneUndoStepThatRestoresTheValueBeforeIt)
{
    undo().clearUndoHistory();

    slider->setAttributeWithUndo (20.0f, false, -1.0f);
    slider->setAttributeWithUndo (-40.0f, false, -1.0f);
    EXPECT_FLOAT_EQ (balance(), -40.0f);
    // The second write has opened a transaction of its own. Were both writes in one, this would be
    // 2 and a single undo would jump from -40 to 0.
    EXPECT_EQ (undo().getNumActionsInCurrentTransaction(), 1);

    // The balance went 0, 20, -40, so the undos lead back over 20 to 0, and the redo then gives
    // 20.
    ASSERT_TRUE (undo().undo());
    EXPECT_FLOAT_EQ (balance(), 20.0f);
    ASSERT_TRUE (undo().undo());
    EXPECT_FLOAT_EQ (balance(), 0.0f);
    EXPECT_FALSE (undo().canUndo());

    ASSERT_TRUE (undo().redo());
    EXPECT_FLOAT_EQ (balance(), 20.0f);
}

TEST_F (MacroControlledObjectTest, WithoutUndoTheValueIsWrittenDirectly)
{
    undo().clearUndoHistory();
    slider->setUseUndoManagerForEvents (false);
    slider->setAttributeWithUndo (33.0f, false, -1.0f);

    EXPECT_FLOAT_EQ (balance(), 33.0f);
    // The write leaves no step behind, so it cannot be taken back.
    EXPECT_FALSE (undo().canUndo());
}

TEST (MacroControlledObjectUndo, AStepOfAModuleThatIsGoneFails)
{
    MainController mc;
    auto module = std::make_unique<TestModule> (&mc, "Gone");
    // The step changes attribute 0 of the module from 0 to 1. It must not keep the module alive,
    // and has to notice when the module is gone.
    MacroControlledObject::UndoableControlEvent step (module.get(), 0, 1.0f, 0.0f);

    EXPECT_TRUE (step.perform());
    EXPECT_FLOAT_EQ (module->getAttribute (0), 1.0f);

    module = nullptr;
    // A plain pointer would dangle here. The result false tells JUCE's UndoManager that the step
    // failed, upon which it clears its history.
    EXPECT_FALSE (step.perform());
    EXPECT_FALSE (step.undo());
}

TEST_F (MacroControlledObjectTest, TheAttributeComesBackToTheWidgetThroughTheDispatchSystem)
{
    // The dispatch is asynchronous, so the slider follows after the message loop has run and
    // cannot be checked right after this call.
    sine->setAttribute (ModulatorSynth::Balance, -25.0f, dispatch::dispatchAsync);

    ASSERT_TRUE (runMessageLoopUntil ("the slider to show the new balance", [&] { return slider->getValue() == -25.0; }));
}

TEST_F (MacroControlledObjectTest, TheNumberTagFollowsMacroConnections)
{
    macro (2)->addParameter (sine, ModulatorSynth::Balance, "Balance", {}, { -100.0, 100.0 }, false, false,
                            juce::sendNotificationSync);
    EXPECT_EQ (slider->getMacroIndex(), 2);
    // Macros are counted from 0 but shown from 1, so macro 2 is tagged 3. That leaves 0 free to
    // mean "no macro", which hides the tag.
    EXPECT_EQ (slider->getNumberTag().number, 3);
    EXPECT_TRUE (slider->getNumberTag().isVisible());
    EXPECT_FALSE (slider->isReadOnly());
    EXPECT_TRUE (slider->isEnabled());

    macro (2)->removeParameter ("Balance", sine, juce::sendNotificationSync);
    EXPECT_EQ (slider->getMacroIndex(), -1);
    EXPECT_EQ (slider->getNumberTag().number, 0);
    EXPECT_FALSE (slider->getNumberTag().isVisible());

    // A read-only connection disables the widget.
    macro (0)->addParameter (sine, ModulatorSynth::Balance, "Balance", {}, { -100.0, 100.0 }, true, false,
                            juce::sendNotificationSync);
    EXPECT_TRUE (slider->isReadOnly());
    EXPECT_FALSE (slider->isEnabled());
}

/** A slider that counts how often it re-reads its attribute. */
struct RefreshCountingSlider : public KoSlider
{
    using KoSlider::KoSlider;

    // Counts first and then does the normal refresh, so the slider still shows its attribute.
    void updateValue (juce::NotificationType n) override
    {
        ++refreshes;
        KoSlider::updateValue (n);
    }

    int refreshes = 0;
};

TEST_F (MacroControlledObjectTest, AChangeRefreshesEveryWidgetOfItsAttributeAndNoOther)
{
    RefreshCountingSlider first ("First"), second ("Second"), gain ("Gain"), unbound ("Unbound");
    first.setMode (KoSlider::Pan);
    second.setMode (KoSlider::Pan);
    first.setup (sine, ModulatorSynth::Balance, "Balance");
    second.setup (sine, ModulatorSynth::Balance, "Balance");
    gain.setup (sine, ModulatorSynth::Gain, "Gain");
    unbound.setup (sine, -1, "Unbound");

    // Binding shows the attribute once; without an attribute there is nothing to follow, but
    // the tag still gets its look-and-feel.
    for (auto* w : { &first, &second, &gain, &unbound })
        EXPECT_EQ (w->refreshes, 1) << w->juce::Component::getName();

    EXPECT_NE (unbound.getNumberTagLookAndFeel(), nullptr);

    // Binding has already counted one refresh each. From zero, the counts below belong to the two
    // attribute changes.
    for (auto* w : { &first, &second, &gain, &unbound })
        w->refreshes = 0;

    sine->setAttribute (ModulatorSynth::Balance, 30.0f, dispatch::dispatchAsync);
    ASSERT_TRUE (runMessageLoopUntil ("both balance widgets to refresh", [&] { return first.refreshes > 0 && second.refreshes > 0; }));
    EXPECT_EQ (first.getValue(), 30.0);
    EXPECT_EQ (second.getValue(), 30.0);

    // The gain widget's slot is another one: the balance change never reaches it.
    sine->setAttribute (ModulatorSynth::Gain, 0.5f, dispatch::dispatchAsync);
    ASSERT_TRUE (runMessageLoopUntil ("the gain widget to refresh", [&] { return gain.refreshes > 0; }));
    EXPECT_EQ (gain.refreshes, 1) << "once, for its own attribute only";
    // Still the one refresh of the balance change, so the gain change did not reach this widget.
    EXPECT_EQ (first.refreshes, 1);
    EXPECT_EQ (second.refreshes, 1);
    EXPECT_EQ (unbound.refreshes, 0);
}

TEST_F (MacroControlledObjectTest, AMacroNoticeReachesOnlyTheWidgetOfItsTargetsKind)
{
    using CustomAutomationData = MainController::UserPresetHandler::CustomAutomationData;

    // A custom automation slot at the same index as the balance attribute.
    mc.getUserPresetHandler().setCustomAutomationData (
        CustomAutomationData::createList (&mc, juce::JSON::parse (R"([{ "ID": "Slot0", "min": 0, "max": 1 },
                                                                       { "ID": "Slot1", "min": 0, "max": 1 }])")));
    // The test depends on this match: Slot1 is the second slot and has index 1, the same number as
    // the balance attribute. Otherwise the index alone would tell the two kinds of target apart.
    ASSERT_EQ (mc.getUserPresetHandler().getCustomAutomationIndex ("Slot1"), (int) ModulatorSynth::Balance);

    KoSlider custom ("Custom");
    custom.setAutomationId ("Slot1");
    custom.setup (sine, ModulatorSynth::Balance, "Custom");
    ASSERT_EQ (custom.getTargetIndex(), slider->getTargetIndex());

    struct Case { const char* name; int macroIndex; bool customEntry; int plainTag; int customTag; };

    // The connections add up. After the first row the plain slider shows tag 1 and the custom one
    // 0. The second row connects macro 1 to the slot, which gives the custom slider tag 2 and
    // leaves the plain one at 1.
    for (const auto& c : { Case { "an attribute entry", 0, false, 1, 0 },
                           Case { "a custom automation entry", 1, true, 1, 2 } })
    {
        macro (c.macroIndex)->addParameter (sine, ModulatorSynth::Balance, c.customEntry ? "Slot1" : "Balance", {},
                                            { 0.0, 1.0 }, false, c.customEntry, juce::sendNotificationSync);
        EXPECT_EQ (slider->getNumberTag().number, c.plainTag) << c.name;
        EXPECT_EQ (custom.getNumberTag().number, c.customTag) << c.name;
    }
}

TEST_F (MacroControlledObjectTest, TheNumberTagIsDrawnThroughTheScriptLookAndFeel)
{
    // setup() gave the tag the look-and-feel through which a script's "drawNumberTag" paints.
    auto& tag = slider->getNumberTag();
    auto* laf = dynamic_cast<ScriptingObjects::ScriptedLookAndFeel::Laf*> (&tag.getLookAndFeel());
    ASSERT_NE (laf, nullptr);
    EXPECT_EQ (laf, slider->getNumberTagLookAndFeel());
    EXPECT_EQ (laf->getMainController(), &mc);

    // Without a script function the framework's badge is painted.
    macro (2)->addParameter (sine, ModulatorSynth::Balance, "Balance", {}, { -100.0, 100.0 }, false, false,
                            juce::sendNotificationSync);
    // The tag has to have a size before it can be painted into an image.
    tag.setSize (40, 40);
    EXPECT_TRUE (isPaintedIn (paintIntoImage (tag)));

    // Binding again keeps the tag on a look-and-feel that lives: the one of the controller.
    slider->setup (sine, ModulatorSynth::Balance, "Balance");
    EXPECT_EQ (&tag.getLookAndFeel(), slider->getNumberTagLookAndFeel());
    auto* again = dynamic_cast<ScriptingObjects::ScriptedLookAndFeel::Laf*> (&tag.getLookAndFeel());
    ASSERT_NE (again, nullptr);
    EXPECT_EQ (again->getMainController(), &mc);
}

TEST_F (MacroControlledObjectTest, TheWidgetsOfAControllerShareTheTagsLookAndFeelAndTheLastOneKeepsIt)
{
    auto other = std::make_unique<KoSlider> ("Gain");
    other->setup (sine, ModulatorSynth::Gain, "Gain");
    ASSERT_NE (other->getNumberTagLookAndFeel(), nullptr);
    // Two widgets on different attributes of one controller share the same object, compared by
    // address.
    EXPECT_EQ (other->getNumberTagLookAndFeel(), slider->getNumberTagLookAndFeel());

    // The widget that stays still paints its tag through it once the other is gone.
    other = nullptr;
    macro (1)->addParameter (sine, ModulatorSynth::Balance, "Balance", {}, { -100.0, 100.0 }, false, false,
                            juce::sendNotificationSync);
    auto& tag = slider->getNumberTag();
    ASSERT_EQ (tag.number, 2);
    tag.setSize (40, 40);
    EXPECT_EQ (&tag.getLookAndFeel(), slider->getNumberTagLookAndFeel());
    EXPECT_TRUE (isPaintedIn (paintIntoImage (tag)));

    // Once every widget has gone, a new one gets a look-and-feel of the controller again.
    slider = nullptr;
    // The old slider was released first. Assigning straight over it would build the new one while
    // the old one still lived, and there would be no moment without a widget.
    slider = std::make_unique<KoSlider> ("Balance");
    slider->setup (sine, ModulatorSynth::Balance, "Balance");
    auto* laf = dynamic_cast<ScriptingObjects::ScriptedLookAndFeel::Laf*> (&slider->getNumberTag().getLookAndFeel());
    ASSERT_NE (laf, nullptr);
    EXPECT_EQ (laf->getMainController(), &mc);
}

TEST (MacroControlledObjectTags, TheWidgetsOfAnotherControllerDrawTheirTagsThroughTheirOwnController)
{
    // Declared before the modules and widgets that use them, so the controllers are destroyed
    // last.
    MainController first, second;
    TestModule a (&first, "A"), b (&second, "B");
    KoSlider onFirst ("A0"), onSecond ("B0");
    onFirst.setup (&a, 0, "A0");
    // Same index and same name as on the first controller, so the controller is the one thing that
    // tells the two bindings apart.
    onSecond.setup (&b, 0, "A0");

    auto* firstLaf = dynamic_cast<ScriptingObjects::ScriptedLookAndFeel::Laf*> (onFirst.getNumberTagLookAndFeel());
    auto* secondLaf = dynamic_cast<ScriptingObjects::ScriptedLookAndFeel::Laf*> (onSecond.getNumberTagLookAndFeel());
    ASSERT_NE (firstLaf, nullptr);
    ASSERT_NE (secondLaf, nullptr);
    EXPECT_EQ (firstLaf->getMainController(), &first);
    EXPECT_EQ (secondLaf->getMainController(), &second);
}

TEST_F (MacroControlledObjectTest, AWidgetOfACustomAutomationSlotWithoutMacroIsNotReadOnly)
{
    slider->setAutomationId ("NoSuchSlot");
    EXPECT_EQ (slider->getTargetIndex(), -1);
    // The unknown id leaves a target index of -1, which must not match any macro connection.
    EXPECT_EQ (slider->findMacroIndex(), -1);
    EXPECT_FALSE (slider->isReadOnly());
}

TEST_F (MacroControlledObjectTest, LearnModeConnectsTheAttributeToTheWaitingMacroAndTellsTheModuleAndTheMacros)
{
    // With no macro waiting there is nothing to connect, and the call says so by returning false.
    EXPECT_FALSE (slider->checkLearnMode());
    // Clears out pending messages before the counters are made, so that they count the
    // announcements of the learned connection.
    dispatchPendingMessages();

    OtherChangeCounter moduleChanges (*sine, Processor::ProcessorDestroyed), macroChanges (*root, Processor::ProcessorDestroyed);

    mc.setMacroLearnIndex (4);
    EXPECT_TRUE (slider->checkLearnMode());
    // Ends the learn mode by hand. An index of -1 means that no macro is waiting.
    mc.setMacroLearnIndex (-1);

    EXPECT_EQ (root->findMacroIndexForParameter (sine, ModulatorSynth::Balance), 4);
    // Also guards the next check: with no parameter, the loop over the parameters would pass
    // without testing anything.
    ASSERT_EQ (macro (4)->getNumParameters(), 1);
    macro (4)->forEachParameter ([] (const MacroControlBroadcaster::MacroControlledParameterData& d) { EXPECT_FALSE (d.isReadOnly()); });

    ASSERT_TRUE (runMessageLoopUntil ("the module and the macros to announce the learned connection",
                                      [&] { return moduleChanges.count > 0 && macroChanges.count > 0; }));

    // Learned again for another macro: the new connection takes the place of the old one.
    mc.setMacroLearnIndex (1);
    EXPECT_TRUE (slider->checkLearnMode());
    mc.setMacroLearnIndex (-1);

    // Learning moves the connection: macro 4 loses it when macro 1 gets it, so the attribute is
    // not driven by two macros.
    EXPECT_EQ (macro (4)->getNumParameters(), 0);
    EXPECT_EQ (macro (1)->getNumParameters(), 1);
    EXPECT_EQ (root->findMacroIndexForParameter (sine, ModulatorSynth::Balance), 1);
}

TEST_F (MacroControlledObjectTest, AControlledParameterOfAModuleIdThatNamesNoModuleIsNotAdded)
{
    root->addControlledParameter (2, "NoSuchModule", ModulatorSynth::Balance, "Balance", {}, { -100.0, 100.0 });
    // Here the module exists but the macro does not: indices start at 0, so 8 would be a ninth
    // macro.
    root->addControlledParameter (8, sine->getId(), ModulatorSynth::Balance, "Balance", {}, { -100.0, 100.0 });

    for (int i = 0; i < root->getNumMacroControls(); ++i)
        EXPECT_EQ (macro (i)->getNumParameters(), 0) << i;

    // The same call with a valid module and index does connect, so the empty macros above come
    // from the refused arguments.
    root->addControlledParameter (2, sine->getId(), ModulatorSynth::Balance, "Balance", {}, { -100.0, 100.0 });
    EXPECT_EQ (root->findMacroIndexForParameter (sine, ModulatorSynth::Balance), 2);
}

//==============================================================================
TEST_F (MacroControlledObjectTest, AllowedControllersListOnlyTheirItemsAndNoLearnItem)
{
    midiAutomation().popupControllers.setBit (1);
    midiAutomation().popupControllers.setBit (7);

    const auto menu = slider->createAutomationMenu();
    // A controller item has the id 400 plus its controller number, so the bits 1 and 7 give 401
    // and 407. Learn, with id 1, is left out.
    EXPECT_EQ (itemIds (menu), (std::vector<int> { 401, 407 }));

    bool hasHeader = false;

    // A section header is found by its flag and text, as it is not an item that can be chosen by
    // id.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        hasHeader |= it.getItem().isSectionHeader && it.getItem().text == "Assign MIDI CC";

    EXPECT_TRUE (hasHeader);
}

TEST_F (MacroControlledObjectTest, WithoutAllowedControllersTheMenuOffersLearnAndEveryController)
{
    const auto menu = slider->createAutomationMenu();
    const auto ids = itemIds (menu);

    // One Learn item and 128 controllers, numbers 0 to 127.
    ASSERT_EQ (ids.size(), 129u);
    EXPECT_EQ (ids.front(), (int) MacroControlledObject::Learn);
    EXPECT_EQ (findItem (menu, 1)->text, "Learn MIDI CC");
    EXPECT_EQ (findItem (menu, 464)->text, "CC#64");
    EXPECT_EQ (findItem (menu, MacroControlledObject::RemoveMacro), nullptr);

    // Learn arms the target; the same item again cancels it.
    slider->handleAutomationMenuResult (MacroControlledObject::Learn);
    EXPECT_TRUE (midiAutomation().isLearningActive());
    EXPECT_TRUE (findItem (slider->createAutomationMenu(), 1)->isTicked);

    slider->handleAutomationMenuResult (MacroControlledObject::Learn);
    EXPECT_FALSE (midiAutomation().isLearningActive());
}

TEST_F (MacroControlledObjectTest, AControllerItemAssignsItOnAnyChannelReplacingEarlierMappings)
{
    slider->handleAutomationMenuResult (405);
    // Id 411 stands for controller 11 and replaces the controller 5 chosen just before. The checks
    // below look at both places.
    slider->handleAutomationMenuResult (411);

    const auto position = midiAutomation().findControllerForParameter (sine, ModulatorSynth::Balance);
    EXPECT_EQ (position.controller, 11);
    // A channel of -1 means any channel.
    EXPECT_EQ (position.channel, -1);
    EXPECT_TRUE (midiAutomation().getMappingsAt ({ -1, 5 }).empty());
    EXPECT_EQ (midiAutomation().getMappingsAt ({ -1, 11 }).size(), 1u);
    // Picking a controller assigns it at once, without waiting for an incoming message as Learn
    // does.
    EXPECT_FALSE (midiAutomation().isLearningActive());

    const auto menu = slider->createAutomationMenu();
    ASSERT_NE (findItem (menu, MacroControlledObject::RemoveMidiMapping), nullptr);
    EXPECT_EQ (findItem (menu, MacroControlledObject::RemoveMidiMapping)->text, "Remove CC#11");
    EXPECT_TRUE (findItem (menu, 411)->isTicked);

    slider->handleAutomationMenuResult (MacroControlledObject::RemoveMidiMapping);
    EXPECT_TRUE (midiAutomation().findControllerForParameter (sine, ModulatorSynth::Balance).isEmpty());
}

TEST_F (MacroControlledObjectTest, ATargetDrivenByAMacroOffersOnlyItsRemoval)
{
    // Macro items depend on this switch, so it has to be on before the menu is built.
    mc.setFrontendMacrosEnabled (true);
    macro (1)->setMacroName ("Width");
    macro (1)->addParameter (sine, ModulatorSynth::Balance, "Balance", {}, { -100.0, 100.0 }, false, false,
                            juce::sendNotificationSync);

    const auto menu = slider->createAutomationMenu();
    // While a macro drives the target, neither Learn nor the controllers are offered, and the
    // macro must be removed first.
    EXPECT_EQ (itemIds (menu), (std::vector<int> { MacroControlledObject::RemoveMacro }));
    EXPECT_EQ (findItem (menu, MacroControlledObject::RemoveMacro)->text, "Remove Width");

    slider->handleAutomationMenuResult (MacroControlledObject::RemoveMacro);
    EXPECT_EQ (root->findMacroIndexForParameter (sine, ModulatorSynth::Balance), -1);
    EXPECT_EQ (slider->getMacroIndex(), -1);
}

TEST_F (MacroControlledObjectTest, NamedMacrosAreOfferedAndConnectTheTarget)
{
    // Without named macros there are no macro items at all.
    auto ids = itemIds (slider->createAutomationMenu());
    // Counts ids from 5 to 399. This takes in macro items such as 53 and leaves out Learn with id
    // 1 and the controllers from 400 on.
    EXPECT_EQ (std::count_if (ids.begin(), ids.end(), [] (int id) { return id >= 5 && id < 400; }), 0);

    mc.setFrontendMacrosEnabled (true);

    // Gives a name to macro 3 and clears the others. An empty name yields no item, so 50 is
    // absent, while 53 is 50 plus the index of macro 3.
    for (int i = 0; i < 8; ++i)
        macro (i)->setMacroName (i == 3 ? "Drive" : "");

    const auto menu = slider->createAutomationMenu();
    ASSERT_NE (findItem (menu, 53), nullptr);
    EXPECT_EQ (findItem (menu, 53)->text, "Connect to Drive");
    EXPECT_EQ (findItem (menu, 50), nullptr);

    slider->handleAutomationMenuResult (53);
    EXPECT_EQ (root->findMacroIndexForParameter (sine, ModulatorSynth::Balance), 3);
    EXPECT_EQ (slider->getMacroIndex(), 3);
}

TEST_F (MacroControlledObjectTest, ADisabledPopupHasNoItems)
{
    slider->setMidiLearnEnabled (false);
    // The menu is completely empty, without even the Learn item.
    EXPECT_EQ (slider->createAutomationMenu().getNumItems(), 0);
}

//==============================================================================
struct TouchRecorder : public TouchAndHoldComponent
{
    // Keeps the position of each call, so the number of entries tells how often the component
    // fired.
    void touchAndHold (juce::Point<int> p) override     { positions.push_back (p); }
    std::vector<juce::Point<int>> positions;
};

TEST (TouchAndHoldComponent, FiresOnlyForAPressThatMovedLessThanEightPixels)
{
    struct Case { float distance; bool fires; };

    // The limit itself does not fire: 7.9 is still a hold, 8.0 already counts as a drag.
    for (const auto& c : { Case { 0.0f, true }, Case { 7.9f, true }, Case { 8.0f, false }, Case { 20.0f, false } })
    {
        TouchRecorder r;
        r.startTouch ({ 3, 4 });
        r.setDragDistance (c.distance);
        // Runs the timer's action directly, so the test does not have to wait for the hold time.
        r.fireTouchTimer();

        EXPECT_EQ (r.positions.size(), c.fires ? 1u : 0u) << c.distance;
        // The timer stops after one run, whether the press fired or had moved too far.
        EXPECT_FALSE (r.isTouchTimerRunning());
    }
}

} // namespace kobu::test
