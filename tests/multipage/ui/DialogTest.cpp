// The dialog component: its defaults, page navigation with checks and jobs, finishing and
// cancelling, the element base (values, undo, classes), the registry and the layout, text and
// text-input elements.

#include "multipage/factory/ui/Branch.h"
#include "multipage/factory/ui/List.h"
#include "multipage/factory/ui/MarkdownText.h"
#include "multipage/factory/ui/TextInput.h"
#include "multipage/ui/Dialog.h"
#include "multipage/ui/DialogModalPopup.h"
#include "multipage/ui/DialogPageBase.h"
#include "multipage/ui/DialogPageInfo.h"
#include "multipage/ui/Factory.h"
#include "identifiers/SharedIdentifiers.h"
#include "support/MessageLoop.h"
#include "ui/css/ComponentSelectors.h"
#include "ui/css/StyleSheetLookAndFeel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace kobu::multipage::test
{

namespace
{
    /** A state and a dialog over one description, with the dialog's first page shown. */
    struct DialogFixture
    {
        // The description is parsed once and handed to both the state and the dialog. As a
        // juce::var refers to its object rather than copying it, a test can read f.description and
        // see what the dialog works on. With showPage false the test has to call
        // refreshCurrentPage() itself, after it has set up what must be there before the page is
        // built.
        explicit DialogFixture (const juce::String& json, bool showPage = true)
            : description (juce::JSON::parse (json)),
              state (new State (description)),
              dialog (std::make_unique<Dialog> (description, *state))
        {
            // The sheets come before the first page, so that the page is built and laid out with
            // its final style.
            dialog->loadStyleFromLayoutData();

            if (showPage)
                dialog->refreshCurrentPage();
        }

        ~DialogFixture()
        {
            // Locals that a test declares after the fixture are already gone here, and
            // finishCallback may refer to them. A state that shuts down posts that callback to the
            // dialogs it still has, so the dialog has to go first. It also holds a reference to
            // the state, which the state pointer keeps alive until the members are destroyed.
            dialog.reset();
            state->shutDown();
        }

        template <typename T>
        T* find (const juce::String& id)
        {
            // The result is null both when no element has the ID and when the element is of
            // another type, so a test checks the pointer before it uses it. The pointer is good
            // until the page is built again.
            return dynamic_cast<T*> (dialog->findPageBaseForID (id));
        }

        // The members are initialised in this order: the state reads the description, and the
        // dialog reads both.
        juce::var description;
        State::Ptr state;
        std::unique_ptr<Dialog> dialog;
    };

    // The class is given without its dot, which is added here because the component's selectors
    // are compared as whole selectors: "error" is looked up as ".error".
    bool hasClass (juce::Component* c, const juce::String& cls)
    {
        return simple_css::getClassSelectorsFromComponent (c).contains (simple_css::Selector ("." + cls));
    }

    /** A job that waits until the test lets it finish. */
    struct GateJob : public State::Job
    {
        using State::Job::Job;

        // Runs on the state's job thread and polls the gate every 2 ms. The second condition lets
        // the job end when the state stops its thread, so a test that gives up before opening the
        // gate does not leave the thread waiting. Both ways out return ok.
        juce::Result run() override
        {
            while (! open.load() && ! state.threadShouldExit())
                juce::Thread::sleep (2);

            return juce::Result::ok();
        }

        // Atomic because the test opens the gate on the message thread while the job thread reads
        // it.
        std::atomic<bool> open { false };
    };

    /** An element that holds the dialog on its page until its job has run. */
    struct BlockingElement : public Dialog::PageBase
    {
        static juce::Identifier getStaticId()   { return "BlockingElement"; }

        BlockingElement (Dialog& d, int w, const juce::var& info) : Dialog::PageBase (d, w, info) {}

        // The first call starts the job, and later calls find it in the member and just ask the
        // state whether it has finished. Without the null test each question would queue another
        // job and the page could not be left. The answer is true from the first call until the
        // gate is opened and the job has returned.
        bool blocksNavigation() override
        {
            if (job == nullptr)
            {
                job = new GateJob (rootDialog.getState(), infoObject);
                rootDialog.getState().addJob (job);
            }

            return ! rootDialog.getState().isFinished (job.get());
        }

        // The check of the values passes, so the job alone can hold the dialog on the page.
        juce::Result checkGlobalState (juce::var) override  { return juce::Result::ok(); }

        // The element shares ownership of the job, so the pointer given to isFinished() stays good
        // after the state has run it.
        State::Job::Ptr job;
    };
}

TEST (MultipageDialog, AnEmptyDescriptionGivesOneListPage)
{
    // Without "Children" and "LayoutData" everything checked below is a default. A missing list of
    // pages gives one empty page, unlike a list whose entries are all unknown, which gives none
    // (see PagesOfUnknownTypesOnlyFinish).
    DialogFixture f ("{}");
    auto& d = *f.dialog;

    EXPECT_EQ (d.getWidth(), 800);
    EXPECT_EQ (d.getHeight(), 600);
    ASSERT_EQ (d.getPageInfos().size(), 1);
    EXPECT_NE (dynamic_cast<factory::List*> (d.currentPage.get()), nullptr);
    ASSERT_EQ (d.header.textDisplays.size(), 2);
    EXPECT_EQ (d.header.textDisplays[0]->text, "Header");
    EXPECT_EQ (d.header.textDisplays[1]->text, "Subtitle");
    // The one page is the first and the last at once: the forward button already reads "Finish",
    // and there is nothing to go back to.
    EXPECT_EQ (d.nextButton.getButtonText(), "Finish");
    EXPECT_FALSE (d.prevButton.isVisible());
    EXPECT_FALSE (d.prevButton.isEnabled());
}

TEST (MultipageDialog, TheFooterSpacerPushesPreviousAndNextRightUnderAnySheet)
{
    // The spacer grows by its own default style, not only where the dialog's built-in sheet
    // says so: a sheet of the dialog's own that leaves ".spacer" out keeps the footer's order.
    DialogFixture f (R"({"Children": [{"Type": "List"}, {"Type": "List"}]})", false);
    // The fixture was told not to show the page, so the sheet is applied first and the refresh
    // then lays out the footer with it.
    auto& d = *f.dialog;
    ASSERT_TRUE (d.applyStyleSheetCode (".nav-button { width: 96px; height: 30px; }").wasOk());
    ASSERT_TRUE (d.refreshCurrentPage());

    // Three buttons at the sheet's 96 pixels take 288, so a footer wider than 400 has room left
    // that the spacer must take up. In a footer of just 288 pixels the positions below would also
    // hold with a spacer that does not grow.
    ASSERT_GT (d.footer.getWidth(), 400);
    EXPECT_EQ (d.cancelButton.getX(), 0);
    EXPECT_EQ (d.nextButton.getRight(), d.footer.getWidth());
    EXPECT_EQ (d.prevButton.getRight(), d.nextButton.getX());
}

TEST (MultipageDialog, NavigationThroughTwoPagesAndFinishing)
{
    // Of the three entries the middle one has no known type, so the list "second" becomes page 1,
    // not page 2: the page index counts the pages that were made, not the entries of the
    // description.
    DialogFixture f (R"({"Children": [{"Type": "List"}, {"Type": "Nonsense"}, {"Type": "List", "ID": "second"}]})");
    auto& d = *f.dialog;
    int finishes = 0;
    juce::var finishedWith;
    // Two notices of the end are told apart here: "onFinish" of the state gets the outcome as its
    // argument and runs inside navigate(), while the dialog's finishCallback has no argument and
    // comes later from the message loop.
    d.finishCallback = [&] { ++finishes; };
    f.state->bindCallback ("onFinish", [&] (const juce::var::NativeFunctionArgs& a) { finishedWith = a.arguments[0]; return juce::var(); });

    ASSERT_EQ (d.getPageInfos().size(), 2) << "an unknown type is skipped";
    EXPECT_EQ (d.nextButton.getButtonText(), "Next");
    EXPECT_TRUE (d.prevButton.isVisible());
    EXPECT_FALSE (d.prevButton.isEnabled());

    // A JUCE button that is disabled drops a triggered click, so the button is enabled by hand to
    // let the click reach the dialog. The click is posted as a message and takes effect once the
    // pending messages are dispatched.
    d.prevButton.setEnabled (true);
    d.prevButton.triggerClick();
    kobu::test::dispatchPendingMessages();
    EXPECT_EQ (f.state->currentPageIndex, 0) << "back from the first page stays there";
    EXPECT_FALSE (d.prevButton.isEnabled());

    d.navigate (true);
    EXPECT_EQ (f.state->currentPageIndex, 1);
    EXPECT_EQ (d.nextButton.getButtonText(), "Finish");
    EXPECT_TRUE (d.prevButton.isEnabled());
    EXPECT_NE (d.findPageBaseForID ("second"), nullptr);

    // Going forward from the last page finishes the dialog instead of changing the page. The
    // argument true stands for a finish, where a cancelled dialog passes false.
    d.navigate (true);
    EXPECT_TRUE (finishedWith.isBool() && (bool) finishedWith);
    EXPECT_EQ (finishes, 0) << "the finish callback waits 600 ms";
    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the finish callback", [&] { return finishes == 1; }));

    d.nextButton.triggerClick();
    // The wait of 700 ms is longer than the delay of 600 ms before the finish callback, so a
    // second finish started by this click would have been counted by the time of the check.
    kobu::test::runMessageLoopFor (700);
    EXPECT_EQ (finishes, 1) << "a finished dialog ignores Next";
}

TEST (MultipageDialog, APopupThatThePageLoadCallbackOpensStays)
{
    // The old page's popup goes before "onPageLoad" runs: a popup that the callback opens for
    // the new page is shown over it.
    DialogFixture f (R"({"Children": [{"Type": "List"}, {"Type": "List"}]})");
    auto& d = *f.dialog;

    // The factory turns a description into the page info that showModalPopup() takes. The callback
    // below uses it by reference, so it has to live until the navigation is over.
    const Factory factory;
    d.showModalPopup (factory.create (juce::JSON::parse (R"({"Type": "List", "ID": "old"})")));
    ASSERT_NE (d.getCurrentModal(), nullptr);

    juce::Array<int> loaded;
    // The callback notes the page index it is given and opens its popup from inside the page
    // change. The order matters: if the dialog closed the open popup after the callback instead of
    // before it, "welcome" would go along with "old".
    f.state->bindCallback ("onPageLoad", [&] (const juce::var::NativeFunctionArgs& a)
    {
        loaded.add ((int) a.arguments[0]);
        d.showModalPopup (factory.create (juce::JSON::parse (R"({"Type": "List", "ID": "welcome"})")));
        return juce::var();
    });

    d.navigate (true);
    // One entry with the value 1 shows two things at once: the callback ran once for the
    // navigation, and it was told the index of the new page.
    EXPECT_EQ (loaded, juce::Array<int> ({ 1 }));
    ASSERT_NE (d.getCurrentModal(), nullptr) << "the callback's popup is kept";
    // The two lists exist in popups only, so this look-up by ID reaches into the open popup and
    // tells which of the two is shown.
    EXPECT_NE (d.findPageBaseForID ("welcome"), nullptr);
    EXPECT_EQ (d.findPageBaseForID ("old"), nullptr);
}

TEST (MultipageDialog, PagesOfUnknownTypesOnlyFinish)
{
    DialogFixture f (R"({"Children": [{"Type": "list"}, {"ID": "noType"}]})");
    EXPECT_EQ (f.dialog->getPageInfos().size(), 0) << "types are case-sensitive; a page without one is skipped";
    // With no page to build the refresh reports false and leaves currentPage null, so code that
    // uses currentPage has to be ready for null.
    EXPECT_FALSE (f.dialog->refreshCurrentPage());
    EXPECT_EQ (f.dialog->currentPage, nullptr);

    bool finished = false;
    f.state->bindCallback ("onFinish", [&] (const juce::var::NativeFunctionArgs& a) { finished = (bool) a.arguments[0]; return juce::var(); });
    // Without a page there is nothing to check, and going forward finishes at once. The flag takes
    // the callback's argument, so it becomes true only if the callback ran and was given true.
    f.dialog->navigate (true);
    EXPECT_TRUE (finished);
}

TEST (MultipageDialog, CancelWithoutConfirmationReachesTheHost)
{
    DialogFixture f (R"({"LayoutData": {"ConfirmClose": false}})");
    int finishes = 0;
    juce::var finishedWith;
    f.dialog->finishCallback = [&] { ++finishes; };
    f.state->bindCallback ("onFinish", [&] (const juce::var::NativeFunctionArgs& a) { finishedWith = a.arguments[0]; return juce::var(); });

    f.dialog->cancelButton.triggerClick();
    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the finish callback", [&] { return finishes == 1; }));
    // The type is looked at first because an unset var also converts to false: without this check
    // the next one would pass even if "onFinish" had not run.
    EXPECT_TRUE (finishedWith.isBool());
    EXPECT_FALSE ((bool) finishedWith);
}

// Two pages: the first asks for a name that must not be empty, the second is empty.
constexpr const char* requiredNameThenEmptyPage = R"({"Children": [{"Type": "List", "Children": [
                                                       {"Type": "TextInput", "ID": "name", "Text": "Name", "Required": true}]},
                                                     {"Type": "List"}]})";

TEST (MultipageDialog, AFailedCheckKeepsThePageAndMarksTheElement)
{
    DialogFixture f (requiredNameThenEmptyPage);
    auto& d = *f.dialog;
    auto* input = f.find<factory::TextInput> ("name");
    ASSERT_NE (input, nullptr);

    // The required name is empty, so the check fails. The dialog stays on page 0, remembers the
    // element as the current error page, puts the message into its help text and gives it the
    // "error" class that a sheet can style.
    d.navigate (true);
    EXPECT_EQ (f.state->currentPageIndex, 0);
    EXPECT_EQ (d.getCurrentErrorPage(), input);
    EXPECT_EQ (input->getModalHelpText(), "Name must not be empty");
    EXPECT_TRUE (hasClass (input, "error"));

    // The second argument asks the editor to tell its listeners, which it does by a posted
    // message. Until that is dispatched the state does not have the new text, and the check would
    // still see an empty name.
    input->getEditor().setText ("   ", true);
    kobu::test::dispatchPendingMessages();
    d.navigate (true);
    EXPECT_EQ (f.state->currentPageIndex, 1) << "blanks are a value";
    // The stored value keeps its three blanks, so neither the check nor the store trims the text.
    EXPECT_EQ (f.state->getGlobalProperty ("name").toString(), "   ");
}

TEST (MultipageDialog, KeysCheckThePageOrGoToNextOnlyWhereTheyMayAct)
{
    // F5 checks the page (marking what fails) whether or not a popup is open over it; Return
    // clicks an enabled "Next" of a dialog without a popup; any other key is left to others.
    const struct
    {
        // Each row gives the key, the situation and what is expected: whether keyPressed() reports
        // the key as used, whether the name input gets marked, and the page index afterwards. An
        // unused key must return false, as JUCE then offers it to the parent components.
        const char* what;
        juce::KeyPress key;
        bool withPopup, nextEnabled, handled, marksInput;
        int pageAfterwards;
    } cases[] = {
        { "F5",                      juce::KeyPress (juce::KeyPress::F5Key), false, true, true, true, 0 },
        { "F5 under an open popup",  juce::KeyPress (juce::KeyPress::F5Key), true, true, true, true, 0 },
        { "Return, Next disabled",   juce::KeyPress (juce::KeyPress::returnKey), false, false, false, false, 0 },
        { "a letter",                juce::KeyPress ('a'), false, true, false, false, 0 },
        { "a letter under a popup",  juce::KeyPress ('a'), true, true, false, false, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each case gets a dialog of its own, because a mark left by F5 would otherwise still be
        // there in the rows that expect none.
        DialogFixture f (requiredNameThenEmptyPage);
        auto& d = *f.dialog;
        auto* input = f.find<factory::TextInput> ("name");
        ASSERT_NE (input, nullptr);

        // A null info opens a popup without an element in it. It still counts as the current
        // modal, which is what the key handling has to deal with.
        if (c.withPopup)
            d.showModalPopup (nullptr);

        d.nextButton.setEnabled (c.nextEnabled);

        EXPECT_EQ (d.keyPressed (c.key), c.handled);
        // A click triggered by the key would still be waiting in the message queue. It is
        // delivered here, so that the page index below shows its effect.
        kobu::test::dispatchPendingMessages();

        EXPECT_EQ (d.getCurrentErrorPage() == input, c.marksInput);
        EXPECT_EQ (hasClass (input, "error"), c.marksInput);
        EXPECT_EQ (f.state->currentPageIndex, c.pageAfterwards);

        if (c.withPopup)
        {
            EXPECT_TRUE (d.getCurrentModal() != nullptr && d.getCurrentModal()->isVisible()) << "the popup stays open";
        }
    }
}

TEST (MultipageDialog, NextWaitsForTheJobsOfThePage)
{
    // A registry of its own is not needed: the page info is made in code.
    DialogFixture f (R"({"Children": [{"Type": "List"}, {"Type": "List"}]})", false);
    // The page is built by the explicit refresh below. The page info is used for its data object
    // alone, which the element's constructor needs; the test makes the element itself.
    auto& d = *f.dialog;
    auto info = Dialog::PageInfo::createInfo<BlockingElement>();
    d.refreshCurrentPage();

    auto* element = new BlockingElement (d, 100, info->data);
    // The element is added to the page that is already built, both to its flex layout and as a
    // visible child. It is not part of the description, so building the page again would not bring
    // it back.
    d.currentPage->addFlexItem (*element);
    d.currentPage->addAndMakeVisible (element);
    // addAndMakeVisible() does not take ownership of the element. It outlives the page, which is
    // replaced when the dialog moves on, and being declared after the fixture it is deleted before
    // the dialog it refers to.
    std::unique_ptr<BlockingElement> owner (element);

    // This call asks the element, which starts its job and answers that it blocks. The dialog
    // notes in navigateWhenDone that it still has to move on and disables both buttons until then.
    d.navigate (true);
    ASSERT_NE (element->job, nullptr);
    EXPECT_EQ (f.state->currentPageIndex, 0);
    EXPECT_FALSE (d.nextButton.isEnabled());
    EXPECT_FALSE (d.prevButton.isEnabled());
    EXPECT_TRUE (f.state->navigateWhenDone.load());

    // The test does not navigate a second time: the end of the job makes the dialog do it. That
    // step needs the message loop, so the page is waited for rather than checked at once.
    dynamic_cast<GateJob&> (*element->job).open = true;
    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the dialog to move on", [&] { return f.state->currentPageIndex == 1; }));
    EXPECT_TRUE (d.nextButton.isEnabled());
    // Page 1 is the second page, so going back is possible as well; on the first page this button
    // would have stayed disabled.
    EXPECT_TRUE (d.prevButton.isEnabled());
}

TEST (MultipageDialog, ValuesAreWrittenOnceAndCanBeUndone)
{
    DialogFixture f (R"({"Children": [{"Type": "List", "Children": [
                           {"Type": "TextInput", "ID": "name", "Value": "Joe"}]}]})");
    // The broadcaster takes an object together with a function. The macro lets weak references to
    // the recorder be made, which turn null when it is destroyed; as a local declared after the
    // fixture it goes before the state does.
    struct Recorder
    {
        juce::StringArray lines;
        JUCE_DECLARE_WEAK_REFERENCEABLE (Recorder)
    } recorder;

    // Building the page has already written the element's "Value" to the state, as there was no
    // value for this ID. The listener joins after that, so this first write is not among the
    // recorded lines.
    EXPECT_EQ (f.state->getGlobalProperty ("name").toString(), "Joe");

    f.state->eventBroadcaster.addListener (recorder, [] (Recorder& r, MessageType t, const juce::String& text)
    {
        if (t == MessageType::ValueChange)
            r.lines.add (text);
    }, false);

    auto* input = f.find<factory::TextInput> ("name");
    ASSERT_NE (input, nullptr);
    // The same text is written twice and one line is expected. The write goes through the dialog's
    // undo manager, so the single undo() further down brings back "Joe".
    input->writeState ("Ann");
    input->writeState ("Ann");
    EXPECT_EQ (recorder.lines, juce::StringArray ({ "state.name = \"Ann\"" })) << "an equal value sends nothing";

    f.dialog->getUndoManager().undo();
    EXPECT_EQ (f.state->getGlobalProperty ("name").toString(), "Joe");

    // Built again while the state holds a value: the stored value wins over "Value".
    f.state->setGlobalProperty ("name", "Ann");
    f.dialog->refreshCurrentPage();
    // The refresh has built new elements, so the earlier pointer no longer points to a live one
    // and has to be looked up again.
    input = f.find<factory::TextInput> ("name");
    ASSERT_NE (input, nullptr);
    EXPECT_EQ (input->getEditor().getText(), "Ann");

    // Writing an empty var takes the property out of the state, so "no value" is told apart from a
    // stored empty one.
    input->writeState ({});
    EXPECT_FALSE (f.state->globalState.hasProperty ("name"));
}

TEST (MultipageDialog, ClassListsAndInvisibleWrappers)
{
    // The class list has extra blanks around and between its names, and just one name has a dot.
    // Both forms must give plain selectors, so "  first   .second " becomes ".first" and ".second"
    // in that order, with no empty entry.
    DialogFixture f (R"({"Children": [{"Type": "List", "Children": [
                           {"Type": "List", "ID": "inner", "Class": "  first   .second "},
                           {"Type": "SimpleText", "ID": "caption", "Class": "big", "Text": "Hi"}]}]})");
    auto* inner = f.find<factory::List> ("inner");
    ASSERT_NE (inner, nullptr);
    const auto classes = simple_css::getClassSelectorsFromComponent (inner);
    ASSERT_EQ (classes.size(), 2);
    EXPECT_EQ (classes[0].toString(), ".first");
    EXPECT_EQ (classes[1].toString(), ".second");

    // The text's id and class style the text display, not the wrapper around it.
    auto* caption = f.dialog->findPageBaseForID ("caption");
    ASSERT_NE (caption, nullptr);
    ASSERT_GT (caption->getNumChildComponents(), 0);
    auto* display = caption->getChildComponent (0);
    // A wrapper that is invisible to the style sheets passes its ID and classes on to its content.
    // A rule for ".big" then applies once, to the text, and not a second time to the component
    // around it.
    EXPECT_TRUE (caption->isInvisibleWrapper);
    EXPECT_TRUE (hasClass (display, "big"));
    EXPECT_FALSE (hasClass (caption, "big"));
    EXPECT_EQ (simple_css::getIdSelectorFromComponent (display).toString(), "#caption");
}

TEST (MultipageDialog, BranchKeepsTheChildOfItsStateValue)
{
    // The value under the branch's own ID is the index of the child to build, and a missing value
    // counts as 0. With three children the valid range is 0 to 2, so -1 and 3 lie just outside it
    // on either side.
    const struct { const char* globalState; int shown; bool fails; } cases[] =
    {
        { "{}", 0, false },
        { R"({"pick": 1})", 1, false },
        { R"({"pick": -1})", -1, true },
        { R"({"pick": 3})", -1, true },
    };

    for (const auto& c : cases)
    {
        DialogFixture f (juce::String (R"({"GlobalState": )") + c.globalState + R"(, "Children": [{"Type": "Branch", "ID": "pick", "Children": [
                               {"Type": "SimpleText", "ID": "t0"}, {"Type": "SimpleText", "ID": "t1"}, {"Type": "SimpleText", "ID": "t2"}]}]})");
        // The branch is the page itself, not an element inside a list, so it is found as
        // currentPage.
        auto* branch = dynamic_cast<factory::Branch*> (f.dialog->currentPage.get());
        ASSERT_NE (branch, nullptr);

        if (c.shown >= 0)
        {
            // Just the chosen child is built: for a "pick" of 1 the array holds one element, whose
            // ID is "t1".
            ASSERT_EQ (branch->children.size(), 1) << c.globalState;
            EXPECT_EQ (branch->children[0]->infoObject["ID"].toString(), "t" + juce::String (c.shown));
        }
        else
        {
            EXPECT_TRUE (branch->children.isEmpty()) << c.globalState;
        }

        // The check is called directly, without navigate(). An index without a child must not pass
        // as an empty page, so it fails with a message of its own.
        const auto r = branch->check (f.state->globalState);
        EXPECT_EQ (r.failed(), c.fails) << c.globalState;

        if (c.fails)
        {
            EXPECT_EQ (r.getErrorMessage(), "No branch selected");
        }
    }
}

TEST (MultipageDialog, ContainersWithChildStateAndVisibility)
{
    // "UseChildState" makes the column read and write its children's values in the object stored
    // under its own ID. The path thus lands in audio.path, beside the "kept" entry that was there
    // before, and not at the top of the global state.
    DialogFixture f (R"({"GlobalState": {"audio": {"kept": 1}}, "Children": [{"Type": "List", "Children": [
                           {"Type": "Column", "ID": "audio", "UseChildState": true, "Children": [
                               {"Type": "TextInput", "ID": "path", "Value": "/x"}]},
                           {"Type": "SimpleText", "ID": "gone", "Visibility": "Hidden"},
                           {"Type": "SimpleText", "ID": "gap", "Visibility": "Placeholder"},
                           {"Type": "List", "ID": "empty"}]}]})");

    const auto audio = f.state->getGlobalProperty ("audio");
    EXPECT_EQ ((int) audio["kept"], 1) << "the existing sub-object is used";
    EXPECT_EQ (audio["path"].toString(), "/x");
    EXPECT_FALSE (f.state->globalState.hasProperty ("path"));

    auto* list = dynamic_cast<factory::List*> (f.dialog->currentPage.get());
    ASSERT_NE (list, nullptr);
    auto* gone = f.dialog->findPageBaseForID ("gone");
    auto* gap = f.dialog->findPageBaseForID ("gap");
    ASSERT_TRUE (gone != nullptr && gap != nullptr);
    // The layout flags belong to the parent and are looked up by the child component. "Hidden"
    // takes the element out of the layout, while "Placeholder" keeps its room although it is not
    // seen. Both elements still exist and can be found by ID.
    EXPECT_TRUE (list->childInfo[gone].forceHide);
    EXPECT_FALSE (list->childInfo[gone].includeWhenHidden);
    EXPECT_TRUE (list->childInfo[gap].includeWhenHidden);

    auto* empty = f.dialog->findPageBaseForID ("empty");
    ASSERT_NE (empty, nullptr);
    // The description had no "Children" for this list; the element adds the empty array to its own
    // info object when it is built.
    EXPECT_TRUE (empty->infoObject["Children"].isArray()) << "an empty container exports \"Children\": []";
}

TEST (MultipageDialog, AWrappedElementWithHelpStillShowsItsContent)
{
    // Elements that hand their styles to their content lay out that content in their area; a
    // help button made first must neither take its place nor be left without an area: it
    // lies last, 32 by 24 pixels, and a click on it shows the help.
    struct Case { const char* element; const char* contentClass; };
    // The class is compared as a part of the type name, because typeid gives names whose exact
    // form depends on the compiler.
    const Case cases[] = {
        { R"({"Type": "SimpleText", "ID": "t", "Text": "Hello", "Help": "More"})", "SimpleTextDisplay" },
        { R"({"Type": "TextInput", "ID": "t", "NoLabel": true, "Help": "More"})", "TextEditor" },
        { R"({"Type": "Table", "ID": "t", "Columns": "name:Name", "Help": "More"})", "TableListBox" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.element);
        DialogFixture f (juce::String (R"({"Children": [{"Type": "List", "Children": [)") + c.element + "]}]}");
        auto* element = f.dialog->findPageBaseForID ("t");
        ASSERT_NE (element, nullptr);
        ASSERT_NE (element->helpButton, nullptr);
        // The bounds are set by hand, so the expected areas follow from 300 by 40: the button
        // takes 32 pixels at the right, starting at 300 - 32 = 268, and the content gets the 268
        // pixels before it at the full height of 40.
        element->setBounds (0, 0, 300, 40);

        // Code that styles or lays out a wrapper's content takes the first child, so the content
        // has to be at index 0 even when there is a help button.
        auto* content = element->getChildComponent (0);
        ASSERT_NE (content, nullptr);
        EXPECT_NE (content, element->helpButton.get());
        EXPECT_TRUE (juce::String (typeid (*content).name()).contains (c.contentClass)) << typeid (*content).name();
        EXPECT_EQ (content->getProperties()["id"].toString(), "t") << "the element's ID styles its content";

        EXPECT_EQ (element->helpButton->getBounds(), juce::Rectangle<int> (268, 0, 32, 24)) << "the help button lies last";
        EXPECT_EQ (content->getBounds(), juce::Rectangle<int> (0, 0, 268, 40)) << "the content fills the rest";

        // The centre of the button is (284, 12). The look-up there returns the topmost component
        // at that point, so it would find the content if that reached over the button.
        const auto onHelp = element->helpButton->getBounds().getCentre();
        EXPECT_EQ (element->getComponentAt (onHelp), element->helpButton.get()) << "the help button takes the click";
        element->helpButton->triggerClick();
        kobu::test::dispatchPendingMessages();
        EXPECT_EQ (element->getModalHelpText(), "More");
    }
}

TEST (MultipageDialog, AFoldedListHidesItsElementsButNeverItsFoldButton)
{
    // A list with help has its help button ahead of the fold button among its children.
    for (const juce::String help : { "", "Explains the options" })
    {
        // The list starts folded, with a single element inside. In the round with a help text the
        // fold button is not the first child any more, so sparing the first child from being
        // hidden would spare the wrong one.
        DialogFixture f (R"({"Children": [{"Type": "List", "Children": [
                               {"Type": "List", "ID": "more", "Foldable": true, "Folded": true, "Text": "More",
                                "Help": ")" + help + R"(", "Children": [
                                   {"Type": "SimpleText", "ID": "inside", "Text": "Options"}]}]}]})");

        auto* list = f.find<factory::List> ("more");
        auto* inside = f.dialog->findPageBaseForID ("inside");
        ASSERT_TRUE (list != nullptr && list->foldButton != nullptr && inside != nullptr) << help;
        auto* fold = list->foldButton.get();

        EXPECT_FALSE (list->childInfo[fold].forceHide) << "the button that unfolds the list stays: " << help;
        EXPECT_TRUE (list->childInfo[inside].forceHide) << help;

        // The test of the pointer lets both rounds share the code, whether or not the list has a
        // help button.
        if (list->helpButton != nullptr)
        {
            EXPECT_FALSE (list->childInfo[list->helpButton.get()].forceHide) << "the list's help stays";
        }

        // The button's toggle state is on while the list is folded. The click turns it off, and
        // the list has to clear the flag of its elements while leaving that of the button alone.
        fold->triggerClick();
        kobu::test::dispatchPendingMessages();

        EXPECT_FALSE (fold->getToggleState()) << help;
        EXPECT_FALSE (list->childInfo[fold].forceHide) << help;
        EXPECT_FALSE (list->childInfo[inside].forceHide) << "a click unfolds the list: " << help;
    }
}
TEST (MultipageDialog, MarkdownTextExpandsStateVariables)
{
    // The length 12 covers the characters of the text without the terminating zero, which would
    // otherwise become part of the asset.
    juce::MemoryBlock readme ("# Read $user", 12);

    // Three cases share one page: variables inside a text, a text that is just a reference to an
    // asset, and a reference that matches nothing.
    DialogFixture f (R"({"GlobalState": {"user": "World"}, "Assets": [{"Type": 3, "ID": "readme", "Data": ")"
                     + readme.toBase64Encoding() + R"("}], "Children": [{"Type": "List", "Children": [
                           {"Type": "MarkdownText", "ID": "md", "Text": "Hello $user and $nobody"},
                           {"Type": "MarkdownText", "ID": "asset", "Text": "${readme}"},
                           {"Type": "MarkdownText", "ID": "missing", "Text": "${nothing}"}]}]})");
    auto* md = f.find<factory::MarkdownText> ("md");
    auto* asset = f.find<factory::MarkdownText> ("asset");
    auto* missing = f.find<factory::MarkdownText> ("missing");
    ASSERT_TRUE (md != nullptr && asset != nullptr && missing != nullptr);
    // A variable without a value becomes an empty text, so the blank before it stays at the end of
    // the line.
    EXPECT_EQ (md->getDisplayedText(), "Hello World and ");
    // The state does have a "user", yet the "$user" that came in with the asset is left alone: the
    // replaced text is not expanded a second time.
    EXPECT_EQ (asset->getDisplayedText(), "# Read $user") << "the asset's markdown is shown as it is";
    EXPECT_EQ (missing->getDisplayedText(), "${nothing}") << "a reference to no asset is shown as it is";
}

TEST (MultipageDialog, MarkdownTextTakesItsLookFromTheStyleSheet)
{
    // The look comes from three places at once: the ".markdown" rule for the text, the h2 rule for
    // headlines of that level, and the element's own "Style" for the padding and the background.
    DialogFixture f (R"({"LayoutData": {"Style": ".markdown { font-size: 15px; color: #ff0000; } h2 { font-size: 30px; color: #0000ff; }"},
                         "Children": [{"Type": "List", "Children": [
                           {"Type": "MarkdownText", "ID": "md", "Text": "## Head\n\nSome text", "Style": "padding: 10px; background-color: #00ff00;"}]}]})");
    auto* md = f.find<factory::MarkdownText> ("md");
    ASSERT_NE (md, nullptr);
    EXPECT_TRUE (hasClass (md, "markdown"));

    const auto& style = md->display.renderer.getStyleData();
    EXPECT_EQ (style.fontSize, 15.0f);
    EXPECT_EQ (style.textColour, juce::Colour (0xffff0000));
    EXPECT_EQ (style.bgColour, juce::Colour (0xff00ff00)) << "from the element's Style";
    EXPECT_EQ (style.headlineColour, juce::Colour (0xff0000ff)) << "the colour of the first headline rule";
    EXPECT_TRUE (style.useSpecialBoldFont);
    // Headline sizes are factors of the text size, so the 30 pixels of the h2 rule over 15 pixels
    // of text give 2.0. Index 0 belongs to h1, which has no rule and keeps the renderer's default.
    EXPECT_FLOAT_EQ (style.headlineFontSize[1], 2.0f);
    EXPECT_FLOAT_EQ (style.headlineFontSize[0], MarkdownLayout::StyleData().headlineFontSize[0]) << "no h1 rule";
    EXPECT_EQ (style.margins[0].elementType, (int) simple_css::ElementType::Headline2);
    EXPECT_FLOAT_EQ (style.margins[0].top, 24.4f);
    EXPECT_FLOAT_EQ (style.margins[0].bottom, 10.1f);
    // The entries are filled from the front for the headlines with a rule, so h2 takes entry 0. An
    // element type of 0 marks an entry that is not in use.
    EXPECT_EQ (style.margins[1].elementType, 0) << "only the headlines that have a rule";

    // The element's "Style" is the display's; the element keeps its own layout.
    auto sheet = f.dialog->css.getForComponent (&md->display);
    ASSERT_NE (sheet, nullptr);
    const juce::Rectangle<float> area (0.0f, 0.0f, 200.0f, 100.0f);
    // The padding of 10 pixels on all sides turns the area of 200 by 100 into 180 by 80 at (10,
    // 10).
    EXPECT_EQ (sheet->getArea (area, { "padding", {} }), area.reduced (10.0f));
    EXPECT_TRUE (simple_css::getInlineStyleText (md).isEmpty());
    EXPECT_EQ (md->getProperties()[simple_css::ComponentPropertyIds::style].toString(), "width: 100%; height: auto;");
}

// A markdown text is as tall as its text at the width it is laid out at, also after the dialog
// changes its width.
TEST (MultipageDialog, MarkdownTextFollowsTheWidthOfTheDialog)
{
    DialogFixture f (R"({"Children": [{"Type": "List", "Children": [
                           {"Type": "MarkdownText", "ID": "md", "Text": ")"
                     + juce::String::repeatedString ("Some words that wrap when the dialog is narrow. ", 12) + R"("}]}]})");
    auto* md = f.find<factory::MarkdownText> ("md");
    ASSERT_NE (md, nullptr);

    int heightAtWidth[2] = {};
    const int widths[2] = { 900, 400 };

    for (int i = 0; i < 2; ++i)
    {
        // The new size lays out the dialog within this call, with no page refresh in between, so
        // the text has to follow by layout alone.
        f.dialog->setSize (widths[i], 700);
        // The needed height is computed from the width the display really got, not from the
        // dialog's width, which also has to hold padding. One pixel of tolerance covers the
        // rounding to whole pixels.
        const auto needed = juce::roundToInt (md->display.getHeightForWidth ((float) md->display.getWidth()));
        heightAtWidth[i] = md->display.getHeight();
        EXPECT_NEAR (heightAtWidth[i], needed, 1) << "at a dialog width of " << widths[i];
    }

    // The checks in the loop would also pass if the display kept one width throughout; this one
    // makes sure that the text really wrapped differently.
    EXPECT_GT (heightAtWidth[1], heightAtWidth[0]) << "the narrower text has more lines";
}

TEST (MultipageDialog, TextInputArraysAndLabels)
{
    DialogFixture f (R"({"GlobalState": {"tags": ["x", "y"]}, "Children": [{"Type": "List", "Children": [
                           {"Type": "TextInput", "ID": "tags", "ParseArray": true, "Text": ""},
                           {"Type": "TextInput", "ID": "bare", "NoLabel": true, "Enabled": false}]}]})");
    auto* tags = f.find<factory::TextInput> ("tags");
    ASSERT_NE (tags, nullptr);
    // With "ParseArray" the editor shows the array's items as one text, joined by a comma and a
    // blank.
    EXPECT_EQ (tags->getEditor().getText(), "x, y");

    // The items are typed with and without a blank after the comma. Both must be stored trimmed:
    // "a, b,c" becomes an array of "a", "b" and "c", where an untrimmed split would give " b".
    tags->getEditor().setText ("a, b,c", true);
    kobu::test::dispatchPendingMessages();
    const auto stored = f.state->getGlobalProperty ("tags");
    ASSERT_TRUE (stored.isArray());
    ASSERT_EQ (stored.size(), 3);
    EXPECT_EQ (stored[1].toString(), "b");
    EXPECT_EQ (stored[2].toString(), "c");

    // The label exists even when its text is empty, and it is the first child; it is merely taken
    // out of the layout.
    auto* label = dynamic_cast<simple_css::FlexboxComponent::SimpleTextDisplay*> (tags->getChildComponent (0));
    ASSERT_NE (label, nullptr);
    EXPECT_TRUE (tags->childInfo[label].forceHide) << "an empty label takes no room";

    auto* bare = f.find<factory::TextInput> ("bare");
    ASSERT_NE (bare, nullptr);
    // Without a label the editor is all there is, so the element becomes a wrapper around it. The
    // "no-label" class then goes to the editor, where a sheet can match it.
    EXPECT_TRUE (bare->isInvisibleWrapper);
    EXPECT_TRUE (hasClass (&bare->getEditor(), "no-label"));
    EXPECT_FALSE (bare->getEditor().isEnabled());
    EXPECT_TRUE ((bool) f.find<factory::TextInput> ("tags")->infoObject["Enabled"]) << "a missing \"Enabled\" is written as true";
}

TEST (MultipageDialog, AMultiLineTextInputIsAsHighAsItsHeightAndAtLeast80Pixels)
{
    // The built-in sheet gives every input a fixed height; a multi-line editor fills its row
    // all the same, and without a label it keeps the element's own "Style" beside its height.
    const auto description = juce::JSON::parse (R"({"Children": [{"Type": "List", "Children": [
        {"Type": "TextInput", "ID": "name", "Text": "Name"},
        {"Type": "TextInput", "ID": "short", "Text": "Short", "Multiline": true, "Height": 50},
        {"Type": "TextInput", "ID": "plain", "Text": "Plain", "Multiline": true},
        {"Type": "TextInput", "ID": "tall", "Text": "Tall", "Multiline": true, "Height": 200},
        {"Type": "TextInput", "ID": "bare", "NoLabel": true, "Multiline": true, "Height": 50},
        {"Type": "TextInput", "ID": "styled", "NoLabel": true, "Multiline": true, "Height": 120, "Style": "width: 300px"}]}]})");

    State::Ptr state (new State (description));
    // The dialog sits in a parent component of a known size, so the rows get real widths and
    // heights. The parent is not put on the desktop, as the layout does not need a window of the
    // system.
    juce::Component window;
    window.setSize (900, 700);
    auto dialog = std::make_unique<Dialog> (description, *state);
    window.addAndMakeVisible (*dialog);
    dialog->setBounds (window.getLocalBounds());
    ASSERT_TRUE (dialog->loadStyleFromLayoutData().wasOk());
    dialog->refreshCurrentPage();
    kobu::test::dispatchPendingMessages();

    // A row height of -1 means that the row is not checked. The editor heights show the lower
    // limit: 50 and a missing "Height" both end at 80, while 120 and 200 are kept.
    const struct { const char* id; int rowHeight; int editorHeight; } cases[] =
    {
        { "name",   -1,  28 },     // a single-line input keeps the sheet's height
        { "short",  80,  80 },
        { "plain",  80,  80 },
        { "tall",   200, 200 },
        { "bare",   -1,  80 },
        { "styled", -1,  120 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        auto* input = dynamic_cast<factory::TextInput*> (dialog->findPageBaseForID (c.id));
        ASSERT_NE (input, nullptr);

        if (c.rowHeight > 0)
        {
            // With a label the row itself has to be as high as the editor, or the editor would be
            // cut off or reach into the next row.
            EXPECT_EQ (input->getHeight(), c.rowHeight);
        }

        EXPECT_EQ (input->getEditor().getHeight(), c.editorHeight);

        // A script's update sets the element up again: the editor's style stays as it was.
        const auto editorStyle = simple_css::getInlineStyleText (&input->getEditor());
        // It runs twice because a setup that appended its height to the style instead of setting
        // it would make the text longer with each run.
        input->postInit();
        input->postInit();
        EXPECT_EQ (simple_css::getInlineStyleText (&input->getEditor()), editorStyle);
    }

    auto* styled = dynamic_cast<factory::TextInput*> (dialog->findPageBaseForID ("styled"));
    EXPECT_EQ (styled->getEditor().getWidth(), 300) << "the element's \"Style\" still reaches the editor";

    // The editor keeps the height it was made with in its own style.
    auto* shortInput = dynamic_cast<factory::TextInput*> (dialog->findPageBaseForID ("short"));
    // The style still says 50 pixels, although the same editor was measured at 80 above: the lower
    // limit is applied on top of the height from the description and does not overwrite it.
    EXPECT_TRUE (shortInput->getEditor().getProperties()[simple_css::ComponentPropertyIds::style].toString().contains ("height:50px;"));

    dialog.reset();
    state->shutDown();
}

TEST (MultipageDialog, AMultiLineTextInputKeepsItsHeightAndItsStyleWhenTheStyleChanges)
{
    // The element's "Style" and the multi-line height go to the same component's inline
    // style (the row with a label, the editor without): each keeps the other, when the
    // element is set up and when a script changes the style afterwards.
    const auto description = juce::JSON::parse (R"({"Children": [{"Type": "List", "Children": [
        {"Type": "TextInput", "ID": "notes", "Text": "Notes", "Multiline": true, "Height": 150, "Style": "width: 400px"},
        {"Type": "TextInput", "ID": "bare", "NoLabel": true, "Multiline": true, "Height": 120, "Style": "width: 300px"}]}]})");

    State::Ptr state (new State (description));
    juce::Component window;
    window.setSize (900, 700);
    auto dialog = std::make_unique<Dialog> (description, *state);
    window.addAndMakeVisible (*dialog);
    dialog->setBounds (window.getLocalBounds());
    ASSERT_TRUE (dialog->loadStyleFromLayoutData().wasOk());
    dialog->refreshCurrentPage();
    kobu::test::dispatchPendingMessages();

    // The wrapped flag tells which component carries the style: the row for "notes", which has a
    // label, and the editor for "bare", which has none. The new widths differ from the old ones,
    // so a style that was not applied again shows up.
    const struct { const char* id; bool wrapped; int height; int width; int newWidth; } cases[] =
    {
        { "notes", false, 150, 400, 450 },
        { "bare",  true,  120, 300, 350 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        auto* input = dynamic_cast<factory::TextInput*> (dialog->findPageBaseForID (c.id));
        ASSERT_NE (input, nullptr);
        juce::Component* styled = c.wrapped ? static_cast<juce::Component*> (&input->getEditor()) : input;

        EXPECT_EQ (input->getEditor().getHeight(), c.height);
        EXPECT_EQ (styled->getWidth(), c.width) << "the element's \"Style\" reaches the component it styles";

        // A script's change of the style object writes "Style" and applies it again.
        input->infoObject.getDynamicObject()->setProperty ("Style", "width: " + juce::String (c.newWidth) + "px");
        input->updateStyleSheetInfo (true);
        kobu::test::dispatchPendingMessages();
        // The dialog's size has not changed, so setting its bounds again would not lay it out;
        // resized() is called directly.
        dialog->resized();

        EXPECT_EQ (input->getEditor().getHeight(), c.height) << "the new style dropped the height";
        EXPECT_EQ (styled->getWidth(), c.newWidth);
    }

    dialog.reset();
    state->shutDown();
}

TEST (MultipageFactory, TypesAndDescriptions)
{
    Factory factory;

    // There are two kinds of failure: a description without a type gives no info at all, while one
    // with an unknown type gives an info that has no pageCreator. Callers have to check for both,
    // and the dialog skips such pages in either case.
    EXPECT_EQ (factory.create (juce::JSON::parse (R"({"ID": "a"})")), nullptr);

    auto info = factory.create (juce::JSON::parse (R"({"Type": "List"})"));
    ASSERT_NE (info, nullptr);
    EXPECT_TRUE ((bool) info->pageCreator);

    auto wrongCase = factory.create (juce::JSON::parse (R"({"Type": "list"})"));
    ASSERT_NE (wrongCase, nullptr);
    EXPECT_FALSE ((bool) wrongCase->pageCreator);

    (*info)["Text"] = "written";
    // The text is written through the info and read back from its data. A juce::var that holds an
    // object refers to it, so others that hold the same object see the change too.
    EXPECT_EQ (info->data["Text"].toString(), "written") << "the description is shared, not copied";

    const auto names = DialogIds::createPropertyNameObject();
    EXPECT_EQ (names["EventTrigger"].toString(), "EventTrigger");
    // The count is fixed here, so adding or removing a property name makes this check fail until
    // the number is changed with it.
    EXPECT_EQ (names.getDynamicObject()->getProperties().size(), 89);
    EXPECT_FALSE (names.hasProperty ("Active"));
}

TEST (MultipageFactory, TheRegistryKeepsItsOrderCategoriesAndContainers)
{
    struct Entry { const char* type; const char* category; bool container; };

    // The rows stand in the order of the registry and are compared by position. A new element type
    // needs its row at the same place as in the factory, or the entries after it fail as well.
    const Entry expected[] = {
        { "Branch", "Layout", true }, { "FileSelector", "UI Elements", false }, { "Choice", "UI Elements", false },
        { "ColourChooser", "UI Elements", false }, { "Column", "Layout", true }, { "Spacer", "Layout", false },
        { "Image", "Layout", false }, { "HtmlElement", "Layout", false }, { "List", "Layout", true },
        { "SimpleText", "Layout", false }, { "MarkdownText", "Layout", false }, { "Placeholder", "Layout", false },
        { "Button", "UI Elements", false }, { "TextInput", "UI Elements", false }, { "Skip", "Actions", false },
        { "Launch", "Actions", false }, { "DummyWait", "Actions", false }, { "LambdaTask", "Actions", false },
        { "DownloadTask", "Actions", false }, { "UnzipTask", "Actions", false }, { "CommandLineTask", "Actions", false },
        { "MavoDecoder", "Actions", false }, { "AppDataFileWriter", "Actions", false },
        { "RelativeFileLoader", "Constants", false }, { "HttpRequest", "Actions", false },
        { "CodeEditor", "UI Elements", false }, { "FileAction", "Actions", false }, { "ProjectInfo", "Constants", false },
        { "PluginDirectories", "Constants", false }, { "PersistentSettings", "Constants", false },
        { "CopyAsset", "Actions", false }, { "CopySiblingFile", "Actions", false },
        { "OperatingSystem", "Constants", false }, { "EventLogger", "Layout", false }, { "FileLogger", "Constants", false },
        { "JavascriptFunction", "Actions", false }, { "Table", "UI Elements", false }, { "TagList", "UI Elements", false },
        { "DirectoryScanner", "Constants", false }, { "ClipboardLoader", "Actions", false },
        { "CoallascatedTask", "Actions", false },
    };

    Factory factory;
    const auto& items = factory.getItems();
    // The loop below uses one index for both lists, so a difference in size ends the test here
    // before it could read past the end of the table.
    ASSERT_EQ (items.size(), (int) std::size (expected));

    for (int i = 0; i < items.size(); ++i)
    {
        SCOPED_TRACE (expected[i].type);
        EXPECT_EQ (items[i].id.toString(), expected[i].type) << "entry " << i + 1;
        EXPECT_EQ (items[i].category, expected[i].category);
        EXPECT_EQ (items[i].isContainer, expected[i].container);
    }
}

TEST (MultipageFactory, LayoutElementsStartAtTheWidthTheyAreMadeWithAndNoHeight)
{
    // The flex layout gives them their height; until then they are as wide as their parent.
    DialogFixture f ("{}");

    for (const auto* type : { "List", "Column", "Branch", "Spacer", "Placeholder" })
    {
        // The factory is a temporary that is gone after this statement, while the info lives on:
        // it does not need the factory to create its element.
        auto info = Factory().create (juce::JSON::parse (juce::String (R"({"Type": ")") + type + R"("})"));
        ASSERT_NE (info, nullptr) << type;
        // create() returns a plain pointer that the caller owns, here through the unique_ptr,
        // which deletes the element before the fixture's dialog.
        std::unique_ptr<Dialog::PageBase> element (info->create (*f.dialog, 300));
        ASSERT_NE (element, nullptr) << type;
        EXPECT_EQ (element->getBounds(), juce::Rectangle<int> (0, 0, 300, 0)) << type;
    }
}

TEST (MultipageFactory, TwoBuildsOfOneInfoShareTheDescription)
{
    DialogFixture f ("{}");
    auto info = Factory().create (juce::JSON::parse (R"({"Type": "TextInput", "ID": "x"})"));
    // Two builds from one info, as happens when a page is shown again, give two components.
    std::unique_ptr<Dialog::PageBase> a (info->create (*f.dialog, 100)), b (info->create (*f.dialog, 100));
    ASSERT_TRUE (a != nullptr && b != nullptr);
    EXPECT_NE (a.get(), b.get());
    // The addresses of the objects are compared, not their contents: what one build writes to its
    // info object, the next one finds there.
    EXPECT_EQ (a->infoObject.getDynamicObject(), b->infoObject.getDynamicObject());

    // A custom check runs before the element's own and wins.
    info->customCheck = [] (Dialog::PageBase*, juce::var) { return juce::Result::fail ("custom"); };
    // This element is built after the custom check was set on the info. The check fails for
    // whatever state it is given, so the message "custom" proves that it ran and decided the
    // result.
    std::unique_ptr<Dialog::PageBase> c (info->create (*f.dialog, 100));
    EXPECT_EQ (c->check (f.state->globalState).getErrorMessage(), "custom");
    EXPECT_EQ (f.dialog->getCurrentErrorPage(), c.get());
    // The element is deleted at the end of the test, before the dialog. The failed check has made
    // the dialog remember it, so the dialog has to let go of it first.
    f.dialog->setCurrentErrorPage (nullptr);
}

TEST (MultipageDialog, ExportRemovesOnValueEntries)
{
    // The entries stand at two levels, on the page and on an element inside it, so the removal has
    // to go down the whole tree.
    DialogFixture f (R"({"Children": [{"Type": "List", "onValue": 1, "Children": [{"Type": "SimpleText", "onValue": 2}]}]})");
    const auto exported = f.dialog->exportAsJSON();
    const auto text = juce::JSON::toString (exported);
    EXPECT_FALSE (text.contains ("onValue"));
    // The export therefore works on a copy: removing the entries from the shared description would
    // change the running dialog.
    EXPECT_TRUE (f.description["Children"][0].hasProperty ("onValue")) << "the live description keeps them";
    // The description has no "LayoutData"; the export contains the default width all the same.
    EXPECT_EQ ((int) exported["LayoutData"]["DialogWidth"], 800);
}

} // namespace kobu::multipage::test

namespace kobu::multipage::test
{

TEST (MultipageDialog, StyleSheetsImportTheDialogsAssets)
{
    struct Case { const char* name; const char* extra; const char* deep; };

    // All four cases must end with a red title. The second has its error behind the title's rule,
    // which must survive it. The third reaches the rule through two imports. The last one has to
    // stop importing itself and still read the rule that follows the import.
    const Case cases[] = {
        { "a plain sheet", "#title { color: #ff0000; }", "" },
        { "a sheet with an error after the title's rule", "#title { color: #ff0000; } #other { color: ", "" },
        { "an import inside the imported sheet", "#other { color: #00ff00; } @import url(\"${deep}\");", "#title { color: #ff0000; }" },
        { "a sheet that imports itself", "#other { color: #00ff00; } @import url(\"${extra}\"); #title { color: #ff0000; }", "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The length comes from strlen(), so the terminating zero does not become part of the
        // sheet.
        const auto base64 = [] (const char* text) { return juce::MemoryBlock (text, strlen (text)).toBase64Encoding(); };

        // The dialog's own style consists of the import alone, so the title's colour has to come
        // out of the assets. The fixture loads the style, and no further call is needed.
        DialogFixture f (R"({"LayoutData": {"Style": "@import url(\"${extra}\");"},
                             "Assets": [{"Type": 4, "ID": "extra", "Data": ")" + base64 (c.extra) + R"("},
                                        {"Type": 4, "ID": "deep", "Data": ")" + base64 (c.deep) + R"("}]})");

        auto* title = f.dialog->header.textDisplays.getFirst();
        ASSERT_NE (title, nullptr);
        auto sheet = f.dialog->css.getForComponent (title);
        ASSERT_NE (sheet, nullptr);
        // Black is the fallback for a sheet without a colour, so red can only come from the
        // imported rule.
        EXPECT_EQ (sheet->getColourOrGradient ({ 0.0f, 0.0f, 10.0f, 10.0f }, { "color", {} }, juce::Colours::black).colour,
                   juce::Colour (0xffff0000));
    }
}

TEST (MultipageDialog, NewStyleSheetsGetANewLookAndFeelAndAPageRefreshKeepsIt)
{
    DialogFixture f (R"({"LayoutData": {"Style": "#title { color: #ff0000; }"}})");
    // Just the address is kept, to compare it later. The object behind it may be gone once new
    // sheets are applied, so it must not be used through this pointer then.
    auto* first = &f.dialog->getLookAndFeel();

    // A refresh builds the page again but leaves the sheets as they are, so there is no reason to
    // replace the look-and-feel.
    f.dialog->refreshCurrentPage();
    EXPECT_EQ (&f.dialog->getLookAndFeel(), first) << "the same sheets: the look-and-feel stays";

    ASSERT_TRUE (f.dialog->applyStyleSheetCode ("#title { color: #00ff00; }").wasOk());
    EXPECT_NE (&f.dialog->getLookAndFeel(), first) << "new sheets: a new look-and-feel";
    EXPECT_NE (dynamic_cast<simple_css::StyleSheetLookAndFeel*> (&f.dialog->getLookAndFeel()), nullptr);
}

} // namespace kobu::multipage::test
