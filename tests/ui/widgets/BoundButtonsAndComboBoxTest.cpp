/*
 * Checks the toggle button, combo box, momentary button and toggle list against a live module:
 * what they show, what they write, and what is left to undo. The bound tests share one path: setup
 * ties a widget to the sine's Balance, the test changes either the attribute or the widget, then
 * reads the other side, the undo history or a connected macro. Some effects arrive as messages, so
 * those tests run the message loop before they check. The combo box tests also count how often the
 * text label is rebuilt while a hold or a batch is alive, using a look-and-feel that counts the
 * labels it makes.
 */
#include "WidgetTestHelpers.h"

#include "ui/laf/GlobalLookAndFeelProvider.h"
#include "ui/tiles/FloatingTile.h"
#include "ui/tiles/FloatingTilePopup.h"
#include "ui/widgets/KoComboBox.h"
#include "ui/widgets/KoToggleButton.h"
#include "ui/widgets/ModalBaseWindow.h"
#include "ui/widgets/ToggleButtonList.h"

#include "support/Display.h"

#include <vector>

namespace kobu::test
{

/** A toggle button and a combo box bound to the sine's balance. */
class BoundButtonsAndComboBoxTest : public WidgetTest
{
protected:
    // The history is emptied after the base class has set up, so an undo in a test takes back a
    // step of that test and not one left by the set-up.
    void SetUp() override
    {
        WidgetTest::SetUp();
        undo().clearUndoHistory();
    }

    float attribute() const { return sine->getAttribute (ModulatorSynth::Balance); }
    // Writes without dispatching, so a test that wants a widget to show the value calls
    // updateValue itself or binds the widget afterwards.
    void setAttribute (float v) { sine->setAttribute (ModulatorSynth::Balance, v, dispatch::dontDispatch); }
};

// The threshold is 0.5 inclusive: 0.5 is on and 0.49 is off. A value above the button's range,
// 3.0, still counts as on. A click then writes exactly 1.0, and one undo brings back the 0.0 from
// before it.
TEST_F (BoundButtonsAndComboBoxTest, TheToggleButtonIsOnFromHalfAndWritesOneUndoStepPerClick)
{
    KoToggleButton b ("Button");
    b.setup (sine, ModulatorSynth::Balance, "Button");

    struct Case { float value; bool on; };

    // The cases alternate between on and off, so each one has to change the state left by the one
    // before. The order matters at the end too: 0.0 comes last, so the click below turns the
    // button on and the undo has 0.0 to return to.
    for (const auto& c : { Case { 0.5f, true }, Case { 0.49f, false }, Case { 3.0f, true }, Case { 0.0f, false } })
    {
        setAttribute (c.value);
        b.updateValue (juce::sendNotificationSync);
        EXPECT_EQ (b.getToggleState(), c.on) << c.value;
    }

    // Clears the history again so that the undo below can only meet what the click recorded.
    undo().clearUndoHistory();
    b.triggerClick();
    // triggerClick posts a message instead of clicking in place, so the state changes only once
    // the message loop runs.
    ASSERT_TRUE (runMessageLoopUntil ("the click to be handled", [&] { return b.getToggleState(); }));
    EXPECT_FLOAT_EQ (attribute(), 1.0f);

    ASSERT_TRUE (undo().undo());
    EXPECT_FLOAT_EQ (attribute(), 0.0f);

    EXPECT_EQ (b.getValueToTextConverter().items, juce::StringArray ({ "Off", "On" }));
}

// The button's two ends map to the macro's two ends, 127 and 0, and the attribute follows through
// the connection's range of 0 to 1.
TEST_F (BoundButtonsAndComboBoxTest, AClickOfAMacroConnectedButtonMovesTheMacroToItsEndAndTheMacrosTellIt)
{
    macro (0)->addParameter (sine, ModulatorSynth::Balance, "Button", {}, { 0.0, 1.0, 1.0 }, false, false,
                            juce::sendNotificationSync);
    KoToggleButton b ("Button");
    b.setup (sine, ModulatorSynth::Balance, "Button");
    // Messages left from connecting and binding are delivered before the counter exists; otherwise
    // they could be counted as announcements of the click.
    dispatchPendingMessages();
    OtherChangeCounter macroChanges (*root, Processor::ProcessorDestroyed);

    b.setToggleState (true, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (macro (0)->getCurrentValue(), 127.0f);
    EXPECT_FLOAT_EQ (attribute(), 1.0f);
    // The macro and the attribute are already right when setToggleState returns, but the
    // announcement is waited for. The count is a running total: 1 after switching on, 2 after
    // switching off.
    ASSERT_TRUE (runMessageLoopUntil ("the macros to announce the new value", [&] { return macroChanges.count == 1; }));

    b.setToggleState (false, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (macro (0)->getCurrentValue(), 0.0f);
    EXPECT_FLOAT_EQ (attribute(), 0.0f);
    ASSERT_TRUE (runMessageLoopUntil ("the macros to announce the new value", [&] { return macroChanges.count == 2; }));
}

TEST_F (BoundButtonsAndComboBoxTest, ASetUpComboBoxDrawsWithTheInstancesLookAndFeelAndColours)
{
    KoComboBox box ("Mode");
    box.addItemList ({ "One", "Two" }, 1);
    // Checked before the binding as well, so that the equality below is shown to come from setup.
    EXPECT_NE (&box.getLookAndFeel(), &GlobalLookAndFeelProvider::getFor (&mc));

    box.setup (sine, ModulatorSynth::Balance, "Mode");

    EXPECT_EQ (&box.getLookAndFeel(), &GlobalLookAndFeelProvider::getFor (&mc));
    // The colours are ARGB with the alpha first: 0x66333333 is a dark grey at alpha 0x66, which is
    // 102 of 255, and 0x00000000 is fully transparent.
    EXPECT_EQ (box.findColour (0xff123532), juce::Colour (0x00000000));
    EXPECT_EQ (box.findColour (0xff123533), juce::Colour (0x66333333));
    EXPECT_EQ (box.findColour (0xff123534), juce::Colour (0xfb111111));
    EXPECT_EQ (box.findColour (0xff123535), juce::Colour (0x4cffffff));
    EXPECT_EQ (box.findColour (0xff123536), juce::Colour (0xffffffff));
    // A component does not own its look-and-feel, so the box lets go of the shared one before it
    // is destroyed.
    box.setLookAndFeel (nullptr);
}

TEST_F (BoundButtonsAndComboBoxTest, ASetUpToggleButtonDrawsWithTheInstancesLookAndFeelAndColours)
{
    KoToggleButton b ("Button");
    EXPECT_NE (&b.getLookAndFeel(), &GlobalLookAndFeelProvider::getFor (&mc));

    b.setup (sine, ModulatorSynth::Balance, "Button");

    EXPECT_EQ (&b.getLookAndFeel(), &GlobalLookAndFeelProvider::getFor (&mc));

    // The ids are unsigned because a literal such as 0xff123532 does not fit a signed int, and
    // braces refuse the narrowing. They are cast back to int where findColour needs it.
    struct Case { juce::uint32 id; juce::uint32 colour; };

    for (const auto& c : { Case { 0xff123532, 0x00000000 }, Case { 0xff123533, 0x66333333 }, Case { 0xff123534, 0xfb111111 },
                           Case { 0xff123535, 0x4cffffff }, Case { 0xff123536, 0xffffffff } })
        EXPECT_EQ (b.findColour ((int) c.id), juce::Colour (c.colour)) << juce::String::toHexString ((int) c.id);

    b.setLookAndFeel (nullptr);
}

// Item ids are mapped linearly onto the macro through the connection's range of 1 to 3. Id 2 lies
// at (2 - 1) / (3 - 1) = 0.5, so the macro goes to 0.5 * 127 = 63.5 while the attribute gets the
// id itself, 2.0.
TEST_F (BoundButtonsAndComboBoxTest, ASelectionOfAMacroConnectedComboBoxMovesTheMacroAndTheMacrosTellIt)
{
    KoComboBox box ("Mode");
    box.addItemList ({ "One", "Two", "Three" }, 1);
    macro (3)->addParameter (sine, ModulatorSynth::Balance, "Mode", {}, { 1.0, 3.0, 1.0 }, false, false,
                            juce::sendNotificationSync);
    box.setup (sine, ModulatorSynth::Balance, "Mode");
    // As with the button, the messages of the connection must be out of the way before counting
    // starts.
    dispatchPendingMessages();
    OtherChangeCounter macroChanges (*root, Processor::ProcessorDestroyed);

    box.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (macro (3)->getCurrentValue(), 63.5f);
    EXPECT_FLOAT_EQ (attribute(), 2.0f);
    ASSERT_TRUE (runMessageLoopUntil ("the macros to announce the new value", [&] { return macroChanges.count == 1; }));
}

TEST_F (BoundButtonsAndComboBoxTest, ALeftClickOpensAndClosesThePopupOfItsLayout)
{
    KOBU_SKIP_WITHOUT_DISPLAY();

    KoToggleButton b ("Button");
    // This local tile hides the fixture's root, which the macro tests use. It is declared after
    // the button and so is destroyed before it.
    FloatingTile root (&mc);
    root.setSize (600, 400);
    root.addAndMakeVisible (b);
    b.setBounds (10, 10, 100, 30);
    b.setup (sine, ModulatorSynth::Balance, "Button");

    // Calls the mouse handlers directly, so the press and the release are both handled by the time
    // it returns and no message loop is needed.
    const auto click = [&b] (juce::ModifierKeys mods)
    {
        b.mouseDown (mouseEventAt (b, { 5.0f, 5.0f }, mods));
        b.mouseUp (mouseEventAt (b, { 5.0f, 5.0f }, mods));
    };

    // Data that is not a layout opens nothing.
    b.setPopupData ("not a layout", { 10, 20, 300, 200 });
    click (juce::ModifierKeys::leftButtonModifier);
    EXPECT_EQ (root.getCurrentPopup(), nullptr);

    // Valid data is in place before the right click, so that click opens nothing because of its
    // mouse button and not for lack of a layout.
    b.setPopupData (juce::JSON::parse ("{\"Type\": \"Spacer\", \"Title\": \"Macros\"}"), { 10, 20, 300, 200 });
    click (juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (root.getCurrentPopup(), nullptr) << "a right click opens none";

    click (juce::ModifierKeys::leftButtonModifier);
    // The pointer is good only while the popup is open. The next left click closes it, so nothing
    // below that click may use it.
    auto* popup = root.getCurrentPopup();
    ASSERT_NE (popup, nullptr);
    EXPECT_EQ (b.getOpenPopup(), popup);
    ASSERT_NE (dynamic_cast<FloatingTile*> (popup->getContent()), nullptr) << "the popup shows a tile of the layout";
    EXPECT_EQ (popup->getContent()->getName(), "Macros") << "named by its panel's title, which the popup shows";
    EXPECT_FALSE (popup->getContent()->isOpaque());
    // The rectangle given to setPopupData is split in two: its size, 300 by 200, becomes the
    // content's size, and its position, 10 and 20, becomes the attach point.
    EXPECT_EQ (popup->getContent()->getWidth(), 300);
    EXPECT_EQ (popup->getContent()->getHeight(), 200);
    EXPECT_EQ (popup->getAttachedComponent(), &b);
    EXPECT_EQ (popup->getAttachPoint(), juce::Point<int> (10, 20));

    click (juce::ModifierKeys::leftButtonModifier);
    EXPECT_EQ (b.getOpenPopup(), nullptr) << "the next click closes it";

    // The press opens and closes it; the release that follows changes nothing.
    const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    // Press and release are sent apart here, since the click helper could not tell which of the
    // two did the work.
    b.mouseDown (mouseEventAt (b, { 5.0f, 5.0f }, left));
    EXPECT_NE (b.getOpenPopup(), nullptr) << "the press opens it";
    b.mouseUp (mouseEventAt (b, { 5.0f, 5.0f }, left));
    EXPECT_NE (b.getOpenPopup(), nullptr) << "the release keeps it open";
    b.mouseDown (mouseEventAt (b, { 5.0f, 5.0f }, left));
    EXPECT_EQ (b.getOpenPopup(), nullptr) << "the next press closes it";
    b.mouseUp (mouseEventAt (b, { 5.0f, 5.0f }, left));
}

TEST (MomentaryToggleButton, OnWhilePressedAndTheRightButtonChangesNothing)
{
    MomentaryToggleButton b ("Momentary");
    // Set before the first press, as the mode decides how presses and releases are handled.
    b.isMomentary = true;
    b.setSize (40, 20);

    std::vector<bool> states;
    b.onStateChange = [&] { states.push_back (b.getToggleState()); };

    const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
    b.mouseDown (mouseEventAt (b, { 5.0f, 5.0f }, right));
    EXPECT_FALSE (b.getToggleState());

    b.mouseDown (mouseEventAt (b, { 5.0f, 5.0f }));
    EXPECT_TRUE (b.getToggleState());
    // The button is 40 wide, so x = 200 lies well outside it. The state must still fall back, or a
    // drag off the button would leave it stuck on.
    b.mouseUp (mouseEventAt (b, { 200.0f, 5.0f }, {}, { 5.0f, 5.0f }));   // released outside
    EXPECT_FALSE (b.getToggleState());
}

TEST_F (BoundButtonsAndComboBoxTest, ALeftPressOnAButtonOrComboBoxMarksTheStateAsChangedBoundOrNot)
{
    KOBU_SKIP_WITHOUT_DISPLAY();

    // The instance's editor, as the plug-in's editor window is one for its main controller.
    struct EditorWindow : public juce::Component,
                          public ModalBaseWindow
    {
        // An unbound widget is given no module, so lying in this window is the one link to the
        // main controller that the test offers it.
        explicit EditorWindow (MainController& c) : controller (&c)   {}
        juce::Component* getModalParent() override                     { return this; }
        MainController* getWindowMainController() const override       { return controller; }
        MainController* controller;
    };

    EditorWindow window (mc);
    window.setSize (200, 100);

    // A widget bound to the sine, and one bound to no module that lies in the editor window:
    // the widgets mark the state on every left press, whatever they are bound to.
    for (const bool bound : { true, false })
    {
        // Both widgets are made anew for each pass, so the binding of the first pass cannot carry
        // over into the unbound one.
        KoToggleButton button ("Button");
        KoComboBox box ("Mode");
        box.addItemList ({ "One", "Two" }, 1);
        box.setEnabled (false);   // a press on it opens no menu

        // The list's type is spelled out because the two addresses have different types, from
        // which no common element type could be deduced.
        for (auto* widget : std::initializer_list<MacroControlledObject*> { &button, &box })
        {
            // Casts sideways from the macro interface to the component. As a reference cast it
            // throws if the widget is no component, so there is no null to check.
            auto& c = dynamic_cast<juce::Component&> (*widget);
            c.setBounds (0, 0, 40, 20);

            if (bound)
                widget->setup (sine, ModulatorSynth::Balance, "Target");
            else
                window.addAndMakeVisible (c);

            SCOPED_TRACE (c.getName() + (bound ? " bound to the sine" : " bound to nothing, in the editor"));

            // Reset after the binding or adding, so that only the presses below can raise the
            // flag.
            mc.setChanged (false);
            // The right press has to come first: once the left press has raised the flag, its
            // absence could no longer be checked.
            c.mouseDown (mouseEventAt (c, { 2.0f, 2.0f }, juce::ModifierKeys::rightButtonModifier));
            EXPECT_FALSE (mc.isChanged()) << "a right press opens the automation menu only";

            c.mouseDown (mouseEventAt (c, { 2.0f, 2.0f }));
            c.mouseUp (mouseEventAt (c, { 2.0f, 2.0f }, {}));
            EXPECT_TRUE (mc.isChanged());

            // The bound widget was not added to the window; for it this finds no child and does
            // nothing.
            window.removeChildComponent (&c);
        }
    }

    mc.setChanged (false);
}

// The attribute holds the item id, which counts from 1, and not a position in the list: 2.0 shows
// "Two", and choosing id 3 writes 3.0.
TEST_F (BoundButtonsAndComboBoxTest, TheComboBoxShowsAndWritesTheItemId)
{
    KoComboBox box ("Mode");
    box.addItemList ({ "One", "Two", "Three" }, 1);
    // Written before the binding, so setup itself has to bring the box to the module's value.
    setAttribute (2.0f);
    box.setup (sine, ModulatorSynth::Balance, "Mode");
    EXPECT_EQ (box.getSelectedId(), 2);

    box.setSelectedId (3, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (attribute(), 3.0f);
    ASSERT_TRUE (undo().undo());
    EXPECT_FLOAT_EQ (attribute(), 2.0f);

    const auto range = box.getRange();
    EXPECT_DOUBLE_EQ (range.start, 1.0);
    EXPECT_DOUBLE_EQ (range.end, 3.0);
    // "Nothing" fills index 0, which no item uses, so that an id can index the list directly: id 2
    // gives "Two".
    EXPECT_EQ (box.getValueToTextConverter().items, juce::StringArray ({ "Nothing", "One", "Two", "Three" }));

    // No selection is ignored.
    undo().clearUndoHistory();
    // Id 0 is how a combo box says that nothing is selected. With the history just emptied, an
    // undo step here would mean it had been written as a value.
    box.setSelectedId (0, juce::sendNotificationSync);
    EXPECT_FALSE (undo().canUndo());
}

/** Counts the text labels it makes for combo boxes and remembers the box's parent at the last. */
struct LabelCountingLookAndFeel : public juce::LookAndFeel_V4
{
    // The base class still builds the label, so the box gets an ordinary one and the counting
    // changes nothing about it.
    juce::Label* createComboBoxTextBox (juce::ComboBox& box) override
    {
        ++labelsMade;
        parentAtLastLabel = box.getParentComponent();
        return juce::LookAndFeel_V4::createComboBoxTextBox (box);
    }

    int labelsMade = 0;
    // Kept for comparing addresses; it doesn't keep the parent alive.
    juce::Component* parentAtLastLabel = nullptr;
};

// Returns all labels and not just the first, so a test can see whether a rebuild left the old one
// beside the new. The pointers are stale after the next rebuild, so fetch them again.
static std::vector<juce::Label*> textLabelsOf (juce::ComboBox& box)
{
    std::vector<juce::Label*> labels;

    for (auto* c : box.getChildren())
        if (auto* l = dynamic_cast<juce::Label*> (c))
            labels.push_back (l);

    return labels;
}

TEST_F (BoundButtonsAndComboBoxTest, AHeldComboBoxBuildsItsTextLabelOnceFromTheFinalColoursLookAndFeelAndParent)
{
    // Declared before the box, so it is destroyed after it and the box can detach from it at the
    // end.
    LabelCountingLookAndFeel laf;
    juce::Component parent;
    KoComboBox box ("Mode");
    box.addItemList ({ "One", "Two" }, 1);
    // The second item is chosen so that the text and the tooltip can be checked on the new label:
    // a rebuild must carry them over.
    box.setSelectedId (2, juce::dontSendNotification);
    box.setTooltip ("The mode");

    {
        const KoComboBox::LabelRebuildDeferral outer (box);
        box.setLookAndFeel (&laf);

        {
            // Holds nest: the end of this inner one must not rebuild, because the outer one is
            // still alive. Of the two colours set here the later, green, has to win.
            const KoComboBox::LabelRebuildDeferral inner (box);
            box.setColour (juce::ComboBox::textColourId, juce::Colours::red);
            box.setColour (juce::ComboBox::textColourId, juce::Colours::green);
        }

        parent.addChildComponent (box);
        EXPECT_EQ (laf.labelsMade, 0) << "nothing is rebuilt while the outer hold lives";
    }

    // The end of the outer hold makes the one label, although the look-and-feel, the colour
    // (twice) and the parent changed during it.
    EXPECT_EQ (laf.labelsMade, 1);
    EXPECT_EQ (laf.parentAtLastLabel, &parent) << "the label is made with the box in its parent";

    auto labels = textLabelsOf (box);
    ASSERT_EQ (labels.size(), 1u);
    EXPECT_EQ (labels[0]->findColour (juce::Label::textColourId), juce::Colours::green);
    // The label keeps a separate colour for its text editor, which must follow the box's text
    // colour as well.
    EXPECT_EQ (labels[0]->findColour (juce::TextEditor::textColourId), juce::Colours::green);
    EXPECT_EQ (labels[0]->getText(), "Two");
    EXPECT_EQ (labels[0]->getTooltip(), "The mode");

    // A hold in which nothing changes rebuilds nothing; a change after a hold rebuilds at once.
    {
        const KoComboBox::LabelRebuildDeferral idle (box);
    }

    EXPECT_EQ (laf.labelsMade, 1);

    box.setColour (juce::ComboBox::textColourId, juce::Colours::blue);
    EXPECT_EQ (laf.labelsMade, 2);
    // Fetched again, since the rebuild replaced the label that the old list pointed to.
    labels = textLabelsOf (box);
    ASSERT_EQ (labels.size(), 1u);
    EXPECT_EQ (labels[0]->findColour (juce::Label::textColourId), juce::Colours::blue);

    parent.removeChildComponent (&box);
    box.setLookAndFeel (nullptr);
}

TEST_F (BoundButtonsAndComboBoxTest, BoxesMadeOrChangedInABatchBuildTheirLabelsOnceWhenItEndsAndDeletedOnesNone)
{
    // An interface's build: boxes made first, then placed in a panel, the panel in the window,
    // which gets the look-and-feel; one box goes again before the end, one existed before.
    LabelCountingLookAndFeel laf;
    juce::Component window, panel;
    KoComboBox before ("Before");
    window.addChildComponent (before);

    // Declared after the window and the panel, so the boxes still alive at the end are destroyed
    // before their parents.
    std::unique_ptr<KoComboBox> first, second, deleted;

    {
        const KoComboBox::LabelRebuildBatch batch;
        first = std::make_unique<KoComboBox> ("First");
        deleted = std::make_unique<KoComboBox> ("Deleted");

        {
            const KoComboBox::LabelRebuildBatch inner;
            EXPECT_EQ (inner.getNumHeldBoxes(), 0) << "a batch inside another holds nothing of its own";
            second = std::make_unique<KoComboBox> ("Second");
        }

        // The three boxes made so far, the one from the inner batch included: it belongs to the
        // outer batch and stays held when the inner one ends.
        EXPECT_EQ (batch.getNumHeldBoxes(), 3);

        for (auto* b : { first.get(), second.get(), deleted.get() })
        {
            b->addItemList ({ "One", "Two" }, 1);
            b->setSelectedId (2, juce::dontSendNotification);
            b->setColour (juce::ComboBox::textColourId, juce::Colours::red);
            panel.addChildComponent (b);
            // The colour is changed on both sides of the move into the panel, so changes made
            // without and with a parent must end in the same single rebuild.
            b->setColour (juce::ComboBox::textColourId, juce::Colours::green);
        }

        before.setColour (juce::ComboBox::textColourId, juce::Colours::green);
        window.addChildComponent (panel);
        // Given to the window, not to the boxes: they get it by inheritance through the panel, so
        // the labels must be built after this point to use it.
        window.setLookAndFeel (&laf);
        deleted.reset();

        // The count includes the box deleted just above: three made in the batch plus the earlier
        // one make 4, while only three labels are built when it ends.
        EXPECT_EQ (batch.getNumHeldBoxes(), 4) << "the box made before joins at its first change";
        EXPECT_EQ (laf.labelsMade, 0) << "nothing is rebuilt while the batch lives";
    }

    EXPECT_EQ (laf.labelsMade, 3) << "one label for each box of the batch that still lives";

    for (auto* b : { &before, first.get(), second.get() })
    {
        auto labels = textLabelsOf (*b);
        ASSERT_EQ (labels.size(), 1u) << b->juce::Component::getName();
        EXPECT_EQ (labels[0]->findColour (juce::Label::textColourId), juce::Colours::green) << b->juce::Component::getName();
        EXPECT_EQ (&labels[0]->getLookAndFeel(), &laf) << b->juce::Component::getName();
    }

    EXPECT_EQ (textLabelsOf (*second)[0]->getText(), "Two");

    // After the batch, each change rebuilds at once again.
    first->setColour (juce::ComboBox::textColourId, juce::Colours::blue);
    // Three labels from the batch and one for this single change.
    EXPECT_EQ (laf.labelsMade, 4);

    // A teardown: the box that leaves and goes builds nothing, the one that stays builds one.
    {
        const KoComboBox::LabelRebuildBatch batch;
        // Leaving the parent changes the inherited look-and-feel, which is still no reason to
        // build a label for a box about to be deleted.
        panel.removeChildComponent (first.get());
        first.reset();
        second->setColour (juce::ComboBox::textColourId, juce::Colours::red);
        second->setColour (juce::ComboBox::textColourId, juce::Colours::blue);
        EXPECT_EQ (laf.labelsMade, 4);
    }

    // Two colour changes on the remaining box add one label, 4 + 1, with the later colour, blue.
    EXPECT_EQ (laf.labelsMade, 5);
    EXPECT_EQ (textLabelsOf (*second)[0]->findColour (juce::Label::textColourId), juce::Colours::blue);

    window.setLookAndFeel (nullptr);
}

TEST (ToggleButtonList, OneButtonPerNameInRowsOf28Pixels)
{
    struct Clicks : public ToggleButtonList::Listener
    {
        void toggleClicked (ToggleButtonList*, int index, bool value) override { last = { index, value }; }
        std::pair<int, bool> last { -1, false };
    };

    Clicks clicks;
    ToggleButtonList list ({ "Channel 1", "Channel 2", "Channel 3" }, &clicks);
    EXPECT_EQ (list.getNumButtons(), 3);
    // Each row takes 28 pixels, so three give 3 * 28 = 84. The toggle at index 2 starts at 2 * 28
    // = 56 and is 26 high, which leaves 2 pixels of its row free.
    EXPECT_EQ (list.getHeight(), 84);
    EXPECT_EQ (list.getButton (2)->getBounds(), juce::Rectangle<int> (0, 56, 250, 26));
    EXPECT_EQ (list.getButton (1)->getButtonText(), "Channel 2");

    list.getButton (1)->setToggleState (true, juce::sendNotificationSync);
    EXPECT_EQ (clicks.last, std::make_pair (1, true));

    // An empty list of names removes the toggles and brings the height to 0, but the width stays
    // at 250, as checked at the end.
    list.rebuildList ({});
    EXPECT_EQ (list.getNumButtons(), 0);
    EXPECT_EQ (list.getHeight(), 0);
    EXPECT_EQ (list.getNumChildComponents(), 0);

    // A list made without names is as wide as a toggle already.
    ToggleButtonList empty;
    EXPECT_EQ (empty.getBounds(), juce::Rectangle<int> (250, 0));
    EXPECT_EQ (list.getWidth(), 250);
}

TEST (ToggleButtonList, TogglesAreAsWideAsTheListAndAForeignButtonIsPassedOnAsMinusOne)
{
    struct Clicks : public ToggleButtonList::Listener
    {
        void toggleClicked (ToggleButtonList*, int index, bool value) override { last = { index, value }; ++count; }
        // Starts at 99 because -1 is the index expected below; a start of -1 would look the same
        // as a call that passed it.
        std::pair<int, bool> last { 99, false };
        int count = 0;
    };

    Clicks clicks;
    ToggleButtonList list ({ "A", "B" }, &clicks);

    // Narrower than a toggle was made: the toggles follow the list, keeping their height.
    list.setSize (180, list.getHeight());
    // The width follows the list down to 180, while the row offset of 28 and the height of 26 stay
    // as they were.
    EXPECT_EQ (list.getButton (1)->getBounds(), juce::Rectangle<int> (0, 28, 180, 26));

    // A button that is not one of the list's toggles reaches the listener with index -1.
    juce::ToggleButton foreign ("Elsewhere");
    foreign.setToggleState (true, juce::dontSendNotification);
    // Called directly, as the list does not listen to this button. The index is -1, but the
    // button's own state, true, is still passed on.
    list.buttonClicked (&foreign);
    EXPECT_EQ (clicks.count, 1);
    EXPECT_EQ (clicks.last, std::make_pair (-1, true));
}

} // namespace kobu::test
