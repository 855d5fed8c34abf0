// Actions: when they run ("EventTrigger" and its older keys), the value that switches them on
// and off, the log lines, the kept result and the deferred run of "OnPageLoadAsync".

#include "identifiers/StaticTypefaces.h"
#include "multipage/factory/ui/Action.h"
#include "multipage/ui/Dialog.h"
#include "support/MessageLoop.h"
#include "support/RecordingGraphics.h"
#include "support/ReferenceImage.h"

#include <gtest/gtest.h>

#include <memory>

namespace kobu::multipage::test
{

namespace actionTests
{
    // An action whose work counts its runs and returns a result that the test can set. The counter
    // belongs to the fixture, so a run can still be counted after the action itself is gone.
    struct RecordingAction : public factory::Action
    {
        RecordingAction (Dialog& d, const juce::var& info, int& counter)
            : factory::Action (d, 100, info)
        {
            // The lambda captures this and the counter by reference, so neither may be gone when
            // it runs. It reads result at call time: a test that sets result after construction
            // sees it from the next run on. The base constructor has returned before this
            // assignment, so no run can come from there.
            action = [this, &counter] (Dialog::PageBase*, juce::var)
            {
                ++counter;
                return result;
            };
        }

        // The tests look for this text in the log lines, as "Perform copy()", and in the painted
        // box, as "Action: copy()".
        juce::String getDescription() const override    { return "copy()"; }

        juce::Result result = juce::Result::ok();
    };

    // A state and a dialog built from one description, with a list of the action lines that the
    // state reports. Actions made by build() belong to the test and are placed on the dialog's
    // page, so they have to be destroyed before the fixture; a test declares them after it.
    struct ActionFixture
    {
        explicit ActionFixture (const juce::String& globalState = "{}")
            : description (juce::JSON::parse (R"({"GlobalState": )" + globalState + "}")),
              state (new State (description)),
              dialog (std::make_unique<Dialog> (description, *state))
        {
            // The listener is added before any action is built, so the line of a run at page load
            // is in the log too. Other message types are dropped here.
            state->eventBroadcaster.addListener (*this, [] (ActionFixture& f, MessageType t, const juce::String& text)
            {
                if (t == MessageType::ActionEvent)
                    f.log.add (text);
            }, false);

            dialog->refreshCurrentPage();
        }

        // The dialog holds a reference to the state, so it has to go before the state is shut
        // down. Leaving this to the members' own destruction would skip shutDown().
        ~ActionFixture()
        {
            dialog.reset();
            state->shutDown();
        }

        /** An action on the current page, initialised as the page would. */
        std::unique_ptr<RecordingAction> build (const juce::var& info)
        {
            // The action gets runs by reference, so all actions of one fixture add to the same
            // count.
            auto a = std::make_unique<RecordingAction> (*dialog, info, runs);
            // The action joins the page first and is initialised after that. With the trigger
            // OnPageLoad, it has already run when build() returns.
            dialog->currentPage->addAndMakeVisible (*a);
            a->postInit();
            return a;
        }

        // Members are initialised in this order: the state reads the description and the dialog
        // reads both, so moving a line here would pass on an unbuilt object. log and runs come
        // last, but they exist before the constructor body adds the listener.
        juce::var description;
        State::Ptr state;
        std::unique_ptr<Dialog> dialog;
        juce::StringArray log;
        int runs = 0;

        JUCE_DECLARE_WEAK_REFERENCEABLE (ActionFixture)
    };
}

// Each case gives the keys of an action and expects the trigger it gets, the text left under
// "EventTrigger", and whether building it already ran it. An older key wins over the newer one:
// with "CallOnNext" false, "EventTrigger": "OnCall" still ends as OnPageLoad.
TEST (MultipageAction, TheTriggerComesFromTheDescription)
{
    using T = factory::Action::TriggerType;

    const struct { const char* info; T trigger; const char* written; int runsWhenBuilt; bool keepsManualAction; } cases[] =
    {
        { R"({})", T::OnPageLoad, "OnPageLoad", 1, false },
        { R"({"EventTrigger": "OnSubmit"})", T::OnSubmit, "OnSubmit", 0, false },
        { R"({"EventTrigger": "onSubmit"})", T::OnPageLoad, "onSubmit", 1, false },   // letter case counts
        { R"({"EventTrigger": ""})", T::OnPageLoad, "", 1, false },
        { R"({"EventTrigger": "OnCall"})", T::OnCall, "OnCall", 0, false },
        { R"({"CallOnNext": true})", T::OnSubmit, "OnSubmit", 0, false },
        { R"({"CallOnNext": false, "ManualAction": true})", T::OnCall, "OnCall", 0, false },
        { R"({"CallOnNext": false, "EventTrigger": "OnCall"})", T::OnPageLoad, "OnPageLoad", 1, false },
        { R"({"ManualAction": true})", T::OnPageLoad, "OnPageLoad", 1, true },         // alone it is not looked at
    };

    for (const auto& c : cases)
    {
        actionTests::ActionFixture f;
        // A juce::var shares its object when copied, so changes that the action makes to its
        // description show up in this info.
        const auto info = juce::JSON::parse (c.info);
        auto a = f.build (info);

        EXPECT_EQ (a->triggerType, c.trigger) << c.info;
        EXPECT_EQ (info["EventTrigger"].toString(), c.written) << c.info << ": the shared description holds the trigger";
        EXPECT_FALSE (info.hasProperty ("CallOnNext")) << c.info;
        // "ManualAction" is taken out when "CallOnNext" is there and false, as in the case that
        // becomes OnCall. Alone it stays, with no effect on the trigger.
        EXPECT_EQ (info.hasProperty ("ManualAction"), c.keepsManualAction) << c.info;
        EXPECT_EQ (f.runs, c.runsWhenBuilt) << c.info;
    }
}

// The value stored under the action's ID decides whether a run takes place: false skips it, and
// "SkipIfTrue" turns the test round. An OnCall action ignores the value, so the last case runs
// although "go" is false.
TEST (MultipageAction, TheValueUnderItsIdSwitchesItOnAndOff)
{
    const struct { const char* info; const char* globalState; int runs; const char* logLine; } cases[] =
    {
        { R"({"ID": "go"})", R"({"go": true})", 1, "Perform copy()" },
        { R"({"ID": "go"})", R"({"go": false})", 0, "Skip deactivated action: copy()" },
        { R"({"ID": "go"})", "{}", 1, "Perform copy()" },                       // no value counts as on
        { R"({"ID": "go", "SkipIfTrue": true})", R"({"go": false})", 1, "Perform copy()" },
        { R"({"ID": "go", "SkipIfTrue": true})", R"({"go": true})", 0, "Skip deactivated action: copy()" },
        { R"({"ID": "go", "EventTrigger": "OnCall"})", R"({"go": false})", 1, "Perform copy()" },
    };

    for (const auto& c : cases)
    {
        actionTests::ActionFixture f (c.globalState);
        auto a = f.build (juce::JSON::parse (c.info));

        // Building an OnCall action runs nothing, so it is called here. The other cases have had
        // their run, or their skip, inside build().
        if (a->triggerType == factory::Action::TriggerType::OnCall)
            a->perform();

        EXPECT_EQ (f.runs, c.runs) << c.info << " with " << c.globalState;
        // StringArray::contains() compares whole strings, so the log must hold exactly this line.
        EXPECT_TRUE (f.log.contains (c.logLine)) << c.info << " with " << c.globalState << ": " << f.log.joinIntoString (" | ");
    }
}

TEST (MultipageAction, ASkippedRunKeepsTheLastResult)
{
    actionTests::ActionFixture f (R"({"go": true})");
    auto a = f.build (juce::JSON::parse (R"({"ID": "go", "EventTrigger": "OnSubmit"})"));
    // Set after build() without losing a run, since an OnSubmit action does nothing while it is
    // built.
    a->result = juce::Result::fail ("Could not copy");

    EXPECT_EQ (a->check (f.state->globalState).getErrorMessage(), "Could not copy");
    EXPECT_EQ (a->check (f.state->globalState).getErrorMessage(), "Could not copy");
    EXPECT_EQ (f.runs, 2) << "a submit action runs at every check of its page";

    // This changes the object inside the state's own globalState, so the next check finds the
    // action switched off.
    f.state->globalState.getDynamicObject()->setProperty ("go", false);
    EXPECT_EQ (a->check (f.state->globalState).getErrorMessage(), "Could not copy") << "a skipped run changes no result";
    // The count staying at 2 shows that the error above is the stored one and not the outcome of a
    // third run.
    EXPECT_EQ (f.runs, 2);
}

TEST (MultipageAction, AnAsyncActionRunsLaterAndNotAfterItsPageIsGone)
{
    actionTests::ActionFixture f;
    const juce::var info = juce::JSON::parse (R"({"EventTrigger": "OnPageLoadAsync"})");

    // The action must stay alive until the messages are dispatched, hence the local variable.
    auto kept = f.build (info);
    EXPECT_EQ (f.runs, 0) << "not while the page is built";
    kobu::test::dispatchPendingMessages();
    EXPECT_EQ (f.runs, 1);

    auto gone = f.build (info);
    // Destroyed while its call is still waiting. If that call came through, it would use a lambda
    // whose action no longer exists, and the count would reach 2.
    gone.reset();
    kobu::test::dispatchPendingMessages();
    EXPECT_EQ (f.runs, 1) << "the call of an action that is gone is dropped";
}

// Under JUCE's own look-and-feel (a dialog of a standalone tool): the text is still drawn in the
// embedded monospaced face.
TEST (MultipageAction, ItsBoxNamesWhatItDoesInTheMonospacedFace)
{
    // Without an ID the box shows the bare call; with one, the call is wrapped in the condition
    // that switches it.
    const struct { const char* info; const char* text; } cases[] =
    {
        { R"({"EventTrigger": "OnCall"})", "Action: copy()" },
        { R"({"ID": "go", "EventTrigger": "OnCall"})", "Action: if (go) { copy(); }" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.info);
        actionTests::ActionFixture f;
        auto a = f.build (juce::JSON::parse (c.info));
        a->setSize (400, 40);

        EXPECT_TRUE (kobu::test::drawsTextOnlyInEmbeddedFaces (*a));

        kobu::test::RecordingGraphics recording (a->getWidth(), a->getHeight());
        a->paint (recording.get());
        const auto& fills = recording.getFills();
        // front() on an empty list is undefined, so the test stops here if nothing was painted.
        ASSERT_FALSE (fills.empty());

        // A faint rounded box 3 pixels inside the bounds.
        EXPECT_EQ (fills.front().getFirstColour(), juce::Colours::white.withAlpha ((juce::uint8) 0x0d));
        // For the size of 400 by 40 this is a box at (3, 3) that is 394 wide and 34 high.
        EXPECT_EQ (fills.front().bounds, a->getLocalBounds().reduced (3).toFloat());

        const auto textColour = Dialog::getDefaultFont (*a).second.withAlpha ((juce::uint8) 0x80);
        int glyphs = 0;

        for (const auto& fill : fills)
        {
            // The recording also holds the box's fill, which has no font to compare.
            if (fill.kind != kobu::test::RecordedFill::Kind::glyph)
                continue;

            ++glyphs;
            // Compares the typeface object itself, so another face with the same family name would
            // not pass.
            EXPECT_EQ (fill.font.getTypefacePtr(), StaticTypefaces::findByFamilyName ("Menlo", false));
            EXPECT_FLOAT_EQ (fill.font.getHeight(), 14.0f);
            EXPECT_EQ (fill.getFirstColour(), textColour);
        }

        // Spaces leave no glyph: "Action: copy()" has 14 characters and has to give 13 glyphs.
        EXPECT_EQ (glyphs, juce::String (c.text).removeCharacters (" ").length()) << "one glyph for each letter of " << c.text;
    }
}

} // namespace kobu::multipage::test
