/*
 * Drives a MouseCallbackComponent with synthetic mouse events, menu results and file drags, and
 * checks what its listeners receive as property objects. The callback level decides which events
 * get through, and a new component reports none, so the tests raise the level before they expect
 * an event. A recording listener keeps the events and file drops for the checks. Further tests
 * place the component in a root tile to follow its popup, open a real item menu to see which look
 * it takes, and cover the drag constrainer and the identifiers of levels and actions.
 */
#include "WidgetTestHelpers.h"

#include "support/TemporaryFolder.h"
#include "ui/tiles/FloatingTile.h"
#include "ui/tiles/FloatingTilePopup.h"
#include "ui/laf/GlobalLookAndFeelProvider.h"
#include "ui/widgets/MouseCallbackComponent.h"
#include "support/Display.h"

#include <typeinfo>

namespace kobu::test
{

namespace mouseCallbackHelpers
{
    // Keeps mouse events as one-line JSON, whose number the tests count, and the latest one also
    // as an object for looking up properties. File drops go to a list of their own, so a drop
    // never changes the event count.
    struct RecordingMouseListener : public MouseCallbackComponent::Listener
    {
        void mouseCallback (const juce::var& e) override       { events.push_back (juce::JSON::toString (e, true).toStdString()); last = e; }
        void fileDropCallback (const juce::var& e) override    { files.push_back (e); }

        std::vector<std::string> events;
        juce::var last;
        std::vector<juce::var> files;
    };

}

using mouseCallbackHelpers::RecordingMouseListener;

struct MouseCallbackFixture : public ::testing::Test
{
        MouseCallbackFixture()
        {
            c.setSize (100, 100);
            // Adding the same listener again must have no effect: the checks below expect one
            // entry per event, where a double registration would give two.
            c.addMouseCallbackListener (&listener);
            c.addMouseCallbackListener (&listener);
        }

        MouseCallbackComponent c;
        RecordingMouseListener listener;
};

TEST_F (MouseCallbackFixture, TheLevelDecidesWhatIsReported)
{
    const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);

    // No level has been set yet, so this press must go unreported.
    c.mouseDown (mouseEventAt (c, { 10.0f, 20.0f }, left));
    EXPECT_TRUE (listener.events.empty());

    c.setCallbackLevel (MouseCallbackComponent::ClicksOnly);
    c.mouseDown (mouseEventAt (c, { 10.0f, 20.0f }, left));
    ASSERT_EQ (listener.events.size(), 1u);   // one entry for the listener added twice
    EXPECT_TRUE ((bool) listener.last["clicked"]);
    EXPECT_TRUE ((bool) listener.last["shiftDown"]);
    EXPECT_EQ ((int) listener.last["x"], 10);
    EXPECT_EQ ((int) listener.last["y"], 20);
    // A click carries no hover or drag property at all, so a receiver can tell the kinds of event
    // apart by which properties exist.
    EXPECT_FALSE (listener.last.hasProperty ("hover"));
    EXPECT_FALSE (listener.last.hasProperty ("drag"));

    // Moving inside is not reported below the highest level; leaving is from level 3 on.
    c.mouseMove (mouseEventAt (c, { 15.0f, 20.0f }));
    c.mouseExit (mouseEventAt (c, { 15.0f, 20.0f }));
    EXPECT_EQ (listener.events.size(), 1u);

    c.setCallbackLevel (MouseCallbackComponent::ClicksAndEnter);
    c.mouseMove (mouseEventAt (c, { 15.0f, 20.0f }));
    EXPECT_EQ (listener.events.size(), 1u);
    c.mouseExit (mouseEventAt (c, { 15.0f, 20.0f }));
    ASSERT_EQ (listener.events.size(), 2u);
    EXPECT_FALSE ((bool) listener.last["hover"]);

    c.setCallbackLevel (MouseCallbackComponent::Drag);
    // The last argument is where the press began: from (10, 20) to (130, 25) gives a dragX of 120
    // and a dragY of 5. As 130 lies outside the component's width of 100, insideDrag is 0.
    c.mouseDrag (mouseEventAt (c, { 130.0f, 25.0f }, juce::ModifierKeys::leftButtonModifier, { 10.0f, 20.0f }));
    ASSERT_EQ (listener.events.size(), 3u);
    EXPECT_TRUE ((bool) listener.last["drag"]);
    EXPECT_DOUBLE_EQ ((double) listener.last["dragX"], 120.0);
    EXPECT_DOUBLE_EQ ((double) listener.last["dragY"], 5.0);
    EXPECT_EQ ((int) listener.last["insideDrag"], 0);
}

TEST_F (MouseCallbackFixture, TheItemMenuReportsTheChoiceAndADismissal)
{
    c.setCallbackLevel (MouseCallbackComponent::ClicksOnly);
    c.setMenuEntries ({ "A", "B" });

    const auto menu = c.createItemMenu();
    // Ids start at 1, which leaves 0 free to mean that the menu was dismissed.
    EXPECT_EQ (itemIds (menu), (std::vector<int> { 1, 2 }));

    // Feeds in the result directly, so no menu window has to open. Id 2 stands for the second
    // entry, "B"; the flag comes back as rightClick.
    c.sendMenuResult (2, true);
    EXPECT_EQ ((int) listener.last["result"], 2);
    EXPECT_EQ (listener.last["itemText"].toString(), "B");
    EXPECT_TRUE ((bool) listener.last["rightClick"]);

    c.sendMenuResult (0, true);
    EXPECT_EQ ((int) listener.last["result"], 0);
    EXPECT_EQ (listener.last["itemText"].toString(), "");

    // A left click is a normal click while the menu opens on the right button.
    listener.events.clear();
    c.mouseDown (mouseEventAt (c, { 1.0f, 1.0f }));
    ASSERT_EQ (listener.events.size(), 1u);
    EXPECT_TRUE ((bool) listener.last["clicked"]);
}

TEST_F (MouseCallbackFixture, FileDropsFollowPatternsAndLevels)
{
    TemporaryFolder folder;
    const auto dir = folder.getFolder().getFullPathName();
    // Only the folder exists on disk. The three files are mere paths that are never created, so
    // they have to be matched by name.
    const auto wav = folder.getFolder().getChildFile ("a.wav").getFullPathName();
    const auto wav2 = folder.getFolder().getChildFile ("b.WAV").getFullPathName();
    const auto txt = folder.getFolder().getChildFile ("c.txt").getFullPathName();

    EXPECT_FALSE (c.isInterestedInFileDrag ({ wav }));   // level 0

    c.setFileDropLevel (1);
    c.setFileDropPatterns ({ "*.wav" });
    EXPECT_TRUE (c.isInterestedInFileDrag ({ wav }));
    // "b.WAV" matches "*.wav", so case does not count. Every file in a drag has to match: the next
    // check adds one text file and the whole drag is refused.
    EXPECT_TRUE (c.isInterestedInFileDrag ({ wav, wav2 }));
    EXPECT_FALSE (c.isInterestedInFileDrag ({ wav, txt }));
    EXPECT_FALSE (c.isInterestedInFileDrag ({ dir }));

    // At level 1 entering and moving stay silent; the drop alone is reported.
    c.fileDragEnter ({ wav }, 3, 4);
    c.fileDragMove ({ wav }, 5, 6);
    EXPECT_TRUE (listener.files.empty());

    c.filesDropped ({ wav }, 7, 8);
    ASSERT_EQ (listener.files.size(), 1u);
    EXPECT_TRUE ((bool) listener.files[0]["drop"]);
    // One file arrives as a string, several as an array, so a receiver has to handle both forms.
    EXPECT_TRUE (listener.files[0]["fileName"].isString());

    c.filesDropped ({ wav, wav2 }, 7, 8);
    ASSERT_EQ (listener.files.size(), 2u);
    EXPECT_EQ (listener.files[1]["fileName"].size(), 2);

    // New patterns replace the old ones, which is why the wav file is refused again below.
    c.setFileDropPatterns ({ "{FOLDER}" });
    EXPECT_TRUE (c.isInterestedInFileDrag ({ dir }));
    EXPECT_FALSE (c.isInterestedInFileDrag ({ wav }));
}

/** A panel that is bound to no module, inside the root tile of an editor. */
using MouseCallbackPopupTest = WidgetTest;

TEST_F (MouseCallbackPopupTest, APressOpensThePopupOfItsLayoutAndTheNextClosesIt)
{
    FloatingTile root (&mc);
    root.setSize (600, 400);

    MouseCallbackComponent panel;
    RecordingMouseListener listener;
    panel.addMouseCallbackListener (&listener);
    // The panel has to sit inside the root tile, because that tile is where its popup appears.
    root.addAndMakeVisible (panel);
    panel.setBounds (20, 20, 100, 50);
    panel.setPopupData (juce::JSON::parse ("{\"Type\": \"Spacer\", \"Title\": \"Macros\"}"));
    panel.setPopupPosition ({ 10, 30 });
    panel.setPopupSize (300, 200);

    // A full press: the button goes down and is then released, with empty modifiers for the
    // release.
    const auto press = [&panel]
    {
        panel.mouseDown (mouseEventAt (panel, { 5.0f, 5.0f }));
        panel.mouseUp (mouseEventAt (panel, { 5.0f, 5.0f }, {}));
    };

    // Without callbacks the panel takes no presses at all.
    press();
    EXPECT_EQ (root.getCurrentPopup(), nullptr);

    panel.setCallbackLevel (MouseCallbackComponent::ClicksOnly);
    press();
    auto* popup = root.getCurrentPopup();
    ASSERT_NE (popup, nullptr);
    // Panel and root tile each keep track of the popup and have to agree, both while it is open
    // and after it has closed.
    EXPECT_EQ (panel.getOpenPopup(), popup);
    EXPECT_FALSE (listener.events.empty()) << "the press is reported as well";

    auto* tile = dynamic_cast<FloatingTile*> (popup->getContent());
    ASSERT_NE (tile, nullptr);
    EXPECT_EQ (tile->getMainController(), &mc) << "an unbound panel uses the editor's controller";
    EXPECT_EQ (tile->getName(), "Macros") << "named by its panel's title, which the popup shows";
    EXPECT_FALSE (tile->isOpaque());
    EXPECT_EQ (tile->getWidth(), 300);
    EXPECT_EQ (tile->getHeight(), 200);
    EXPECT_EQ (popup->getAttachedComponent(), &panel);
    // The position set on the panel is handed on unchanged as the attach point, and the size set
    // there becomes the size of the tile inside.
    EXPECT_EQ (popup->getAttachPoint(), juce::Point<int> (10, 30));

    press();
    EXPECT_EQ (panel.getOpenPopup(), nullptr);
    EXPECT_EQ (root.getCurrentPopup(), nullptr);

    // Closed by other means, the next press opens a new one.
    press();
    ASSERT_NE (root.getCurrentPopup(), nullptr);
    // A null component closes the popup through the root tile, without a press on the panel. The
    // panel has to notice, or its next press would be taken as the one that closes.
    root.showComponentInPopup (nullptr, &panel, {});
    EXPECT_EQ (panel.getOpenPopup(), nullptr);
    press();
    EXPECT_NE (panel.getOpenPopup(), nullptr);
    // Closes the last popup while the panel it is attached to still exists.
    root.showComponentInPopup (nullptr, &panel, {});
}

TEST_F (MouseCallbackPopupTest, TheItemMenuOfAComponentBoundToAModuleTakesTheGlobalLook)
{
    KOBU_SKIP_WITHOUT_DISPLAY();
    MouseCallbackComponent panel;
    RecordingMouseListener listener;
    panel.addMouseCallbackListener (&listener);
    panel.setSize (100, 50);
    panel.setCallbackLevel (MouseCallbackComponent::ClicksOnly);
    panel.setMenuEntries ({ "A", "B" });

    // The right click opens the menu; its window is drawn with the look the menu was given.
    const auto lookOfTheOpenedMenu = [&panel, &listener]() -> juce::LookAndFeel*
    {
        // Cleared so that the wait for "result" below cannot be met by the event of an earlier
        // menu.
        listener.last = juce::var();
        panel.mouseDown (mouseEventAt (panel, { 5.0f, 5.0f }, juce::ModifierKeys::rightButtonModifier));

        juce::Component* window = nullptr;
        // The menu opens later through the message loop. EXPECT and not ASSERT, because ASSERT
        // returns without a value and this lambda has to return a pointer; that is also why the
        // window is checked for null afterwards.
        EXPECT_TRUE (runMessageLoopUntil ("the item menu to open", [&window]
        {
            auto& desktop = juce::Desktop::getInstance();

            // JUCE keeps the menu's window class private, so it is recognised among the desktop's
            // components by its type name.
            for (int i = 0; i < desktop.getNumComponents(); ++i)
                if (auto* c = desktop.getComponent (i); c != nullptr && juce::String (typeid (*c).name()).contains ("MenuWindow"))
                    window = c;

            return window != nullptr;
        }));

        // Read before the dismissal, since the window goes away with the menu.
        auto* look = window != nullptr ? &window->getLookAndFeel() : nullptr;

        // Dismissed, the menu reports no choice.
        juce::PopupMenu::dismissAllActiveMenus();
        EXPECT_TRUE (runMessageLoopUntil ("the dismissal to be reported", [&listener] { return listener.last.hasProperty ("result"); }));
        EXPECT_EQ ((int) listener.last["result"], 0);
        return look;
    };

    juce::LookAndFeel_V4 ownLook;
    panel.setLookAndFeel (&ownLook);
    EXPECT_EQ (lookOfTheOpenedMenu(), &ownLook) << "unbound: the component's own look";

    // The panel's own look is still set here, so this shows that binding to a module makes the
    // global look win over it.
    panel.setup (sine, -1, "Panel");
    EXPECT_EQ (lookOfTheOpenedMenu(), &GlobalLookAndFeelProvider::getFor (&mc)) << "bound: the instance's global look";

    // ownLook was declared after the panel and is destroyed before it, so the panel must let go of
    // it first.
    panel.setLookAndFeel (nullptr);
}

TEST (MouseCallbackConstrainer, KeepsTheBoundsInsideTheAreaAndTellsItsListeners)
{
    struct Bounds : public MouseCallbackComponent::RectangleConstrainer::Listener
    {
        void boundsChanged (const juce::Rectangle<int>& b) override { last = b; ++calls; }
        juce::Rectangle<int> last;
        int calls = 0;
    };

    struct Case { juce::Rectangle<int> area, proposed, expected; };

    // In the second case the right edge would lie at 90 + 20 = 110, so x becomes 80, and y rises
    // from -5 to 0. Bounds wider than the area end at its right edge and stick out on the left: 30
    // - 50 = -20 and 100 - 120 = -20.
    const Case cases[] =
    {
        { {}, { -50, 10, 20, 20 }, { -50, 10, 20, 20 } },              // no area: untouched
        { { 0, 0, 100, 100 }, { 90, -5, 20, 20 }, { 80, 0, 20, 20 } },
        { { 0, 0, 30, 100 }, { 10, 10, 50, 20 }, { -20, 10, 50, 20 } }, // wider than the area
        { { 0, 0, 100, 100 }, { 50, 10, 120, 20 }, { -20, 10, 120, 20 } },
    };

    for (const auto& c : cases)
    {
        MouseCallbackComponent::RectangleConstrainer constrainer;
        Bounds listener;
        constrainer.addListener (&listener);
        constrainer.addListener (&listener);
        constrainer.setDraggingArea (c.area);

        // A copy, because checkBounds() corrects the rectangle in place and the message still
        // prints the proposal.
        auto b = c.proposed;
        constrainer.checkBounds (b, {}, {}, false, false, false, false);
        EXPECT_EQ (b, c.expected) << c.proposed.toString();
        // One call although the listener was added twice, and also in the first case, where the
        // bounds stay as they were.
        EXPECT_EQ (listener.calls, 1);
        EXPECT_EQ (listener.last, c.expected);
    }
}

TEST (MouseCallbackNames, LevelsAndActionsHaveTheirIdentifiersAndOthersNone)
{
    // Other owners of mouse callbacks name levels and actions through these.
    struct Case { int number; const char* level; const char* action; };

    // The two ranges differ: levels run from 0 to 5, actions from 0 to 4. So 5 is AllCallbacks as
    // a level but names no action, and -1 and 6 lie outside both.
    const Case cases[] = {
        { -1, "", "" },
        { 0, "NoCallbacks", "Moved" },
        { 1, "PopupMenuOnly", "Dragged" },
        { 2, "ClicksOnly", "Clicked" },
        { 3, "ClicksAndEnter", "DoubleClicked" },
        { 4, "Drag", "MouseUp" },
        { 5, "AllCallbacks", "" },
        { 6, "", "" },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (MouseCallbackComponent::getCallbackLevelName (c.number).toString(), juce::String (c.level)) << c.number;
        EXPECT_EQ (MouseCallbackComponent::getActionName (c.number).toString(), juce::String (c.action)) << c.number;
    }

    // The table uses plain numbers; these two lines tie the enumerators to the names, so a
    // reordered enum is noticed as well.
    EXPECT_EQ (MouseCallbackComponent::getActionName (MouseCallbackComponent::MouseUp), juce::Identifier ("MouseUp"));
    EXPECT_EQ (MouseCallbackComponent::getCallbackLevelName (MouseCallbackComponent::Drag), juce::Identifier ("Drag"));
}

} // namespace kobu::test
