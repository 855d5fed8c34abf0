// The "?" help button: where it sits beside its owner, how it follows the owner, and the size
// of its popup.

#include "markdown/ui/MarkdownHelpButton.h"

#include "support/ComponentImage.h"
#include "support/MessageLoop.h"
#include "ui/widgets/TopLevelWindowWithOptionalOpenGL.h"

#include <gtest/gtest.h>

namespace kobu::test
{

TEST (MarkdownHelpButton, SitsWhereItsPlacementSays)
{
    struct Case { int placement; juce::Point<int> position; };

    // The owner at (100, 50), 60 x 30; s = min (60, 20) = 20.
    const Case cases[] = {
        { MarkdownHelpButton::Centred,        { 122, 57 } },
        { MarkdownHelpButton::LeftEdge,       { 102, 57 } },
        { MarkdownHelpButton::RightEdge,      { 142, 57 } },
        { MarkdownHelpButton::TopRight,       { 144, 34 } },
        { MarkdownHelpButton::Left,           { 80, 52 } },
        { MarkdownHelpButton::FromProperties, { 100, 50 } },   // no offsets: the owner's corner
    };

    for (const auto& c : cases)
    {
        juce::Component parent, owner;
        parent.setSize (400, 300);
        parent.addAndMakeVisible (owner);
        owner.setBounds (100, 50, 60, 30);

        auto* button = new MarkdownHelpButton (&owner, c.placement);
        EXPECT_EQ (button->getParentComponent(), &parent) << c.placement;
        EXPECT_EQ (button->getPosition(), c.position) << c.placement;

        owner.setTopLeftPosition (110, 50);
        EXPECT_EQ (button->getPosition(), c.position.translated (10, 0)) << "follows its owner, " << c.placement;
        parent.removeChildComponent (&owner);   // the button deletes itself with the owner
    }
}

TEST (MarkdownHelpButton, FollowsTheOwnersVisibilityAndDiesWithIt)
{
    juce::Component parent;
    auto owner = std::make_unique<juce::Component>();
    parent.addAndMakeVisible (*owner);

    auto* raw = new MarkdownHelpButton (owner.get());
    juce::Component::SafePointer<MarkdownHelpButton> button (raw);
    EXPECT_TRUE (raw->isVisible());

    owner->setVisible (false);
    EXPECT_FALSE (raw->isVisible());
    owner->setVisible (true);
    EXPECT_TRUE (raw->isVisible());

    owner = nullptr;
    EXPECT_EQ (button.getComponent(), nullptr);
    EXPECT_EQ (parent.getNumChildComponents(), 0);

    // An owner without a parent: the button is added nowhere and still goes with the owner.
    auto lonely = std::make_unique<juce::Component>();
    auto* lonelyRaw = new MarkdownHelpButton (lonely.get());
    juce::Component::SafePointer<MarkdownHelpButton> lonelyButton (lonelyRaw);
    EXPECT_EQ (lonelyRaw->getParentComponent(), nullptr);
    lonely = nullptr;
    EXPECT_EQ (lonelyButton.getComponent(), nullptr);
}

TEST (MarkdownHelpButton, AButtonTheCallerOwnsOutlivesItsOwner)
{
    juce::Component parent;
    auto owner = std::make_unique<juce::Component>();
    parent.setSize (400, 300);
    parent.addAndMakeVisible (*owner);
    owner->setBounds (100, 50, 200, 30);

    auto button = MarkdownHelpButton::createAndAttachToComponent (owner.get(), "# Help\n\nText");
    ASSERT_NE (button, nullptr);
    EXPECT_EQ (button->getBounds(), juce::Rectangle<int> (284, 34, 16, 16));
    EXPECT_EQ (button->getParentComponent(), &parent);
    EXPECT_TRUE (button->isVisible());
    EXPECT_EQ (button->getOwner(), owner.get());
    EXPECT_FALSE (button->getWantsKeyboardFocus());

    // The owner goes first: the button leaves the parent and stays the caller's to delete.
    juce::Component::SafePointer<MarkdownHelpButton> watched (button.get());
    owner = nullptr;
    EXPECT_NE (watched.getComponent(), nullptr);
    EXPECT_EQ (button->getParentComponent(), nullptr);
    EXPECT_EQ (button->getOwner(), nullptr);
    EXPECT_FALSE (button->isVisible());
    button = nullptr;

    // The caller lets go first: the owner keeps working without it.
    juce::Component other;
    parent.addAndMakeVisible (other);
    auto second = MarkdownHelpButton::createAndAttachToComponent (&other, "x");
    second = nullptr;
    other.setBounds (0, 0, 10, 10);
    EXPECT_EQ (parent.getNumChildComponents(), 1);

    // No component: made, but shown nowhere.
    auto unattached = MarkdownHelpButton::createAndAttachToComponent (nullptr, "x");
    EXPECT_EQ (unattached->getParentComponent(), nullptr);
}

TEST (MarkdownHelpButton, NoPopupOutsideATopLevelWindow)
{
    juce::Component parent, owner;
    parent.addAndMakeVisible (owner);
    auto* button = new MarkdownHelpButton (&owner);
    button->setHelpText ("# Help\n\nText");
    button->triggerClick();
    dispatchPendingMessages();   // the click itself is posted
    EXPECT_EQ (button->getCurrentPopup(), nullptr);
    parent.removeChildComponent (&owner);
}

TEST (MarkdownHelpButton, AClickOpensTheHelpInTheWindowAndASecondClickClosesIt)
{
    struct Window : public juce::Component, public TopLevelWindowWithOptionalOpenGL {} window;
    window.setSize (800, 600);

    juce::Component owner;
    window.addAndMakeVisible (owner);
    owner.setBounds (300, 300, 60, 30);

    auto* button = new MarkdownHelpButton (&owner);
    button->setHelpText ("# Help\n\nSome text");
    button->triggerClick();
    EXPECT_TRUE (runMessageLoopUntil ("the click", [button] { return button->getCurrentPopup() != nullptr; }));

    auto* box = dynamic_cast<juce::CallOutBox*> (button->getCurrentPopup());
    ASSERT_NE (box, nullptr) << "a click opens a call-out box";
    EXPECT_EQ (box->getParentComponent(), &window);
    EXPECT_TRUE (box->isAlwaysOnTop());

    ASSERT_EQ (box->getNumChildComponents(), 1);
    auto* help = dynamic_cast<MarkdownHelpButton::MarkdownHelp*> (box->getChildComponent (0));
    ASSERT_NE (help, nullptr) << "a short help is shown without a viewport";
    EXPECT_EQ (help->getWidth(), 420);

    // The second click closes the popup instead of opening another one.
    button->triggerClick();
    EXPECT_TRUE (runMessageLoopUntil ("the popup to close", [button] { return button->getCurrentPopup() == nullptr; }));
    EXPECT_EQ (window.getNumChildComponents(), 2) << "the owner and its button";

    window.removeChildComponent (&owner);
}

TEST (MarkdownHelpButton, TallHelpScrollsInAViewport)
{
    // Rulers are 32 pixels with their margin: a text of n rulers is 32 n high.
    auto contentFor = [] (int numRulers)
    {
        MarkdownRenderer r ({});
        r.setText (juce::String::repeatedString ("***\n", numRulers));
        return MarkdownHelpButton::createPopupContent (&r, 400);
    };

    auto small = contentFor (21);   // 672 + 20
    EXPECT_NE (dynamic_cast<MarkdownHelpButton::MarkdownHelp*> (small.get()), nullptr);
    EXPECT_EQ (small->getHeight(), 692);
    EXPECT_EQ (small->getWidth(), 420);

    auto tall = contentFor (22);    // 704 + 20
    auto* viewport = dynamic_cast<juce::Viewport*> (tall.get());
    ASSERT_NE (viewport, nullptr);
    EXPECT_EQ (viewport->getHeight(), MarkdownHelpButton::maxPopupHeight);
    if (auto* viewed = viewport->getViewedComponent())
        EXPECT_EQ (viewed->getHeight(), 724);
    else
        ADD_FAILURE() << "the viewport shows nothing";
}

TEST (MarkdownHelpButton, ItsIconIsAQuestionMarkInsideARing)
{
    auto button = MarkdownHelpButton::createAndAttachToComponent (nullptr, "Some help");
    ASSERT_EQ (button->getBounds(), juce::Rectangle<int> (0, 0, 16, 16));

    const auto image = paintIntoImage (*button);

    // The shape fills the button inside the room of its drop shadow, 12 pixels across: the
    // ring is its outer pixel; between the ring and the mark the disc is open.
    struct Spot { const char* what; juce::Rectangle<int> area; bool lit; };

    const Spot spots[] = {
        { "left of the ring",         { 2, 7, 1, 2 },   true  },
        { "top of the ring",          { 7, 2, 2, 1 },   true  },
        { "inside, left of the mark", { 4, 7, 1, 2 },   false },
        { "inside, right of the dot", { 11, 10, 1, 1 }, false },
        { "the dot",                  { 7, 10, 2, 1 },  true  },
    };

    for (const auto& s : spots)
    {
        const auto brightness = maxBrightness (image, s.area);

        if (s.lit)
            EXPECT_GT (brightness, 0.5f) << s.what;
        else
            EXPECT_LT (brightness, 0.25f) << s.what;
    }
}

} // namespace kobu::test
