// The tab container: one tab per tile, the add button right of the last tab, closing tabs
// (asked through the dialog handler), its keys and mouse buttons, the tab menu, its JSON and
// its tab bar's look.

#include "identifiers/StaticTypefaces.h"
#include "ui/tiles/EmptyComponent.h"
#include "ui/tiles/FloatingTabComponent.h"
#include "ui/tiles/panels/Note.h"
#include "ui/widgets/ModalBaseWindow.h"
#include "ui/widgets/MouseNavigationButtons.h"
#include "ui/widgets/NameEntryWindow.h"
#include "update/PresetHandler.h"

#include "TileTestHelpers.h"
#include "../widgets/WidgetTestHelpers.h"
#include "../panels/ProcessorPanelTestHelpers.h"
#include "core/midi/MidiProcessorChain.h"
#include "scripting/hardcoded/HardcodedScriptProcessor.h"
#include "ui/panels/ComplexDataEditorPanel.h"
#include "plugin/ui/ProcessorPanels.h"
#include "support/Display.h"
#include "support/MessageLoop.h"
#include "support/ReferenceImage.h"

#include <gtest/gtest.h>

namespace kobu::test
{

namespace
{
    /** A dialog handler that records the questions and answers them as told. */
    struct AnsweringHandler : public PresetHandler::DialogHandler
    {
        // Installed for the lifetime of the object. A test declares it before its tiles, so it is
        // destroyed after them and can still answer while they exist.
        AnsweringHandler()      { PresetHandler::setDialogHandler (this); }
        ~AnsweringHandler()     { PresetHandler::setDialogHandler (nullptr); }

        void showMessage (const juce::String& title, const juce::String&, int) override      { messages.add (title); }

        // Reads the answer at the moment of the question, so a test sets it before it closes a
        // tab. The callback runs before this returns, and the result can be checked right after
        // closeTab().
        void askYesNo (const juce::String& title, const juce::String& text, int, PresetHandler::Answer onAnswer) override
        {
            questions.add (title + ": " + text);
            onAnswer (answer);
        }

        // An empty file: no folder chosen.
        void chooseDirectory (const juce::String&, const juce::File&, PresetHandler::ChosenFolder onChosen) override  { onChosen ({}); }

        bool answer = true;
        juce::StringArray questions, messages;
    };

    // The tests check the result against nullptr where the kind of panel is itself in question.
    FloatingTabComponent* tabsOf (FloatingTile& tile)
    {
        return panelOf<FloatingTabComponent> (&tile);
    }

    // Goes through the tiles and not through the tab bar, so it shows the order of the contents.
    // Whether the tabs follow that order has to be checked separately. A container without tiles
    // gives an empty string.
    juce::String titlesOf (FloatingTabComponent& tabs)
    {
        juce::StringArray titles;

        for (int i = 0; i < tabs.getNumComponents(); ++i)
            titles.add (tabs.getTile (i).getCurrentContent()->getDisplayTitle());

        return titles.joinIntoString (",");
    }

    // Five tabs with single letters as titles, so that an order reads as "A,B,C,D,E". The two raw
    // strings are joined into one JSON text by the compiler.
    const char* const fiveTabs = R"({"Type": "Tabs", "Content": [{"Type": "Note", "Title": "A"}, {"Type": "Note", "Title": "B"},)"
                                 R"( {"Type": "Note", "Title": "C"}, {"Type": "Note", "Title": "D"}, {"Type": "Note", "Title": "E"}]})";
}

TEST (FloatingTabComponent, AFreshContainerHasOneEmptyTabAndTheAddButtonRightOfIt)
{
    // The tile works without a main controller here, because no panel in this test is bound to a
    // module.
    FloatingTile tile (nullptr);
    tile.setSize (400, 300);
    tile.setContentComponent (std::make_unique<FloatingTabComponent> (&tile));

    auto* tabs = tabsOf (tile);
    ASSERT_NE (tabs, nullptr);
    ASSERT_EQ (tabs->getNumTabs(), 1);
    EXPECT_NE (panelOf<EmptyComponent> (tabs->getComponent (0)), nullptr);
    EXPECT_EQ (tabs->getCurrentTabIndex(), 0);
    EXPECT_EQ (tabs->getTabNames()[0], "Empty");

    // The tab is as wide as its text in the bold font plus 48; the button 4 pixels right.
    auto* button = tabs->getTabbedButtonBar().getTabButton (0);
    // The 48 is added before the cast, so the fraction of the text width is cut off only once,
    // from the sum. Rounding the text first could differ by a pixel.
    const auto expectedWidth = (int) (StaticTypefaces::getDefaultFont (14.0f).getStringWidthFloat ("Empty") + 48.0f);
    EXPECT_EQ (button->getWidth(), expectedWidth);
    EXPECT_EQ (tabs->getAddButton().getBounds(), juce::Rectangle<int> (button->getRight() + 4, 2, 16, 16));

    // Its close button sits 18 pixels from the right edge of the tab.
    ASSERT_NE (button->getExtraComponent(), nullptr);
    // 18 is the button's width of 16 plus a margin of 2, e.g. in a tab 100 wide it covers 82 to
    // 98.
    EXPECT_EQ (button->getExtraComponent()->getBounds(), juce::Rectangle<int> (button->getWidth() - 18, 2, 16, 16));

    // The add button adds a tab and shows it; tiles sit below the 24-pixel bar.
    tabs->getAddButton().triggerClick();
    // triggerClick() only posts a message; without the dispatch the tab would not have been added
    // yet.
    dispatchPendingMessages();
    EXPECT_EQ (tabs->getNumTabs(), 2);
    EXPECT_EQ (tabs->getCurrentTabIndex(), 1);
    // The tile is 300 high, less the bar's 24 leaves 276. The first tile's area is the same, as
    // the tabs share the container's bounds.
    EXPECT_EQ (tabs->getTile (1).getBounds(), juce::Rectangle<int> (0, 24, 400, 276));
    EXPECT_EQ (tabs->getContainerBounds(), juce::Rectangle<int> (0, 24, 400, 276));
}

TEST (FloatingTabComponent, ClosingAnEmptyTabAsksNothingAndAnyOtherAsks)
{
    AnsweringHandler handler;
    // The entry "{}" without a type gives the empty tab that closes without a question.
    auto root = makeTree (R"({"Type": "Tabs", "Content": [{}, {"Type": "Note", "Title": "Lyrics"}, {"Type": "Note", "Title": "Chords"}]})");
    auto* tabs = tabsOf (*root);
    ASSERT_EQ (tabs->getNumTabs(), 3);

    // closeTab() takes the tile, not an index. After each closing the next tile moves up to
    // position 0, so the same call now means "Lyrics" and later "Chords".
    tabs->closeTab (tabs->getComponent (0));
    EXPECT_EQ (tabs->getNumTabs(), 2);
    EXPECT_TRUE (handler.questions.isEmpty());

    handler.answer = false;
    tabs->closeTab (tabs->getComponent (0));
    // The question names the panel "Note" although the tab has the title "Lyrics".
    EXPECT_EQ (handler.questions[0], "Delete tab: Do you want to delete the tab Note") << "the panel's getTitle()";
    EXPECT_EQ (tabs->getNumTabs(), 2) << "no: the tab stays";

    handler.answer = true;
    tabs->closeTab (tabs->getComponent (0));
    EXPECT_EQ (tabs->getNumTabs(), 1);
    EXPECT_EQ (titlesOf (*tabs), "Chords");
    EXPECT_EQ (tabs->getCurrentTabIndex(), 0) << "the last tab becomes current";

    // The tab's own close button does the same.
    auto* button = tabs->getTabbedButtonBar().getTabButton (0);
    // The handler still answers yes, so the click closes the last tab as soon as it is delivered;
    // a container may end up without tabs.
    dynamic_cast<juce::Button*> (button->getExtraComponent())->triggerClick();
    dispatchPendingMessages();
    EXPECT_EQ (tabs->getNumTabs(), 0);
}

TEST (FloatingTabComponent, AContainerThatIsNotDynamicOffersNoAddAndNoCloseButtons)
{
    // "Dynamic" is the only difference to the other trees, which leave it out and get both kinds
    // of buttons.
    auto root = makeTree (R"({"Type": "Tabs", "Dynamic": false, "Content": [{"Type": "Note"}, {"Type": "Note"}]})");
    auto* tabs = tabsOf (*root);
    ASSERT_NE (tabs, nullptr);

    EXPECT_FALSE (tabs->getAddButton().isVisible());

    for (int i = 0; i < tabs->getNumTabs(); ++i)
        EXPECT_EQ (tabs->getTabbedButtonBar().getTabButton (i)->getExtraComponent(), nullptr) << i;
}

TEST (FloatingTabComponent, TheMouseButtonsAndTheCycleKeyWrapAround)
{
    auto root = makeTree (R"({"Type": "Tabs", "Content": [{"Type": "Note"}, {"Type": "Note"}]})");
    auto* tabs = tabsOf (*root);

    // Builds a press on the given component with the modifier of the forward or back button. The
    // component is part of the event, which lets a test pass the container an event that happened
    // on one of its tiles.
    const auto press = [] (juce::Component& on, bool forward)
    {
        return mouseEventAt (on, { 5.0f, 10.0f }, juce::ModifierKeys (forward ? MouseNavigationButtons::forwardButtonModifier
                                                                               : MouseNavigationButtons::backButtonModifier));
    };

    struct Case { int current; bool forward; int expected; };

    // With two tabs both directions lead to the other one, so the wrapping shows at the ends:
    // forward from 1 gives 0, back from 0 gives 1.
    for (const auto& c : { Case { 1, true, 0 }, Case { 1, false, 0 }, Case { 0, false, 1 }, Case { 0, true, 1 } })
    {
        // Set anew for each case, since the press before has changed the tab.
        tabs->setCurrentTabIndex (c.current);
        tabs->mouseDown (press (*tabs, c.forward));
        EXPECT_EQ (tabs->getCurrentTabIndex(), c.expected) << c.current << (c.forward ? " forward" : " back");
    }

    // The container hears its tiles' presses too, but only one on itself switches; a left
    // click on it switches nothing either.
    tabs->setCurrentTabIndex (0);
    // Delivered to the container's own mouseDown() but with the tile as the event's component, the
    // way a listener hears a press on a child.
    tabs->mouseDown (press (tabs->getTile (0), true));
    EXPECT_EQ (tabs->getCurrentTabIndex(), 0) << "a press on a tile";
    tabs->mouseDown (mouseEventAt (*tabs, { 5.0f, 10.0f }));
    EXPECT_EQ (tabs->getCurrentTabIndex(), 0) << "a left click";

    tabs->setCurrentTabIndex (1);
    // Called directly; no key press is sent here.
    tabs->selectNextTab();
    EXPECT_EQ (tabs->getCurrentTabIndex(), 0) << "after the last the first";

    // One tab: the mouse buttons do nothing.
    auto single = makeTree (R"({"Type": "Tabs", "CurrentTab": 0, "Content": [{"Type": "Note"}]})");
    // With a single tab there is nowhere to go, and index 0 must stay current instead of becoming
    // out of range.
    tabsOf (*single)->mouseDown (press (*tabsOf (*single), true));
    EXPECT_EQ (tabsOf (*single)->getCurrentTabIndex(), 0);
}

TEST (FloatingTabComponent, TheTabMenu)
{
    struct Case
    {
        const char* what;
        // The result is the ID of the chosen menu item and tabIndex the tab that was clicked. A
        // popup menu gives 0 when it is dismissed.
        int result, tabIndex;
        const char* expectedTitles;
    };

    // The index counts from 0: closing the others at 2 leaves "C", and moving 3 to the front takes
    // out "D" and puts it before the rest, which keeps its order.
    const Case cases[] = {
        { "close other tabs on the third of five", FloatingTabComponent::closeOtherTabs, 2, "C" },
        { "close all tabs", FloatingTabComponent::closeAllTabs, 3, "" },
        { "move to front", FloatingTabComponent::moveToFront, 3, "D,A,B,C,E" },
        { "sort keeps panels not bound to a module in order", FloatingTabComponent::sortTabs, 0, "A,B,C,D,E" },
        { "a dismissed menu", 0, 1, "A,B,C,D,E" },
    };

    for (const auto& c : cases)
    {
        // A fresh tree for each case, because the actions remove or move tabs.
        auto root = makeTree (fiveTabs);
        auto* tabs = tabsOf (*root);
        // Skips the menu itself and hands over the result as if an item had been chosen.
        tabs->performTabMenuAction (c.result, c.tabIndex);
        EXPECT_EQ (titlesOf (*tabs), c.expectedTitles) << c.what;
        // The tiles and the tabs of the bar are two lists that have to keep the same length and
        // order. If they drift apart, a tab shows another tile's content, which the titles alone
        // would not reveal.
        EXPECT_EQ (tabs->getNumTabs(), tabs->getNumComponents()) << c.what;

        // The tabs follow the tiles.
        for (int i = 0; i < tabs->getNumTabs(); ++i)
            EXPECT_EQ (tabs->getTabContentComponent (i), tabs->getComponent (i)) << c.what << " " << i;
    }

    // The items and which of them can be chosen.
    auto root = makeTree (fiveTabs);
    // Only built, not shown, so its items can be read without a screen.
    auto menu = tabsOf (*root)->createTabMenu (0);
    juce::StringArray items;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        auto& item = it.getItem();

        // Writes the state behind the text, so one comparison covers wording, order, enablement
        // and ticks.
        if (! item.isSeparator)
            items.add (item.text + (item.isEnabled ? "" : " (off)") + (item.isTicked ? " (ticked)" : ""));
    }

    // All seven items can be chosen, and for the first tab "Move to front" is ticked.
    EXPECT_EQ (items.joinIntoString ("; "), "Rename Tab; Export Tab as JSON; Replace Tab with JSON in clipboard; Close all tabs; "
                                            "Close other tabs; Move to front (ticked); Sort tabs");
}

/** Tab containers whose tabs show panels bound to a module of the tree. */
class FloatingTabComponentWithModules : public ProcessorPanelTest
{
protected:
    // A module with tables for the editors to bind to. It supplies a type and a description and
    // takes everything else, the constructors included, from the base class.
    struct TableHolder : public HardcodedScriptProcessor
    {
        using HardcodedScriptProcessor::HardcodedScriptProcessor;
        juce::Identifier getType() const override       { return "TableHolder"; }
        juce::String getDescription() const override    { return "holds tables"; }
    };

    void SetUp() override
    {
        // Comes first, because the lines below need the main controller and the sine module of the
        // base fixture.
        ProcessorPanelTest::SetUp();
        ProcessorPanels::installInterfaceCreators();
        // The name "Tables" is what the panels' "ProcessorId" refers to; the two have to stay the
        // same.
        auto* holder = new TableHolder (&mc, "Tables", sine);
        sine->getMidiProcessorChain()->getHandler()->add (holder, nullptr);
        // Asks for the highest of the tables 0, 1 and 2 that the editors in the test below use.
        holder->getTable (2);
    }

    /** Each tab as the index of its module panel, or its title for other panels. */
    static juce::String tabsAsText (FloatingTabComponent& tabs)
    {
        juce::StringArray texts;

        for (int i = 0; i < tabs.getNumComponents(); ++i)
        {
            auto* panel = tabs.getTile (i).getCurrentContent();

            // The cast tells the two kinds apart: a panel bound to a module is written as its
            // number, -1 if it has no index, and any other panel as its title.
            if (auto* bound = dynamic_cast<PanelWithProcessorConnection*> (panel))
                texts.add (juce::String (bound->getCurrentIndex()));
            else
                texts.add (panel->getDisplayTitle());
        }

        return texts.joinIntoString (",");
    }
};

TEST_F (FloatingTabComponentWithModules, SortingOrdersTheModulePanelsByTheirIndexAndPutsTheOthersAfterThem)
{
    // Returns the JSON of one table editor, bound to the module made in SetUp().
    const auto table = [] (int index) { return R"({"Type": "TableEditor", "ProcessorId": "Tables", "Index": )" + juce::String (index) + "}"; };

    FloatingTile root (&mc, nullptr, json (R"({"Type": "Tabs", "Content": [{"Type": "Note", "Title": "N"}, )" + table (2) + ", "
                                             R"({"Type": "Note", "Title": "M"}, )" + table (0) + ", " + table (1) + ", "
                                             + table (-1) + "]}"));
    root.setSize (600, 400);
    auto* tabs = tabsOf (root);
    ASSERT_NE (tabs, nullptr);
    // Makes sure that the start is really unsorted, with the notes between the module panels;
    // otherwise the sort below could pass without doing anything.
    ASSERT_EQ (tabsAsText (*tabs), juce::String ("N,2,M,0,1,-1"));

    // A module panel without an index (-1) is a module panel too: it sorts first, not among
    // the others.
    tabs->performTabMenuAction (FloatingTabComponent::sortTabs, 0);
    // 2, 0, 1 and -1 become -1, 0, 1, 2, while N stays before M as it was.
    EXPECT_EQ (tabsAsText (*tabs), juce::String ("-1,0,1,2,N,M"));

    for (int i = 0; i < tabs->getNumTabs(); ++i)
        EXPECT_EQ (tabs->getTabContentComponent (i), tabs->getComponent (i)) << "the tabs follow the tiles, " << i;
}

TEST (FloatingTabComponent, RenamingATabAsksForTheName)
{
    // The name question is an alert window, laid out on the screen's area.
    KOBU_SKIP_WITHOUT_DISPLAY();

    // The parent that the name question opens in: the container is placed inside it, and the test
    // finds the question through getModalComponent().
    struct Window : public juce::Component,
                    public ModalBaseWindow
    {
        Window()                                    { setSize (800, 600); }
        // Closes a question that is still open while the window is a complete object, before the
        // base classes are destroyed.
        ~Window() override                          { closeModalComponent(); }
        juce::Component* getModalParent() override  { return this; }
    };

    // The title property and the name on the tab are expected separately, as the tab falls back to
    // the panel's "Note" when the property is empty.
    struct Case { const char* typed; bool confirm; const char* expectedTitle; const char* expectedTab; };

    // Tab 1 starts with the title "B". After a cancel the test expects an empty property and not
    // "B", and the typed "Verse" is dropped.
    for (const auto& c : { Case { "Verse", true, "Verse", "Verse" }, Case { "Verse", false, "", "Note" } })
    {
        // Declared before the tree, so the tiles are destroyed first and the window they sit in
        // last.
        Window window;
        auto root = makeTree (fiveTabs, 600, 300);
        window.addAndMakeVisible (*root);
        auto* tabs = tabsOf (*root);

        tabs->performTabMenuAction (FloatingTabComponent::renameTab, 1);

        // The question is open as soon as the action returns, so no messages are dispatched before
        // it is looked up.
        auto* entry = dynamic_cast<NameEntryWindow*> (window.getModalComponent());
        ASSERT_NE (entry, nullptr);
        EXPECT_EQ (entry->getName(), "Enter Tab");
        EXPECT_EQ (entry->getMessageComponent().getMessage(), "Enter the tab name");

        entry->getNameEditor()->setText (c.typed);
        // Return confirms and escape cancels, both sent straight to the window without a need for
        // keyboard focus.
        entry->keyPressed (juce::KeyPress (c.confirm ? juce::KeyPress::returnKey : juce::KeyPress::escapeKey));

        EXPECT_EQ (tabs->getTile (1).getCurrentContent()->getTitleProperty(), c.expectedTitle) << c.confirm;
        // Forces the layout that brings the tab's name up to date; the property above has already
        // changed without it.
        tabs->resized();
        EXPECT_EQ (tabs->getTabNames()[1], c.expectedTab) << "the tab follows at the next layout";
    }
}

TEST (FloatingTabComponent, ExportingAndReplacingATabGoesThroughTheClipboard)
{
    // Unlike the preset collection tests, this one uses the system clipboard, which needs a
    // display.
    KOBU_SKIP_WITHOUT_DISPLAY();

    auto root = makeTree (fiveTabs);
    auto* tabs = tabsOf (*root);

    tabs->performTabMenuAction (FloatingTabComponent::exportTab, 1);
    const auto exported = juce::SystemClipboard::getTextFromClipboard();
    // Stops the test here if the export did not arrive, since the replacement below would
    // otherwise read whatever the clipboard held before.
    ASSERT_TRUE (exported.contains ("\"Title\": \"B\""));

    tabs->performTabMenuAction (FloatingTabComponent::replaceTab, 3);
    EXPECT_EQ (titlesOf (*tabs), "A,B,C,B,E") << "the fourth tab rebuilt from the second's JSON";

    // A clipboard that is no layout changes nothing.
    juce::SystemClipboard::copyTextToClipboard ("{\"Type\": \"Note\", ");
    tabs->performTabMenuAction (FloatingTabComponent::replaceTab, 0);
    EXPECT_EQ (titlesOf (*tabs), "A,B,C,B,E");
}

TEST (FloatingTabComponent, WritesCurrentTabAndCycleKeyAlwaysAndKeepsAKeyThatIsReadEmpty)
{
    // Both values differ from those of a fresh container, checked at the end, so they must have
    // been read from the JSON.
    auto root = makeTree (R"({"Type": "Tabs", "CycleKeyPress": "ctrl + T", "CurrentTab": 0, "Content": [{"Type": "Note"}, {"Type": "Note"}]})");
    auto* tabs = tabsOf (*root);

    auto written = tabs->toDynamicObject();
    EXPECT_EQ (written["CurrentTab"], juce::var (0));
    EXPECT_EQ (written["CycleKeyPress"], juce::var ("ctrl + T"));

    // Reads into the container that already exists: the content is replaced, two tabs become one,
    // but the empty key does not overwrite "ctrl + T". The index 7 is far beyond the single tab.
    tabs->fromDynamicObject (json (R"({"CycleKeyPress": "", "CurrentTab": 7, "Content": [{"Type": "Note"}]})"));
    EXPECT_EQ (tabs->getCycleKeyPress(), "ctrl + T");
    EXPECT_EQ (tabs->getNumTabs(), 1);
    EXPECT_EQ (tabs->getCurrentTabIndex(), -1) << "a tab index outside the tabs leaves none current";

    // Read from JSON that has neither of the two keys; both are still written, as -1 for no
    // current tab and as an empty key.
    auto fresh = makeTree (R"({"Type": "Tabs"})");
    written = tabsOf (*fresh)->toDynamicObject();
    EXPECT_EQ (written["CurrentTab"], juce::var (-1));
    EXPECT_EQ (written["CycleKeyPress"], juce::var (""));
}

TEST (FloatingTabComponent, TheTabBarLooksAsBefore)
{
    // The middle tab is current, so the image shows a selected tab with an unselected one on
    // either side. The size is fixed, as any other would no longer match the reference.
    auto root = makeTree (R"({"Type": "Tabs", "CurrentTab": 1, "ColourData": {"itemColour1": "ff4a6a5a"}, "Content": [)"
                          R"({"Type": "Note", "Title": "Lyrics", "Text": "First verse"}, {"Type": "Note", "Title": "Chords", "Text": "Am F C G"},)"
                          R"({"Type": "Note", "Title": "Bridge"}]})", 420, 160);

    EXPECT_MATCHES_REFERENCE_IMAGES (*root, "tabs-three");
}

} // namespace kobu::test
