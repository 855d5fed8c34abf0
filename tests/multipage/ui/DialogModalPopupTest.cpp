// Modal popups over a dialog: OK checks the content, Cancel, Escape and clicks on the backdrop
// close without a check, Return clicks OK, a popup's own value object, and the popup's end.

#include "multipage/factory/ui/TextInput.h"
#include "multipage/ui/Dialog.h"
#include "multipage/ui/DialogModalPopup.h"
#include "multipage/ui/DialogPageBase.h"
#include "multipage/ui/DialogPageInfo.h"
#include "multipage/ui/Factory.h"
#include "support/ComponentImage.h"
#include "support/MessageLoop.h"
#include "ui/css/ComponentSelectors.h"

#include <gtest/gtest.h>

#include <memory>

namespace kobu::multipage::test
{

namespace modalPopupTests
{
    // By default the dialog has two empty pages, so that navigate (true) has a second page to go
    // to and no required input stands in its way.
    struct PopupFixture
    {
        explicit PopupFixture (const juce::String& json = R"({"Children": [{"Type": "List"}, {"Type": "List"}]})")
            : description (juce::JSON::parse (json)),
              state (new State (description)),
              dialog (std::make_unique<Dialog> (description, *state))
        {
            dialog->loadStyleFromLayoutData();
            dialog->refreshCurrentPage();
        }

        ~PopupFixture()
        {
            dialog.reset();
            state->shutDown();
        }

        /** Shows a popup with a required text input "name". */
        Dialog::ModalPopup& showInputPopup (const juce::var& popupState = {})
        {
            auto info = Factory().create (juce::JSON::parse (R"({"Type": "List", "Children": [
                                              {"Type": "TextInput", "ID": "name", "Text": "Name", "Required": true}]})"));
            // The value object has to be set before the popup is shown, as the input displays its
            // value as soon as the popup is there. Without one the input writes to the dialog's
            // global state.
            info->stateObject = popupState;
            dialog->showModalPopup (info);
            // The reference holds until the popup is replaced by another or removed by a change of
            // page.
            return *dialog->getCurrentModal();
        }

        // Gives null when the open popup holds no text input, so the tests assert on the result
        // before they use it.
        factory::TextInput* findInput()
        {
            factory::TextInput* found = nullptr;
            callRecursive<factory::TextInput> (dialog->getCurrentModal(), [&] (factory::TextInput* t) { found = t; return true; });
            return found;
        }

        juce::var description;
        State::Ptr state;
        std::unique_ptr<Dialog> dialog;
    };

    /** Every entry the container keeps for a child belongs to one of its children. */
    ::testing::AssertionResult keepsEntriesOnlyForChildren (simple_css::FlexboxComponent& container)
    {
        // getIndexOfChildComponent() compares pointers and gives -1 for a component that is no
        // child, so a leftover entry is found without calling anything on its component, which may
        // be deleted by then.
        for (const auto& [c, sheet] : container.childSheets)
            if (container.getIndexOfChildComponent (c) < 0)
                return ::testing::AssertionFailure() << "a sheet kept for a component that is no child";

        for (const auto& [c, info] : container.childInfo)
            if (container.getIndexOfChildComponent (c) < 0)
                return ::testing::AssertionFailure() << "an entry kept for a component that is no child";

        return ::testing::AssertionSuccess();
    }

    /** The close confirmation over a dialog whose "Style" adds the rules. */
    struct ConfirmationFixture : public PopupFixture
    {
        explicit ConfirmationFixture (const juce::String& style)
            : PopupFixture (R"({"LayoutData": {"Style": )" + juce::JSON::toString (style) + R"(}, "Children": [{"Type": "List"}]})")
        {
            // The click is only posted, so the messages are dispatched here and the popup is open
            // by the time the constructor ends.
            dialog->cancelButton.triggerClick();
            kobu::test::dispatchPendingMessages();
        }
    };

    // A single left click at the origin, with c as both the event's and the original component.
    // The tests pass it straight to the popup's mouseDown(), so the component and not the position
    // says what was pressed.
    juce::MouseEvent pressOn (juce::Component& c)
    {
        return { juce::Desktop::getInstance().getMainMouseSource(), {}, juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f, 0.0f,
                 0.0f, 0.0f, &c, &c, juce::Time(), {}, juce::Time(), 1, false };
    }
}

TEST (MultipageModalPopup, AnEmptyPopupClosesOnlyWithoutOk)
{
    modalPopupTests::PopupFixture f;

    // Each way runs against a popup of its own. Cancel takes effect when its posted click is
    // dispatched, while the other three call the popup's handlers directly.
    const struct { const char* how; std::function<void (Dialog::ModalPopup&)> close; } ways[] =
    {
        { "Cancel", [] (Dialog::ModalPopup& p) { p.cancelButton.triggerClick(); } },
        { "Escape", [] (Dialog::ModalPopup& p) { EXPECT_TRUE (p.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey))); } },
        { "a press on the backdrop", [] (Dialog::ModalPopup& p) { p.mouseDown (modalPopupTests::pressOn (p)); } },
        { "a press on the panel", [] (Dialog::ModalPopup& p) { p.mouseDown (modalPopupTests::pressOn (p.panel)); } },
    };

    for (const auto& w : ways)
    {
        f.dialog->showModalPopup (nullptr);
        auto& popup = *f.dialog->getCurrentModal();
        EXPECT_EQ (popup.getParentComponent(), &f.dialog->body);
        EXPECT_EQ (f.dialog->getLocalArea (&popup, popup.getLocalBounds()), f.dialog->getLocalBounds()) << "it covers the dialog";
        EXPECT_EQ (popup.content, nullptr);

        popup.okButton.triggerClick();
        kobu::test::dispatchPendingMessages();
        EXPECT_TRUE (popup.isVisible()) << "OK does nothing without content";

        // If this press closed the popup, a click on OK would end it before the content was
        // checked.
        popup.mouseDown (modalPopupTests::pressOn (popup.okButton));
        EXPECT_TRUE (popup.isVisible()) << "a press on a control inside does not close it";

        w.close (popup);
        kobu::test::dispatchPendingMessages();
        EXPECT_FALSE (popup.isVisible()) << w.how;
        EXPECT_EQ (f.dialog->getCurrentModal(), &popup) << "a closed popup is kept until the next page";

        // The kept popup still takes Escape: the marking goes and the key goes no further. The
        // marking lays out the page's containers up to the body again: the popup stays closed.
        f.dialog->setCurrentErrorPage (f.dialog->currentPage.get());
        // The assertion makes sure that a marking exists, since the null after Escape would
        // otherwise prove nothing.
        ASSERT_EQ (f.dialog->getCurrentErrorPage(), f.dialog->currentPage.get());
        EXPECT_FALSE (popup.isVisible()) << w.how << ", then a marking on the page";
        EXPECT_TRUE (f.dialog->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey))) << w.how;
        EXPECT_EQ (f.dialog->getCurrentErrorPage(), nullptr) << w.how;
        EXPECT_FALSE (popup.isVisible());
    }

    // The kept popup is what took Escape in the loop; with it deleted the same key comes back
    // unhandled.
    f.dialog->currentModal.reset();
    EXPECT_FALSE (f.dialog->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey))) << "without a popup Escape is not handled";

    f.dialog->navigate (true);
    EXPECT_EQ (f.dialog->getCurrentModal(), nullptr);
}

TEST (MultipageModalPopup, IsAnItemOfTheBodyOverTheWholeDialog)
{
    modalPopupTests::PopupFixture f;
    auto& body = f.dialog->body;
    // This is a copy, as getChildren() returns a reference to the live list, which would change
    // with the popup.
    const auto childrenBefore = body.getChildren();

    auto& popup = f.showInputPopup();
    EXPECT_EQ (popup.getParentComponent(), &body);
    EXPECT_TRUE (popup.isVisible());

    // Where the parts lay when the popup was a child of the dialog itself, in the dialog's
    // coordinates: at 800 x 600, and after the dialog grew to 900 x 700.
    auto expectBounds = [&f, &popup] (const juce::String& size, const std::vector<std::pair<juce::Component*, juce::Rectangle<int>>>& expected)
    {
        for (const auto& [c, bounds] : expected)
            EXPECT_EQ (f.dialog->getLocalArea (c, c->getLocalBounds()), bounds) << size << " " << c->getName()
                                                                                  << " " << simple_css::getClassSelectorsFromComponent (c)[0].toString();
        EXPECT_EQ (f.dialog->getLocalArea (&popup, popup.getLocalBounds()), f.dialog->getLocalBounds()) << size;
    };

    // At 800 x 600 the content starts 110 from the left and ends at 690, so it is 800 - 2 * 110 =
    // 580 wide; it runs from 140 to 430, and the row of buttons takes the next 30 up to 460, which
    // is 140 above the lower edge. Cancel ends with the row: 594 + 96 = 690. At 900 x 700 the
    // extra 100 pixels go to the content, now 680 x 390, and the row moves down by 100.
    expectBounds ("800 x 600", { { &popup.panel, { 0, 0, 800, 600 } }, { &popup.contentViewport, { 110, 140, 580, 290 } },
                                 { &popup.bottom, { 110, 430, 580, 30 } }, { &popup.okButton, { 110, 430, 96, 30 } },
                                 { &popup.cancelButton, { 594, 430, 96, 30 } } });
    f.dialog->setSize (900, 700);
    expectBounds ("900 x 700", { { &popup.panel, { 0, 0, 900, 700 } }, { &popup.contentViewport, { 110, 140, 680, 390 } },
                                 { &popup.bottom, { 110, 530, 680, 30 } }, { &popup.okButton, { 110, 530, 96, 30 } },
                                 { &popup.cancelButton, { 694, 530, 96, 30 } } });

    // It lies in front of the header, the content and the footer, which keep their places.
    EXPECT_EQ (body.getChildren().getLast(), &popup);
    EXPECT_EQ (f.dialog->footer.getBottom(), 700);

    // A popup that is replaced, or deleted with the page, leaves the body's items as they were.
    f.showInputPopup();
    // From here on "popup" names the replaced one, so the dialog is asked for the current one. The
    // expected list is the earlier children plus a single popup at the end, so both a leftover
    // popup and a changed order would fail.
    auto childrenWithPopup = childrenBefore;
    childrenWithPopup.add (f.dialog->getCurrentModal());
    EXPECT_EQ (body.getChildren(), childrenWithPopup) << "one popup at a time";
    EXPECT_TRUE (modalPopupTests::keepsEntriesOnlyForChildren (body));

    // The first page is an empty list, so navigation passes its checks and the page change removes
    // the popup.
    f.dialog->navigate (true);
    ASSERT_EQ (f.dialog->getCurrentModal(), nullptr);
    EXPECT_EQ (body.getChildren(), childrenBefore);
    EXPECT_TRUE (modalPopupTests::keepsEntriesOnlyForChildren (body)) << "after the next page";

    f.dialog->showModalPopup (nullptr);
    // Deleting the popup without a page change has to clear the body's entries as well, so the
    // clean-up cannot rest on navigation.
    f.dialog->currentModal.reset();
    EXPECT_EQ (body.getChildren(), childrenBefore);
    EXPECT_TRUE (modalPopupTests::keepsEntriesOnlyForChildren (body)) << "after a plain delete";
}

TEST (MultipageModalPopup, RulesForWhatLiesInsideTheBodyReachIt)
{
    using Fixture = modalPopupTests::ConfirmationFixture;

    const struct
    {
        const char* style;
        std::function<void (Fixture&, Dialog::ModalPopup&)> check;
    } cases[] =
    {
        { "body .modal-popup { border: 4px solid #ff0000; }", [] (Fixture& f, Dialog::ModalPopup&)
          {
              // The panel's border lies just inside its margin of 90 pixels.
              const auto image = kobu::test::paintIntoImage (*f.dialog);
              // The 4 pixel border starts at x = 90, so 91 lies on it and 86 lies in the margin;
              // the point at y = 122 shows the same for the upper edge.
              EXPECT_EQ (image.getPixelAt (91, 300).getARGB(), 0xffff0000u);
              EXPECT_EQ (image.getPixelAt (400, 122).getARGB(), 0xffff0000u);
              EXPECT_NE (image.getPixelAt (86, 300).getARGB(), 0xffff0000u) << "the margin stays clear";
          } },
        { "body .modal-bg { padding: 10px; }", [] (Fixture&, Dialog::ModalPopup& popup)
          {
              EXPECT_EQ (popup.panel.getBounds(), popup.getLocalBounds().reduced (10));
          } },
        { "body { color: #00ff00; }", [] (Fixture& f, Dialog::ModalPopup&)
          {
              // The message takes its colour from the body, as the text of a page does.
              const auto image = kobu::test::paintIntoImage (*f.dialog);
              // Anti-aliased strokes need not reach the full colour at a given pixel, so the
              // brightest value over the area where the text starts counts. White text would push
              // red up together with green and fail the second check; the panel's grey of 0x16
              // stays below both limits.
              int brightestGreen = 0, brightestRed = 0;

              for (int y = 140; y < 180; ++y)
                  for (int x = 110; x < 400; ++x)
                  {
                      brightestGreen = juce::jmax (brightestGreen, (int) image.getPixelAt (x, y).getGreen());
                      brightestRed = juce::jmax (brightestRed, (int) image.getPixelAt (x, y).getRed());
                  }

              EXPECT_GT (brightestGreen, 0xc0);
              EXPECT_LT (brightestRed, 0x40);
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.style);
        Fixture f (c.style);
        auto* popup = f.dialog->getCurrentModal();
        ASSERT_NE (popup, nullptr);
        EXPECT_EQ (popup->getParentComponent(), &f.dialog->body);
        EXPECT_EQ (f.dialog->getLocalArea (popup, popup->getLocalBounds()), f.dialog->getLocalBounds());
        c.check (f, *popup);
    }
}

TEST (MultipageModalPopup, OkChecksTheContentAndReturnClicksOk)
{
    modalPopupTests::PopupFixture f;
    auto& popup = f.showInputPopup();
    auto* input = f.findInput();
    ASSERT_NE (input, nullptr);

    // The grey backdrop over the whole dialog, the dark panel inside its margins.
    const auto image = kobu::test::paintIntoImage (*f.dialog);
    EXPECT_EQ (image.getPixelAt (20, 300).getRed(), image.getPixelAt (780, 300).getRed());
    EXPECT_GT (image.getPixelAt (20, 300).getRed(), 0x60);
    EXPECT_EQ (image.getPixelAt (400, 300).getARGB(), 0xff161616u);

    popup.okButton.triggerClick();
    kobu::test::dispatchPendingMessages();
    EXPECT_TRUE (popup.isVisible()) << "an empty required input keeps it open";
    EXPECT_EQ (f.dialog->getCurrentErrorPage(), input);
    EXPECT_TRUE (simple_css::getClassSelectorsFromComponent (input).contains (simple_css::Selector (".error")));

    // With true the editor announces the change as it does for typed text, so that the value can
    // reach the state and the check can pass.
    input->getEditor().setText ("Ann", true);
    // The key goes to the dialog, which has to hand it to the open popup instead of pressing Next.
    // The click on OK is posted, so the popup closes only in the dispatch below.
    EXPECT_TRUE (f.dialog->keyPressed (juce::KeyPress (juce::KeyPress::returnKey))) << "the open popup takes Return";
    EXPECT_TRUE (popup.isVisible()) << "Return clicks OK asynchronously";
    kobu::test::dispatchPendingMessages();

    EXPECT_FALSE (popup.isVisible());
    EXPECT_EQ (f.dialog->getCurrentErrorPage(), nullptr);
    EXPECT_EQ (f.state->getGlobalProperty ("name").toString(), "Ann");
    EXPECT_EQ (f.state->currentPageIndex, 0) << "Return went to the popup, not to Next";
}

TEST (MultipageModalPopup, APopupWithItsOwnValueObject)
{
    modalPopupTests::PopupFixture f;
    // The var shares ownership of the object, and copies of the var refer to the same object. So
    // what the popup writes can be read through popupState without asking the popup.
    auto* own = new juce::DynamicObject();
    own->setProperty ("name", "Bo");
    const juce::var popupState (own);

    f.showInputPopup (popupState);
    auto* input = f.findInput();
    ASSERT_NE (input, nullptr);
    EXPECT_EQ (input->getEditor().getText(), "Bo") << "the input shows the popup's value";

    input->getEditor().setText ("Cy", true);
    // The editor's change notification is posted, so the new value is there only after the
    // dispatch.
    kobu::test::dispatchPendingMessages();
    EXPECT_EQ (popupState["name"].toString(), "Cy");
    EXPECT_FALSE (f.state->globalState.hasProperty ("name")) << "the dialog's values stay as they were";

    f.dialog->getCurrentModal()->onOk();
    EXPECT_FALSE (f.dialog->getCurrentModal()->isVisible());
}

TEST (MultipageModalPopup, CancelAsksBeforeTheDialogCloses)
{
    const auto description = juce::JSON::parse (R"({"LayoutData": {"CloseMessage": "Really leave?"}})");
    State::Ptr state (new State (description));

    // The state calls "onFinish" once more when it shuts down, after the dialog has gone: what
    // its callback writes to lives as long as the state.
    juce::Array<juce::var> finishedWith;

    {
        Dialog dialog (description, *state);
        dialog.loadStyleFromLayoutData();
        dialog.refreshCurrentPage();

        int finishes = 0;
        // The counter may live in the inner scope, as the callback that refers to it belongs to
        // the dialog and goes with it.
        dialog.finishCallback = [&] { ++finishes; };
        state->bindCallback ("onFinish", [&] (const juce::var::NativeFunctionArgs& a) { finishedWith.add (a.arguments[0]); return juce::var(); });

        dialog.cancelButton.triggerClick();
        kobu::test::dispatchPendingMessages();
        auto* popup = dialog.getCurrentModal();
        ASSERT_NE (popup, nullptr);
        ASSERT_NE (popup->content, nullptr);

        juce::String shownText;
        callRecursive<Dialog::PageBase> (popup, [&] (Dialog::PageBase* p)
        {
            if (p->infoObject["Type"].toString() == "MarkdownText")
                shownText = p->infoObject["Text"].toString();

            // Returning false keeps the walk going through the remaining elements, so the text is
            // found wherever it lies in the content.
            return false;
        });
        EXPECT_EQ (shownText, "Really leave?");

        popup->cancelButton.triggerClick();
        // Running the loop for 50 ms instead of only dispatching what is pending gives a delayed
        // finish time to show up; the count of 0 would mean little without the wait.
        kobu::test::runMessageLoopFor (50);
        EXPECT_FALSE (popup->isVisible());
        EXPECT_EQ (finishes, 0) << "the popup's Cancel keeps the dialog open";
        EXPECT_TRUE (finishedWith.isEmpty());

        dialog.cancelButton.triggerClick();
        kobu::test::dispatchPendingMessages();
        ASSERT_NE (dialog.getCurrentModal(), nullptr);
        dialog.getCurrentModal()->okButton.triggerClick();
        ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the finish callback", [&] { return finishes == 1; }));
        EXPECT_EQ (finishedWith, juce::Array<juce::var> ({ juce::var (false) }));
    }

    state->shutDown();
}

TEST (MultipageModalPopup, ItsElementsDoNotFollowTheEditMode)
{
    // Records each mode it is told of, so that an element on the page and one in a popup can be
    // compared.
    struct EditModeElement : public Dialog::PageBase
    {
        static juce::Identifier getStaticId()                { return "EditModeElement"; }
        EditModeElement (Dialog& d, int w, const juce::var& info) : Dialog::PageBase (d, w, info) {}
        void postInit() override                             { init(); }
        void editModeChanged (bool on) override             { heard.add (on); }
        juce::Result checkGlobalState (juce::var) override   { return juce::Result::ok(); }
        juce::Array<bool> heard;
    };

    modalPopupTests::PopupFixture f;
    auto& d = *f.dialog;

    // The test owns this element and only lends it to the page: addAndMakeVisible() with a
    // reference takes no ownership.
    std::unique_ptr<Dialog::PageBase> onPage (Dialog::PageInfo::createInfo<EditModeElement>()->create (d, 100));
    d.currentPage->addAndMakeVisible (*onPage);
    onPage->postInit();

    d.showModalPopup (Dialog::PageInfo::createInfo<EditModeElement>());
    EditModeElement* inPopup = nullptr;
    callRecursive<EditModeElement> (d.getCurrentModal(), [&] (EditModeElement* e) { inPopup = e; return true; });
    ASSERT_NE (inPopup, nullptr);

    d.editModeBroadcaster.sendMessage (juce::sendNotificationSync, true);

    EXPECT_EQ (dynamic_cast<EditModeElement&> (*onPage).heard, juce::Array<bool> ({ false, true })) << "the current mode first, then the change";
    // The empty list shows that this element did not even get the current mode at the start,
    // unlike the one on the page.
    EXPECT_TRUE (inPopup->heard.isEmpty());
    // Deleted while the dialog it refers to still exists; a component takes itself off its parent
    // when it is destroyed.
    onPage.reset();
}

} // namespace kobu::multipage::test
