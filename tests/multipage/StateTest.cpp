// The dialog state: its job queue on the "Tasks" thread, the event log, the bound callbacks,
// resets, the undoable value changes and the "$" expansion of texts.

#include "multipage/Asset.h"
#include "multipage/State.h"
#include "multipage/UndoableVarAction.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include <atomic>
#include <vector>

namespace kobu::multipage::test
{

namespace
{
    /** A job that counts its runs and fails, throws or succeeds as told. */
    struct ScriptedJob : public State::Job
    {
        enum class Outcome { succeed, fail, throwFailure };

        // Both counters are held by reference and written from run(), so they must outlive the
        // job's last run.
        ScriptedJob (State& s, Outcome o, std::atomic<int>& order, int& slot)
            : State::Job (s, {}), outcome (o), runOrder (order), mySlot (slot) {}

        juce::Result run() override
        {
            ++runs;
            // The slot receives the job's place in the shared order: 1 for the first job to run, 2
            // for the next. A slot that still holds 0 belongs to a job that never ran.
            mySlot = ++runOrder;

            if (outcome == Outcome::fail)
                return juce::Result::fail ("second failed");

            // This leaves run() by an exception that carries a juce::Result, the second way for a
            // job to report failure.
            if (outcome == Outcome::throwFailure)
                throw juce::Result::fail ("thrown failure");

            return juce::Result::ok();
        }

        Outcome outcome;
        std::atomic<int>& runOrder;
        int& mySlot;
        std::atomic<int> runs { 0 };
    };

    /** A listener that records every line of the event log. */
    struct LogRecorder
    {
        // The callback gets the recorder as an argument and captures nothing. A recorder may
        // receive a line while it is being registered, as the late-listener test expects.
        explicit LogRecorder (State& s)
        {
            s.eventBroadcaster.addListener (*this, [] (LogRecorder& r, MessageType t, const juce::String& text)
            {
                r.lines.push_back ({ t, text });
            });
        }

        // Type and text must both match exactly, so a caller looking for an error has to include
        // the "ERROR: " prefix. Tests that wait for a job's line call this repeatedly inside
        // runMessageLoopUntil().
        bool contains (MessageType t, const juce::String& text) const
        {
            for (const auto& l : lines)
                if (l.first == t && l.second == text)
                    return true;

            return false;
        }

        std::vector<std::pair<MessageType, juce::String>> lines;
        // Lets a juce::WeakReference follow the recorder and become null when it is destroyed; the
        // recorder has no destructor that unregisters it.
        JUCE_DECLARE_WEAK_REFERENCEABLE (LogRecorder)
    };

    // Text that is not valid JSON gives a void value rather than an error, so a typing mistake in
    // a test's description shows up only in later checks.
    juce::var parse (const juce::String& json)
    {
        return juce::JSON::parse (json);
    }
}

TEST (MultipageState, AFailingJobEndsTheRunAndDropsTheRestOfTheQueue)
{
    State::Ptr state (new State ({}));
    std::atomic<int> order { 0 };
    int first = 0, second = 0, third = 0;

    State::Job::Ptr a (new ScriptedJob (*state, ScriptedJob::Outcome::succeed, order, first));
    State::Job::Ptr b (new ScriptedJob (*state, ScriptedJob::Outcome::fail, order, second));
    State::Job::Ptr c (new ScriptedJob (*state, ScriptedJob::Outcome::succeed, order, third));

    // Set before the jobs are queued, so that the last check can show that the failure cleared it.
    state->navigateWhenDone = true;
    state->addJob (a);
    state->addJob (b);
    state->addJob (c);

    // The slots are plain integers written on the job thread. Waiting for the thread to stop, and
    // not just for an empty queue, is what allows them to be read below.
    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the run to end", [&] { return state->getNumPendingJobs() == 0 && ! state->isThreadRunning(); }));

    EXPECT_EQ (first, 1);
    EXPECT_EQ (second, 2);
    EXPECT_EQ (third, 0) << "the job after the failure never runs";
    EXPECT_TRUE (state->isFinished (a.get()));
    // A job that ran but failed does not count as finished.
    EXPECT_FALSE (state->isFinished (b.get()));
    EXPECT_FALSE (state->navigateWhenDone.load());
}

TEST (MultipageState, AFinishedJobIsNeverQueuedAgain)
{
    State::Ptr state (new State ({}));
    std::atomic<int> order { 0 };
    int slot = 0;
    // The raw pointer gives access to `runs`; ownership lies with the reference-counted pointer on
    // the next line.
    auto* raw = new ScriptedJob (*state, ScriptedJob::Outcome::succeed, order, slot);
    State::Job::Ptr job (raw);

    state->addJob (job);
    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the job to finish", [&] { return state->isFinished (job.get()); }));
    // A finished job does not mean that the loop has ended. With the thread stopped, the calls
    // below meet an idle state, not the tail of the first run.
    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the thread to stop", [&] { return ! state->isThreadRunning(); }));

    // Both ends of the queue are tried, because adding at the front must refuse a finished job
    // just as adding at the back does.
    for (const auto addFirst : { false, true })
    {
        state->addJob (job, addFirst);
        EXPECT_EQ (state->getNumPendingJobs(), 0);
    }

    // Gives a job that was queued by mistake 50 ms to run before the run count is read.
    kobu::test::runMessageLoopFor (50);
    EXPECT_EQ (raw->runs.load(), 1);
}

TEST (MultipageState, AThrownFailureIsLoggedOnceAsAnError)
{
    State::Ptr state (new State ({}));
    LogRecorder log (*state);
    std::atomic<int> order { 0 };
    int slot = 0;
    State::Job::Ptr job (new ScriptedJob (*state, ScriptedJob::Outcome::throwFailure, order, slot));

    state->addJob (job);
    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the error line", [&] { return log.contains (MessageType::ProgramStatus, "ERROR: thrown failure"); }));

    int errors = 0;

    // Lines of any message type are counted, so a second report of the same failure under another
    // type would also make the count 2.
    for (const auto& l : log.lines)
        errors += l.second.startsWith ("ERROR: ") ? 1 : 0;

    EXPECT_EQ (errors, 1);
    EXPECT_FALSE (state->isFinished (job.get()));
}

// The job is never queued here: its status and progress are set directly, once with reporting off
// and once with it on.
TEST (MultipageState, AJobThatDoesNotReportKeepsItsStatusAndProgressHidden)
{
    State::Ptr state (new State ({}));
    LogRecorder log (*state);
    std::atomic<int> order { 0 };
    int slot = 0;
    State::Job::Ptr holder (new ScriptedJob (*state, ScriptedJob::Outcome::succeed, order, slot));
    auto& job = *holder;

    job.reportsToState = false;
    job.setStatusMessage ("hidden");
    // progressSlot() gives a reference to one of two values, picked by `reportsToState`. With
    // reporting off, 0.5 lands in `hiddenProgress` and `progress` stays 0.
    job.progressSlot() = 0.5;
    EXPECT_EQ (job.progress, 0.0);
    EXPECT_EQ (job.hiddenProgress, 0.5);

    job.reportsToState = true;
    job.setStatusMessage ("shown");
    job.progressSlot() = 0.25;
    EXPECT_EQ (job.progress, 0.25);

    // "shown" was set after "hidden", so the test waits for the later line before it checks that
    // the earlier one is absent.
    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the status line", [&] { return log.contains (MessageType::ProgramStatus, "shown"); }));
    EXPECT_FALSE (log.contains (MessageType::ProgramStatus, "hidden"));
}

TEST (MultipageState, StoppingWaitsForTheRunningJobInsteadOfKillingIt)
{
    // A job that takes longer than any kill time-out would allow, and cleans up once it sees
    // the exit flag: the state must wait for the clean-up.
    struct SlowJob : public State::Job
    {
        using State::Job::Job;

        juce::Result run() override
        {
            // Tells the test that the job is really running, so that shutdown meets it in the
            // middle of its work.
            started = true;

            while (! state.threadShouldExit())
                juce::Thread::sleep (5);

            juce::Thread::sleep (1200);
            // Set only after the long sleep, so a thread killed during the clean-up would leave it
            // false.
            cleanedUp = true;
            return juce::Result::ok();
        }

        std::atomic<bool> started { false }, cleanedUp { false };
    };

    State::Ptr state (new State ({}));
    auto* raw = new SlowJob (*state, {});
    State::Job::Ptr job (raw);

    state->addJob (job);
    // Without this wait, shutDown() could come before the job starts, and the test would say
    // nothing about a running job.
    ASSERT_TRUE (kobu::test::waitUntil ("the job to start", [&] { return raw->started.load(); }));

    state->shutDown();
    EXPECT_TRUE (raw->cleanedUp.load());
    EXPECT_FALSE (state->isThreadRunning());
}

TEST (MultipageState, ResetCopiesTheGlobalStateAndClearsTheLog)
{
    const auto description = parse (R"({"GlobalState": {"name": "Ann", "list": [1, 2]}})");
    State::Ptr state (new State (description));

    state->setGlobalProperty ("name", "Bob");
    // Arrays inside a juce::var are shared by reference, so a shallow copy of the global state
    // would also add the 3 to the description, whose list would then have three entries instead of
    // two.
    state->globalState["list"].getArray()->add (3);
    EXPECT_EQ (description["GlobalState"]["name"].toString(), "Ann");
    EXPECT_EQ (description["GlobalState"]["list"].size(), 2) << "the description is never written";

    LogRecorder log (*state);
    state->currentPageIndex = 3;
    // The new description is void, yet the global state must still be an object, now with no
    // properties, so that later writes have somewhere to go.
    state->reset ({});

    EXPECT_NE (state->globalState.getDynamicObject(), nullptr);
    EXPECT_EQ (state->globalState.getDynamicObject()->getProperties().size(), 0);
    EXPECT_EQ (state->assets.size(), 0);
    EXPECT_EQ (state->currentPageIndex, 0);
    EXPECT_TRUE (log.contains (MessageType::Clear, {}));
}

TEST (MultipageState, CustomCallbacks)
{
    State::Ptr state (new State ({}));
    LogRecorder log (*state);

    // NativeFunctionArgs keeps a pointer to these values and does not copy them, so the array must
    // stay alive during the calls.
    juce::var args[2] = { 1, "a" };
    // Nothing is bound to the name yet: the call returns false but is still logged, with the
    // string argument in quotes and the number without.
    EXPECT_FALSE (state->callCustomCallback ("foo", juce::var::NativeFunctionArgs ({}, args, 2)));
    EXPECT_TRUE (log.contains (MessageType::ActionEvent, "Firing custom callback: foo - args: 1, \"a\""));

    juce::var finishArgument;
    state->bindCallback ("foo", [] (const juce::var::NativeFunctionArgs& a) { return juce::var ((int) a.arguments[0] + 1); });
    // Captures a local variable by reference. The state is declared earlier and so outlives that
    // variable; the check that shutDown() empties the bindings therefore matters here too.
    state->bindCallback ("onFinish", [&] (const juce::var::NativeFunctionArgs& a) { finishArgument = a.arguments[0]; return juce::var(); });

    juce::var result;
    // "foo" adds 1 to its first argument, so 1 gives 2. The result pointer is optional, as the
    // other calls show.
    EXPECT_TRUE (state->callCustomCallback ("foo", juce::var::NativeFunctionArgs ({}, args, 2), &result));
    EXPECT_EQ ((int) result, 2);
    EXPECT_FALSE (state->callCustomCallback ("Foo", juce::var::NativeFunctionArgs ({}, args, 2))) << "names are case-sensitive";

    state->shutDown();
    // A void value also converts to false, so the type is checked first to prove that the callback
    // received a real boolean.
    EXPECT_TRUE (finishArgument.isBool());
    EXPECT_FALSE ((bool) finishArgument);
    EXPECT_TRUE (state->customCallbacks.empty());
}

TEST (MultipageState, ALateListenerFirstReceivesTheLastLine)
{
    State::Ptr state (new State ({}));
    state->log (MessageType::Navigation, "Goto page 2");

    LogRecorder log (*state);
    // No message loop runs between registration and this check, so the line has to arrive while
    // the recorder is being constructed.
    ASSERT_FALSE (log.lines.empty());
    EXPECT_EQ (log.lines.front().second, "Goto page 2");
}

TEST (MultipageState, UndoableVarActionSetsRemovesAndRestores)
{
    juce::var parent (new juce::DynamicObject());
    parent.getDynamicObject()->setProperty ("a", 1);

    juce::UndoManager um;
    // A void new value means removal, not a property that holds void. The undo manager owns the
    // action. No lock is passed, since the object belongs to this test alone.
    um.perform (new UndoableVarAction (parent, "a", {}));
    EXPECT_FALSE (parent.hasProperty ("a"));
    um.undo();
    EXPECT_EQ ((int) parent["a"], 1);

    um.beginNewTransaction();
    um.perform (new UndoableVarAction (parent, "b", "x"));
    EXPECT_EQ (parent["b"].toString(), "x");
    um.undo();
    // "b" did not exist before the action, so undoing it must bring back a missing value rather
    // than an empty string.
    EXPECT_TRUE (parent["b"].isVoid());
}

TEST (MultipageState, ExpandStateVariables)
{
    State::Ptr state (new State (parse (R"({"GlobalState": {"user": "Ann", "folder": "/data", "x": "X",
                                             "chain": "<$user>", "42": "answer", "self": "a$self", "empty": ""}})")));

    // A name may consist of digits, as "$42" shows. An unknown name becomes empty text, which
    // leaves two spaces in "a  b". A "$" at the very end stays, but one before "-" disappears.
    // Values are expanded in turn: "$chain" gives "<$user>" and then "<Ann>".
    const struct { const char* text; const char* expected; } cases[] =
    {
        { "plain text", "plain text" },
        { "Hello $user!", "Hello Ann!" },
        { "Hello $user", "Hello Ann" },
        { "$folder/Samples", "/data/Samples" },
        { "cost $", "cost $" },
        { "a$-b", "a-b" },
        { "a $unknown b", "a  b" },
        { "$$x", "X" },
        { "via $chain", "via <Ann>" },
        { "$42", "answer" },
        { "[$empty]", "[]" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (factory::expandStateVariables (c.text, state.get()), juce::String (c.expected)) << c.text;

    // A value that refers to itself stops at the depth limit, with the rest left as written.
    const auto self = factory::expandStateVariables ("$self", state.get());
    // Each round turns "$self" into "a$self", adding one "a". Four leading letters prove at least
    // four rounds.
    EXPECT_TRUE (self.startsWith ("aaaa"));
    EXPECT_TRUE (self.endsWith ("$self"));
    // After n rounds the text has n + 5 characters, so this bounds the expansion to at most 94
    // rounds.
    EXPECT_LT (self.length(), 100);
}

TEST (MultipageState, AnImageAssetIsDecodedAndADamagedOneGivesAnEmptyImage)
{
    // Width and height differ, so swapping them would show in the bounds. The image starts out
    // transparent, which makes the one red pixel a check of position as well as colour.
    juce::Image picture (juce::Image::ARGB, 6, 4, true);
    picture.setPixelAt (2, 1, juce::Colours::red);
    juce::MemoryOutputStream png;
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (picture, png));

    const auto whole = png.getMemoryBlock();
    // Keeps the first half of the file, so the data still begins like a PNG but ends early.
    const juce::MemoryBlock cut (whole.getData(), whole.getSize() / 2);

    State::Ptr state (new State ({}));

    const auto add = [&] (const juce::String& id, Asset::Type type, const juce::MemoryBlock& data)
    {
        Asset::Ptr a (new Asset (type));
        a->id = id;
        a->data = data;
        state->assets.add (a);
    };

    add ("whole", Asset::Type::Image, whole);
    add ("cut", Asset::Type::Image, cut);
    // Holds the same complete PNG bytes as "whole", so only the asset's type can be the reason for
    // an empty image.
    add ("text", Asset::Type::Text, whole);

    const auto image = state->loadImage ("${whole}");
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getBounds(), juce::Rectangle<int> (0, 0, 6, 4));
    // PNG is lossless, so the colour can be compared exactly.
    EXPECT_EQ (image.getPixelAt (2, 1), juce::Colours::red);

    EXPECT_FALSE (state->loadImage ("${cut}").isValid()) << "a truncated file from the dialog's description";
    EXPECT_FALSE (state->loadImage ("${text}").isValid()) << "an asset of another type";
    EXPECT_FALSE (state->loadImage ("${missing}").isValid());
}

// The state is the listener of the archive extractions that its jobs run (each notification
// is an archive line of the log) and a holder of script values for the debug tools, whose
// provider stays empty: a view of the debug tools registers with it and loses it with the state.
TEST (MultipageState, TheStateListensToTheArchiverAndHoldsNoDebugProvider)
{
    State::Ptr state (new State (parse ("{}")));
    LogRecorder log (*state);

    // The calls go through the listener interface, as an archiver would make them. Status, detail
    // and error texts must all arrive unchanged under the one archive type, with no "ERROR: "
    // prefix.
    mavo::MavoArchiver::Listener& listener = *state;
    listener.statusMessage ("Extracting A.ch1");
    listener.detailMessage ("New Part A.kr2");
    listener.errorMessage ("Read error");

    for (const auto* text : { "Extracting A.ch1", "New Part A.kr2", "Read error" })
        EXPECT_TRUE (log.contains (MessageType::MavoArchive, text)) << text;

    ApiProviderBase::Holder& holder = *state;
    EXPECT_EQ (holder.getProviderBase(), nullptr);

    {
        // Constructing the view registers it with the holder, which raises the count to 1.
        ApiProviderBase::ApiComponentBase view (&holder);
        EXPECT_EQ (holder.getNumRegisteredComponents(), 1);
        EXPECT_EQ (view.getHolder(), &holder);

        state->shutDown();
        // Drops the test's reference while the view is still alive. `listener` and `holder` refer
        // to the state itself, so they must not be used from here on; the last check asks the view
        // instead.
        state = nullptr;
        EXPECT_EQ (view.getHolder(), nullptr);
    }
}

} // namespace kobu::multipage::test
