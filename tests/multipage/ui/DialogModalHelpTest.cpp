// Help popups: shown next to their element, toggled by a second call, one per window, placed
// below the element inside the window; a failed check's message stays while "Next" is pressed
// again.

#include "multipage/factory/ui/TextInput.h"
#include "multipage/ui/Dialog.h"
#include "multipage/ui/DialogModalHelp.h"
#include "multipage/ui/DialogPageBase.h"
#include "support/MessageLoop.h"
#include "support/RecordingGraphics.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace kobu::multipage::test
{

namespace modalHelpTests
{
    // A dialog of two pages: the first holds the required input "a" and the input "b", both with
    // help, the second is an empty list. Nothing is put on the desktop, so the tests see popups as
    // children of the dialog.
    struct HelpFixture
    {
        // JSON::toString turns the style into a quoted, escaped JSON string, so a sheet with
        // quotes or line breaks can be spliced into the layout data without breaking the
        // description.
        explicit HelpFixture (const juce::String& style = {})
            : description (juce::JSON::parse (R"({"LayoutData": {"Style": )" + juce::JSON::toString (style) + R"(},
                  "Children": [{"Type": "List", "Children": [
                  {"Type": "TextInput", "ID": "a", "Text": "A", "Help": "About **A**", "Required": true},
                  {"Type": "TextInput", "ID": "b", "Text": "B", "Help": "About B"}]}, {"Type": "List"}]})")),
              state (new State (description)),
              dialog (std::make_unique<Dialog> (description, *state))
        {
            dialog->loadStyleFromLayoutData();
            dialog->refreshCurrentPage();
        }

        ~HelpFixture()
        {
            // The dialog was built on a reference to the state, so it has to be gone before the
            // state shuts down.
            dialog.reset();
            state->shutDown();
        }

        // The result is dereferenced without a check, so the id must be one the dialog can find.
        Dialog::PageBase& element (const char* id)    { return *dialog->findPageBaseForID (id); }

        juce::var description;
        State::Ptr state;
        std::unique_ptr<Dialog> dialog;
    };
}

TEST (MultipageModalHelp, ASecondCallClosesAndOneWindowShowsOne)
{
    modalHelpTests::HelpFixture f;
    auto& a = f.element ("a");
    auto& b = f.element ("b");

    a.setModalHelp ("About **A**");
    ASSERT_NE (a.getModalHelp(), nullptr);
    EXPECT_EQ (a.getModalHelp()->getParentComponent(), f.dialog.get()) << "without a window the topmost component holds it";
    EXPECT_TRUE (a.getModalHelp()->isVisible());
    EXPECT_EQ (a.getModalHelpText(), "About **A**");

    a.setModalHelp ("About **A**");
    EXPECT_EQ (a.getModalHelp(), nullptr) << "the second call closes it";

    a.setModalHelp ("About **A**");
    b.setModalHelp ("About B");
    EXPECT_EQ (a.getModalHelp(), nullptr) << "help on B closed the help of A";
    ASSERT_NE (b.getModalHelp(), nullptr);

    // triggerClick() only posts the click, so the popup is still there when the call returns and
    // the message loop has to run before it closes. The condition asks B again each time instead
    // of keeping a pointer to the popup.
    b.getModalHelp()->closeButton.triggerClick();
    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the close button to close", [&] { return b.getModalHelp() == nullptr; }));
}

TEST (MultipageModalHelp, AFailedCheckStaysShownWhenNextIsPressedAgain)
{
    modalHelpTests::HelpFixture f;
    auto& a = f.element ("a");

    for (int press = 0; press < 3; ++press)
    {
        // The required input "a" is empty, so the check fails on each press. If the message went
        // through the same toggle as the help button, press 0 would show it, press 1 would hide it
        // and press 2 would show it again.
        f.dialog->navigate (true);
        EXPECT_EQ (a.getModalHelpText(), "A must not be empty") << "press " << press;
        EXPECT_EQ (f.state->currentPageIndex, 0);
    }

    // This call brings a different text, yet it closes the message instead of replacing it.
    a.setModalHelp ("About **A**");
    EXPECT_EQ (a.getModalHelp(), nullptr) << "the help button closes the message first";
}

TEST (MultipageModalHelp, PlacementBelowTheElementInsideTheWindow)
{
    using Help = Dialog::PageBase::ModalHelp;
    const juce::Rectangle<int> window (0, 0, 800, 600);

    // The width is the larger of 500 and the popup's own, at most the window's. In the first row
    // the element's centre is 300 + 100 = 400, so x is 400 - 250 = 150, and y is 100 + 32 - 6 =
    // 126. In the second the centre is 100 and x would be -150, so it becomes 0; in the third 750
    // - 250 = 500 would end at 1000, so x becomes 800 - 500 = 300. In the fourth 594 + 80 passes
    // 600, so y becomes 520.
    const struct { juce::Rectangle<int> element, popup, expected; } cases[] =
    {
        // 200 px wide: the popup is 500 wide, centred, 6 px over the element's lower edge.
        { { 300, 100, 200, 32 }, { 0, 0, 400, 80 }, { 150, 126, 500, 80 } },
        // Near the left and right edges it is moved inside.
        { { 0, 100, 200, 32 }, { 0, 0, 400, 80 }, { 0, 126, 500, 80 } },
        { { 700, 100, 100, 32 }, { 0, 0, 400, 80 }, { 300, 126, 500, 80 } },
        // Near the bottom it moves up.
        { { 300, 580, 200, 20 }, { 0, 0, 400, 80 }, { 150, 520, 500, 80 } },
        // A wide popup keeps its width.
        { { 100, 0, 600, 32 }, { 0, 0, 620, 40 }, { 90, 26, 620, 40 } },
        // A window smaller than the popup: it gets the window's size.
        { { 0, 0, 100, 20 }, { 0, 0, 400, 900 }, { 0, 0, 300, 200 } },
    };

    for (const auto& c : cases)
    {
        // The row for the small window is told apart by its expected width of 300, so another row
        // expecting that width would be placed in the small window too.
        const auto top = c.expected.getWidth() == 300 ? juce::Rectangle<int> (0, 0, 300, 200) : window;
        EXPECT_EQ (Help::getPlacement (c.element, c.popup, top), c.expected) << c.element.toString();
    }

    modalHelpTests::HelpFixture f;
    auto& a = f.element ("a");
    a.setModalHelp ("About **A**");
    ASSERT_NE (a.getModalHelp(), nullptr);

    const auto area = f.dialog->getLocalArea (&a, a.getLocalBounds());
    const auto popup = a.getModalHelp()->getBounds();
    // An element 600 wide gives 600 + 20 = 620; one of 200 counts as 380, gives 400 and is raised
    // to 500; one of 790 gives 810 and is cut to 800.
    EXPECT_EQ (popup.getWidth(), juce::jmin (800, juce::jmax (500, juce::jmax (a.getWidth(), 380) + 20)));
    EXPECT_EQ (popup.getY(), area.getBottom() - 6);
    EXPECT_GT (popup.getHeight(), 0);
}

// The text and the close button are laid out by the popup's flex rules, so that a dialog's
// style sheet moves them; the popup is as tall as its wrapped text needs, or as the text's
// "max-height" allows.
TEST (MultipageModalHelp, ThePartsFollowTheFlexRulesOfTheSheet)
{
    const juce::String longText = juce::String::repeatedString ("A long help text that wraps over several lines of the popup. ", 6);

    const struct { const char* style; bool longHelp; std::function<void (Dialog::PageBase::ModalHelp&)> check; } cases[] =
    {
        { "", false, [] (auto& h)
            {
                // At a popup width of 500 the button covers 470 to 490, which leaves 10 pixels of
                // padding, and the text spans 10 to 470.
                EXPECT_EQ (h.closeButton.getBounds(), juce::Rectangle<int> (h.getWidth() - 30, 10, 20, 20)) << "top right inside the padding";
                EXPECT_EQ (h.display.getX(), 10);
                EXPECT_EQ (h.display.getRight(), h.closeButton.getX()) << "the text beside the button";
            } },
        { ".help-popup { padding: 30px; }", false, [] (auto& h)
            {
                EXPECT_EQ (h.display.getPosition(), juce::Point<int> (30, 30));
                EXPECT_EQ (h.closeButton.getBounds(), juce::Rectangle<int> (h.getWidth() - 50, 30, 20, 20));
                EXPECT_GE (h.getHeight(), h.display.getBottom() + 30);
            } },
        { ".help-close { order: -1; }", false, [] (auto& h)
            {
                EXPECT_EQ (h.closeButton.getPosition(), juce::Point<int> (10, 10)) << "the button first";
                EXPECT_EQ (h.display.getX(), 30);
            } },
        { ".help-popup { flex-direction: column; }", false, [] (auto& h)
            {
                EXPECT_EQ (h.display.getY(), 10);
                EXPECT_GE (h.closeButton.getY(), h.display.getBottom()) << "the button below the text";
                EXPECT_GE (h.getHeight(), h.closeButton.getBottom() + 10);
            } },
        { "", true, [] (auto& h)
            {
                EXPECT_GE (h.display.getHeight(), juce::roundToInt (h.display.getHeightForWidth ((float) h.display.getWidth())))
                    << "every wrapped line beside the button is shown";
                // The wrapped text is taller than the button, so it alone sets the height, with
                // the padding of 10 below it.
                EXPECT_EQ (h.getHeight(), h.display.getBottom() + 10);
            } },
        { ".help-text { max-height: 60px; }", true, [] (auto& h)
            {
                EXPECT_EQ (h.display.getHeight(), 60) << "the text scrolls inside its largest height";
                EXPECT_EQ (h.getHeight(), 80);
            } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.style) + (c.longHelp ? " (long text)" : ""));
        // The sheet is read in the fixture's constructor, so each row needs a dialog of its own.
        modalHelpTests::HelpFixture f (c.style);
        auto& a = f.element ("a");
        a.setModalHelp (c.longHelp ? longText : juce::String ("About **A**"));
        ASSERT_NE (a.getModalHelp(), nullptr);
        c.check (*a.getModalHelp());
    }
}

TEST (MultipageModalHelp, AnElementWithHelpHasAHelpButtonLast)
{
    modalHelpTests::HelpFixture f;
    auto& a = f.element ("a");
    f.dialog->setSize (800, 600);
    // setSize() calls resized() only when the size changes, so the explicit call makes sure of a
    // layout at 800 x 600 in either case.
    f.dialog->resized();

    auto* button = a.helpButton.get();
    ASSERT_NE (button, nullptr);
    EXPECT_EQ (button->getParentComponent(), &a);
    EXPECT_FALSE (button->getWantsKeyboardFocus());
    EXPECT_EQ (button->getWidth(), 32);
    EXPECT_EQ (button->getHeight(), 24);

    for (auto* c : a.getChildren())
    {
        if (c != button && c->isVisible())
        {
            EXPECT_LE (c->getRight(), button->getX()) << "laid out last";
        }
    }

    // The dialog's "help" icon in the framework's icon-button colours: white at half
    // strength, brighter under the mouse, with a drop shadow.
    EXPECT_NE (button->getComponentEffect(), nullptr);
    // Drawn with both flags false, neither under the mouse nor pressed, so the half-strength
    // colour is the one expected.
    kobu::test::RecordingGraphics recording (button->getWidth(), button->getHeight());
    button->paintButton (recording.get(), false, false);
    ASSERT_FALSE (recording.getFills().empty());
    EXPECT_EQ (recording.getFills().front().getFirstColour(), juce::Colours::white.withMultipliedAlpha (0.5f));

    EXPECT_EQ (f.dialog->createPath ("help").isEmpty(), false);
    EXPECT_TRUE (f.dialog->iconIds.contains ("help"));

    button->triggerClick();
    kobu::test::dispatchPendingMessages();
    EXPECT_EQ (a.getModalHelpText(), "About **A**");
}

} // namespace kobu::multipage::test
