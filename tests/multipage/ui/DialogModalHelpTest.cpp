// Help popups: shown next to their element, toggled by a second call, one per window, placed
// below the element inside the window; a failed check's message stays while "Next" is pressed
// again.

#include "multipage/factory/ui/TextInput.h"
#include "multipage/ui/Dialog.h"
#include "multipage/ui/DialogModalHelp.h"
#include "multipage/ui/DialogPageBase.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <memory>

namespace kobu::multipage::test
{

namespace modalHelpTests
{
    struct HelpFixture
    {
        HelpFixture()
            : description (juce::JSON::parse (R"({"Children": [{"Type": "List", "Children": [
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
            dialog.reset();
            state->shutDown();
        }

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

    b.getModalHelp()->closeButton.triggerClick();
    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the close button to close", [&] { return b.getModalHelp() == nullptr; }));
}

TEST (MultipageModalHelp, AFailedCheckStaysShownWhenNextIsPressedAgain)
{
    modalHelpTests::HelpFixture f;
    auto& a = f.element ("a");

    for (int press = 0; press < 3; ++press)
    {
        f.dialog->navigate (true);
        EXPECT_EQ (a.getModalHelpText(), "A must not be empty") << "press " << press;
        EXPECT_EQ (f.state->currentPageIndex, 0);
    }

    a.setModalHelp ("About **A**");
    EXPECT_EQ (a.getModalHelp(), nullptr) << "the help button closes the message first";
}

TEST (MultipageModalHelp, PlacementBelowTheElementInsideTheWindow)
{
    using Help = Dialog::PageBase::ModalHelp;
    const juce::Rectangle<int> window (0, 0, 800, 600);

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
        const auto top = c.expected.getWidth() == 300 ? juce::Rectangle<int> (0, 0, 300, 200) : window;
        EXPECT_EQ (Help::getPlacement (c.element, c.popup, top), c.expected) << c.element.toString();
    }

    modalHelpTests::HelpFixture f;
    auto& a = f.element ("a");
    a.setModalHelp ("About **A**");
    ASSERT_NE (a.getModalHelp(), nullptr);

    const auto area = f.dialog->getLocalArea (&a, a.getLocalBounds());
    const auto popup = a.getModalHelp()->getBounds();
    EXPECT_EQ (popup.getWidth(), juce::jmin (800, juce::jmax (500, juce::jmax (a.getWidth(), 380) + 20)));
    EXPECT_EQ (popup.getY(), area.getBottom() - 6);
    EXPECT_GT (popup.getHeight(), 0);
}

} // namespace kobu::multipage::test
