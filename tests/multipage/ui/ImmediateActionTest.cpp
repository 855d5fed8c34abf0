// Immediate actions: when their work runs (the trigger, the value under "ID", "SkipIfTrue")
// and that they take no room on the page.

#include "multipage/factory/ui/ImmediateAction.h"
#include "multipage/ui/Dialog.h"
#include "ScriptedDialog.h"

#include <gtest/gtest.h>

#include <memory>

namespace kobu::multipage::test
{

namespace immediateActionTests
{
    // Counts how often its work is done and returns a result the test can set. A failing run
    // counts too, as the counter goes up before the result is returned.
    struct CountingAction : public factory::ImmediateAction
    {
        using factory::ImmediateAction::ImmediateAction;

        juce::String getDescription() const override   { return "count"; }
        juce::Result onAction() override               { ++runs; return result; }

        int runs = 0;
        juce::Result result = juce::Result::ok();
    };
}

TEST (MultipageImmediateAction, WhenTheWorkRuns)
{
    // Without an "ID" the work runs at once. With one, the stored value has to be true, or false
    // when "SkipIfTrue" is set; a missing value skips it like false. "OnCall" keeps postInit()
    // from running it, and a direct perform() then runs it even though the stored value is false.
    const struct { const char* info; const char* stored; bool callDirectly; int runs; } cases[] =
    {
        { R"({})", "{}", false, 1 },
        { R"({"ID": "go"})", R"({"go": true})", false, 1 },
        { R"({"ID": "go"})", R"({"go": false})", false, 0 },
        { R"({"ID": "go"})", "{}", false, 0 },                            // performed, then skipped
        { R"({"ID": "go", "SkipIfTrue": true})", R"({"go": false})", false, 1 },
        { R"({"ID": "go", "SkipIfTrue": true})", R"({"go": true})", false, 0 },
        { R"({"ID": "go", "EventTrigger": "OnCall"})", R"({"go": false})", false, 0 },
        { R"({"ID": "go", "EventTrigger": "OnCall"})", R"({"go": false})", true, 1 },
    };

    for (const auto& c : cases)
    {
        const auto description = juce::JSON::parse (juce::String (R"({"GlobalState": )") + c.stored + "}");
        State::Ptr state (new State (description));

        {
            // The inner scope ends the dialog before shutDown(), as it works on the state by
            // reference.
            Dialog dialog (description, *state);
            dialog.refreshCurrentPage();

            immediateActionTests::CountingAction action (dialog, 100, juce::JSON::parse (c.info));
            // The action lives on the stack and only its reference goes to the page, so it has to
            // be taken out again before it is destroyed.
            dialog.currentPage->addFlexItem (action);
            action.postInit();

            if (c.callDirectly)
                action.perform();

            // Compared before the layout, so the count covers postInit() and the direct call
            // alone.
            EXPECT_EQ (action.runs, c.runs) << c.info << " with " << c.stored;

            // The style sheets go to the page first, because the layout reads from them whether an
            // item takes room.
            dialog.currentPage->setCSS (dialog.css);
            dialog.currentPage->rebuildLayout();
            EXPECT_FALSE (action.isVisible()) << "no room in the layout";
            dialog.currentPage->removeFlexItem (action);
        }

        state->shutDown();
    }
}

TEST (MultipageImmediateAction, AFailedSubmitKeepsItsMessage)
{
    const auto description = juce::JSON::parse ("{}");
    State::Ptr state (new State (description));

    {
        Dialog dialog (description, *state);
        dialog.refreshCurrentPage();

        immediateActionTests::CountingAction action (dialog, 100, juce::JSON::parse (R"({"EventTrigger": "OnSubmit"})"));
        action.result = juce::Result::fail ("Could not copy");
        dialog.currentPage->addAndMakeVisible (action);
        action.postInit();
        EXPECT_EQ (action.runs, 0) << "a submit action waits for the page check";

        // The check does the work of a submit action, and its failure comes back with the message
        // unchanged, which is what the page check gets to see.
        EXPECT_EQ (action.check (state->globalState).getErrorMessage(), "Could not copy");
        EXPECT_EQ (action.runs, 1);
        dialog.currentPage->removeChildComponent (&action);
    }

    state->shutDown();
}

TEST (MultipageImmediateAction, StaysHiddenWhateverStyleAScriptGivesIt)
{
    // An action on a page (a child without "Visibility", which a container shows whatever its
    // style says) takes no room, as built and after a script restyles it, even with a display.
    const struct { const char* code; const char* style; } cases[] =
    {
        { "var a = document.getElementById('skip'); a.style.color = 'red'; a.style = undefined;", "width:100px;color:red;" },
        { "var a = document.getElementById('skip'); a.style.display = 'flex'; a.style = undefined;", "width:100px;display:flex;" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.code);
        scriptDomTests::ScriptedDialog d (R"({"Children": [{"Type": "List", "ID": "page", "Children": [
            {"Type": "SimpleText", "ID": "text", "Text": "Shown"},
            {"Type": "Skip", "ID": "skip", "EventTrigger": "OnCall", "Style": "width: 100px;"}]}]})");

        auto* action = d.dialog->findPageBaseForID ("skip");
        ASSERT_NE (action, nullptr);
        // The size and the style sheets have to be set before the layout is rebuilt, as no window
        // does that here.
        d.dialog->setSize (600, 400);
        d.dialog->currentPage->setCSS (d.dialog->css);
        d.dialog->currentPage->rebuildLayout();
        EXPECT_FALSE (action->isVisible()) << "hidden as built";

        // The last statement of each script assigns undefined, and that is the value the run
        // returns; an error would give another text.
        EXPECT_EQ (d.run (c.code), "undefined");
        // The script's change is merged into the declarations already there and written back
        // without spaces: "width: 100px;" and the new colour become "width:100px;color:red;".
        EXPECT_EQ (action->infoObject["Style"].toString(), juce::String (c.style)) << "the script's style is the description's";

        // The layout is run once more, since the first one knew only the style from before the
        // script.
        d.dialog->currentPage->setCSS (d.dialog->css);
        d.dialog->currentPage->rebuildLayout();
        EXPECT_FALSE (action->isVisible()) << "restyled, it still takes no room";
        // The text beside it stays visible, so it is the action that is hidden and not the page as
        // a whole.
        EXPECT_TRUE (d.dialog->findPageBaseForID ("text")->isVisible());
    }
}

TEST (MultipageImmediateAction, ItsStyleSaysItTakesNoRoomWhateverItsDescriptionSays)
{
    // The sheet a layout reads for the action hides it, even where its "Style" asks for a display.
    for (const char* style : { "", "width: 100px;", "display: flex; width: 100px;", "display: block;" })
    {
        SCOPED_TRACE (style);
        const auto description = juce::JSON::parse (R"({"Children": [{"Type": "List", "ID": "page", "Children": [
            {"Type": "Skip", "ID": "skip", "EventTrigger": "OnCall"}]}]})");
        // The object is reference-counted, so setting the property through these temporary values
        // changes the description itself, which is then written out as text for the dialog.
        description["Children"][0]["Children"][0].getDynamicObject()->setProperty ("Style", juce::String (style));
        scriptDomTests::ScriptedDialog d (juce::JSON::toString (description));

        auto* action = d.dialog->findPageBaseForID ("skip");
        ASSERT_NE (action, nullptr);
        d.dialog->setSize (600, 400);
        d.dialog->currentPage->setCSS (d.dialog->css);
        d.dialog->currentPage->rebuildLayout();

        const auto sheet = d.dialog->css.getForComponent (action);
        ASSERT_NE (sheet, nullptr);
        // Reads the value a layout would use: "none" has to win even over "display: flex" in the
        // element's own style.
        EXPECT_EQ (sheet->getPropertyValueString ({ "display", {} }), "none");
    }
}

} // namespace kobu::multipage::test
