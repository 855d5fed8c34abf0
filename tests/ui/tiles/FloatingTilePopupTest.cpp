// Popups of the root tile: their size and layout around the content, where they open beside
// the component they belong to, detaching and re-attaching, closing, and the listeners told.

#include "ui/tiles/FloatingTilePopup.h"
#include "ui/tiles/ResizableFloatingTileContainer.h"

#include "TileTestHelpers.h"
#include "support/MessageLoop.h"
#include "support/ReferenceImage.h"

#include <gtest/gtest.h>

namespace kobu::test
{

namespace
{
    // Gives the component its size before handing it over, because the popup's own size is derived
    // from it. The name matters too: a popup shows a title row only when its content's name has a
    // visible character.
    std::unique_ptr<juce::Component> content (int w, int h, const juce::String& name = {})
    {
        auto c = std::make_unique<juce::Component> (name);
        c->setSize (w, h);
        return c;
    }

    // Keeps the bare pointers in the order they arrive and owns nothing. An entry may outlive its
    // component, so tests may compare it but must not dereference it.
    struct RecordingListener : public FloatingTile::PopupListener
    {
        void popupChanged (juce::Component* c) override     { shown.add (c); }
        juce::Array<juce::Component*> shown;
    };

}

/** A root tile of 800 x 600 with a component to attach popups to. */
struct PopupFixture : public ::testing::Test
{
    PopupFixture()
    {
        root.setSize (800, 600);
        root.addAndMakeVisible (anchor);
        anchor.setBounds (100, 100, 50, 20);
    }

    FloatingTile root { nullptr };
    // Declared after the root so that it is destroyed first, while the tile that holds it and its
    // popups still exists.
    juce::Component anchor;
};

TEST_F (PopupFixture, APopupIsFortyPixelsLargerThanItsContentAndTwentyTwoTallerWithAName)
{
    // The margin is 20 on each side, so 200 x 100 gives 240 x 140. A name adds a 22-pixel row on
    // top, which makes the height 162 and moves the content from y 20 to 42. A name of spaces and
    // tabs counts as no name.
    struct Case { const char* name; int cw, ch; juce::Rectangle<int> size, contentBounds; };

    const Case cases[] = {
        { "",       200, 100, { 0, 0, 240, 140 }, { 20, 20, 200, 100 } },
        { "   \t",  200, 100, { 0, 0, 240, 140 }, { 20, 20, 200, 100 } },
        { "Editor", 200, 100, { 0, 0, 240, 162 }, { 20, 42, 200, 100 } },
    };

    for (const auto& c : cases)
    {
        // Each round replaces the popup of the round before, so a popup pointer is valid only
        // until the next call.
        auto* popup = root.showComponentInPopup (content (c.cw, c.ch, c.name), &anchor, { 25, 10 });
        ASSERT_NE (popup, nullptr) << c.name;
        EXPECT_EQ (popup->getLocalBounds(), c.size) << c.name;
        EXPECT_EQ (popup->getContent()->getBounds(), c.contentBounds) << c.name;

        const auto titled = juce::String (c.name).containsNonWhitespaceChars();
        // Without a title the move button keeps its position but has no size.
        EXPECT_EQ (popup->getMoveButton().getBounds(), titled ? juce::Rectangle<int> (14, 14, 18, 18) : juce::Rectangle<int> (14, 14, 0, 0)) << c.name;
        EXPECT_EQ (popup->getCloseButton().getBounds(), juce::Rectangle<int> (c.size.getWidth() - 24, 0, 24, 24)) << c.name;
    }

    // The close button of a 300-pixel-wide popup.
    auto* popup = root.showComponentInPopup (content (260, 50), &anchor, {});
    // 260 + 40 makes the popup 300 wide, and the 24-pixel button ends at its right edge: 300 - 24
    // = 276.
    EXPECT_EQ (popup->getCloseButton().getBounds(), juce::Rectangle<int> (276, 0, 24, 24));

    // Resizing the content resizes the popup and places it again.
    popup->getContent()->setSize (100, 60);
    EXPECT_EQ (popup->getLocalBounds(), juce::Rectangle<int> (0, 0, 140, 100));
}

TEST_F (PopupFixture, APopupOpensBelowOrAboveThePointAndStaysInsideTheTile)
{
    // The point is relative to the anchor, the bounds to the root. Point (50, 10) is (150, 110) in
    // the root, so x is 150 - 240 / 2 = 30; x is then kept within 0 and 800 - 240 = 560. With y
    // 440 the popup would end at 540 + 140 = 680, past 600, so it goes above with a gap of 30: 540
    // - 140 - 30 = 370. A popup too tall for both places starts at 0.
    struct Case { const char* what; juce::Point<int> point; int contentHeight; juce::Rectangle<int> bounds; };

    // The anchor lies at (100, 100); the popups are 240 wide.
    const Case cases[] = {
        { "below the point, centred on it",          { 50, 10 },  100, { 30, 110, 240, 140 } },
        { "at the left edge",                         { -90, 10 }, 100, { 0, 110, 240, 140 } },
        { "at the right edge",                        { 690, 10 }, 100, { 560, 110, 240, 140 } },
        { "above the point when it does not fit",     { 50, 440 }, 100, { 30, 370, 240, 140 } },
        { "at the top when there is no room above",   { 50, 50 },  500, { 30, 0, 240, 540 } },
    };

    for (const auto& c : cases)
    {
        auto* popup = root.showComponentInPopup (content (200, c.contentHeight), &anchor, c.point);
        EXPECT_EQ (popup->getBounds(), c.bounds) << c.what;
    }

    // The popup follows its component while attached.
    auto* popup = root.showComponentInPopup (content (200, 100), &anchor, { 50, 10 });
    anchor.setTopLeftPosition (200, 100);
    // The anchor moved 100 to the right, so x goes from 30 to 130 while y stays at 110.
    EXPECT_EQ (popup->getPosition(), juce::Point<int> (130, 110));
}

TEST_F (PopupFixture, ShowingAnotherPopupReplacesTheFirstAndNullClosesIt)
{
    RecordingListener listener;
    root.addPopupListener (&listener);

    juce::Component::SafePointer<juce::Component> first (root.showComponentInPopup (content (100, 100), &anchor, {}));
    // The bare pointer is kept only to compare it with what the listener receives; the next line
    // gives the ownership back.
    auto* secondContent = content (50, 50).release();
    auto* second = root.showComponentInPopup (std::unique_ptr<juce::Component> (secondContent), &anchor, {});

    EXPECT_EQ (first, nullptr) << "the first popup is deleted";
    EXPECT_EQ (root.getCurrentPopup(), second);

    EXPECT_EQ (root.showComponentInPopup (nullptr, nullptr, {}), nullptr);
    EXPECT_EQ (root.getCurrentPopup(), nullptr);

    // Two popups shown and one closed make three calls: replacing a popup reports the new content
    // only, without a null in between.
    ASSERT_EQ (listener.shown.size(), 3);
    // The first content is gone by now, so only the fact that something was passed can be checked.
    EXPECT_NE (listener.shown[0], nullptr);
    EXPECT_EQ (listener.shown[1], secondContent);
    EXPECT_EQ (listener.shown[2], nullptr);

    // A popup asked for by a tile inside the tree is shown by the root.
    auto tree = makeTree (R"({"Type": "HorizontalTile", "Content": [{}, {}]})", 400, 300);
    auto* inner = panelOf<HorizontalTile> (tree.get())->getComponent (1);
    auto* popup = inner->showComponentInPopup (content (40, 40), inner, {});
    EXPECT_EQ (popup->getParentComponent(), tree.get());
    EXPECT_EQ (tree->getCurrentPopup(), popup);
}

TEST_F (PopupFixture, DetachedPopupsStayUntilTheyAreClosed)
{
    auto* detached = root.showComponentInPopup (content (100, 100, "Editor"), &anchor, {});
    juce::Component::SafePointer<juce::Component> safeDetached (detached);

    // triggerClick() posts a message instead of clicking at once, so the state changes only after
    // the pending messages are dispatched.
    detached->getMoveButton().triggerClick();
    dispatchPendingMessages();
    EXPECT_TRUE (detached->isDetached());
    // Detaching moves the popup from the single current slot to a separate list, which is why
    // showing another one no longer deletes it.
    EXPECT_EQ (root.getCurrentPopup(), nullptr);
    EXPECT_EQ (root.getNumDetachedPopups(), 1);

    // Another popup leaves the detached one on screen.
    juce::Component::SafePointer<juce::Component> other (root.showComponentInPopup (content (50, 50), &anchor, {}));
    EXPECT_NE (safeDetached, nullptr);

    // Re-attaching it deletes the other one.
    detached->getMoveButton().triggerClick();
    dispatchPendingMessages();
    EXPECT_EQ (other, nullptr);
    EXPECT_EQ (root.getCurrentPopup(), detached);
    EXPECT_EQ (root.getNumDetachedPopups(), 0);

    // Escape with shift does nothing, without it closes.
    EXPECT_FALSE (detached->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_NE (safeDetached, nullptr);
    // The key press deletes the popup before it returns; from here on only the safe pointer may be
    // used.
    EXPECT_TRUE (detached->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (safeDetached, nullptr);
    EXPECT_EQ (root.getCurrentPopup(), nullptr);
}

TEST_F (PopupFixture, DeletingTheAttachedComponentClosesAttachedAndDetachedPopups)
{
    // Lives on the heap so that the test can delete it while its popups are open.
    auto attachedAnchor = std::make_unique<juce::Component>();
    root.addAndMakeVisible (*attachedAnchor);
    attachedAnchor->setBounds (10, 10, 10, 10);

    juce::Component::SafePointer<juce::Component> detached (root.showComponentInPopup (content (100, 100, "A"), attachedAnchor.get(), {}));
    dynamic_cast<FloatingTilePopup*> (detached.getComponent())->getMoveButton().triggerClick();
    dispatchPendingMessages();

    // Fills the current slot while the first popup is in the detached list, so the deletion below
    // has to reach both.
    juce::Component::SafePointer<juce::Component> attached (root.showComponentInPopup (content (100, 100), attachedAnchor.get(), {}));
    ASSERT_NE (attached, nullptr);
    ASSERT_NE (detached, nullptr);

    attachedAnchor.reset();
    // No messages are dispatched in between: both popups must be gone as soon as the component is.
    EXPECT_EQ (attached, nullptr);
    EXPECT_EQ (detached, nullptr);
    EXPECT_EQ (root.getNumDetachedPopups(), 0);

    // The close button closes too.
    auto* popup = root.showComponentInPopup (content (10, 10), &anchor, {});
    juce::Component::SafePointer<juce::Component> safePopup (popup);
    popup->getCloseButton().triggerClick();
    dispatchPendingMessages();
    EXPECT_EQ (safePopup, nullptr);
}

TEST_F (PopupFixture, APopupAskedForFromInsideAPopupOpensACallOutBox)
{
    auto* first = root.showComponentInPopup (content (200, 100), &anchor, {});
    auto* inside = first->getContent();

    // The call-out box goes onto the top-level component of the component it points from.
    const auto callOutBoxes = [this]
    {
        int n = 0;

        for (auto* c : root.getChildren())
            n += dynamic_cast<juce::CallOutBox*> (c) != nullptr ? 1 : 0;

        return n;
    };

    EXPECT_EQ (root.showComponentInPopup (content (50, 20), inside, { 5, 5 }), first) << "the enclosing popup is returned";
    EXPECT_EQ (root.getCurrentPopup(), first) << "the popup stays";
    ASSERT_TRUE (runMessageLoopUntil ("the call-out box to open", [&] { return callOutBoxes() == 1; }));

    // Cancelling only ends the modal state; the box disappears later from the message loop, hence
    // the second wait.
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    ASSERT_TRUE (runMessageLoopUntil ("the call-out box to close", [&] { return callOutBoxes() == 0; }));
}

TEST (FloatingTilePopup, APopupLooksAsBefore)
{
    FloatingTile root (nullptr);
    root.setSize (320, 160);

    juce::Component anchor;
    root.addAndMakeVisible (anchor);
    anchor.setBounds (20, 20, 40, 20);

    // The label's name, not its text, becomes the title. The popup is 160 + 40 = 200 wide and 30 +
    // 40 + 22 = 92 high; opening at y 40 it ends at 132 and fits below the point in the 160-pixel
    // tile.
    auto c = std::make_unique<juce::Label> ("Cutoff", "Cutoff: 1.2 kHz");
    c->setColour (juce::Label::textColourId, juce::Colours::white);
    c->setSize (160, 30);

    root.showComponentInPopup (std::move (c), &anchor, { 20, 20 });
    // Lets posted updates run first, so that the image shows the settled state.
    dispatchPendingMessages();

    EXPECT_MATCHES_REFERENCE_IMAGES (root, "popup-named");
}

} // namespace kobu::test
